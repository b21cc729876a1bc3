#include "src/expand/expand.h"

#include "src/expand/block.h"
#include "src/expand/context.h"
#include "src/expand/lint.h"
#include "src/expand/sig.h"
#include "src/quote/quote.h"
#include "src/receiver/receiver.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/token/base.h"
#include "src/verbatim/verbatim.h"

namespace cm::expand {

using syntax::Attribute;
using syntax::Box;
using syntax::dyn_cast;
using syntax::Item;
using syntax::ItemFn;
using token::Span;
using token::TokenSink;
using token::TokenStream;
using token::TokenTreeRef;

namespace {

Status append_attribute(syntax::List<Attribute>& attrs, Result<Attribute> attr) {
  if (!attr.ok()) return std::move(attr).error();
  attrs.push_back(std::move(*attr));
  return ok_status();
}

// `#[must_use]` at the call site: the node the parser makes of it.
Attribute must_use() {
  Span span = Span::call_site();
  Attribute attr;
  attr.pound = syntax::Punct{'#', token::Spacing::Alone, span};
  attr.bracket = syntax::Delim::make(token::Delimiter::Bracket, span);
  syntax::PathSegment segment;
  segment.ident = syntax::Ident{"must_use", span, false};
  attr.path.segments.push_value(std::move(segment));
  return attr;
}

// One version of a method: its future's auto traits, and the cfg predicate
// under which it is the one compiled (none: always). The versions of a
// method exclude each other and together cover every configuration.
struct Variant {
  TokenStream predicate;
  FutureTraits traits;
};
using Variants = Vec<Variant>;

FutureTraits traits_of(const args::Args& args) {
  FutureTraits traits;
  traits.send = !args.not_send;
  traits.sync = args.sync;
  return traits;
}

void push_predicate(TokenSink& out, const char* op, const TokenStream& inner, Span span) {
  out.push_ident(op, span);
  out.open(token::Delimiter::Parenthesis, span);
  out.append(inner);
  out.close();
}

// `not(P)`, and `all(A, B)` of two predicates either of which may be none.
TokenStream not_predicate(const TokenStream& p, Span span) {
  TokenSink out;
  push_predicate(out, "not", p, span);
  return out.finish();
}

TokenStream all_predicate(const TokenStream& a, const TokenStream& b, Span span) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  TokenSink both;
  both.append(a);
  both.push_punct(',', token::Spacing::Alone, span);
  both.append(b);
  TokenSink out;
  push_predicate(out, "all", both.finish(), span);
  return out.finish();
}

// The versions arguments ask for: one, or, for `?Send if P`, not `Send`
// where P holds and `Send` where it does not.
Variants variants_of(const args::Args& args, Span span) {
  if (!args.conditional()) return {Variant{TokenStream(), traits_of(args)}};
  FutureTraits not_send;
  not_send.send = false;
  return {Variant{args.not_send_if, not_send},
          Variant{not_predicate(args.not_send_if, span), traits_of(args)}};
}

// `when` holds: the versions of `then`; elsewhere those of `otherwise`.
Variants under(const TokenStream& when, const Variants& then, const Variants& otherwise,
               Span span) {
  Variants out;
  for (const Variant& v : then) out.push_back({all_predicate(when, v.predicate, span), v.traits});
  TokenStream unless = not_predicate(when, span);
  for (const Variant& v : otherwise) {
    out.push_back({all_predicate(unless, v.predicate, span), v.traits});
  }
  return out;
}

bool is_marker_path(const syntax::Path& path) {
  return !path.segments.empty() && path.segments.back().ident.is("corvelmanta");
}

Span attribute_end(const Attribute& attr) { return attr.bracket.close; }

// `#[cfg_attr(PREDICATE, ATTR, ...)]` split at its top-level commas.
struct CfgAttr {
  TokenStream predicate;
  Vec<TokenStream> attrs;
};

Optional<CfgAttr> split_cfg_attr(const Attribute& attr) {
  const syntax::Path& path = attr.path;
  if (path.leading_colon || path.segments.size() != 1 || !path.segments[0].ident.is("cfg_attr") ||
      attr.args.kind != syntax::AttrArgs::Kind::Delimited) {
    return nullopt;
  }
  const TokenStream& tokens = attr.args.tokens;
  Vec<TokenStream> parts;
  uint32_t start = tokens.begin_index();
  for (TokenTreeRef tree : tokens) {
    if (tree.is_punct() && tree.entry().ch == ',') {
      parts.emplace_back(tokens.shared_buffer(), start, tree.index());
      start = tree.end_index();
    }
  }
  if (start < tokens.end_index()) parts.emplace_back(tokens.shared_buffer(), start, tokens.end_index());
  if (parts.size() < 2) return nullopt;
  CfgAttr out;
  out.predicate = parts[0];
  out.attrs.assign(parts.begin() + 1, parts.end());
  return out;
}

// The marker among the attributes of a `cfg_attr`: `corvelmanta(..)` or
// `a::corvelmanta(..)`; its arguments in `args`.
bool is_marker_tokens(const TokenStream& attr, TokenStream& args) {
  Optional<TokenTreeRef> ident;
  Optional<TokenTreeRef> group;
  for (TokenTreeRef tree : attr) {
    if (group) return false;  // tokens after the arguments
    if (tree.is_group()) {
      group = tree;
    } else if (tree.is_ident()) {
      ident = tree;
    }
  }
  if (!ident || ident->text() != "corvelmanta" || ident->entry().flags != 0) return false;
  if (group) {
    if (group->delimiter() != token::Delimiter::Parenthesis) return false;
    args = group->stream();
  } else {
    args = TokenStream();
  }
  return true;
}

// The versions of one method from its markers, which are removed: none
// keeps the item's; `#[corvelmanta(X)]` gives X's; `#[cfg_attr(P,
// corvelmanta(X))]` gives X's where P holds and what was there before
// elsewhere. `*had_marker` says whether there was one.
Result<Variants> method_variants(syntax::List<Attribute>& attrs, const Variants& item,
                                 bool* had_marker) {
  Variants variants = item;
  bool direct = false;
  bool any_not_send = false;
  bool any_sync = false;
  *had_marker = false;
  syntax::List<Attribute> kept;
  for (Attribute& attr : attrs) {
    if (attr.is_inner()) {
      kept.push_back(std::move(attr));
      continue;
    }
    if (is_marker_path(attr.path)) {
      TokenStream tokens = attr.args.kind == syntax::AttrArgs::Kind::Delimited
                               ? attr.args.tokens.stream()
                               : TokenStream();
      if (attr.args.kind == syntax::AttrArgs::Kind::Delimited &&
          attr.args.delim.delimiter != token::Delimiter::Parenthesis) {
        tokens = TokenStream();
      }
      CM_TRY(args::Args args, args::parse_marker_args(tokens, attr.pound.span, attribute_end(attr)));
      if ((args.not_send && any_sync) || (args.sync && any_not_send)) {
        return Error::user(
            "`?Send` and `Sync` contradict each other: a `Sync` future of this macro is `Send` too",
            attr.pound.span, attribute_end(attr));
      }
      if (direct) {
        return Error::user("a method takes one #[corvelmanta(..)] marker", attr.pound.span,
                           attribute_end(attr));
      }
      any_not_send = any_not_send || args.not_send;
      any_sync = any_sync || args.sync;
      variants = variants_of(args, attr.pound.span);
      direct = true;
      *had_marker = true;
      continue;
    }
    Optional<CfgAttr> cfg_attr = split_cfg_attr(attr);
    if (!cfg_attr) {
      kept.push_back(std::move(attr));
      continue;
    }
    Vec<TokenStream> others;
    bool found = false;
    for (const TokenStream& part : cfg_attr->attrs) {
      TokenStream marker_args;
      if (!is_marker_tokens(part, marker_args)) {
        others.push_back(part);
        continue;
      }
      if (found) {
        return Error::user("a method takes one #[corvelmanta(..)] marker", attr.pound.span,
                           attribute_end(attr));
      }
      found = true;
      CM_TRY_STATUS(args::check_cfg_predicate(cfg_attr->predicate));
      CM_TRY(args::Args args,
             args::parse_marker_args(marker_args, attr.pound.span, attribute_end(attr)));
      variants = under(cfg_attr->predicate, variants_of(args, attr.pound.span), variants,
                       attr.pound.span);
      *had_marker = true;
    }
    if (!found) {
      kept.push_back(std::move(attr));
      continue;
    }
    if (others.empty()) continue;
    // The attributes that stand beside the marker keep their `cfg_attr`.
    TokenSink args;
    args.append(cfg_attr->predicate);
    for (const TokenStream& other : others) {
      args.push_punct(',', token::Spacing::Alone, attr.pound.span);
      args.append(other);
    }
    attr.args.tokens = args.finish();
    kept.push_back(std::move(attr));
  }
  attrs = std::move(kept);
  return variants;
}

// The user's expectations on a rewritten function, outside its body and
// inside, as allowances (see expectations_as_allowances).
void allow_expected(ItemFn& fn) {
  expectations_as_allowances(fn.attrs);
  if (fn.block) expectations_as_allowances(fn.block->inner_attrs);
}

Status expand_trait_fn(Context context, ItemFn& fn, FutureTraits traits, const token::Host& host) {
  bool has_self = receiver::has_self_in_sig(fn.sig);
  allow_expected(fn);
  fn.attrs.push_back(must_use());
  bool has_default = fn.block != nullptr;
  if (has_default) {
    // The body is asked even when the signature already answered.
    has_self = receiver::has_self_in_block(*fn.block) || has_self;
    CM_TRY_STATUS(transform_block(context, fn.sig, *fn.block, host));
    CM_TRY_STATUS(append_attribute(fn.attrs, lint_suppress_with_body()));
  } else {
    CM_TRY_STATUS(append_attribute(fn.attrs, lint_suppress_without_body()));
  }
  return transform_sig(context, fn.sig, has_self, has_default, traits, host);
}

Status expand_impl_fn(Context context, ItemFn& fn, FutureTraits traits, const token::Host& host) {
  // In an impl, `Self` outlives the future only where the signature
  // mentions it: a future holds values of `Self` only through its
  // parameters, and the trait's declaration, which the impl must not ask
  // more than, sees only the signature.
  bool has_self = receiver::has_self_in_sig(fn.sig);
  allow_expected(fn);
  CM_TRY_STATUS(transform_block(context, fn.sig, *fn.block, host));
  CM_TRY_STATUS(transform_sig(context, fn.sig, has_self, false, traits, host));
  return append_attribute(fn.attrs, lint_suppress_with_body());
}

// A body-less `async fn` of an impl block, which the parser held as
// tokens: the rewritten tokens.
Result<TokenStream> expand_verbatim_fn(verbatim::VerbatimFn& fn, Context context,
                                       FutureTraits traits, const token::Host& host) {
  bool has_self = receiver::has_self_in_sig(fn.signature);
  expectations_as_allowances(fn.attributes);
  CM_TRY_STATUS(transform_sig(context, fn.signature, has_self, false, traits, host));
  CM_TRY_STATUS(append_attribute(fn.attributes, lint_suppress_with_body()));
  TokenSink out;
  verbatim::print(fn, out);
  return out.finish();
}

// `#[cfg(PREDICATE)]` at `span`, parsed.
Result<Attribute> cfg_attribute(const TokenStream& predicate, Span span) {
  TokenStream tokens = quote::quote(span, "#[cfg($0)]", {predicate});
  return quote::parse_generated(tokens, &syntax::parse_outer_attribute);
}

// Independent copies of one member of the item, read again from its tokens
// inside an item of the same kind, so that each version can be rewritten on
// its own.
Result<Box<Item>> copy_member(const Item& member, bool in_trait) {
  TokenStream item = syntax::to_tokens(member);
  Span span = Span::call_site();
  if (in_trait) {
    CM_TRY(Box<syntax::ItemTrait> copy,
           quote::parse_generated(quote::quote(span, "trait __Copy { $0 }", {item}),
                                  &syntax::parse_item_trait));
    return std::move(copy->items[0]);
  }
  CM_TRY(Box<syntax::ItemImpl> copy,
         quote::parse_generated(quote::quote(span, "impl __Copy for __Copy { $0 }", {item}),
                                &syntax::parse_item_impl));
  return std::move(copy->items[0]);
}

// The error of a marker on anything but an `async fn`.
Status marker_misplaced(const syntax::List<Attribute>& attrs) {
  for (const Attribute& attr : attrs) {
    TokenStream ignored;
    bool marker = is_marker_path(attr.path);
    if (Optional<CfgAttr> cfg_attr = split_cfg_attr(attr)) {
      for (const TokenStream& part : cfg_attr->attrs) marker = marker || is_marker_tokens(part, ignored);
    }
    if (marker && !attr.is_inner()) {
      return Error::user("#[corvelmanta(..)] on a method applies to an `async fn` only",
                         attr.pound.span, attribute_end(attr));
    }
  }
  return ok_status();
}

// Rewrites every `async fn` among `members` under the versions its markers
// and the item's arguments ask for; a method with several versions is
// written once for each, under its `#[cfg(..)]`.
class MemberRewriter {
 public:
  MemberRewriter(Context context, const Variants& item, bool in_trait, const token::Host& host)
      : context_(context), item_(item), in_trait_(in_trait), host_(host) {}

