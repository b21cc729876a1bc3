#include "src/expand/expand.h"

#include "src/expand/block.h"
#include "src/expand/context.h"
#include "src/expand/lint.h"
#include "src/expand/sig.h"
#include "src/receiver/receiver.h"
#include "src/syntax/parse.h"
#include "src/verbatim/verbatim.h"

namespace cm::expand {

using syntax::Box;
using syntax::dyn_cast;
using syntax::Item;
using syntax::ItemFn;

namespace {

Status append_attribute(std::vector<syntax::Attribute>& attrs, Result<syntax::Attribute> attr) {
  if (!attr.ok()) return std::move(attr).error();
  attrs.push_back(std::move(*attr));
  return ok_status();
}

// `#[must_use]` at the call site: the node the parser makes of it.
syntax::Attribute must_use() {
  token::Span span = token::Span::call_site();
  syntax::Attribute attr;
  attr.pound = syntax::Punct{'#', token::Spacing::Alone, span};
  attr.bracket = syntax::Delim::make(token::Delimiter::Bracket, span);
  syntax::PathSegment segment;
  segment.ident = syntax::Ident{"must_use", span, false};
  attr.path.segments.push_value(std::move(segment));
  return attr;
}

Status expand_trait(syntax::ItemTrait& item, FutureTraits traits, const token::Host& host) {
  Context context = Context::make_trait(item);
  for (Box<Item>& member : item.items) {
    auto* fn = dyn_cast<ItemFn>(member.get());
    if (fn == nullptr || !fn->sig.async_token) continue;
    bool has_self = receiver::has_self_in_sig(fn->sig);
    fn->attrs.push_back(must_use());
    bool has_default = fn->block != nullptr;
    if (has_default) {
      // The body is asked even when the signature already answered.
      has_self = receiver::has_self_in_block(*fn->block) || has_self;
      CM_TRY_STATUS(transform_block(context, fn->sig, *fn->block, host));
      CM_TRY_STATUS(append_attribute(fn->attrs, lint_suppress_with_body()));
    } else {
      CM_TRY_STATUS(append_attribute(fn->attrs, lint_suppress_without_body()));
    }
    CM_TRY_STATUS(transform_sig(context, fn->sig, has_self, has_default, traits, host));
  }
  return ok_status();
}

// A body-less function of an impl block, held as tokens: rewritten when it
// parses as one and is `async`, left alone otherwise.
Status expand_verbatim(syntax::ItemVerbatim& item, Context context, FutureTraits traits,
                       const token::Host& host) {
  token::TokenStream tokens = item.tokens;
  Result<verbatim::VerbatimFn> parsed = syntax::parse_all(tokens, &verbatim::parse_verbatim_fn);
  if (!parsed.ok() || !parsed->signature.async_token) return ok_status();
  verbatim::VerbatimFn& fn = *parsed;
  bool has_self = receiver::has_self_in_sig(fn.signature);
  CM_TRY_STATUS(transform_sig(context, fn.signature, has_self, false, traits, host));
  CM_TRY_STATUS(append_attribute(fn.attributes, lint_suppress_with_body()));
  token::TokenSink out;
  verbatim::print(fn, out);
  item.tokens = out.finish();
  return ok_status();
}

Status expand_impl(syntax::ItemImpl& item, FutureTraits traits, const token::Host& host) {
  NameSet names;
  for (const Box<Item>& member : item.items) {
    const auto* ty = dyn_cast<syntax::ItemType>(member.get());
    if (ty != nullptr && ty->ty && ty->ty->kind == syntax::TypeKind::ImplTrait) {
      names.insert(ty->ident.text);
    }
  }
  Context context = Context::make_impl(item, names);
  for (Box<Item>& member : item.items) {
    if (auto* verbatim_item = dyn_cast<syntax::ItemVerbatim>(member.get())) {
      CM_TRY_STATUS(expand_verbatim(*verbatim_item, context, traits, host));
      continue;
    }
    auto* fn = dyn_cast<ItemFn>(member.get());
    if (fn == nullptr || !fn->sig.async_token || !fn->block) continue;
    // In an impl, `Self` outlives the future only where the signature
    // mentions it: a future holds values of `Self` only through its
    // parameters, and the trait's declaration, which the impl must not ask
    // more than, sees only the signature.
    bool has_self = receiver::has_self_in_sig(fn->sig);
    CM_TRY_STATUS(transform_block(context, fn->sig, *fn->block, host));
    CM_TRY_STATUS(transform_sig(context, fn->sig, has_self, false, traits, host));
    CM_TRY_STATUS(append_attribute(fn->attrs, lint_suppress_with_body()));
  }
  return ok_status();
}

}  // namespace

Status expand(annotated::Item& item, bool not_send, const token::Host& host) {
  FutureTraits traits;
  traits.send = !not_send;
  if (item.kind == annotated::Item::Kind::Trait) return expand_trait(*item.trait_item, traits, host);
  return expand_impl(*item.impl_item, traits, host);
}

}  // namespace cm::expand
