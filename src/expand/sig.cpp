#include "src/expand/sig.h"

#include <initializer_list>

#include "src/bound/bound.h"
#include "src/lifetime/lifetime.h"
#include "src/receiver/receiver.h"
#include "src/syntax/print.h"
#include "src/token/base.h"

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
Punct colon_at(Span span) { return Punct{':', Spacing::Alone, span}; }
Punct plus_at(Span span) { return Punct{'+', Spacing::Alone, span}; }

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

Box<syntax::LifetimeBound> corvelmanta_bound(Span span) {
  auto bound = syntax::make_box<syntax::LifetimeBound>();
  bound->lifetime = Lifetime::make("corvelmanta", span);
  return bound;
}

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

// `T: 'corvelmanta` with the new tokens at `span`.
Box<WherePredicate> type_outlives_corvelmanta(const syntax::Ident& ident, Span span) {
  auto predicate = syntax::make_box<syntax::PredicateType>();
  predicate->bounded_ty = type_named(ident);
  predicate->colon = colon_at(span);
  predicate->bounds.push_value(corvelmanta_bound(span));
  return predicate;
}

Box<GenericParam> lifetime_param(const Lifetime& lifetime) {
  auto param = syntax::make_box<syntax::LifetimeParam>();
  param->lifetime = lifetime;
  return param;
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

Box<syntax::TypeParamBound> trait_bound(syntax::Path path) {
  auto bound = syntax::make_box<syntax::TraitBound>();
  bound->path = std::move(path);
  return bound;
}

// `async` goes and `fn` takes its span, which most generated tokens take.
Span remove_async(syntax::Signature& sig) {
  Span async_span = sig.async_token->span;
  sig.async_token.reset();
  sig.fn_token.span = async_span;
  return async_span;
}

// The return type as written, taken out of the signature whole (nothing
// reads it before the future's type takes its place); `()` at `async_span`
// when there is none.
struct WrittenReturn {
  Op arrow;
  Box<Type> ty;
};

WrittenReturn take_return_type(syntax::Signature& sig, Span async_span) {
  WrittenReturn ret;
  if (sig.output.arrow) {
    ret.arrow = *sig.output.arrow;
    ret.ty = std::move(sig.output.ty);
  } else {
    ret.arrow = Op::make("->", async_span);
    auto unit = syntax::make_box<syntax::TypeTuple>();
    unit->paren = syntax::Delim::make(token::Delimiter::Parenthesis, async_span);
    ret.ty = std::move(unit);
  }
  sig.output = syntax::ReturnType{};
  return ret;
}

// Gives each lifetime the parameters leave to elision a name of its own,
// none of which the user's signature or the trait or impl around it uses.
lifetime::CollectLifetimes name_parameter_lifetimes(Context context, syntax::Signature& sig) {
  Vec<Text> taken = lifetime::lifetime_names(sig);
  lifetime::add_lifetime_names(context.outer_generics(), taken);
  lifetime::CollectLifetimes collector(std::move(taken));
  for (syntax::FnArg& arg : sig.inputs) {
    if (arg.receiver) {
      collector.visit_receiver(*arg.receiver);
    } else {
      collector.visit_type(*arg.typed->ty);
    }
  }
  return collector;
}

// `ty` without the parentheses or invisible group around it.
const Type& ungrouped(const Type& ty) {
  if (const auto* paren = dyn_cast<syntax::TypeParen>(&ty)) return ungrouped(*paren->elem);
  if (const auto* group = dyn_cast<syntax::TypeGroup>(&ty)) return ungrouped(*group->elem);
  return ty;
}

bool is_bare_self(const Type& written) {
  const Type& ty = ungrouped(written);
  const auto* path = dyn_cast<syntax::TypePath>(&ty);
  return path != nullptr && !path->qself && !path->path.leading_colon &&
         path->path.segments.size() == 1 && path->path.segments[0].ident.is("Self") &&
         path->path.segments[0].arguments.is_none();
}

// The lifetime of the first reference to `Self` in a receiver's type
// (`&'a Self` in `self: Pin<&'a Self>`), or null.
const Lifetime* self_reference_lifetime(const Type& written) {
  const Type& ty = ungrouped(written);
  if (const auto* ref = dyn_cast<syntax::TypeReference>(&ty)) {
    if (is_bare_self(*ref->elem)) return ref->lifetime ? &*ref->lifetime : nullptr;
    return self_reference_lifetime(*ref->elem);
  }
  const auto* path = dyn_cast<syntax::TypePath>(&ty);
  if (path == nullptr || path->qself) return nullptr;
  for (const syntax::PathSegment& segment : path->path.segments) {
    if (!segment.arguments.angle_bracketed) continue;
    for (const Box<syntax::GenericArgument>& arg : segment.arguments.angle_bracketed->args) {
      const auto* type_arg = dyn_cast<syntax::GenericArgumentType>(arg.get());
      if (type_arg == nullptr) continue;
      if (const Lifetime* found = self_reference_lifetime(*type_arg->ty)) return found;
    }
  }
  return nullptr;
}

// The lifetime that elided lifetimes of the return type stand for, as the
// compiler's elision rules choose it: the receiver's reference to `Self`,
// or else the parameters' only lifetime. Null when the rules choose none
// the signature shows (the compiler then decides, as it did before).
const Lifetime* elided_output_lifetime(const syntax::Signature& sig,
                                       const lifetime::CollectLifetimes& collector) {
  if (const syntax::Receiver* receiver = sig.receiver()) {
    if (receiver->is_shorthand() && receiver->and_token) return &*receiver->lifetime;
    if (receiver->ty) {
      if (const Lifetime* found = self_reference_lifetime(*receiver->ty)) return found;
    }
  }
  const Lifetime* only = nullptr;
  for (const Lifetime& l : collector.generated) {
    if (only != nullptr) return nullptr;
    only = &l;
  }
  for (const Lifetime& l : collector.named) {
    if (only != nullptr && !only->same_name(l)) return nullptr;
    if (only == nullptr) only = &l;
  }
  return only;
}

// A generic parameter of the function loses its colon and bounds, which
// move into a predicate `P: 'corvelmanta + BOUNDS`, whose `:`,
// `'corvelmanta` and `+` are at the colon (or the parameter's name).
void move_bounds_to_where_clause(syntax::Signature& sig) {
  // Predicates are built first and appended after the walk, since appending
  // parameters and predicates does not touch the parameters walked here.
  Vec<Box<WherePredicate>> predicates;
  for (Box<GenericParam>& param : sig.generics.params) {
    if (auto* type_param = dyn_cast<syntax::TypeParam>(param.get())) {
      Span s = type_param->colon ? type_param->colon->span : type_param->ident.span;
      type_param->colon.reset();
      auto predicate = syntax::make_box<syntax::PredicateType>();
      predicate->bounded_ty = type_named(type_param->ident);
      predicate->colon = colon_at(s);
      predicate->bounds.push_value(corvelmanta_bound(s));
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

// The trait's or impl's lifetimes that the parameters name outlive the
// future.
void bound_outer_lifetimes(Context context, syntax::Signature& sig, const Vec<Lifetime>& named) {
  for (const syntax::LifetimeParam* param : context.lifetimes(named)) {
    append_predicate(sig, outlives_corvelmanta(param->lifetime));
  }
}

// Whether a type names the type parameter `name` (as `T`, `T::Item`, in a
// generic argument or anywhere inside).
class NamesTypeParam final : public syntax::VisitorMut {
 public:
  explicit NamesTypeParam(Str name) : name_(name) {}
  bool found = false;
  void visit_type_path(syntax::TypePath& node) override {
    const syntax::Path& path = node.path;
    if (!node.qself && !path.leading_colon && path.segments[0].ident.is(name_)) found = true;
    syntax::walk_type_path(*this, node);
  }
  void visit_expr(syntax::Expr&) override {}

 private:
  Str name_;
};

// The type parameters of the trait or impl that the parameters' types name
// outlive the future, which holds the parameters. The trait and its impls
// ask this of the same parameters' types: what an impl asks of its own type
// parameters follows from what the trait asks of its own, after the impl's
// arguments stand in for them.
void bound_outer_type_params(Context context, syntax::Signature& sig) {
  for (const Box<GenericParam>& param : context.outer_generics().params) {
    const auto* type_param = dyn_cast<syntax::TypeParam>(param.get());
    if (type_param == nullptr) continue;
    NamesTypeParam visitor(type_param->ident.text);
    for (syntax::FnArg& arg : sig.inputs) {
      syntax::Type* ty = arg.receiver ? arg.receiver->ty.get() : arg.typed->ty.get();
      if (ty != nullptr && !(arg.receiver && arg.receiver->is_shorthand())) visitor.visit_type(*ty);
      if (visitor.found) break;
    }
    if (visitor.found) {
      Span span = type_param->ident.span;
      append_predicate(sig, type_outlives_corvelmanta(type_param->ident, span));
    }
  }
}

void add_angle_brackets(syntax::Signature& sig) {
  if (!sig.generics.lt) sig.generics.lt = Punct{'<', Spacing::Alone, sig.ident.span};
  if (!sig.generics.gt) sig.generics.gt = Punct{'>', Spacing::Alone, sig.paren.span};
}

// The named lifetimes become parameters bounded by 'corvelmanta.
void declare_generated_lifetimes(syntax::Signature& sig, const Vec<Lifetime>& generated) {
  for (const Lifetime& lifetime : generated) {
    append_param(sig, lifetime_param(lifetime));
    append_predicate(sig, outlives_corvelmanta(lifetime));
  }
}

// What `Self` must be for a value of `ty`, the receiver's type, to be Send
// (or, with `sync`, Sync). Looks through references, `Box`, `Pin`, `Arc`
// and `Rc` by their last path segment; any other type counts as `Self`.
// `impossible` is set where no bound on `Self` can do it (`Rc`).
struct SelfNeeds {
  bool send = false;
  bool sync = false;
  bool impossible = false;
};

const Type* single_type_argument(const syntax::PathSegment& segment) {
  const auto& args = segment.arguments.angle_bracketed;
  if (!args || args->args.size() != 1) return nullptr;
  const auto* arg = dyn_cast<syntax::GenericArgumentType>(args->args[0].get());
  return arg != nullptr ? arg->ty.get() : nullptr;
}

void self_needs(const Type& written, bool sync, SelfNeeds& needs) {
  const Type& ty = ungrouped(written);
  if (const auto* ref = dyn_cast<syntax::TypeReference>(&ty)) {
    // `&T` is Send when T is Sync, and Sync when T is; `&mut T` is Send
    // when T is Send, Sync when T is Sync.
    return self_needs(*ref->elem, sync || !ref->mut_token, needs);
  }
  if (const auto* path = dyn_cast<syntax::TypePath>(&ty); path != nullptr && !path->qself) {
    const syntax::PathSegment& last = path->path.segments.back();
    if (const Type* inner = single_type_argument(last)) {
      if (last.ident.is("Box") || last.ident.is("Pin")) return self_needs(*inner, sync, needs);
      if (last.ident.is("Arc")) {
        self_needs(*inner, false, needs);
        return self_needs(*inner, true, needs);
      }
      if (last.ident.is("Rc")) {
        needs.impossible = true;
        return;
      }
    }
  }
  (sync ? needs.sync : needs.send) = true;
}

// `Self: AUTO_TRAITS 'corvelmanta`, every token at `async_span`. A default
// body's future holds the receiver (or, without one, values of `Self`), so
// it is Send (and Sync) only if `Self` is what makes the receiver so; the
// auto traits the supertraits already promise are left out. Functions
// without a default body, and impls, ask nothing of `Self` but that it
// outlives the future.
void bound_self(Context context, syntax::Signature& sig, bool has_default, FutureTraits traits,
                Span async_span) {
  auto predicate = syntax::make_box<syntax::PredicateType>();
  predicate->bounded_ty = type_named(syntax::Ident{"Self", async_span, false});
  predicate->colon = colon_at(async_span);
  if (context.kind == Context::Kind::Trait && has_default && traits.send) {
    SelfNeeds needs;
    const syntax::Receiver* receiver = sig.receiver();
    if (receiver == nullptr) {
      needs.send = true;
      needs.sync = traits.sync;
    } else {
      self_needs(*receiver->ty, false, needs);
      if (traits.sync) self_needs(*receiver->ty, true, needs);
    }
    for (InferredBound b : {InferredBound::Sync, InferredBound::Send}) {
      bool wanted = b == InferredBound::Sync ? needs.sync : needs.send;
      if (!wanted || needs.impossible || bound::has_bound(*context.supertraits, b)) continue;
      predicate->bounds.push_value(
          trait_bound(absolute_path({"core", "marker", bound::as_str(b)}, async_span)));
      predicate->bounds.push_punct(plus_at(async_span));
    }
  }
  predicate->bounds.push_value(corvelmanta_bound(async_span));
  append_predicate(sig, std::move(predicate));
}

// The parameters the body binds again lose what the new bindings take over:
// a by-value receiver its `mut`; a parameter not of reference type its
// `ref` and `mut`, or, for any other pattern, the whole pattern, which
// becomes the positional name `__argN` (with a `mut` of the pattern's, so
// that `mut` bindings inside can still move out of it).
void rename_parameter_patterns(syntax::Signature& sig, const token::Host& host) {
  for (size_t i = 0; i < sig.inputs.size(); ++i) {
    syntax::FnArg& arg = sig.inputs[i];
    if (arg.receiver) {
      if (!arg.receiver->and_token) arg.receiver->mut_token.reset();
      continue;
    }
    syntax::PatType& typed = *arg.typed;
    if (typed.ty->kind == syntax::TypeKind::Reference) continue;
    if (auto* ident = dyn_cast<syntax::PatIdent>(typed.pat.get())) {
      ident->ref_token.reset();
      ident->mut_token.reset();
      continue;
    }
    syntax::Ident name = positional_arg(i, *typed.pat, host);
    Optional<syntax::Ident> mut_token = receiver::mut_pat(*typed.pat);
    auto pat = syntax::make_box<syntax::PatIdent>();
    pat->mut_token = std::move(mut_token);
    pat->ident = std::move(name);
    typed.pat = std::move(pat);
  }
}

void bound_impl_trait_parameters(syntax::Signature& sig) {
  for (syntax::FnArg& arg : sig.inputs) {
    if (arg.receiver) continue;
    lifetime::AddLifetimeToImplTrait add;
    add.visit_type(*arg.typed->ty);
  }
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

// ARROW ::core::pin::Pin<Box<dyn ::core::future::Future<Output = RET> + BOUNDS>>
// where BOUNDS is `::core::marker::Send + 'corvelmanta` (with `Sync` too,
// or without `Send` for `?Send`). Every new token is at `span`. The node is
// the one the parser makes of that text, built directly: the written
// return type goes into it as it is, without being printed and read again.
syntax::ReturnType boxed_future(WrittenReturn ret, FutureTraits traits, Span span) {
  auto output = syntax::make_box<syntax::AssocType>();
  output->ident = syntax::Ident{"Output", span, false};
  output->eq = Punct{'=', Spacing::Alone, span};
  output->ty = std::move(ret.ty);

  auto object = syntax::make_box<syntax::TypeTraitObject>();
  object->dyn_token = syntax::Ident{"dyn", span, false};
  Punct plus{'+', Spacing::Alone, span};
  object->bounds.push_value(trait_bound(absolute_path(
      {"core", "future", "Future"}, span, angle_brackets(std::move(output), span, Spacing::Alone))));
  if (traits.send) {
    object->bounds.push(trait_bound(absolute_path({"core", "marker", "Send"}, span)), plus);
  }
  if (traits.sync) {
    object->bounds.push(trait_bound(absolute_path({"core", "marker", "Sync"}, span)), plus);
  }
  object->bounds.push(corvelmanta_bound(span), plus);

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
  result.arrow = ret.arrow;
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
    Optional<Span> joined = host.join(first, last);
    span = joined ? *joined : first;
  }
  return syntax::Ident::make("__arg" + decimal(index), span.mixed_site_located_at());
}

Status transform_sig(Context context, syntax::Signature& sig, bool has_self, bool has_default,
                     FutureTraits traits, const token::Host& host) {
  if (!sig.async_token) return Error::internal("transform_sig called on a function without `async`");
  Span async_span = remove_async(sig);
  WrittenReturn ret = take_return_type(sig, async_span);
  lifetime::CollectLifetimes collector = name_parameter_lifetimes(context, sig);
  if (const Lifetime* output_lifetime = elided_output_lifetime(sig, collector)) {
    lifetime::name_elided_lifetimes(*ret.ty, *output_lifetime);
  }
  move_bounds_to_where_clause(sig);
  bound_outer_lifetimes(context, sig, collector.named);
  bound_outer_type_params(context, sig);
  add_angle_brackets(sig);
  declare_generated_lifetimes(sig, collector.generated);
  append_param(sig, lifetime_param(Lifetime::make("corvelmanta", async_span)));
  if (has_self) bound_self(context, sig, has_default, traits, async_span);
  rename_parameter_patterns(sig, host);
  bound_impl_trait_parameters(sig);
  sig.output = boxed_future(std::move(ret), traits, async_span);
  return ok_status();
}

}  // namespace cm::expand