  Status run(syntax::List<Box<Item>>& members) {
    syntax::List<Box<Item>> out;
    out.reserve(members.size());
    for (Box<Item>& member : members) CM_TRY_STATUS(member_versions(std::move(member), out));
    members = std::move(out);
    return ok_status();
  }

  // Whether run rewrote an `async fn`.
  bool rewrote_any() const { return rewrote_any_; }

 private:
  Status member_versions(Box<Item> member, syntax::List<Box<Item>>& out) {
    if (auto* verbatim_item = dyn_cast<syntax::ItemVerbatim>(member.get())) {
      return verbatim_versions(std::move(member), *verbatim_item, out);
    }
    auto* fn = dyn_cast<ItemFn>(member.get());
    bool is_async = fn != nullptr && fn->sig.async_token && (in_trait_ || fn->block);
    if (!is_async) {
      CM_TRY_STATUS(marker_misplaced(member->attrs));
      out.push_back(std::move(member));
      return ok_status();
    }
    bool had_marker = false;
    CM_TRY(Variants variants, method_variants(fn->attrs, item_, &had_marker));
    if (variants.size() == 1) {
      CM_TRY_STATUS(rewrite(*fn, variants[0].traits));
      out.push_back(std::move(member));
      return ok_status();
    }
    for (const Variant& v : variants) {
      CM_TRY(Box<Item> copy, copy_member(*member, in_trait_));
      auto& copy_fn = syntax::cast<ItemFn>(*copy);
      CM_TRY(Attribute cfg, cfg_attribute(v.predicate, copy_fn.sig.fn_token.span));
      copy_fn.attrs.insert(copy_fn.attrs.begin(), std::move(cfg));
      CM_TRY_STATUS(rewrite(copy_fn, v.traits));
      out.push_back(std::move(copy));
    }
    return ok_status();
  }

