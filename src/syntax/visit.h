// The mutable visitor: a walk over a syntax tree with one hook per node
// kind.
//
// Every hook's default calls the matching walk_ function, which visits the
// node's children in source order (attributes first) by calling their
// hooks. A visitor overrides the hooks it cares about; an override that does
// not call the walk_ function stops the walk at that node, one that calls it
// goes on into the children. The dispatching hooks (visit_type, visit_expr,
// visit_pat, visit_item, visit_stmt, visit_generic_argument,
// visit_generic_param, visit_where_predicate, visit_type_param_bound) call
// the hook of the node's kind; overriding one of them intercepts every kind.
//
// visit_ident is called for every identifier that names something (binding
// names, field and method names, item names, path segments) and for the
// identifier of every lifetime; not for keywords. visit_lifetime_token is
// called for every lifetime, wherever it stands. Token trees inside macro
// invocations and attribute arguments are not walked: the visitor sees the
// Macro node and its path, and leaves the tokens to the hook.
#ifndef CORVELMANTA_SYNTAX_VISIT_H_
#define CORVELMANTA_SYNTAX_VISIT_H_

#include "src/syntax/ast.h"

namespace cm::syntax {

class VisitorMut;

// Paths, types, generics, attributes.
void walk_lifetime(VisitorMut& v, Lifetime& node);
void walk_attribute(VisitorMut& v, Attribute& node);
void walk_visibility(VisitorMut& v, Visibility& node);
void walk_path(VisitorMut& v, Path& node);
void walk_path_segment(VisitorMut& v, PathSegment& node);
void walk_path_arguments(VisitorMut& v, PathArguments& node);
void walk_angle_bracketed_generic_arguments(VisitorMut& v, AngleBracketedGenericArguments& node);
void walk_parenthesized_generic_arguments(VisitorMut& v, ParenthesizedGenericArguments& node);
void walk_generic_argument(VisitorMut& v, GenericArgument& node);
void walk_qself(VisitorMut& v, QSelf& node);
void walk_macro(VisitorMut& v, Macro& node);
void walk_return_type(VisitorMut& v, ReturnType& node);
void walk_type(VisitorMut& v, Type& node);
void walk_type_array(VisitorMut& v, TypeArray& node);
void walk_type_bare_fn(VisitorMut& v, TypeBareFn& node);
void walk_bare_fn_arg(VisitorMut& v, BareFnArg& node);
void walk_type_group(VisitorMut& v, TypeGroup& node);
void walk_type_impl_trait(VisitorMut& v, TypeImplTrait& node);
void walk_type_infer(VisitorMut& v, TypeInfer& node);
void walk_type_macro(VisitorMut& v, TypeMacro& node);
void walk_type_never(VisitorMut& v, TypeNever& node);
void walk_type_paren(VisitorMut& v, TypeParen& node);
void walk_type_path(VisitorMut& v, TypePath& node);
void walk_type_ptr(VisitorMut& v, TypePtr& node);
void walk_type_reference(VisitorMut& v, TypeReference& node);
void walk_type_slice(VisitorMut& v, TypeSlice& node);
void walk_type_trait_object(VisitorMut& v, TypeTraitObject& node);
void walk_type_tuple(VisitorMut& v, TypeTuple& node);
void walk_type_param_bound(VisitorMut& v, TypeParamBound& node);
void walk_trait_bound(VisitorMut& v, TraitBound& node);
void walk_bound_lifetimes(VisitorMut& v, BoundLifetimes& node);
void walk_precise_capture(VisitorMut& v, PreciseCapture& node);
void walk_generics(VisitorMut& v, Generics& node);
void walk_generic_param(VisitorMut& v, GenericParam& node);
void walk_lifetime_param(VisitorMut& v, LifetimeParam& node);
void walk_type_param(VisitorMut& v, TypeParam& node);
void walk_const_param(VisitorMut& v, ConstParam& node);
void walk_where_clause(VisitorMut& v, WhereClause& node);
void walk_where_predicate(VisitorMut& v, WherePredicate& node);
void walk_predicate_lifetime(VisitorMut& v, PredicateLifetime& node);
void walk_predicate_type(VisitorMut& v, PredicateType& node);

// Expressions, statements, blocks, patterns.
void walk_expr(VisitorMut& v, Expr& node);
void walk_expr_array(VisitorMut& v, ExprArray& node);
void walk_expr_assign(VisitorMut& v, ExprAssign& node);
void walk_expr_async(VisitorMut& v, ExprAsync& node);
void walk_expr_await(VisitorMut& v, ExprAwait& node);
void walk_expr_binary(VisitorMut& v, ExprBinary& node);
void walk_expr_block(VisitorMut& v, ExprBlock& node);
void walk_expr_break(VisitorMut& v, ExprBreak& node);
void walk_expr_call(VisitorMut& v, ExprCall& node);
void walk_expr_cast(VisitorMut& v, ExprCast& node);
void walk_expr_closure(VisitorMut& v, ExprClosure& node);
void walk_closure_param(VisitorMut& v, ClosureParam& node);
void walk_expr_const(VisitorMut& v, ExprConst& node);
void walk_expr_continue(VisitorMut& v, ExprContinue& node);
void walk_expr_field(VisitorMut& v, ExprField& node);
void walk_expr_for_loop(VisitorMut& v, ExprForLoop& node);
void walk_expr_group(VisitorMut& v, ExprGroup& node);
void walk_expr_if(VisitorMut& v, ExprIf& node);
void walk_expr_index(VisitorMut& v, ExprIndex& node);
void walk_expr_infer(VisitorMut& v, ExprInfer& node);
void walk_expr_let(VisitorMut& v, ExprLet& node);
void walk_expr_lit(VisitorMut& v, ExprLit& node);
void walk_expr_loop(VisitorMut& v, ExprLoop& node);
void walk_expr_macro(VisitorMut& v, ExprMacro& node);
void walk_expr_match(VisitorMut& v, ExprMatch& node);
void walk_arm(VisitorMut& v, Arm& node);
void walk_expr_method_call(VisitorMut& v, ExprMethodCall& node);
void walk_expr_paren(VisitorMut& v, ExprParen& node);
void walk_expr_path(VisitorMut& v, ExprPath& node);
void walk_expr_range(VisitorMut& v, ExprRange& node);
void walk_expr_raw_addr(VisitorMut& v, ExprRawAddr& node);
void walk_expr_reference(VisitorMut& v, ExprReference& node);
void walk_expr_repeat(VisitorMut& v, ExprRepeat& node);
void walk_expr_return(VisitorMut& v, ExprReturn& node);
void walk_expr_struct(VisitorMut& v, ExprStruct& node);
void walk_field_value(VisitorMut& v, FieldValue& node);
void walk_expr_try(VisitorMut& v, ExprTry& node);
void walk_expr_try_block(VisitorMut& v, ExprTryBlock& node);
void walk_expr_tuple(VisitorMut& v, ExprTuple& node);
void walk_expr_unary(VisitorMut& v, ExprUnary& node);
void walk_expr_unsafe(VisitorMut& v, ExprUnsafe& node);
void walk_expr_while(VisitorMut& v, ExprWhile& node);
void walk_expr_yield(VisitorMut& v, ExprYield& node);
void walk_label(VisitorMut& v, Label& node);
void walk_member(VisitorMut& v, Member& node);
void walk_block(VisitorMut& v, Block& node);
void walk_stmt(VisitorMut& v, Stmt& node);
void walk_local(VisitorMut& v, Local& node);
void walk_stmt_expr(VisitorMut& v, StmtExpr& node);
void walk_stmt_macro(VisitorMut& v, StmtMacro& node);
void walk_pat(VisitorMut& v, Pat& node);
void walk_pat_const(VisitorMut& v, PatConst& node);
void walk_pat_group(VisitorMut& v, PatGroup& node);
void walk_pat_ident(VisitorMut& v, PatIdent& node);
void walk_pat_lit(VisitorMut& v, PatLit& node);
void walk_pat_macro(VisitorMut& v, PatMacro& node);
void walk_pat_or(VisitorMut& v, PatOr& node);
void walk_pat_paren(VisitorMut& v, PatParen& node);
void walk_pat_path(VisitorMut& v, PatPath& node);
void walk_pat_range(VisitorMut& v, PatRange& node);
void walk_pat_reference(VisitorMut& v, PatReference& node);
void walk_pat_rest(VisitorMut& v, PatRest& node);
void walk_pat_slice(VisitorMut& v, PatSlice& node);
void walk_pat_struct(VisitorMut& v, PatStruct& node);
void walk_field_pat(VisitorMut& v, FieldPat& node);
void walk_pat_tuple(VisitorMut& v, PatTuple& node);
void walk_pat_tuple_struct(VisitorMut& v, PatTupleStruct& node);
void walk_pat_wild(VisitorMut& v, PatWild& node);

// Items.
void walk_item(VisitorMut& v, Item& node);
void walk_item_const(VisitorMut& v, ItemConst& node);
void walk_item_enum(VisitorMut& v, ItemEnum& node);
void walk_variant(VisitorMut& v, Variant& node);
void walk_fields(VisitorMut& v, Fields& node);
void walk_field(VisitorMut& v, Field& node);
void walk_item_extern_crate(VisitorMut& v, ItemExternCrate& node);
void walk_item_fn(VisitorMut& v, ItemFn& node);
void walk_signature(VisitorMut& v, Signature& node);
void walk_fn_arg(VisitorMut& v, FnArg& node);
void walk_receiver(VisitorMut& v, Receiver& node);
void walk_pat_type(VisitorMut& v, PatType& node);
void walk_variadic(VisitorMut& v, Variadic& node);
void walk_item_foreign_mod(VisitorMut& v, ItemForeignMod& node);
void walk_item_impl(VisitorMut& v, ItemImpl& node);
void walk_item_macro(VisitorMut& v, ItemMacro& node);
void walk_item_mod(VisitorMut& v, ItemMod& node);
void walk_item_static(VisitorMut& v, ItemStatic& node);
void walk_item_struct(VisitorMut& v, ItemStruct& node);
void walk_item_trait(VisitorMut& v, ItemTrait& node);
void walk_item_trait_alias(VisitorMut& v, ItemTraitAlias& node);
void walk_item_type(VisitorMut& v, ItemType& node);
void walk_item_union(VisitorMut& v, ItemUnion& node);
void walk_item_use(VisitorMut& v, ItemUse& node);
void walk_use_tree(VisitorMut& v, UseTree& node);
void walk_file(VisitorMut& v, File& node);

class VisitorMut {
 public:
  virtual ~VisitorMut() = default;

