// Paths, types, trait bounds, generics, where clauses, attributes,
// visibilities and macro invocations.
//
// Each struct's comment quotes the grammar it stands for (grammar.md lists
// them all). Optional tokens are syntax::Optional; optional children are Box
// fields that may be empty, as their comments say.
#ifndef CORVELMANTA_SYNTAX_AST_TYPE_H_
#define CORVELMANTA_SYNTAX_AST_TYPE_H_

#include "src/syntax/ast_base.h"

namespace cm::syntax {

// ---------------------------------------------------------------------------
// Paths

struct AngleBracketedGenericArguments;
struct ParenthesizedGenericArguments;

// The arguments of a path segment: none, `<...>` (with `::` before it in
// expressions, optional in types), or `(A, B) -> C` (the `Fn` sugar). At
// most one of the two boxes is set.
struct PathArguments {
  Box<AngleBracketedGenericArguments> angle_bracketed;
  Box<ParenthesizedGenericArguments> parenthesized;

  bool is_none() const { return !angle_bracketed && !parenthesized; }
};

// PathSegment: PathIdentSegment (`::`? GenericArgs)?
// PathIdentSegment: IDENTIFIER | `super` | `self` | `Self` | `crate` | `$crate`
// (`$crate` arrives from macro_rules! expansions as the identifier `$crate`.)
struct PathSegment {
  Ident ident;
  PathArguments arguments;
};

// SimplePath, PathInExpression, TypePath: `::`? PathSegment (`::` PathSegment)*
// Never empty.
struct Path {
  Optional<Op> leading_colon;
  Punctuated<PathSegment, Op> segments;
};

// The qualified-self part of `<T as Trait>::Name` or `<T>::Name`:
// `<` Type (`as` TypePath)? `>`. The segments after the `>` are the path
// that holds the QSelf, whose leading_colon is the `::` right after `>`.
struct QSelf {
  Punct lt;
  Box<Type> ty;
  Optional<Ident> as_token;
  Optional<Path> trait_path;  // set exactly when as_token is
  Punct gt;
};

// GenericArgs: `<` (GenericArg `,`)* GenericArg? `>`
struct AngleBracketedGenericArguments {
  Optional<Op> colon2;  // the `::` of a turbofish
  Punct lt;
  Punctuated<Box<GenericArgument>> args;
  Punct gt;
};

struct ReturnType;

// The `Fn(A, B) -> C` form of a segment's arguments.
struct ParenthesizedGenericArguments;

// FunctionRetType: `->` Type. Absent arrow means no return type (ty empty).
struct ReturnType {
  Optional<Op> arrow;
  Box<Type> ty;  // empty exactly when arrow is

  bool is_default() const { return !arrow.has_value(); }
};

// `colon2` is a `::` before the parentheses (`Fn::(u8) -> u8`), which
// rustc takes in every path.
struct ParenthesizedGenericArguments {
  Optional<Op> colon2;
  Delim paren;
  Punctuated<Box<Type>> inputs;
  ReturnType output;
};

enum class GenericArgumentKind : uint8_t {
#define CM_GENERIC_ARGUMENT_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

// GenericArg: Lifetime | Type | GenericArgsConst | GenericArgsBinding | GenericArgsBounds
struct GenericArgument {
  const GenericArgumentKind kind;
  explicit GenericArgument(GenericArgumentKind k) : kind(k) {}
};

struct GenericArgumentLifetime final : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::Lifetime;
  GenericArgumentLifetime() : GenericArgument(kKind) {}
  Lifetime lifetime;
};

struct GenericArgumentType final : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::Type;
  GenericArgumentType() : GenericArgument(kKind) {}
  Box<Type> ty;
};

// A const argument: a literal, `-` literal, or a block `{ N + 1 }`. A bare
// identifier such as `N` parses as a type argument.
struct GenericArgumentConst final : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::Const;
  GenericArgumentConst() : GenericArgument(kKind) {}
  Box<Expr> expr;
};

// `Item = T`, `Item<'a> = T`
struct AssocType final : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::AssocType;
  AssocType() : GenericArgument(kKind) {}
  Ident ident;
  Box<AngleBracketedGenericArguments> generics;  // may be empty
  Punct eq;
  Box<Type> ty;
};

// `N = 3`, `N = { 1 + 2 }`
struct AssocConst final : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::AssocConst;
  AssocConst() : GenericArgument(kKind) {}
  Ident ident;
  Box<AngleBracketedGenericArguments> generics;  // may be empty
  Punct eq;
  Box<Expr> value;
};

