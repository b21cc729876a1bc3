/*
 * Changes lifetimes in parsed types in place, with visitors that edit a node and then walk into
 * its children. The collector replaces elided lifetimes with fresh numbered names, or with one
 * fixed lifetime; its counter, lists and function-type depth last across calls, so one collector
 * has to serve a whole signature for the names to stay distinct. The names already in use must be
 * gathered and passed in before that walk. A second visitor puts a bound first in `impl Trait`
 * types and adds the parentheses which that bound makes necessary.
 */
#include "src/lifetime/lifetime.h"

#include "src/token/base.h"

namespace cm::lifetime {

using syntax::cast;
using syntax::make_box;

CollectLifetimes CollectLifetimes::naming_all(const Lifetime& to) {
  CollectLifetimes collector;
  collector.fixed_ = to;
  return collector;
}

bool CollectLifetimes::taken(const Text& name) const {
  for (const Text& t : taken_) {
    if (t == name) return true;
  }
  return false;
}

Lifetime CollectLifetimes::next_lifetime(Span span) {
  // The fixed lifetime is copied with new spans only: the counter and `generated` stay untouched.
  if (fixed_) {
    Lifetime lifetime = *fixed_;
    lifetime.apostrophe.span = span;
    lifetime.ident.span = span;
    return lifetime;
  }
  Text name;
  // The counter also moves past a taken name, so with `life0` and `life2` taken, two calls give
  // `life1` and `life3`.
  do {
    name = "life" + decimal(next_index_++);
  } while (taken(name));
  Lifetime lifetime = Lifetime::make(name, span);
  generated.push_back(lifetime);
  return lifetime;
}

void CollectLifetimes::visit_opt_lifetime(const Punct& and_token,
                                          syntax::Optional<Lifetime>& lifetime) {
  if (!lifetime) {
    if (in_function_type_ == 0) lifetime = next_lifetime(and_token.span);
    return;
  }
  visit_lifetime(*lifetime);
}

void CollectLifetimes::visit_lifetime(Lifetime& lifetime) {
  if (lifetime.ident.is("_")) {
    if (in_function_type_ == 0) lifetime = next_lifetime(lifetime.span());
    return;
  }
  if (!fixed_) named.push_back(lifetime);
}

void CollectLifetimes::visit_receiver(syntax::Receiver& node) {
  // `self: &Self` and plain `self` go through the type instead, so `node.ty` must be set for them.
  if (node.is_shorthand() && node.and_token) {
    visit_opt_lifetime(*node.and_token, node.lifetime);
    return;
  }
  visit_type(*node.ty);
}

void CollectLifetimes::visit_type_reference(syntax::TypeReference& node) {
  // Naming the reference before walking into it numbers from the outside in: `&&str` becomes
  // `&'life0 &'life1 str`.
  visit_opt_lifetime(node.and_token, node.lifetime);
  syntax::walk_type_reference(*this, node);
}

void CollectLifetimes::visit_generic_argument(syntax::GenericArgument& node) {
  if (node.kind == syntax::GenericArgumentKind::Lifetime) {
    visit_lifetime(cast<syntax::GenericArgumentLifetime>(node).lifetime);
  }
  syntax::walk_generic_argument(*this, node);
}

// In a parameter's type, a bound stands in `dyn Trait + 'a` or
// `impl Trait + 'a` (or inside their generic arguments): `'_` there is one
// more elided lifetime of the parameter.
void CollectLifetimes::visit_type_param_bound(syntax::TypeParamBound& node) {
  if (node.kind == syntax::TypeParamBoundKind::Lifetime) {
    visit_lifetime(cast<syntax::LifetimeBound>(node).lifetime);
    return;
  }
  syntax::walk_type_param_bound(*this, node);
}

void CollectLifetimes::visit_type_bare_fn(syntax::TypeBareFn& node) {
  // A depth, not a flag, because function types nest: in `fn(fn(&u8), &u8)` leaving the inner one
  // goes from 2 to 1, and the last `&` is still left alone.
  ++in_function_type_;
  syntax::walk_type_bare_fn(*this, node);
  --in_function_type_;
}

void CollectLifetimes::visit_parenthesized_generic_arguments(
    syntax::ParenthesizedGenericArguments& node) {
  ++in_function_type_;
  syntax::walk_parenthesized_generic_arguments(*this, node);
  --in_function_type_;
}

void name_elided_lifetimes(Type& ty, const Lifetime& to) {
  CollectLifetimes collector = CollectLifetimes::naming_all(to);
  collector.visit_type(ty);
}

namespace {

class LifetimeNames final : public syntax::VisitorMut {
 public:
  explicit LifetimeNames(Vec<Text>& names) : names_(names) {}
  void visit_lifetime_token(Lifetime& lifetime) override {
    names_.push_back(Text(lifetime.ident.text));
  }

 private:
  Vec<Text>& names_;
};

}  // namespace

Vec<Text> lifetime_names(syntax::Signature& sig) {
  Vec<Text> names;
  LifetimeNames visitor(names);
  visitor.visit_signature(sig);
  return names;
}

void add_lifetime_names(const syntax::Generics& generics, Vec<Text>& names) {
  // Appends without clearing, so names from several sources can share one list; type and const
  // parameters fail the cast and are skipped.
  for (const Box<syntax::GenericParam>& param : generics.params) {
    if (const auto* lifetime = syntax::dyn_cast<syntax::LifetimeParam>(param.get())) {
      names.push_back(Text(lifetime->lifetime.ident.text));
    }
  }
}

void AddLifetimeToImplTrait::visit_type_impl_trait(syntax::TypeImplTrait& node) {
  Span span = node.impl_token.span;
  auto bound = make_box<syntax::LifetimeBound>();
  bound->lifetime = Lifetime::make("corvelmanta", span);
  // An empty list takes the bound without a separator; otherwise the `+` goes in with it, between
  // it and the old first bound.
  if (node.bounds.empty()) {
    node.bounds.push_value(std::move(bound));
  } else {
    node.bounds.insert(0, std::move(bound), Punct{'+', token::Spacing::Alone, span});
  }
  syntax::walk_type_impl_trait(*this, node);
}

void AddLifetimeToImplTrait::visit_type_reference(syntax::TypeReference& node) {
  // The added bound brings a `+`, which Rust does not accept unparenthesized after `&`. The walk
  // then reaches the `impl` through the new parentheses.
  parenthesize_impl_trait(node.elem, node.and_token.span);
  syntax::walk_type_reference(*this, node);
}

void AddLifetimeToImplTrait::visit_type_ptr(syntax::TypePtr& node) {
  parenthesize_impl_trait(node.elem, node.star.span);
  syntax::walk_type_ptr(*this, node);
}

void AddLifetimeToImplTrait::visit_type_bare_fn(syntax::TypeBareFn& node) {
  if (node.output.arrow) parenthesize_impl_trait(node.output.ty, node.output.arrow->span());
  syntax::walk_type_bare_fn(*this, node);
}

void parenthesize_impl_trait(Box<Type>& ty, Span span) {
  if (ty->kind != syntax::TypeKind::ImplTrait) return;
  auto paren = make_box<syntax::TypeParen>();
  paren->paren = syntax::Delim::make(token::Delimiter::Parenthesis, span);
  // The old type must move into the new node before `ty` is overwritten, or it would be lost.
  paren->elem = std::move(ty);
  ty = std::move(paren);
}

}  // namespace cm::lifetime