  // Leaves.
  virtual void visit_ident(Ident&) {}
  virtual void visit_lifetime_token(Lifetime& n) { walk_lifetime(*this, n); }

  // Paths, types, generics, attributes.
  virtual void visit_attribute(Attribute& n) { walk_attribute(*this, n); }
  virtual void visit_visibility(Visibility& n) { walk_visibility(*this, n); }
  virtual void visit_path(Path& n) { walk_path(*this, n); }
  virtual void visit_path_segment(PathSegment& n) { walk_path_segment(*this, n); }
  virtual void visit_path_arguments(PathArguments& n) { walk_path_arguments(*this, n); }
  virtual void visit_angle_bracketed_generic_arguments(AngleBracketedGenericArguments& n) {
    walk_angle_bracketed_generic_arguments(*this, n);
  }
  virtual void visit_parenthesized_generic_arguments(ParenthesizedGenericArguments& n) {
    walk_parenthesized_generic_arguments(*this, n);
  }
  virtual void visit_generic_argument(GenericArgument& n) { walk_generic_argument(*this, n); }
  virtual void visit_qself(QSelf& n) { walk_qself(*this, n); }
  virtual void visit_macro(Macro& n) { walk_macro(*this, n); }
  virtual void visit_return_type(ReturnType& n) { walk_return_type(*this, n); }
  virtual void visit_type(Type& n) { walk_type(*this, n); }
  virtual void visit_type_array(TypeArray& n) { walk_type_array(*this, n); }
  virtual void visit_type_bare_fn(TypeBareFn& n) { walk_type_bare_fn(*this, n); }
  virtual void visit_bare_fn_arg(BareFnArg& n) { walk_bare_fn_arg(*this, n); }
  virtual void visit_type_group(TypeGroup& n) { walk_type_group(*this, n); }
  virtual void visit_type_impl_trait(TypeImplTrait& n) { walk_type_impl_trait(*this, n); }
  virtual void visit_type_infer(TypeInfer& n) { walk_type_infer(*this, n); }
  virtual void visit_type_macro(TypeMacro& n) { walk_type_macro(*this, n); }
  virtual void visit_type_never(TypeNever& n) { walk_type_never(*this, n); }
  virtual void visit_type_paren(TypeParen& n) { walk_type_paren(*this, n); }
  virtual void visit_type_path(TypePath& n) { walk_type_path(*this, n); }
  virtual void visit_type_ptr(TypePtr& n) { walk_type_ptr(*this, n); }
  virtual void visit_type_reference(TypeReference& n) { walk_type_reference(*this, n); }
  virtual void visit_type_slice(TypeSlice& n) { walk_type_slice(*this, n); }
  virtual void visit_type_trait_object(TypeTraitObject& n) { walk_type_trait_object(*this, n); }
  virtual void visit_type_tuple(TypeTuple& n) { walk_type_tuple(*this, n); }
  virtual void visit_type_verbatim(TypeVerbatim&) {}
  virtual void visit_type_param_bound(TypeParamBound& n) { walk_type_param_bound(*this, n); }
  virtual void visit_trait_bound(TraitBound& n) { walk_trait_bound(*this, n); }
  virtual void visit_bound_lifetimes(BoundLifetimes& n) { walk_bound_lifetimes(*this, n); }
  virtual void visit_precise_capture(PreciseCapture& n) { walk_precise_capture(*this, n); }
  virtual void visit_generics(Generics& n) { walk_generics(*this, n); }
  virtual void visit_generic_param(GenericParam& n) { walk_generic_param(*this, n); }
  virtual void visit_lifetime_param(LifetimeParam& n) { walk_lifetime_param(*this, n); }
  virtual void visit_type_param(TypeParam& n) { walk_type_param(*this, n); }
  virtual void visit_const_param(ConstParam& n) { walk_const_param(*this, n); }
  virtual void visit_where_clause(WhereClause& n) { walk_where_clause(*this, n); }
  virtual void visit_where_predicate(WherePredicate& n) { walk_where_predicate(*this, n); }
  virtual void visit_predicate_lifetime(PredicateLifetime& n) { walk_predicate_lifetime(*this, n); }
  virtual void visit_predicate_type(PredicateType& n) { walk_predicate_type(*this, n); }

