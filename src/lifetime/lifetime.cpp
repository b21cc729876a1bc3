#include "src/lifetime/lifetime.h"

#include <string>

namespace cm::lifetime {

using syntax::cast;
using syntax::make_box;

Lifetime CollectLifetimes::next_lifetime(Span span) {
  Lifetime lifetime = Lifetime::make("life" + std::to_string(generated.size()), span);
  generated.push_back(lifetime);
  return lifetime;
}

void CollectLifetimes::visit_opt_lifetime(const Punct& and_token,
                                          syntax::Optional<Lifetime>& lifetime) {
  if (!lifetime) {
    lifetime = next_lifetime(and_token.span);
    return;
  }
  visit_lifetime(*lifetime);
}

void CollectLifetimes::visit_lifetime(Lifetime& lifetime) {
  if (lifetime.ident.is("_")) {
    lifetime = next_lifetime(lifetime.span());
    return;
  }
  named.push_back(lifetime);
}

void CollectLifetimes::visit_receiver(syntax::Receiver& node) {
  if (node.is_shorthand() && node.and_token) {
    visit_opt_lifetime(*node.and_token, node.lifetime);
    return;
  }
  visit_type(*node.ty);
}

void CollectLifetimes::visit_type_reference(syntax::TypeReference& node) {
  visit_opt_lifetime(node.and_token, node.lifetime);
  syntax::walk_type_reference(*this, node);
}

void CollectLifetimes::visit_generic_argument(syntax::GenericArgument& node) {
  if (node.kind == syntax::GenericArgumentKind::Lifetime) {
    visit_lifetime(cast<syntax::GenericArgumentLifetime>(node).lifetime);
  }
  syntax::walk_generic_argument(*this, node);
}

void AddLifetimeToImplTrait::visit_type_impl_trait(syntax::TypeImplTrait& node) {
  Span span = node.impl_token.span;
  auto bound = make_box<syntax::LifetimeBound>();
  bound->lifetime = Lifetime::make("corvelmanta", span);
  if (node.bounds.empty()) {
    node.bounds.push_value(std::move(bound));
  } else {
    node.bounds.insert(0, std::move(bound), Punct{'+', token::Spacing::Alone, span});
  }
  syntax::walk_type_impl_trait(*this, node);
}

void AddLifetimeToImplTrait::visit_type_reference(syntax::TypeReference& node) {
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
  paren->elem = std::move(ty);
  ty = std::move(paren);
}

}  // namespace cm::lifetime
