#include "src/expand/sig.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "src/bound/bound.h"
#include "src/lifetime/lifetime.h"
#include "src/receiver/receiver.h"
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
using token::TokenStream;

namespace {

Punct call_site_comma() { return Punct{',', Spacing::Alone, Span::call_site()}; }

void append_predicate(syntax::Signature& sig, Box<WherePredicate> predicate) {
  where_clause_or_default(sig.generics.where_clause)
      .predicates.push(std::move(predicate), call_site_comma());
}

void append_param(syntax::Signature& sig, Box<GenericParam> param) {
  sig.generics.params.push(std::move(param), call_site_comma());
}

// The generated predicates and parameters are built as the nodes the parser
// makes of their tokens (`'a : 'corvelmanta`, `T : 'corvelmanta + BOUNDS`,
// `Self : ... 'corvelmanta`); a user's bounds move into them as they are.

Punct colon_at(Span span) { return Punct{':', Spacing::Alone, span}; }
Punct plus_at(Span span) { return Punct{'+', Spacing::Alone, span}; }

// `'a: 'corvelmanta` with the new tokens at the lifetime's span.
Box<WherePredicate> outlives_corvelmanta(const Lifetime& lifetime) {
  auto predicate = syntax::make_box<syntax::PredicateLifetime>();
  predicate->lifetime = lifetime;
  predicate->colon = colon_at(lifetime.span());
  predicate->bounds.push_value(Lifetime::make("corvelmanta", lifetime.span()));
  return predicate;
}

Box<syntax::TypePath> type_named(const syntax::Ident& ident) {
  auto ty = syntax::make_box<syntax::TypePath>();
  syntax::PathSegment segment;
  segment.ident = ident;
  ty->path.segments.push_value(std::move(segment));
  return ty;
}

Box<GenericParam> lifetime_param(const Lifetime& lifetime) {
  auto param = syntax::make_box<syntax::LifetimeParam>();
  param->lifetime = lifetime;
  return param;
}

// Step 4: a generic parameter of the function loses its colon and bounds,
// which move into a predicate `P: 'corvelmanta + BOUNDS`, whose `:`,
// `'corvelmanta` and `+` are at the colon (or the parameter's name).
void move_bounds_to_where_clause(syntax::Signature& sig) {
  // Predicates are built first and appended after the walk, since appending
  // parameters and predicates does not touch the parameters walked here.
  std::vector<Box<WherePredicate>> predicates;
  for (Box<GenericParam>& param : sig.generics.params) {
    if (auto* type_param = dyn_cast<syntax::TypeParam>(param.get())) {
      Span s = type_param->colon ? type_param->colon->span : type_param->ident.span;
      type_param->colon.reset();
      auto predicate = syntax::make_box<syntax::PredicateType>();
      predicate->bounded_ty = type_named(type_param->ident);
      predicate->colon = colon_at(s);
      auto corvelmanta = syntax::make_box<syntax::LifetimeBound>();
      corvelmanta->lifetime = Lifetime::make("corvelmanta", s);
      predicate->bounds.push_value(std::move(corvelmanta));
      predicate->bounds.push_punct(plus_at(s));
      for (auto& pair : type_param->bounds.pairs()) predicate->bounds.pairs().push_back(std::move(pair));
      type_param->bounds.clear();
      predicates.push_back(std::move(predicate));
    } else if (auto* lifetime = dyn_cast<syntax::LifetimeParam>(param.get())) {
      // The predicate names the lifetime alone: attributes of the parameter
      // (a `cfg`, say) stay on the parameter, where they are allowed.
      Span s = lifetime->colon ? lifetime->colon->span : lifetime->lifetime.span();
      lifetime->colon.reset();
      auto predicate = syntax::make_box<syntax::PredicateLifetime>();
      predicate->lifetime = lifetime->lifetime;
      predicate->colon = colon_at(s);
      predicate->bounds.push_value(Lifetime::make("corvelmanta", s));
      predicate->bounds.push_punct(plus_at(s));
      for (auto& pair : lifetime->bounds.pairs()) predicate->bounds.pairs().push_back(std::move(pair));
      lifetime->bounds.clear();
      predicates.push_back(std::move(predicate));
    }
  }
  for (auto& p : predicates) append_predicate(sig, std::move(p));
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
  return syntax::Ident::make("__arg" + std::to_string(index), span.mixed_site_located_at());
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
  move_bounds_to_where_clause(sig);

  // 5. Lifetimes of the trait or impl that the parameters name.
  for (const syntax::LifetimeParam* param : context.lifetimes(collector.named)) {
    append_predicate(sig, outlives_corvelmanta(param->lifetime));
  }

  // 6. The generic parameter list gets its brackets.
  if (!sig.generics.lt) sig.generics.lt = Punct{'<', Spacing::Alone, sig.ident.span};
  if (!sig.generics.gt) sig.generics.gt = Punct{'>', Spacing::Alone, sig.paren.span};

  // 7. The generated lifetimes become parameters bounded by 'corvelmanta.
  for (const Lifetime& lifetime : collector.generated) {
    append_param(sig, lifetime_param(lifetime));
    append_predicate(sig, outlives_corvelmanta(lifetime));
  }

  // 8. The future's own lifetime.
  append_param(sig, lifetime_param(Lifetime::make("corvelmanta", async_span)));

  // 9. `Self` outlives the future, with the auto traits a default body needs.
  if (has_self) {
    auto predicate = syntax::make_box<syntax::PredicateType>();
    predicate->bounded_ty = type_named(syntax::Ident{"Self", async_span, false});
    predicate->colon = colon_at(async_span);
    if (context.kind == Context::Kind::Trait && has_default && !not_send) {
      for (InferredBound b : auto_traits(sig)) {
        if (bound::has_bound(*context.supertraits, b)) continue;
        predicate->bounds.push_value(
            trait_bound(absolute_path({"core", "marker", bound::as_str(b)}, async_span)));
        predicate->bounds.push_punct(plus_at(async_span));
      }
    }
    auto corvelmanta = syntax::make_box<syntax::LifetimeBound>();
    corvelmanta->lifetime = Lifetime::make("corvelmanta", async_span);
    predicate->bounds.push_value(std::move(corvelmanta));
    append_predicate(sig, std::move(predicate));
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
