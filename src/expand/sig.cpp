#include "src/expand/sig.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "src/bound/bound.h"
#include "src/lifetime/lifetime.h"
#include "src/quote/quote.h"
#include "src/receiver/receiver.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"

namespace cm::expand {

using bound::InferredBound;
using syntax::Box;
using syntax::cast;
using syntax::dyn_cast;
using syntax::GenericParam;
using syntax::Lifetime;
using syntax::Op;
using syntax::Punct;
using syntax::Type;
using syntax::WherePredicate;
using token::Span;
using token::Spacing;
using token::TokenSink;
using token::TokenStream;

namespace {

Punct call_site_comma() { return Punct{',', Spacing::Alone, Span::call_site()}; }

Status append_predicate(syntax::Signature& sig, Result<Box<WherePredicate>> predicate) {
  if (!predicate.ok()) return std::move(predicate).error();
  where_clause_or_default(sig.generics.where_clause)
      .predicates.push(std::move(*predicate), call_site_comma());
  return ok_status();
}

Status append_param(syntax::Signature& sig, Result<Box<GenericParam>> param) {
  if (!param.ok()) return std::move(param).error();
  sig.generics.params.push(std::move(*param), call_site_comma());
  return ok_status();
}

// `'a: 'corvelmanta` with the new tokens at the lifetime's span.
Result<Box<WherePredicate>> outlives_corvelmanta(const Lifetime& lifetime) {
  return quote::quote_parse(&syntax::parse_where_predicate, lifetime.span(), "$0 : 'corvelmanta",
                            {lifetime});
}

// Step 4: a generic parameter of the function loses its colon and bounds,
// which move into a predicate `P: 'corvelmanta + BOUNDS`.
Status move_bounds_to_where_clause(syntax::Signature& sig) {
  // Predicates are built first and appended after the walk, since appending
  // parameters and predicates does not touch the parameters walked here.
  std::vector<Result<Box<WherePredicate>>> predicates;
  for (Box<GenericParam>& param : sig.generics.params) {
    if (auto* type_param = dyn_cast<syntax::TypeParam>(param.get())) {
      Span s = type_param->colon ? type_param->colon->span : type_param->ident.span;
      type_param->colon.reset();
      auto bounds = std::move(type_param->bounds);
      type_param->bounds.clear();
      predicates.push_back(quote::quote_parse(&syntax::parse_where_predicate, s,
                                              "$0 : 'corvelmanta + $1",
                                              {type_param->ident, bounds}));
    } else if (auto* lifetime_param = dyn_cast<syntax::LifetimeParam>(param.get())) {
      // The predicate names the lifetime alone: attributes of the parameter
      // (a `cfg`, say) stay on the parameter, where they are allowed.
      Span s = lifetime_param->colon ? lifetime_param->colon->span : lifetime_param->lifetime.span();
      lifetime_param->colon.reset();
      auto bounds = std::move(lifetime_param->bounds);
      lifetime_param->bounds.clear();
      TokenSink bound_tokens;
      for (const auto& pair : bounds.pairs()) {
        syntax::print(pair.value, bound_tokens);
        if (pair.punct) syntax::print(*pair.punct, bound_tokens);
      }
      TokenStream bound_stream = bound_tokens.finish();
      predicates.push_back(quote::quote_parse(&syntax::parse_where_predicate, s,
                                              "$0 : 'corvelmanta + $1",
                                              {lifetime_param->lifetime, bound_stream}));
    }
  }
  for (auto& p : predicates) CM_TRY_STATUS(append_predicate(sig, std::move(p)));
  return ok_status();
}

// The auto traits a receiver asks of `Self`, before the emission rule.
std::vector<InferredBound> auto_traits(const syntax::Signature& sig) {
  const syntax::Receiver* receiver = sig.receiver();
  if (receiver == nullptr) return {InferredBound::Send};
  const syntax::Type& ty = *receiver->ty;
  if (const auto* ref = dyn_cast<syntax::TypeReference>(&ty)) {
    if (!ref->mut_token) return {InferredBound::Sync};
    return {InferredBound::Send};
  }
  if (const auto* path = dyn_cast<syntax::TypePath>(&ty)) {
    const auto& last = path->path.segments.back();
    if (last.ident.is("Arc") && last.arguments.angle_bracketed &&
        last.arguments.angle_bracketed->args.size() == 1) {
      const auto* arg =
          dyn_cast<syntax::GenericArgumentType>(last.arguments.angle_bracketed->args[0].get());
      const auto* arg_path = arg != nullptr ? dyn_cast<syntax::TypePath>(arg->ty.get()) : nullptr;
      if (arg_path != nullptr && !arg_path->qself && !arg_path->path.leading_colon &&
          arg_path->path.segments.size() == 1 && arg_path->path.segments[0].ident.is("Self") &&
          arg_path->path.segments[0].arguments.is_none()) {
        return {InferredBound::Sync, InferredBound::Send};
      }
    }
  }
  return {InferredBound::Send};
}

// A path `::a::b::c` with every token at `span`; the last segment gets
// `args`, if any.
syntax::Path absolute_path(std::initializer_list<const char*> names, Span span,
                           Box<syntax::AngleBracketedGenericArguments> args = nullptr) {
  syntax::Path path;
  path.leading_colon = Op::make("::", span);
  for (const char* name : names) {
    if (!path.segments.empty()) path.segments.push_punct(Op::make("::", span));
    syntax::PathSegment segment;
    segment.ident = syntax::Ident{name, span, false};
    path.segments.push_value(std::move(segment));
  }
  path.segments.back().arguments.angle_bracketed = std::move(args);
  return path;
}

// `<ARG>` around one generic argument, the `>` with the given spacing.
Box<syntax::AngleBracketedGenericArguments> angle_brackets(Box<syntax::GenericArgument> arg,
                                                           Span span, Spacing close) {
  auto args = syntax::make_box<syntax::AngleBracketedGenericArguments>();
  args->lt = Punct{'<', Spacing::Alone, span};
  args->args.push_value(std::move(arg));
  args->gt = Punct{'>', close, span};
  return args;
}

Box<syntax::GenericArgument> type_argument(Box<Type> ty) {
  auto arg = syntax::make_box<syntax::GenericArgumentType>();
  arg->ty = std::move(ty);
  return arg;
}

Box<syntax::TypeParamBound> trait_bound(syntax::Path path) {
  auto bound = syntax::make_box<syntax::TraitBound>();
  bound->path = std::move(path);
  return bound;
}

// ARROW ::core::pin::Pin<Box<dyn ::core::future::Future<Output = RET> + FUTURE_BOUNDS>>
// where FUTURE_BOUNDS is `::core::marker::Send + 'corvelmanta`, or
// `'corvelmanta` alone with `?Send`. Every new token is at `span`. The node
// is the one the parser makes of that text, built directly: the written
// return type goes into it as it is, without being printed and read again.
syntax::ReturnType boxed_future(Op arrow, Box<Type> ret, bool not_send, Span span) {
  auto output = syntax::make_box<syntax::AssocType>();
  output->ident = syntax::Ident{"Output", span, false};
  output->eq = Punct{'=', Spacing::Alone, span};
  output->ty = std::move(ret);

  auto object = syntax::make_box<syntax::TypeTraitObject>();
  object->dyn_token = syntax::Ident{"dyn", span, false};
  Punct plus{'+', Spacing::Alone, span};
  object->bounds.push_value(trait_bound(absolute_path(
      {"core", "future", "Future"}, span, angle_brackets(std::move(output), span, Spacing::Alone))));
  if (!not_send) {
    object->bounds.push(trait_bound(absolute_path({"core", "marker", "Send"}, span)), plus);
  }
  auto lifetime = syntax::make_box<syntax::LifetimeBound>();
  lifetime->lifetime = syntax::Lifetime::make("corvelmanta", span);
  object->bounds.push(std::move(lifetime), plus);

  // `Box<...>`: its `>` is the joint first half of the final `>>`.
  auto boxed = syntax::make_box<syntax::TypePath>();
  syntax::PathSegment box_segment;
  box_segment.ident = syntax::Ident{"Box", span, false};
  box_segment.arguments.angle_bracketed =
      angle_brackets(type_argument(std::move(object)), span, Spacing::Joint);
  boxed->path.segments.push_value(std::move(box_segment));

  auto pinned = syntax::make_box<syntax::TypePath>();
  pinned->path = absolute_path({"core", "pin", "Pin"}, span,
                               angle_brackets(type_argument(std::move(boxed)), span, Spacing::Alone));
  syntax::ReturnType result;
  result.arrow = arrow;
  result.ty = std::move(pinned);
  return result;
}

}  // namespace

syntax::Ident positional_arg(size_t index, const syntax::Pat& pattern, const token::Host& host) {
  TokenStream tokens = syntax::to_tokens(pattern);
  const token::TokenBuffer& buffer = tokens.buffer();
  Span span = Span::call_site();
  if (!tokens.empty()) {
    Span first = buffer.entries[tokens.begin_index()].span;
    Span last = buffer.entries[tokens.end_index() - 1].span;
    std::optional<Span> joined = host.join(first, last);
    span = joined ? *joined : first;
  }
  return syntax::Ident{"__arg" + std::to_string(index), span.mixed_site_located_at(), false};
}

Status transform_sig(Context context, syntax::Signature& sig, bool has_self, bool has_default,
                     bool not_send, const token::Host& host) {
  // 1. `async` goes; `fn` takes its span.
  if (!sig.async_token) return Error::internal("transform_sig called on a function without `async`");
  Span async_span = sig.async_token->span;
  sig.async_token.reset();
  sig.fn_token.span = async_span;

  // 2. The return type as written, before anything changes. Nothing below
  // looks at the signature's return type until step 12 puts the future's
  // type in its place, so the written type is moved there whole.
  Op arrow = sig.output.arrow ? *sig.output.arrow : Op::make("->", async_span);
  Box<Type> ret;
  if (sig.output.arrow) {
    ret = std::move(sig.output.ty);
  } else {
    auto unit = syntax::make_box<syntax::TypeTuple>();
    unit->paren = syntax::Delim::make(token::Delimiter::Parenthesis, async_span);
    ret = std::move(unit);
  }
  sig.output = syntax::ReturnType{};

  // 3. Name the elided lifetimes of the parameters.
  lifetime::CollectLifetimes collector;
  for (syntax::FnArg& arg : sig.inputs) {
    if (arg.receiver) {
      collector.visit_receiver(*arg.receiver);
    } else {
      collector.visit_type(*arg.typed->ty);
    }
  }

  // 4. The function's own bounds move to the where clause.
  CM_TRY_STATUS(move_bounds_to_where_clause(sig));

  // 5. Lifetimes of the trait or impl that the parameters name.
  for (const syntax::LifetimeParam* param : context.lifetimes(collector.named)) {
    CM_TRY_STATUS(append_predicate(sig, outlives_corvelmanta(param->lifetime)));
  }

  // 6. The generic parameter list gets its brackets.
  if (!sig.generics.lt) sig.generics.lt = Punct{'<', Spacing::Alone, sig.ident.span};
  if (!sig.generics.gt) sig.generics.gt = Punct{'>', Spacing::Alone, sig.paren.span};

  // 7. The generated lifetimes become parameters bounded by 'corvelmanta.
  for (const Lifetime& lifetime : collector.generated) {
    CM_TRY_STATUS(append_param(
        sig, quote::quote_parse(&syntax::parse_generic_param, lifetime.span(), "$0", {lifetime})));
    CM_TRY_STATUS(append_predicate(sig, outlives_corvelmanta(lifetime)));
  }

  // 8. The future's own lifetime.
  CM_TRY_STATUS(append_param(
      sig, quote::quote_parse(&syntax::parse_generic_param, async_span, "'corvelmanta")));

  // 9. `Self` outlives the future, with the auto traits a default body needs.
  if (has_self) {
    TokenSink auto_trait_tokens;
    if (context.kind == Context::Kind::Trait && has_default && !not_send) {
      for (InferredBound b : auto_traits(sig)) {
        if (bound::has_bound(*context.supertraits, b)) continue;
        auto_trait_tokens.append(bound::spanned_path(b, async_span));
        auto_trait_tokens.push_punct('+', Spacing::Alone, async_span);
      }
    }
    TokenStream traits = auto_trait_tokens.finish();
    CM_TRY_STATUS(append_predicate(
        sig, quote::quote_parse(&syntax::parse_where_predicate, async_span,
                                "Self : $0 'corvelmanta", {traits})));
  }

  // 10. Parameters: patterns the body rebinds, and `impl Trait` lifetimes.
  for (size_t i = 0; i < sig.inputs.size(); ++i) {
    syntax::FnArg& arg = sig.inputs[i];
    if (arg.receiver) {
      if (!arg.receiver->and_token) arg.receiver->mut_token.reset();
      continue;
    }
    syntax::PatType& typed = *arg.typed;
    if (typed.ty->kind != syntax::TypeKind::Reference) {
      if (auto* ident = dyn_cast<syntax::PatIdent>(typed.pat.get())) {
        ident->ref_token.reset();
        ident->mut_token.reset();
      } else {
        syntax::Ident name = positional_arg(i, *typed.pat, host);
        std::optional<syntax::Ident> mut_token = receiver::mut_pat(*typed.pat);
        auto pat = syntax::make_box<syntax::PatIdent>();
        pat->mut_token = std::move(mut_token);
        pat->ident = std::move(name);
        typed.pat = std::move(pat);
      }
    }
    lifetime::AddLifetimeToImplTrait add;
    add.visit_type(*typed.ty);
  }

  // 11, 12. The return type becomes the boxed future.
  sig.output = boxed_future(arrow, std::move(ret), not_send, async_span);
  return ok_status();
}

}  // namespace cm::expand
