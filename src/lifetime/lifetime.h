// Lifetimes of an `async fn`'s parameters.
//
// CollectLifetimes names every elided lifetime of a reference (`&T`,
// `&self`) and every `'_` of a reference or a generic argument `'life0`,
// `'life1`, ... in place, and records the named lifetimes it meets there.
// AddLifetimeToImplTrait gives every `impl Trait` of a parameter type the
// bound `'corvelmanta` first, parenthesizing an `impl Trait` that stands
// right after `&`, `*const`/`*mut` or a bare function's `->`.
#ifndef CORVELMANTA_LIFETIME_LIFETIME_H_
#define CORVELMANTA_LIFETIME_LIFETIME_H_

#include <optional>
#include <vector>

#include "src/syntax/ast.h"
#include "src/syntax/visit.h"

namespace cm::lifetime {

using syntax::Box;
using syntax::Lifetime;
using syntax::Punct;
using syntax::Type;
using token::Span;

class CollectLifetimes final : public syntax::VisitorMut {
 public:
  // Both lists start empty.
  CollectLifetimes() = default;

  // The lifetimes this collector made, in order: entry N is `'lifeN`.
  std::vector<Lifetime> generated;
  // Every named lifetime met in a receiver, a reference or a generic
  // argument, in order, duplicates kept.
  std::vector<Lifetime> named;

  // The next `'lifeN`, both of its tokens at `span`; already in `generated`.
  Lifetime next_lifetime(Span span);
  // The lifetime of a reference: named when elided (at the span of `&`),
  // otherwise as visit_lifetime says.
  void visit_opt_lifetime(const Punct& and_token, syntax::Optional<Lifetime>& lifetime);
  // `'_` becomes the next generated lifetime at its own span; any other
  // lifetime is recorded in `named`.
  void visit_lifetime(Lifetime& lifetime);

  void visit_receiver(syntax::Receiver& node) override;
  void visit_type_reference(syntax::TypeReference& node) override;
  void visit_generic_argument(syntax::GenericArgument& node) override;
};

class AddLifetimeToImplTrait final : public syntax::VisitorMut {
 public:
  void visit_type_impl_trait(syntax::TypeImplTrait& node) override;
  void visit_type_reference(syntax::TypeReference& node) override;
  void visit_type_ptr(syntax::TypePtr& node) override;
  void visit_type_bare_fn(syntax::TypeBareFn& node) override;
  // Expressions (array lengths, const arguments) are not entered.
  void visit_expr(syntax::Expr&) override {}
};

// Wraps an `impl Trait` type in parentheses at `span`; any other type is
// left alone.
void parenthesize_impl_trait(Box<Type>& ty, Span span);

}  // namespace cm::lifetime

#endif  // CORVELMANTA_LIFETIME_LIFETIME_H_