// `Item: Display + 'a`
struct Constraint final : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::Constraint;
  Constraint() : GenericArgument(kKind) {}
  Ident ident;
  Box<AngleBracketedGenericArguments> generics;  // may be empty
  Punct colon;
  Punctuated<Box<TypeParamBound>> bounds;
};

// ---------------------------------------------------------------------------
// Trait bounds

struct GenericParam;

// ForLifetimes: `for` GenericParams  (`for<'a, 'b>`)
struct BoundLifetimes {
  Ident for_token;
  Punct lt;
  Punctuated<Box<GenericParam>> lifetimes;
  Punct gt;
};

enum class TypeParamBoundKind : uint8_t {
#define CM_TYPE_PARAM_BOUND_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

// TypeParamBound: Lifetime | TraitBound | UseBound
struct TypeParamBound {
  const TypeParamBoundKind kind;
  explicit TypeParamBound(TypeParamBoundKind k) : kind(k) {}
};

// TraitBound: `(`? ForLifetimes? Modifiers TypePath `)`?
// The modifiers come in the compiler's order: `~const` or `const`, then
// `async`, then `?` or `!`. `paren` is the parentheses around the whole
// bound, or the invisible group of a macro_rules! `$t:path` capture.
struct TraitBound final : TypeParamBound {
  static constexpr TypeParamBoundKind kKind = TypeParamBoundKind::Trait;
  TraitBound() : TypeParamBound(kKind) {}
  Optional<Delim> paren;
  Optional<BoundLifetimes> lifetimes;
  Optional<Punct> tilde;            // `~const`
  Optional<Ident> const_token;      // `const` or the `const` of `~const`
  Optional<Ident> async_token;      // `async Fn()`
  Optional<Punct> question;         // `?Sized`
  Optional<Punct> bang;             // `!Trait`
  Path path;
};

struct LifetimeBound final : TypeParamBound {
  static constexpr TypeParamBoundKind kKind = TypeParamBoundKind::Lifetime;
  LifetimeBound() : TypeParamBound(kKind) {}
  Lifetime lifetime;
};

// One entry of `use<'a, T>`: a lifetime or a type or const parameter name.
struct CapturedParam {
  Optional<Lifetime> lifetime;
  Optional<Ident> ident;
};

// UseBound: `use` `<` (UseBoundGenericArg `,`)* UseBoundGenericArg? `>`
struct PreciseCapture final : TypeParamBound {
  static constexpr TypeParamBoundKind kKind = TypeParamBoundKind::PreciseCapture;
  PreciseCapture() : TypeParamBound(kKind) {}
  Ident use_token;
  Punct lt;
  Punctuated<CapturedParam> params;
  Punct gt;
};

// A bound kept as raw tokens (unstable syntax).
struct BoundVerbatim final : TypeParamBound {
  static constexpr TypeParamBoundKind kKind = TypeParamBoundKind::Verbatim;
  BoundVerbatim() : TypeParamBound(kKind) {}
  TokenRange tokens;
};

// ---------------------------------------------------------------------------
// Types

enum class TypeKind : uint8_t {
#define CM_TYPE_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

struct Type {
  const TypeKind kind;
  explicit Type(TypeKind k) : kind(k) {}
};

// ArrayType: `[` Type `;` Expression `]`
struct TypeArray final : Type {
  static constexpr TypeKind kKind = TypeKind::Array;
  TypeArray() : Type(kKind) {}
  Delim bracket;
  Box<Type> elem;
  Punct semi;
  Box<Expr> len;
};

// Abi: `extern` STRING_LITERAL?
struct Abi {
  Ident extern_token;
  Optional<Literal> name;
};

// MaybeNamedParam: OuterAttribute* ((IDENTIFIER | `_`) `:`)? Type
struct BareFnArg {
  List<Attribute> attrs;
  Optional<Ident> name;
  Optional<Punct> colon;  // set exactly when name is
  Box<Type> ty;
};

// MaybeNamedFunctionParametersVariadic's tail: OuterAttribute* (name `:`)? `...`
struct BareVariadic {
  List<Attribute> attrs;
  Optional<Ident> name;
  Optional<Punct> colon;
  Op dots;
  Optional<Punct> comma;
};

// BareFunctionType: ForLifetimes? FunctionTypeQualifiers `fn`
//     `(` FunctionParametersMaybeNamedVariadic? `)` BareFunctionReturnType?
struct TypeBareFn final : Type {
  static constexpr TypeKind kKind = TypeKind::BareFn;
  TypeBareFn() : Type(kKind) {}
  Optional<BoundLifetimes> lifetimes;
  Optional<Ident> unsafe_token;
  Optional<Abi> abi;
  Ident fn_token;
  Delim paren;
  Punctuated<BareFnArg> inputs;
  Optional<BareVariadic> variadic;
  ReturnType output;
};

// A type in an invisible group, as a macro_rules! `$t:ty` capture delivers it.
struct TypeGroup final : Type {
  static constexpr TypeKind kKind = TypeKind::Group;
  TypeGroup() : Type(kKind) {}
  Delim group;
  Box<Type> elem;
};

// ImplTraitType: `impl` TypeParamBounds
struct TypeImplTrait final : Type {
  static constexpr TypeKind kKind = TypeKind::ImplTrait;
  TypeImplTrait() : Type(kKind) {}
  Ident impl_token;
  Punctuated<Box<TypeParamBound>> bounds;
};

// InferredType: `_`
struct TypeInfer final : Type {
  static constexpr TypeKind kKind = TypeKind::Infer;
  TypeInfer() : Type(kKind) {}
  Ident underscore;
};

// MacroInvocation: SimplePath `!` DelimTokenTree
struct Macro {
  Path path;
  Punct bang;
  Delim delimiter;
  TokenRange tokens;
};

struct TypeMacro final : Type {
  static constexpr TypeKind kKind = TypeKind::Macro;
  TypeMacro() : Type(kKind) {}
  Macro mac;
};

// NeverType: `!`
struct TypeNever final : Type {
  static constexpr TypeKind kKind = TypeKind::Never;
  TypeNever() : Type(kKind) {}
  Punct bang;
};

// ParenthesizedType: `(` Type `)`
struct TypeParen final : Type {
  static constexpr TypeKind kKind = TypeKind::Paren;
  TypeParen() : Type(kKind) {}
  Delim paren;
  Box<Type> elem;
};

// TypePath, QualifiedPathInType: `Vec<T>`, `<T as Trait>::Output`
struct TypePath final : Type {
  static constexpr TypeKind kKind = TypeKind::Path;
  TypePath() : Type(kKind) {}
  Optional<QSelf> qself;
  Path path;
};

// RawPointerType: `*` (`mut` | `const`) TypeNoBounds
struct TypePtr final : Type {
  static constexpr TypeKind kKind = TypeKind::Ptr;
  TypePtr() : Type(kKind) {}
  Punct star;
  Optional<Ident> const_token;
  Optional<Ident> mut_token;
  Box<Type> elem;
};

// ReferenceType: `&` Lifetime? `mut`? TypeNoBounds
// `&&T` is two references; the outer one's `&` is the joint first half.
struct TypeReference final : Type {
  static constexpr TypeKind kKind = TypeKind::Reference;
  TypeReference() : Type(kKind) {}
  Punct and_token;
  Optional<Lifetime> lifetime;
  Optional<Ident> mut_token;
  Box<Type> elem;
};

// SliceType: `[` Type `]`
struct TypeSlice final : Type {
  static constexpr TypeKind kKind = TypeKind::Slice;
  TypeSlice() : Type(kKind) {}
  Delim bracket;
  Box<Type> elem;
};

// TraitObjectType: `dyn`? TypeParamBounds
struct TypeTraitObject final : Type {
  static constexpr TypeKind kKind = TypeKind::TraitObject;
  TypeTraitObject() : Type(kKind) {}
  Optional<Ident> dyn_token;
  Punctuated<Box<TypeParamBound>> bounds;
};

// TupleType: `(` `)` | `(` (Type `,`)+ Type? `)`
struct TypeTuple final : Type {
  static constexpr TypeKind kKind = TypeKind::Tuple;
  TypeTuple() : Type(kKind) {}
  Delim paren;
  Punctuated<Box<Type>> elems;
};

// A type kept as raw tokens (unstable syntax).
struct TypeVerbatim final : Type {
  static constexpr TypeKind kKind = TypeKind::Verbatim;
  TypeVerbatim() : Type(kKind) {}
  TokenRange tokens;
};

// ---------------------------------------------------------------------------
// Attributes

// The input of an attribute after its path: nothing, a delimited token
// tree (`(...)`, `[...]`, `{...}`), or `= Expression`.
struct AttrArgs {
  enum class Kind : uint8_t { None, Delimited, Eq };
  Kind kind = Kind::None;
  Delim delim;            // Delimited
  TokenRange tokens;     // Delimited: the tokens inside
  Optional<Punct> eq;  // Eq
  Box<Expr> value;        // Eq
};

// OuterAttribute: `#` `[` Attr `]`   InnerAttribute: `#` `!` `[` Attr `]`
// Attr: SimplePath AttrInput? | `unsafe` `(` SimplePath AttrInput? `)`
struct Attribute {
  Punct pound;
  Optional<Punct> bang;  // inner attributes
  Delim bracket;
  Optional<Ident> unsafe_token;
  Delim unsafe_paren;  // meaningful when unsafe_token is set
  // The invisible group of a macro_rules! `$m:meta` capture (`#[$m]`,
  // `#[unsafe($m)]`), around the path and the args.
  Optional<Delim> meta_group;
  Path path;
  AttrArgs args;