  Status rewrite(ItemFn& fn, FutureTraits traits) {
    rewrote_any_ = true;
    if (in_trait_) return expand_trait_fn(context_, fn, traits, host_);
    return expand_impl_fn(context_, fn, traits, host_);
  }

  // A body-less function of an impl block, held as tokens: rewritten when it
  // parses as one and is `async`, left alone otherwise.
  Status verbatim_versions(Box<Item> member, syntax::ItemVerbatim& item,
                           syntax::List<Box<Item>>& out) {
    Result<verbatim::VerbatimFn> parsed =
        syntax::parse_all(item.tokens, &verbatim::parse_verbatim_fn);
    if (!parsed.ok() || !parsed->signature.async_token) {
      if (parsed.ok()) CM_TRY_STATUS(marker_misplaced(parsed->attributes));
      out.push_back(std::move(member));
      return ok_status();
    }
    bool had_marker = false;
    CM_TRY(Variants variants, method_variants(parsed->attributes, item_, &had_marker));
    rewrote_any_ = true;
    if (variants.size() == 1) {
      CM_TRY(item.tokens, expand_verbatim_fn(*parsed, context_, variants[0].traits, host_));
      out.push_back(std::move(member));
      return ok_status();
    }
    TokenSink without_markers;
    verbatim::print(*parsed, without_markers);
    TokenStream source = without_markers.finish();
    for (const Variant& v : variants) {
      CM_TRY(verbatim::VerbatimFn copy, syntax::parse_all(source, &verbatim::parse_verbatim_fn));
      CM_TRY(Attribute cfg, cfg_attribute(v.predicate, copy.signature.fn_token.span));
      copy.attributes.insert(copy.attributes.begin(), std::move(cfg));
      auto version = syntax::make_box<syntax::ItemVerbatim>();
      CM_TRY(version->tokens, expand_verbatim_fn(copy, context_, v.traits, host_));
      out.push_back(std::move(version));
    }
    return ok_status();
  }

