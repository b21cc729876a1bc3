/*
 * Supplies the default traversal of a mutable syntax tree as a pair of mutually calling layers. A
 * default visitor hook forwards its node to the matching walk function, and that walk passes the
 * node's children back to the visitor's hooks, so an override takes effect at whatever depth its
 * node occurs. An override that still wants the children visited has to call the walk function
 * itself; leaving that call out prunes the subtree, and its place in the override decides between
 * pre-order and post-order work. Nodes travel by reference, so edits happen in place, and no state
 * is kept between calls. Where a node belongs to a family such as types or expressions, the family
 * walk switches on its kind and calls a second, more specific hook.
 */
#include "src/syntax/visit.h"

namespace cm::syntax {
namespace {

// The range-for fixes its end before the first hook runs, here and in the list helpers below. A
// hook may change an element, but it should not grow or shrink the list that is being walked.
void visit_attrs(VisitorMut& v, List<Attribute>& attrs) {
  for (Attribute& a : attrs) v.visit_attribute(a);
}

// T is deduced from both the child and the hook, so a child paired with the wrong hook does not
// compile. Calling a virtual member through the pointer still reaches the override in the
// visitor's class.
template <class T>
void visit_opt(VisitorMut& v, Box<T>& child, void (VisitorMut::*hook)(T&)) {
  // A null child means the optional part is absent in the source, and no hook runs for it.
  if (child) (v.*hook)(*child);
}

// Elements are dereferenced untested, here and in the other boxed lists, so a list must not hold
// an empty Box. The hook receives the node and not its Box, so swapping a child for one of another
// kind has to be done from the hook of the parent that owns the list.
void visit_bounds(VisitorMut& v, Punctuated<Box<TypeParamBound>>& bounds) {
  for (Box<TypeParamBound>& b : bounds) v.visit_type_param_bound(*b);
}

void visit_types(VisitorMut& v, Punctuated<Box<Type>>& types) {
  for (Box<Type>& t : types) v.visit_type(*t);
}

void visit_exprs(VisitorMut& v, Punctuated<Box<Expr>>& exprs) {
  for (Box<Expr>& e : exprs) v.visit_expr(*e);
}

void visit_pats(VisitorMut& v, Punctuated<Box<Pat>>& pats) {
  for (Box<Pat>& p : pats) v.visit_pat(*p);
}

void visit_items(VisitorMut& v, List<Box<Item>>& items) {
  for (Box<Item>& i : items) v.visit_item(*i);
}

// For `<T as Tr>::Out` the qualified self goes first, giving T and then Tr, and the path comes
// after it, as in the source. Types, expressions and patterns share this helper so that they agree
// on the order.
void visit_qpath(VisitorMut& v, Optional<QSelf>& qself, Path& path) {
  if (qself) v.visit_qself(*qself);
  v.visit_path(path);
}

}  // namespace

// The visitor's vtable and its default hooks are emitted here only.
VisitorMut::~VisitorMut() = default;

// An identifier is a leaf, so there is no walk to forward to. Renaming visitors override this
// hook.
void VisitorMut::visit_ident(Ident&) {}
// Written by hand because the hook and the walk have different names: the macros below paste one
// name into both and would look for walk_lifetime_token.
void VisitorMut::visit_lifetime_token(Lifetime& n) { walk_lifetime(*this, n); }
// The three macros generate one forwarding hook per entry in the included list. A family hook
// takes the base type, while kind and plain node hooks take the concrete struct. Each entry needs
// a walk function of the same name, so a new node without one fails to build.
#define CM_FAMILY(Base, hook) \
  void VisitorMut::visit_##hook(Base& n) { walk_##hook(*this, n); }
#define CM_KIND(Base, Kind, Struct, hook) \
  void VisitorMut::visit_##hook(Struct& n) { walk_##hook(*this, n); }
#define CM_NODE(Struct, hook) \
  void VisitorMut::visit_##hook(Struct& n) { walk_##hook(*this, n); }
#include "src/syntax/node_kind.def"

// ---------------------------------------------------------------------------
// Paths, types, generics, attributes

void walk_lifetime(VisitorMut& v, Lifetime& node) { v.visit_ident(node.ident); }

// An argument expression is visited just for the `=` form: `#[doc = "x"]` yields the path and then
// the literal expression. For the other forms the path is all that gets reported, so names inside
// `#[derive(Clone)]` do not reach the hooks.
void walk_attribute(VisitorMut& v, Attribute& node) {
  v.visit_path(node.path);
  if (node.args.kind == AttrArgs::Kind::Eq && node.args.value) v.visit_expr(*node.args.value);
}

// A visibility without a path, such as plain `pub`, ends here, though its own hook has already
// run.
void walk_visibility(VisitorMut& v, Visibility& node) {
  if (node.path) v.visit_path(*node.path);
}

void walk_path(VisitorMut& v, Path& node) {
  for (PathSegment& s : node.segments) v.visit_path_segment(s);
}

// The arguments hook runs for a segment without arguments too; walk_path_arguments then finds both
// forms empty and does nothing.
void walk_path_segment(VisitorMut& v, PathSegment& node) {
  v.visit_ident(node.ident);
  v.visit_path_arguments(node.arguments);
}

// `Vec<u8>` takes the first branch and `Fn(u8) -> u8` the second.
void walk_path_arguments(VisitorMut& v, PathArguments& node) {
  if (node.angle_bracketed) v.visit_angle_bracketed_generic_arguments(*node.angle_bracketed);
  if (node.parenthesized) v.visit_parenthesized_generic_arguments(*node.parenthesized);
}

void walk_angle_bracketed_generic_arguments(VisitorMut& v, AngleBracketedGenericArguments& node) {
  for (Box<GenericArgument>& a : node.args) v.visit_generic_argument(*a);
}

void walk_parenthesized_generic_arguments(VisitorMut& v, ParenthesizedGenericArguments& node) {
  visit_types(v, node.inputs);
  v.visit_return_type(node.output);
}

// The shape shared by the family walks: the included list expands to one case per kind, each
// casting the node to its struct and calling that struct's hook. A visitor can thus override the
// family hook to see every argument or a kind hook to see one form. The cast relies on `kind`
// matching the node's real type.
void walk_generic_argument(VisitorMut& v, GenericArgument& node) {
  switch (node.kind) {
// This macro is not undefined after the include, so the list has to clear it itself; otherwise its
// cases would turn up again in the switches further down.
#define CM_GENERIC_ARGUMENT_KIND(Kind, Struct, hook) \
  case GenericArgumentKind::Kind:                    \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

void walk_generic_argument_lifetime(VisitorMut& v, GenericArgumentLifetime& node) {
  v.visit_lifetime_token(node.lifetime);
}

void walk_generic_argument_type(VisitorMut& v, GenericArgumentType& node) {
  v.visit_type(*node.ty);
}

void walk_generic_argument_const(VisitorMut& v, GenericArgumentConst& node) {
  v.visit_expr(*node.expr);
}

// `Item<'a> = &'a T` reports Item, then the generic arguments, then the type. The type is
// dereferenced untested and has to be present.
void walk_assoc_type(VisitorMut& v, AssocType& node) {
  v.visit_ident(node.ident);
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  v.visit_type(*node.ty);
}

void walk_assoc_const(VisitorMut& v, AssocConst& node) {
  v.visit_ident(node.ident);
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  v.visit_expr(*node.value);
}

// The form with a colon, as in `Item: Display`, which carries bounds in place of a type or a
// value.
void walk_constraint(VisitorMut& v, Constraint& node) {
  v.visit_ident(node.ident);
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  visit_bounds(v, node.bounds);
}

void walk_qself(VisitorMut& v, QSelf& node) {
  v.visit_type(*node.ty);
  if (node.trait_path) v.visit_path(*node.trait_path);
}

// Just the macro's path is visited. In `vec![x]` the hooks see `vec` but not `x`, because the body
// stays as tokens; a visitor that renames or collects identifiers has to handle the body in its
// own override.
void walk_macro(VisitorMut& v, Macro& node) { v.visit_path(node.path); }

// With no `-> T` written, the type is null and the walk ends, but the return type hook has still
// been called.
void walk_return_type(VisitorMut& v, ReturnType& node) {
  if (node.ty) v.visit_type(*node.ty);
}

// A type passes through two hooks. For `u8` written as a path the sequence is visit_type,
// walk_type, visit_type_path, walk_type_path, and from there visit_path.
void walk_type(VisitorMut& v, Type& node) {
  switch (node.kind) {
#define CM_TYPE_KIND(Kind, Struct, hook) \
  case TypeKind::Kind:                   \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

void walk_type_array(VisitorMut& v, TypeArray& node) {
  v.visit_type(*node.elem);
  v.visit_expr(*node.len);
}

// The `for<'a>` binder comes first so that a visitor meets the declared lifetimes before their
// uses in the arguments and the output.
void walk_type_bare_fn(VisitorMut& v, TypeBareFn& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  for (BareFnArg& a : node.inputs) v.visit_bare_fn_arg(a);
  // The variadic part of a function pointer type has no hook call of its own here, unlike that of
  // a function signature, so its attributes and name are visited directly.
  if (node.variadic) {
    visit_attrs(v, node.variadic->attrs);
    if (node.variadic->name) v.visit_ident(*node.variadic->name);
  }
  v.visit_return_type(node.output);
}

void walk_bare_fn_arg(VisitorMut& v, BareFnArg& node) {
  visit_attrs(v, node.attrs);
  if (node.name) v.visit_ident(*node.name);
  v.visit_type(*node.ty);
}

void walk_type_group(VisitorMut& v, TypeGroup& node) { v.visit_type(*node.elem); }

void walk_type_impl_trait(VisitorMut& v, TypeImplTrait& node) { visit_bounds(v, node.bounds); }

// A leaf: the hook runs but there is nothing below it. The same holds for the other empty walks of
// types, statements and patterns.
void walk_type_infer(VisitorMut&, TypeInfer&) {}

void walk_type_macro(VisitorMut& v, TypeMacro& node) { v.visit_macro(node.mac); }

void walk_type_never(VisitorMut&, TypeNever&) {}

// Tokens kept verbatim are not walked, here nor in the other families.
void walk_type_verbatim(VisitorMut&, TypeVerbatim&) {}

void walk_type_paren(VisitorMut& v, TypeParen& node) { v.visit_type(*node.elem); }

void walk_type_path(VisitorMut& v, TypePath& node) { visit_qpath(v, node.qself, node.path); }

void walk_type_ptr(VisitorMut& v, TypePtr& node) { v.visit_type(*node.elem); }

void walk_type_reference(VisitorMut& v, TypeReference& node) {
  if (node.lifetime) v.visit_lifetime_token(*node.lifetime);
  v.visit_type(*node.elem);
}

void walk_type_slice(VisitorMut& v, TypeSlice& node) { v.visit_type(*node.elem); }

void walk_type_trait_object(VisitorMut& v, TypeTraitObject& node) { visit_bounds(v, node.bounds); }

void walk_type_tuple(VisitorMut& v, TypeTuple& node) { visit_types(v, node.elems); }

void walk_type_param_bound(VisitorMut& v, TypeParamBound& node) {
  switch (node.kind) {
#define CM_TYPE_PARAM_BOUND_KIND(Kind, Struct, hook) \
  case TypeParamBoundKind::Kind:                     \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

void walk_lifetime_bound(VisitorMut& v, LifetimeBound& node) {
  v.visit_lifetime_token(node.lifetime);
}

void walk_bound_verbatim(VisitorMut&, BoundVerbatim&) {}

// As with function pointer types, the binder precedes the path that may use its lifetimes.
void walk_trait_bound(VisitorMut& v, TraitBound& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_path(node.path);
}

void walk_bound_lifetimes(VisitorMut& v, BoundLifetimes& node) {
  for (Box<GenericParam>& p : node.lifetimes) v.visit_generic_param(*p);
}

// Captured parameters have no hook of their own, so `use<'a, T>` shows up as a lifetime token and
// then an identifier.
void walk_precise_capture(VisitorMut& v, PreciseCapture& node) {
  for (CapturedParam& p : node.params) {
    if (p.lifetime) v.visit_lifetime_token(*p.lifetime);
    if (p.ident) v.visit_ident(*p.ident);
  }
}

// Parameters are visited in stored order, which can differ from the printed one: a list stored as
// T, 'a is walked that way but printed as `<'a, T>`. The where clause is part of the generics, so
// it is visited along with them, whatever its place in the source.
void walk_generics(VisitorMut& v, Generics& node) {
  for (Box<GenericParam>& p : node.params) v.visit_generic_param(*p);
  if (node.where_clause) v.visit_where_clause(*node.where_clause);
}

void walk_generic_param(VisitorMut& v, GenericParam& node) {
  switch (node.kind) {
#define CM_GENERIC_PARAM_KIND(Kind, Struct, hook) \
  case GenericParamKind::Kind:                    \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

// The declared lifetime and its bounds go through the same hook: `'a: 'b + 'c` gives 'a, 'b, 'c.
// To tell the declaration from the uses, override the hook for the whole parameter.
void walk_lifetime_param(VisitorMut& v, LifetimeParam& node) {
  visit_attrs(v, node.attrs);
  v.visit_lifetime_token(node.lifetime);
  for (Lifetime& b : node.bounds) v.visit_lifetime_token(b);
}

void walk_type_param(VisitorMut& v, TypeParam& node) {
  visit_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  visit_bounds(v, node.bounds);
  visit_opt(v, node.default_type, &VisitorMut::visit_type);
}

void walk_const_param(VisitorMut& v, ConstParam& node) {
  visit_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  v.visit_type(*node.ty);
  visit_opt(v, node.default_value, &VisitorMut::visit_expr);
}

// A clause without predicates is legal here and visits nothing further.
void walk_where_clause(VisitorMut& v, WhereClause& node) {
  for (Box<WherePredicate>& p : node.predicates) v.visit_where_predicate(*p);
}

void walk_where_predicate(VisitorMut& v, WherePredicate& node) {
  switch (node.kind) {
#define CM_WHERE_PREDICATE_KIND(Kind, Struct, hook) \
  case WherePredicateKind::Kind:                    \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

void walk_predicate_lifetime(VisitorMut& v, PredicateLifetime& node) {
  v.visit_lifetime_token(node.lifetime);
  for (Lifetime& b : node.bounds) v.visit_lifetime_token(b);
}

// In `for<'a> F: Fn(&'a u8)` the binder is visited before the bounded type and the bounds, since
// both may name 'a.
void walk_predicate_type(VisitorMut& v, PredicateType& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_type(*node.bounded_ty);
  visit_bounds(v, node.bounds);
}

// ---------------------------------------------------------------------------
// Expressions

void walk_expr(VisitorMut& v, Expr& node) {
  switch (node.kind) {
#define CM_EXPR_KIND(Kind, Struct, hook) \
  case ExprKind::Kind:                   \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

// Attributes belong to each expression struct and not to a common head, so every expression walk
// except the verbatim one starts by visiting them. A new expression walk has to do the same.
void walk_expr_array(VisitorMut& v, ExprArray& node) {
  visit_attrs(v, node.attrs);
  visit_exprs(v, node.elems);
}

// Source order, left before right. This is not Rust's evaluation order for a plain assignment,
// where the right side is evaluated first.
void walk_expr_assign(VisitorMut& v, ExprAssign& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.left);
  v.visit_expr(*node.right);
}

void walk_expr_async(VisitorMut& v, ExprAsync& node) {
  visit_attrs(v, node.attrs);
  v.visit_block(node.block);
}

void walk_expr_await(VisitorMut& v, ExprAwait& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.base);
}

// The operator is not reported to any hook. For `a + b * c` the outer node's hook runs first, then
// `a`, then the nested product.
void walk_expr_binary(VisitorMut& v, ExprBinary& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.left);
  v.visit_expr(*node.right);
}

void walk_expr_block(VisitorMut& v, ExprBlock& node) {
  visit_attrs(v, node.attrs);
  if (node.label) v.visit_label(*node.label);
  v.visit_block(node.block);
}

void walk_expr_break(VisitorMut& v, ExprBreak& node) {
  visit_attrs(v, node.attrs);
  // A label that is used goes straight to the lifetime hook, here and in `continue`, while a label
  // that is declared on a loop or block goes through visit_label first. That difference lets a
  // visitor separate declarations from uses.
  if (node.label) v.visit_lifetime_token(*node.label);
  visit_opt(v, node.expr, &VisitorMut::visit_expr);
}

void walk_expr_call(VisitorMut& v, ExprCall& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.func);
  visit_exprs(v, node.args);
}

void walk_expr_cast(VisitorMut& v, ExprCast& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
  v.visit_type(*node.ty);
}

// The parameters come before the body, so a visitor that tracks names has seen the bindings by the
// time it reaches their uses.
void walk_expr_closure(VisitorMut& v, ExprClosure& node) {
  visit_attrs(v, node.attrs);
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  for (ClosureParam& p : node.inputs) v.visit_closure_param(p);
  v.visit_return_type(node.output);
  v.visit_expr(*node.body);
}

void walk_closure_param(VisitorMut& v, ClosureParam& node) {
  visit_attrs(v, node.attrs);
  v.visit_pat(*node.pat);
  // Null for a parameter without a written type, as in `|x| x + 1`.
  visit_opt(v, node.ty, &VisitorMut::visit_type);
}

void walk_expr_const(VisitorMut& v, ExprConst& node) {
  visit_attrs(v, node.attrs);
  v.visit_block(node.block);
}

void walk_expr_continue(VisitorMut& v, ExprContinue& node) {
  visit_attrs(v, node.attrs);
  if (node.label) v.visit_lifetime_token(*node.label);
}

void walk_expr_field(VisitorMut& v, ExprField& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.base);
  v.visit_member(node.member);
}

// The pattern is visited before the iterated expression, although its names are not in scope
// there. In `for x in x` the binding is seen first, so a visitor that tracks scopes has to
// override this hook and choose its own order.
void walk_expr_for_loop(VisitorMut& v, ExprForLoop& node) {
  visit_attrs(v, node.attrs);
  if (node.label) v.visit_label(*node.label);
  v.visit_pat(*node.pat);
  v.visit_expr(*node.expr);
  v.visit_block(node.body);
}

void walk_expr_group(VisitorMut& v, ExprGroup& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
}

void walk_expr_if(VisitorMut& v, ExprIf& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.cond);
  v.visit_block(node.then_branch);
  // The else branch is an expression, so `else if` arrives as a nested `if` through visit_expr,
  // and a long chain recurses once per link.
  visit_opt(v, node.else_branch, &VisitorMut::visit_expr);
}

void walk_expr_index(VisitorMut& v, ExprIndex& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
  v.visit_expr(*node.index);
}

void walk_expr_infer(VisitorMut& v, ExprInfer& node) { visit_attrs(v, node.attrs); }

void walk_expr_let(VisitorMut& v, ExprLet& node) {
  visit_attrs(v, node.attrs);
  v.visit_pat(*node.pat);
  v.visit_expr(*node.expr);
}

// The literal itself is not passed to a hook; a visitor that reads or changes literals has to
// override the hook for this node.
void walk_expr_lit(VisitorMut& v, ExprLit& node) { visit_attrs(v, node.attrs); }

void walk_expr_verbatim(VisitorMut&, ExprVerbatim&) {}

void walk_expr_loop(VisitorMut& v, ExprLoop& node) {
  visit_attrs(v, node.attrs);
  if (node.label) v.visit_label(*node.label);
  v.visit_block(node.body);
}

void walk_expr_macro(VisitorMut& v, ExprMacro& node) {
  visit_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

void walk_expr_match(VisitorMut& v, ExprMatch& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
  // Inner attributes stand inside the braces, after the matched expression, and are visited at
  // that point.
  visit_attrs(v, node.inner_attrs);
  for (Arm& a : node.arms) v.visit_arm(a);
}

void walk_arm(VisitorMut& v, Arm& node) {
  visit_attrs(v, node.attrs);
  v.visit_pat(*node.pat);
  visit_opt(v, node.guard, &VisitorMut::visit_expr);
  v.visit_expr(*node.body);
}

// The method name is a bare identifier and not a path. `x.collect::<Vec<u8>>()` gives x, then
// collect, then the generic arguments, then the call's arguments.
void walk_expr_method_call(VisitorMut& v, ExprMethodCall& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.receiver);
  v.visit_ident(node.method);
  if (node.turbofish) v.visit_angle_bracketed_generic_arguments(*node.turbofish);
  visit_exprs(v, node.args);
}

void walk_expr_paren(VisitorMut& v, ExprParen& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
}

void walk_expr_path(VisitorMut& v, ExprPath& node) {
  visit_attrs(v, node.attrs);
  visit_qpath(v, node.qself, node.path);
}

// Either end may be missing; a bare `..` visits no more than its attributes.
void walk_expr_range(VisitorMut& v, ExprRange& node) {
  visit_attrs(v, node.attrs);
  visit_opt(v, node.start, &VisitorMut::visit_expr);
  visit_opt(v, node.end, &VisitorMut::visit_expr);
}

void walk_expr_raw_addr(VisitorMut& v, ExprRawAddr& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
}

void walk_expr_reference(VisitorMut& v, ExprReference& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
}

void walk_expr_repeat(VisitorMut& v, ExprRepeat& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
  v.visit_expr(*node.len);
}

void walk_expr_return(VisitorMut& v, ExprReturn& node) {
  visit_attrs(v, node.attrs);
  visit_opt(v, node.expr, &VisitorMut::visit_expr);
}

void walk_expr_struct(VisitorMut& v, ExprStruct& node) {
  visit_attrs(v, node.attrs);
  visit_qpath(v, node.qself, node.path);
  for (FieldValue& f : node.fields) v.visit_field_value(f);
  // The base after `..`, as in `S { a: 1, ..b }`, is null when none is written.
  visit_opt(v, node.rest, &VisitorMut::visit_expr);
}

// The member is visited even when there is no expression; its identifier is then all that the
// field reports.
void walk_field_value(VisitorMut& v, FieldValue& node) {
  visit_attrs(v, node.attrs);
  v.visit_member(node.member);
  visit_opt(v, node.expr, &VisitorMut::visit_expr);
}

void walk_expr_try(VisitorMut& v, ExprTry& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
}

void walk_expr_try_block(VisitorMut& v, ExprTryBlock& node) {
  visit_attrs(v, node.attrs);
  v.visit_block(node.block);
}

void walk_expr_tuple(VisitorMut& v, ExprTuple& node) {
  visit_attrs(v, node.attrs);
  visit_exprs(v, node.elems);
}

void walk_expr_unary(VisitorMut& v, ExprUnary& node) {
  visit_attrs(v, node.attrs);
  v.visit_expr(*node.expr);
}

void walk_expr_unsafe(VisitorMut& v, ExprUnsafe& node) {
  visit_attrs(v, node.attrs);
  v.visit_block(node.block);
}

void walk_expr_while(VisitorMut& v, ExprWhile& node) {
  visit_attrs(v, node.attrs);
  if (node.label) v.visit_label(*node.label);
  v.visit_expr(*node.cond);
  v.visit_block(node.body);
}

void walk_expr_yield(VisitorMut& v, ExprYield& node) {
  visit_attrs(v, node.attrs);
  visit_opt(v, node.expr, &VisitorMut::visit_expr);
}

void walk_label(VisitorMut& v, Label& node) { v.visit_lifetime_token(node.name); }

void walk_member(VisitorMut& v, Member& node) {
  // A tuple index such as the 0 in `t.0` is not an identifier and is skipped.
  if (node.kind == Member::Kind::Named) v.visit_ident(node.ident);
}

// ---------------------------------------------------------------------------
// Blocks and statements

void walk_block(VisitorMut& v, Block& node) {
  visit_attrs(v, node.inner_attrs);
  for (Box<Stmt>& s : node.stmts) v.visit_stmt(*s);
}

void walk_stmt(VisitorMut& v, Stmt& node) {
  switch (node.kind) {
#define CM_STMT_KIND(Kind, Struct, hook) \
  case StmtKind::Kind:                   \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

// The pattern precedes the initializer, as in the source. In `let x = x + 1;` the new x is
// therefore seen before the old one, which matters to a visitor that tracks scopes. The last child
// is the block of `let ... else`.
void walk_local(VisitorMut& v, Local& node) {
  visit_attrs(v, node.attrs);
  v.visit_pat(*node.pat);
  visit_opt(v, node.ty, &VisitorMut::visit_type);
  visit_opt(v, node.init, &VisitorMut::visit_expr);
  visit_opt(v, node.diverge, &VisitorMut::visit_block);
}

// A wrapper without attributes of its own: the item's walk visits those.
void walk_stmt_item(VisitorMut& v, StmtItem& node) { v.visit_item(*node.item); }

void walk_stmt_expr(VisitorMut& v, StmtExpr& node) { v.visit_expr(*node.expr); }

void walk_stmt_empty(VisitorMut&, StmtEmpty&) {}

void walk_stmt_macro(VisitorMut& v, StmtMacro& node) {
  visit_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

// ---------------------------------------------------------------------------
// Patterns

void walk_pat(VisitorMut& v, Pat& node) {
  switch (node.kind) {
#define CM_PAT_KIND(Kind, Struct, hook) \
  case PatKind::Kind:                   \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

void walk_pat_const(VisitorMut& v, PatConst& node) { v.visit_block(node.block); }

void walk_pat_group(VisitorMut& v, PatGroup& node) { v.visit_pat(*node.pat); }

// `n @ 1..=9` gives n and then the subpattern. The name goes through the same identifier hook as
// any other, so a visitor that collects bindings should override the hook for this pattern.
void walk_pat_ident(VisitorMut& v, PatIdent& node) {
  v.visit_ident(node.ident);
  visit_opt(v, node.subpat, &VisitorMut::visit_pat);
}

void walk_pat_lit(VisitorMut& v, PatLit& node) { v.visit_expr(*node.expr); }

void walk_pat_macro(VisitorMut& v, PatMacro& node) { v.visit_macro(node.mac); }

void walk_pat_or(VisitorMut& v, PatOr& node) { visit_pats(v, node.cases); }

void walk_pat_paren(VisitorMut& v, PatParen& node) { v.visit_pat(*node.pat); }

void walk_pat_path(VisitorMut& v, PatPath& node) { visit_qpath(v, node.qself, node.path); }

void walk_pat_range(VisitorMut& v, PatRange& node) {
  visit_opt(v, node.start, &VisitorMut::visit_expr);
  visit_opt(v, node.end, &VisitorMut::visit_expr);
}

void walk_pat_reference(VisitorMut& v, PatReference& node) { v.visit_pat(*node.pat); }

void walk_pat_rest(VisitorMut&, PatRest&) {}

void walk_pat_slice(VisitorMut& v, PatSlice& node) { visit_pats(v, node.elems); }

void walk_pat_struct(VisitorMut& v, PatStruct& node) {
  visit_qpath(v, node.qself, node.path);
  for (FieldPat& f : node.fields) v.visit_field_pat(f);
  // The attributes in front of the closing `..`, hence after the fields.
  visit_attrs(v, node.rest_attrs);
}

void walk_field_pat(VisitorMut& v, FieldPat& node) {
  visit_attrs(v, node.attrs);
  // In the shorthand `S { x }` the member and the pattern are one token.
  if (node.colon) v.visit_member(node.member);
  // `S { x: y }` reports x and then y, while `S { x }` reports x once, through this call.
  v.visit_pat(*node.pat);
}

void walk_pat_tuple(VisitorMut& v, PatTuple& node) { visit_pats(v, node.elems); }

void walk_pat_tuple_struct(VisitorMut& v, PatTupleStruct& node) {
  visit_qpath(v, node.qself, node.path);
  visit_pats(v, node.elems);
}

void walk_pat_wild(VisitorMut&, PatWild&) {}

void walk_pat_verbatim(VisitorMut&, PatVerbatim&) {}

// ---------------------------------------------------------------------------
// Items

void walk_item(VisitorMut& v, Item& node) {
  switch (node.kind) {
#define CM_ITEM_KIND(Kind, Struct, hook) \
  case ItemKind::Kind:                   \
    return v.visit_##hook(cast<Struct>(node));
#include "src/syntax/node_kind.def"
  }
}

namespace {
// Attributes and visibility sit in the base Item, so one helper serves the item walks, which call
// it first; the verbatim item is the exception. It is a plain function and not a hook, so a
// visitor cannot override this step as a whole.
void walk_item_head(VisitorMut& v, Item& node) {
  visit_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
}
}  // namespace

void walk_item_const(VisitorMut& v, ItemConst& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  v.visit_type(*node.ty);
  visit_opt(v, node.expr, &VisitorMut::visit_expr);
}

void walk_item_enum(VisitorMut& v, ItemEnum& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  for (Variant& var : node.variants) v.visit_variant(var);
}

// The discriminant, as in `B = 4`, is null for a variant without an explicit value.
void walk_variant(VisitorMut& v, Variant& node) {
  visit_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_fields(node.fields);
  visit_opt(v, node.discriminant, &VisitorMut::visit_expr);
}

// Named and tuple fields share this walk; they differ in whether the field has an identifier. A
// unit struct or variant has no fields to visit.
void walk_fields(VisitorMut& v, Fields& node) {
  for (Field& f : node.fields) v.visit_field(f);
}

void walk_field(VisitorMut& v, Field& node) {
  visit_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  if (node.ident) v.visit_ident(*node.ident);
  v.visit_type(*node.ty);
  visit_opt(v, node.default_value, &VisitorMut::visit_expr);
}

void walk_item_extern_crate(VisitorMut& v, ItemExternCrate& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  if (node.rename) v.visit_ident(*node.rename);
}

void walk_item_fn(VisitorMut& v, ItemFn& node) {
  walk_item_head(v, node);
  v.visit_signature(node.sig);
  // The body is null for a declaration such as `fn f();` in a trait.
  visit_opt(v, node.block, &VisitorMut::visit_block);
}

// The where clause is visited with the generics, thus ahead of the parameters and the return type,
// though it is written after them.
void walk_signature(VisitorMut& v, Signature& node) {
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  for (FnArg& a : node.inputs) v.visit_fn_arg(a);
  if (node.variadic) v.visit_variadic(*node.variadic);
  v.visit_return_type(node.output);
}

// An argument holds either a receiver, as in `&self`, or a typed pattern, as in `x: u8`; the one
// that is set gets visited.
void walk_fn_arg(VisitorMut& v, FnArg& node) {
  if (node.receiver) v.visit_receiver(*node.receiver);
  if (node.typed) v.visit_pat_type(*node.typed);
}

void walk_receiver(VisitorMut& v, Receiver& node) {
  visit_attrs(v, node.attrs);
  if (node.lifetime) v.visit_lifetime_token(*node.lifetime);
  // Dereferenced untested, so a receiver must carry a type even when the source says just `self`.
  v.visit_type(*node.ty);
}

void walk_pat_type(VisitorMut& v, PatType& node) {
  visit_attrs(v, node.attrs);
  // The pattern may be missing, but the type may not.
  if (node.pat) v.visit_pat(*node.pat);
  v.visit_type(*node.ty);
}

void walk_variadic(VisitorMut& v, Variadic& node) {
  visit_attrs(v, node.attrs);
  visit_opt(v, node.pat, &VisitorMut::visit_pat);
}

void walk_item_foreign_mod(VisitorMut& v, ItemForeignMod& node) {
  walk_item_head(v, node);
  visit_attrs(v, node.inner_attrs);
  visit_items(v, node.items);
}

// Bounds in the where clause are visited before the trait and the self type, because they hang on
// the generics.
void walk_item_impl(VisitorMut& v, ItemImpl& node) {
  walk_item_head(v, node);
  v.visit_generics(node.generics);
  if (node.trait_path) v.visit_path(*node.trait_path);
  v.visit_type(*node.self_ty);
  visit_attrs(v, node.inner_attrs);
  visit_items(v, node.items);
}

// The name comes before the macro's path, the reverse of the source: `macro_rules! m` reports m
// first.
void walk_item_macro(VisitorMut& v, ItemMacro& node) {
  walk_item_head(v, node);
  if (node.ident) v.visit_ident(*node.ident);
  v.visit_macro(node.mac);
}

void walk_item_mod(VisitorMut& v, ItemMod& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  visit_attrs(v, node.inner_attrs);
  visit_items(v, node.items);
}

void walk_item_static(VisitorMut& v, ItemStatic& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  v.visit_type(*node.ty);
  visit_opt(v, node.expr, &VisitorMut::visit_expr);
}

void walk_item_struct(VisitorMut& v, ItemStruct& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  v.visit_fields(node.fields);
}

void walk_item_trait(VisitorMut& v, ItemTrait& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  visit_bounds(v, node.supertraits);
  visit_attrs(v, node.inner_attrs);
  visit_items(v, node.items);
}

void walk_item_trait_alias(VisitorMut& v, ItemTraitAlias& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  visit_bounds(v, node.bounds);
}

// A type alias can hold two where clauses: the one in its generics is visited before the type, and
// `where_after` follows it.
void walk_item_type(VisitorMut& v, ItemType& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  visit_bounds(v, node.bounds);
  visit_opt(v, node.ty, &VisitorMut::visit_type);
  if (node.where_after) v.visit_where_clause(*node.where_after);
}

void walk_item_union(VisitorMut& v, ItemUnion& node) {
  walk_item_head(v, node);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  v.visit_fields(node.fields);
}

void walk_item_use(VisitorMut& v, ItemUse& node) {
  walk_item_head(v, node);
  v.visit_use_tree(node.tree);
}

// `a::{b, c as d, e::*}` reports a, b, c, d, e: the prefix descends into the group, the rename
// gives both names, and the glob adds nothing. Nested trees go back through the hook, so an
// override sees each level. The names do not pass through visit_path.
void walk_use_tree(VisitorMut& v, UseTree& node) {
  switch (node.kind) {
    case UseTree::Kind::Path:
      v.visit_ident(node.ident);
      if (node.subtree) v.visit_use_tree(*node.subtree);
      break;
    case UseTree::Kind::Name:
      v.visit_ident(node.ident);
      break;
    case UseTree::Kind::Rename:
      v.visit_ident(node.ident);
      v.visit_ident(node.rename);
      break;
    case UseTree::Kind::Glob:
      break;
    case UseTree::Kind::Group:
      for (UseTree& t : node.items) v.visit_use_tree(t);
      break;
  }
}

// Not even attributes or visibility are visited for an item kept as tokens.
void walk_item_verbatim(VisitorMut&, ItemVerbatim&) {}

// The top of the tree: the file's own attributes come before its items, which in turn recurse
// through the hooks.
void walk_file(VisitorMut& v, File& node) {
  visit_attrs(v, node.inner_attrs);
  visit_items(v, node.items);
}

}  // namespace cm::syntax
