// Lifetimes of an `async fn`'s parameters.
//
// CollectLifetimes names every lifetime a parameter leaves to elision (the
// lifetime of `&T` and `&self`, and `'_` in a reference, a generic argument
// or a bound of `dyn Trait`/`impl Trait`) `'life0`, `'life1`, ... in place,
// and records the named lifetimes it meets in those places. Inside a bare
// function type and the `(..) -> ..` of `Fn(..)` sugar, elided lifetimes
// belong to the function type (`fn(&u8) -> &u8` is `for<'a> fn(&'a u8) ->
// &'a u8`): those stay as they are, and only named lifetimes are recorded.
// AddLifetimeToImplTrait gives every `impl Trait` of a parameter type the
// bound `'corvelmanta` first, parenthesizing an `impl Trait` that stands
// right after `&`, `*const`/`*mut` or a bare function's `->`.
#ifndef CORVELMANTA_LIFETIME_LIFETIME_H_
#define CORVELMANTA_LIFETIME_LIFETIME_H_

#include "src/syntax/ast.h"
#include "src/syntax/visit.h"
#include "src/token/base.h"

namespace cm::lifetime {

using syntax::Box;
using syntax::Lifetime;
using syntax::Punct;
using syntax::Type;
using token::Span;

class CollectLifetimes final : public syntax::VisitorMut {
 public:
  // Both lists start empty; every generated name is fresh.
  CollectLifetimes() = default;
  // Generated names skip those in `taken` (the user's own lifetimes).
  explicit CollectLifetimes(Vec<Text> taken) : taken_(std::move(taken)) {}
  // A collector that gives every elided lifetime `to` instead of a new one.
  static CollectLifetimes naming_all(const Lifetime& to);

  // The lifetimes this collector made, in order: `'life0`, `'life1`, ...,
  // skipping names already taken.
  Vec<Lifetime> generated;
  // Every named lifetime met in a receiver, a reference, a generic argument
  // or a bound, in order, duplicates kept.
  Vec<Lifetime> named;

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
  void visit_type_param_bound(syntax::TypeParamBound& node) override;
  void visit_type_bare_fn(syntax::TypeBareFn& node) override;
  void visit_parenthesized_generic_arguments(syntax::ParenthesizedGenericArguments& node) override;
  // Expressions (array lengths, const arguments) hold no parameter's lifetime.
  void visit_expr(syntax::Expr&) override {}

 private:
  bool taken(const Text& name) const;

  Vec<Text> taken_;
  Optional<Lifetime> fixed_;
  uint32_t next_index_ = 0;
  // Bare function types and `Fn(..)` sugar being walked, innermost last.
  uint32_t in_function_type_ = 0;
};

// Gives every elided lifetime of a return type (`&T`, `'_`; not those of
// function types, which are the function type's) the lifetime `to`, each at
// the span of its `&` or `'_`.
void name_elided_lifetimes(Type& ty, const Lifetime& to);

// The names of every lifetime that occurs in `sig` (its generics, where
// clause, parameters and return type), without the quote.
Vec<Text> lifetime_names(syntax::Signature& sig);
// Adds the names of the lifetime parameters `generics` declares.
void add_lifetime_names(const syntax::Generics& generics, Vec<Text>& names);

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