  bool is_inner() const { return bang.has_value(); }
};

// ---------------------------------------------------------------------------
// Visibility

// Visibility: `pub` | `pub` `(` `crate` `)` | `pub` `(` `self` `)`
//   | `pub` `(` `super` `)` | `pub` `(` `in` SimplePath `)`
// `group` is set when a macro_rules! `$vis:vis` capture delivered the
// visibility in an invisible group (which may be empty: kind Inherited).
struct Visibility {
  enum class Kind : uint8_t { Inherited, Public, Restricted };
  Kind kind = Kind::Inherited;
  Optional<Delim> group;
  Ident pub_token;              // Public, Restricted
  Delim paren;                  // Restricted
  Optional<Ident> in_token;  // Restricted
  Optional<Path> path;     // Restricted: `crate`, `self`, `super` or the path after `in`

  bool is_inherited() const { return kind == Kind::Inherited && !group.has_value(); }
};

// ---------------------------------------------------------------------------
// Generics

enum class GenericParamKind : uint8_t {
#define CM_GENERIC_PARAM_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

// GenericParam: OuterAttribute* (LifetimeParam | TypeParam | ConstParam)
struct GenericParam {
  const GenericParamKind kind;
  explicit GenericParam(GenericParamKind k) : kind(k) {}
  List<Attribute> attrs;
};

// LifetimeParam: Lifetime (`:` LifetimeBounds)?
struct LifetimeParam final : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Lifetime;
  LifetimeParam() : GenericParam(kKind) {}
  Lifetime lifetime;
  Optional<Punct> colon;
  Punctuated<Lifetime> bounds;
};

// TypeParam: IDENTIFIER (`:` TypeParamBounds?)? (`=` Type)?
struct TypeParam final : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Type;
  TypeParam() : GenericParam(kKind) {}
  Ident ident;
  Optional<Punct> colon;
  Punctuated<Box<TypeParamBound>> bounds;
  Optional<Punct> eq;
  Box<Type> default_type;  // set exactly when eq is
};

// ConstParam: `const` IDENTIFIER `:` Type (`=` (Block | IDENTIFIER | `-`? LiteralExpression))?
struct ConstParam final : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Const;
  ConstParam() : GenericParam(kKind) {}
  Ident const_token;
  Ident ident;
  Punct colon;
  Box<Type> ty;
  Optional<Punct> eq;
  Box<Expr> default_value;  // set exactly when eq is
};