  Context context_;
  const Variants& item_;
  bool in_trait_;
  const token::Host& host_;
  bool rewrote_any_ = false;
};

// The expectations of an item whose members the rewrite changed speak of
// code that is no longer the user's (see expectations_as_allowances).
void allow_expected(syntax::List<Attribute>& attrs, syntax::List<Attribute>& inner_attrs,
                    const MemberRewriter& rewriter) {
  if (!rewriter.rewrote_any()) return;
  expectations_as_allowances(attrs);
  expectations_as_allowances(inner_attrs);
}

}  // namespace

Status expand(annotated::Item& item, const args::Args& args, const token::Host& host) {
  Variants variants = variants_of(args, Span::call_site());
  if (item.kind == annotated::Item::Kind::Trait) {
    syntax::ItemTrait& trait = *item.trait_item;
    MemberRewriter rewriter(Context::make_trait(trait), variants, true, host);
    CM_TRY_STATUS(rewriter.run(trait.items));
    allow_expected(trait.attrs, trait.inner_attrs, rewriter);
    return ok_status();
  }
  syntax::ItemImpl& impl = *item.impl_item;
  NameSet names;
  for (const Box<Item>& member : impl.items) {
    const auto* ty = dyn_cast<syntax::ItemType>(member.get());
    if (ty != nullptr && ty->ty && ty->ty->kind == syntax::TypeKind::ImplTrait) {
      names.insert(ty->ident.text);
    }
  }
  MemberRewriter rewriter(Context::make_impl(impl, names), variants, false, host);
  CM_TRY_STATUS(rewriter.run(impl.items));
  allow_expected(impl.attrs, impl.inner_attrs, rewriter);
  return ok_status();
}

}  // namespace cm::expand