  // Expressions, statements, blocks, patterns.
  virtual void visit_expr(Expr& n) { walk_expr(*this, n); }
  virtual void visit_expr_array(ExprArray& n) { walk_expr_array(*this, n); }
  virtual void visit_expr_assign(ExprAssign& n) { walk_expr_assign(*this, n); }
  virtual void visit_expr_async(ExprAsync& n) { walk_expr_async(*this, n); }
  virtual void visit_expr_await(ExprAwait& n) { walk_expr_await(*this, n); }
  virtual void visit_expr_binary(ExprBinary& n) { walk_expr_binary(*this, n); }
  virtual void visit_expr_block(ExprBlock& n) { walk_expr_block(*this, n); }
  virtual void visit_expr_break(ExprBreak& n) { walk_expr_break(*this, n); }
  virtual void visit_expr_call(ExprCall& n) { walk_expr_call(*this, n); }
  virtual void visit_expr_cast(ExprCast& n) { walk_expr_cast(*this, n); }
  virtual void visit_expr_closure(ExprClosure& n) { walk_expr_closure(*this, n); }
  virtual void visit_closure_param(ClosureParam& n) { walk_closure_param(*this, n); }
  virtual void visit_expr_const(ExprConst& n) { walk_expr_const(*this, n); }
  virtual void visit_expr_continue(ExprContinue& n) { walk_expr_continue(*this, n); }
  virtual void visit_expr_field(ExprField& n) { walk_expr_field(*this, n); }
  virtual void visit_expr_for_loop(ExprForLoop& n) { walk_expr_for_loop(*this, n); }
  virtual void visit_expr_group(ExprGroup& n) { walk_expr_group(*this, n); }
  virtual void visit_expr_if(ExprIf& n) { walk_expr_if(*this, n); }
  virtual void visit_expr_index(ExprIndex& n) { walk_expr_index(*this, n); }
  virtual void visit_expr_infer(ExprInfer& n) { walk_expr_infer(*this, n); }
  virtual void visit_expr_let(ExprLet& n) { walk_expr_let(*this, n); }
  virtual void visit_expr_lit(ExprLit& n) { walk_expr_lit(*this, n); }
  virtual void visit_expr_loop(ExprLoop& n) { walk_expr_loop(*this, n); }
  virtual void visit_expr_macro(ExprMacro& n) { walk_expr_macro(*this, n); }
  virtual void visit_expr_match(ExprMatch& n) { walk_expr_match(*this, n); }
  virtual void visit_arm(Arm& n) { walk_arm(*this, n); }
  virtual void visit_expr_method_call(ExprMethodCall& n) { walk_expr_method_call(*this, n); }
  virtual void visit_expr_paren(ExprParen& n) { walk_expr_paren(*this, n); }
  virtual void visit_expr_path(ExprPath& n) { walk_expr_path(*this, n); }
  virtual void visit_expr_range(ExprRange& n) { walk_expr_range(*this, n); }
  virtual void visit_expr_raw_addr(ExprRawAddr& n) { walk_expr_raw_addr(*this, n); }
  virtual void visit_expr_reference(ExprReference& n) { walk_expr_reference(*this, n); }
  virtual void visit_expr_repeat(ExprRepeat& n) { walk_expr_repeat(*this, n); }
  virtual void visit_expr_return(ExprReturn& n) { walk_expr_return(*this, n); }
  virtual void visit_expr_struct(ExprStruct& n) { walk_expr_struct(*this, n); }
  virtual void visit_field_value(FieldValue& n) { walk_field_value(*this, n); }
  virtual void visit_expr_try(ExprTry& n) { walk_expr_try(*this, n); }
  virtual void visit_expr_try_block(ExprTryBlock& n) { walk_expr_try_block(*this, n); }
  virtual void visit_expr_tuple(ExprTuple& n) { walk_expr_tuple(*this, n); }
  virtual void visit_expr_unary(ExprUnary& n) { walk_expr_unary(*this, n); }
  virtual void visit_expr_unsafe(ExprUnsafe& n) { walk_expr_unsafe(*this, n); }
  virtual void visit_expr_while(ExprWhile& n) { walk_expr_while(*this, n); }
  virtual void visit_expr_yield(ExprYield& n) { walk_expr_yield(*this, n); }
  virtual void visit_expr_verbatim(ExprVerbatim&) {}
  virtual void visit_label(Label& n) { walk_label(*this, n); }
  virtual void visit_member(Member& n) { walk_member(*this, n); }
  virtual void visit_block(Block& n) { walk_block(*this, n); }
  virtual void visit_stmt(Stmt& n) { walk_stmt(*this, n); }
  virtual void visit_local(Local& n) { walk_local(*this, n); }
  virtual void visit_stmt_expr(StmtExpr& n) { walk_stmt_expr(*this, n); }
  virtual void visit_stmt_macro(StmtMacro& n) { walk_stmt_macro(*this, n); }
  virtual void visit_pat(Pat& n) { walk_pat(*this, n); }
  virtual void visit_pat_const(PatConst& n) { walk_pat_const(*this, n); }
  virtual void visit_pat_group(PatGroup& n) { walk_pat_group(*this, n); }
  virtual void visit_pat_ident(PatIdent& n) { walk_pat_ident(*this, n); }
  virtual void visit_pat_lit(PatLit& n) { walk_pat_lit(*this, n); }
  virtual void visit_pat_macro(PatMacro& n) { walk_pat_macro(*this, n); }
  virtual void visit_pat_or(PatOr& n) { walk_pat_or(*this, n); }
  virtual void visit_pat_paren(PatParen& n) { walk_pat_paren(*this, n); }
  virtual void visit_pat_path(PatPath& n) { walk_pat_path(*this, n); }
  virtual void visit_pat_range(PatRange& n) { walk_pat_range(*this, n); }
  virtual void visit_pat_reference(PatReference& n) { walk_pat_reference(*this, n); }
  virtual void visit_pat_rest(PatRest& n) { walk_pat_rest(*this, n); }
  virtual void visit_pat_slice(PatSlice& n) { walk_pat_slice(*this, n); }
  virtual void visit_pat_struct(PatStruct& n) { walk_pat_struct(*this, n); }
  virtual void visit_field_pat(FieldPat& n) { walk_field_pat(*this, n); }
  virtual void visit_pat_tuple(PatTuple& n) { walk_pat_tuple(*this, n); }
  virtual void visit_pat_tuple_struct(PatTupleStruct& n) { walk_pat_tuple_struct(*this, n); }
  virtual void visit_pat_verbatim(PatVerbatim&) {}
  virtual void visit_pat_wild(PatWild& n) { walk_pat_wild(*this, n); }