enum class WherePredicateKind : uint8_t {
#define CM_WHERE_PREDICATE_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

// WhereClauseItem: LifetimeWhereClauseItem | TypeBoundWhereClauseItem
struct WherePredicate {
  const WherePredicateKind kind;
  explicit WherePredicate(WherePredicateKind k) : kind(k) {}
};

// LifetimeWhereClauseItem: Lifetime `:` LifetimeBounds
struct PredicateLifetime final : WherePredicate {
  static constexpr WherePredicateKind kKind = WherePredicateKind::Lifetime;
  PredicateLifetime() : WherePredicate(kKind) {}
  Lifetime lifetime;
  Punct colon;
  Punctuated<Lifetime> bounds;
};

// TypeBoundWhereClauseItem: ForLifetimes? Type `:` TypeParamBounds?
struct PredicateType final : WherePredicate {
  static constexpr WherePredicateKind kKind = WherePredicateKind::Type;
  PredicateType() : WherePredicate(kKind) {}
  Optional<BoundLifetimes> lifetimes;
  Box<Type> bounded_ty;
  Punct colon;
  Punctuated<Box<TypeParamBound>> bounds;
};

// WhereClause: `where` (WhereClauseItem `,`)* WhereClauseItem?
// Prints as nothing when it has no predicates.
struct WhereClause {
  Ident where_token;
  Punctuated<Box<WherePredicate>> predicates;
};

// GenericParams: `<` `>` | `<` (GenericParam `,`)* GenericParam `,`? `>`
// plus the where clause of the item that has them (which stands elsewhere in
// the item's text: after a function's return type, a trait's supertraits, an
// impl's self type, ...). The printer writes the lifetime parameters first.
struct Generics {
  Optional<Punct> lt;
  Punctuated<Box<GenericParam>> params;
  Optional<Punct> gt;
  Optional<WhereClause> where_clause;
};

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_AST_TYPE_H_