  // Items.
  virtual void visit_item(Item& n) { walk_item(*this, n); }
  virtual void visit_item_const(ItemConst& n) { walk_item_const(*this, n); }
  virtual void visit_item_enum(ItemEnum& n) { walk_item_enum(*this, n); }
  virtual void visit_variant(Variant& n) { walk_variant(*this, n); }
  virtual void visit_fields(Fields& n) { walk_fields(*this, n); }
  virtual void visit_field(Field& n) { walk_field(*this, n); }
  virtual void visit_item_extern_crate(ItemExternCrate& n) { walk_item_extern_crate(*this, n); }
  virtual void visit_item_fn(ItemFn& n) { walk_item_fn(*this, n); }
  virtual void visit_signature(Signature& n) { walk_signature(*this, n); }
  virtual void visit_fn_arg(FnArg& n) { walk_fn_arg(*this, n); }
  virtual void visit_receiver(Receiver& n) { walk_receiver(*this, n); }
  virtual void visit_pat_type(PatType& n) { walk_pat_type(*this, n); }
  virtual void visit_variadic(Variadic& n) { walk_variadic(*this, n); }
  virtual void visit_item_foreign_mod(ItemForeignMod& n) { walk_item_foreign_mod(*this, n); }
  virtual void visit_item_impl(ItemImpl& n) { walk_item_impl(*this, n); }
  virtual void visit_item_macro(ItemMacro& n) { walk_item_macro(*this, n); }
  virtual void visit_item_mod(ItemMod& n) { walk_item_mod(*this, n); }
  virtual void visit_item_static(ItemStatic& n) { walk_item_static(*this, n); }
  virtual void visit_item_struct(ItemStruct& n) { walk_item_struct(*this, n); }
  virtual void visit_item_trait(ItemTrait& n) { walk_item_trait(*this, n); }
  virtual void visit_item_trait_alias(ItemTraitAlias& n) { walk_item_trait_alias(*this, n); }
  virtual void visit_item_type(ItemType& n) { walk_item_type(*this, n); }
  virtual void visit_item_union(ItemUnion& n) { walk_item_union(*this, n); }
  virtual void visit_item_use(ItemUse& n) { walk_item_use(*this, n); }
  virtual void visit_use_tree(UseTree& n) { walk_use_tree(*this, n); }
  virtual void visit_item_verbatim(ItemVerbatim&) {}
  virtual void visit_file(File& n) { walk_file(*this, n); }
};

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_VISIT_H_
