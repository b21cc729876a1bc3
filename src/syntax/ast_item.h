// Items: everything that can stand in a module, a block, a trait, an impl
// block or an extern block. Associated items (trait and impl members) and
// foreign items are Items too: a trait function is an ItemFn without a
// block, a trait constant an ItemConst without a value, an associated type
// an ItemType without a type.
#ifndef CORVELMANTA_SYNTAX_AST_ITEM_H_
#define CORVELMANTA_SYNTAX_AST_ITEM_H_

#include "src/syntax/ast_base.h"
#include "src/syntax/ast_expr.h"
#include "src/syntax/ast_type.h"

namespace cm::syntax {

// ---------------------------------------------------------------------------
// Functions

// SelfParam: OuterAttribute* (ShorthandSelf | TypedSelf)
// ShorthandSelf: (`&` | `&` Lifetime)? `mut`? `self`
// TypedSelf: `mut`? `self` `:` Type
// `mut_token` is the `mut` of `mut self`, `&mut self` and `mut self: T`.
// For the shorthand forms the parser sets `ty` to the implied type (`Self`,
// `&Self` or `&mut Self`, at the span of `self`); the printer writes a
// shorthand receiver from its tokens and never prints that type.
// `stray_colon` is a `:` with no type after a shorthand with `&`
// (`fn f(&self:)`), which rustc takes.
struct Receiver {
  List<Attribute> attrs;
  Optional<Punct> and_token;
  Optional<Lifetime> lifetime;
  Optional<Ident> mut_token;
  Ident self_token;
  Optional<Punct> colon;
  Box<Type> ty;
  Optional<Punct> stray_colon;

  bool is_shorthand() const { return !colon.has_value(); }
};

// FunctionParam: OuterAttribute* (FunctionParamPattern | `...` | Type)
// FunctionParamPattern: PatternNoTopAlt `:` (Type | `...`)
// `pat` is empty for a parameter written as a bare type, which the 2015
// edition allows in trait functions (`fn f(u8);`); `colon` is then unused.
struct PatType {
  List<Attribute> attrs;
  Box<Pat> pat;  // may be empty
  Punct colon;   // meaningful when pat is set
  Box<Type> ty;
};

// A function parameter: the receiver (always first) or a typed pattern.
struct FnArg {
  Optional<Receiver> receiver;
  Optional<PatType> typed;  // set exactly when receiver is not

  bool is_receiver() const { return receiver.has_value(); }
};

// The C-variadic tail of an extern function's parameters: `...` or `args: ...`
struct Variadic {
  List<Attribute> attrs;
  Box<Pat> pat;  // may be empty
  Optional<Punct> colon;
  Op dots;
  Optional<Punct> comma;
};

// FunctionQualifiers `fn` IDENTIFIER GenericParams? `(` FunctionParameters? `)`
//     FunctionReturnType? WhereClause?
// FunctionQualifiers: `const`? `async`? ItemSafety? (`extern` Abi?)?
// The where clause is generics.where_clause.
struct Signature {
  Optional<Ident> const_token;
  Optional<Ident> async_token;
  Optional<Ident> unsafe_token;
  Optional<Ident> safe_token;  // `safe fn` in an `unsafe extern` block
  Optional<Abi> abi;
  Ident fn_token;
  Ident ident;
  Generics generics;
  Delim paren;
  Punctuated<FnArg> inputs;
  Optional<Variadic> variadic;
  ReturnType output;

  // The first parameter when it is a receiver.
  Receiver* receiver() { return !inputs.empty() && inputs[0].is_receiver() ? &*inputs[0].receiver : nullptr; }
  const Receiver* receiver() const {
    return !inputs.empty() && inputs[0].is_receiver() ? &*inputs[0].receiver : nullptr;
  }
};

// ---------------------------------------------------------------------------
// Items

enum class ItemKind : uint8_t {
#define CM_ITEM_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

// Item: OuterAttribute* (VisItem | MacroItem). Items that take no
// visibility keep an inherited one.
struct Item {
  const ItemKind kind;
  explicit Item(ItemKind k) : kind(k) {}
  List<Attribute> attrs;
  Visibility vis;
};

// ConstantItem: `const` (IDENTIFIER | `_`) `:` Type (`=` Expression)? `;`
struct ItemConst final : Item {
  static constexpr ItemKind kKind = ItemKind::Const;
  ItemConst() : Item(kKind) {}
  Optional<Ident> default_token;  // `default const` in an impl block
  Ident const_token;
  Ident ident;
  Generics generics;  // generic constants (unstable); usually empty
  Punct colon;
  Box<Type> ty;
  Optional<Punct> eq;
  Box<Expr> expr;  // set exactly when eq is
  Punct semi;
};

// StructField: OuterAttribute* Visibility? IDENTIFIER `:` Type
// TupleField: OuterAttribute* Visibility? Type
struct Field {
  List<Attribute> attrs;
  Visibility vis;
  Optional<Ident> unsafe_token;  // unsafe fields (unstable)
  Optional<Ident> ident;
  Optional<Punct> colon;  // set exactly when ident is
  Box<Type> ty;
  Optional<Punct> eq;  // default field values (unstable)
  Box<Expr> default_value;
};

// The fields of a struct, union or enum variant.
struct Fields {
  enum class Kind : uint8_t { Named, Unnamed, Unit };
  Kind kind = Kind::Unit;
  Delim delim;  // Named: braces; Unnamed: parentheses
  Punctuated<Field> fields;
};

// EnumVariant: OuterAttribute* Visibility? IDENTIFIER
//     (EnumVariantTuple | EnumVariantStruct)? EnumVariantDiscriminant?
struct Variant {
  List<Attribute> attrs;
  Visibility vis;
  Ident ident;
  Fields fields;
  Optional<Punct> eq;
  Box<Expr> discriminant;  // set exactly when eq is
};

// Enumeration: `enum` IDENTIFIER GenericParams? WhereClause? `{` EnumVariants? `}`
struct ItemEnum final : Item {
  static constexpr ItemKind kKind = ItemKind::Enum;
  ItemEnum() : Item(kKind) {}
  Ident enum_token;
  Ident ident;
  Generics generics;
  Delim brace;
  Punctuated<Variant> variants;
};

// ExternCrate: `extern` `crate` CrateRef AsClause? `;`
struct ItemExternCrate final : Item {
  static constexpr ItemKind kKind = ItemKind::ExternCrate;
  ItemExternCrate() : Item(kKind) {}
  Ident extern_token;
  Ident crate_token;
  Ident ident;  // a crate name or `self`
  Optional<Ident> as_token;
  Optional<Ident> rename;  // a name or `_`; set exactly when as_token is
  Punct semi;
};

// Function: FunctionQualifiers `fn` ... (BlockExpression | `;`)
// `block` is empty for a function without body (in a trait or an extern
// block), which ends in `semi` instead.
struct ItemFn final : Item {
  static constexpr ItemKind kKind = ItemKind::Fn;
  ItemFn() : Item(kKind) {}
  Optional<Ident> default_token;  // `default fn` in an impl block
  Signature sig;
  // The invisible group around the body when a macro_rules! `$b:block`
  // capture delivered it; set only with block.
  Optional<Delim> block_group;
  Box<Block> block;
  Optional<Punct> semi;
};

// ExternBlock: `unsafe`? `extern` Abi? `{` InnerAttribute* ExternalItem* `}`
struct ItemForeignMod final : Item {
  static constexpr ItemKind kKind = ItemKind::ForeignMod;
  ItemForeignMod() : Item(kKind) {}
  Optional<Ident> unsafe_token;
  Abi abi;
  Delim brace;
  List<Attribute> inner_attrs;
  List<Box<Item>> items;
};

// Implementation: InherentImpl | TraitImpl
// `unsafe`? `impl` GenericParams? `const`? `!`? TypePath `for` Type
//     WhereClause? `{` InnerAttribute* AssociatedItem* `}`
// An associated function without a body (`fn f(&self);`) is kept as an
// ItemVerbatim holding its tokens.
struct ItemImpl final : Item {
  static constexpr ItemKind kKind = ItemKind::Impl;
  ItemImpl() : Item(kKind) {}
  Optional<Ident> default_token;  // `default impl` (unstable)
  Optional<Ident> unsafe_token;
  Ident impl_token;
  Generics generics;
  Optional<Ident> const_token;  // `impl const Trait` (unstable)
  Optional<Punct> negative;     // `impl !Trait for T`
  // The invisible group around the trait path when a macro_rules! `$t:path`
  // or `$t:ty` capture delivered it; set only with trait_path.
  Optional<Delim> trait_group;
  Optional<Path> trait_path;    // set for a trait impl
  Optional<Ident> for_token;    // set exactly when trait_path is
  Box<Type> self_ty;
  Delim brace;
  List<Attribute> inner_attrs;
  List<Box<Item>> items;
};

// MacroInvocationSemi, MacroRulesDefinition: `m!(...);`, `m! { ... }`,
// `macro_rules! name { ... }`. `ident` is the name after the `!` of
// `macro_rules!`; it prints between `mac.bang` and the delimited tokens.
struct ItemMacro final : Item {
  static constexpr ItemKind kKind = ItemKind::Macro;
  ItemMacro() : Item(kKind) {}
  Macro mac;
  Optional<Ident> ident;
  Optional<Punct> semi;
};

// Module: `unsafe`? `mod` IDENTIFIER (`;` | `{` InnerAttribute* Item* `}`)
struct ItemMod final : Item {
  static constexpr ItemKind kKind = ItemKind::Mod;
  ItemMod() : Item(kKind) {}
  Optional<Ident> unsafe_token;
  Ident mod_token;
  Ident ident;
  Optional<Delim> brace;  // set for an inline module
  List<Attribute> inner_attrs;
  List<Box<Item>> items;
  Optional<Punct> semi;  // set for `mod m;`
};

// StaticItem: ItemSafety? `static` `mut`? IDENTIFIER `:` Type (`=` Expression)? `;`
struct ItemStatic final : Item {
  static constexpr ItemKind kKind = ItemKind::Static;
  ItemStatic() : Item(kKind) {}
  Optional<Ident> safety;  // `safe` or `unsafe`, in an `unsafe extern` block
  Ident static_token;
  Optional<Ident> mut_token;
  Ident ident;
  Punct colon;
  Box<Type> ty;
  Optional<Punct> eq;
  Box<Expr> expr;  // set exactly when eq is
  Punct semi;
};

// Struct: `struct` IDENTIFIER GenericParams? WhereClause? (`{` StructFields? `}` | `;`)
//   | `struct` IDENTIFIER GenericParams? `(` TupleFields? `)` WhereClause? `;`
// The where clause (generics.where_clause) prints before braces and after
// parentheses.
struct ItemStruct final : Item {
  static constexpr ItemKind kKind = ItemKind::Struct;
  ItemStruct() : Item(kKind) {}
  Ident struct_token;
  Ident ident;
  Generics generics;
  Fields fields;
  Optional<Punct> semi;
};

// Trait: `unsafe`? `auto`? `trait` IDENTIFIER GenericParams?
//     (`:` TypeParamBounds?)? WhereClause? `{` InnerAttribute* AssociatedItem* `}`
struct ItemTrait final : Item {
  static constexpr ItemKind kKind = ItemKind::Trait;
  ItemTrait() : Item(kKind) {}
  Optional<Ident> unsafe_token;
  Optional<Ident> auto_token;
  Ident trait_token;
  Ident ident;
  Generics generics;
  Optional<Punct> colon;
  Punctuated<Box<TypeParamBound>> supertraits;
  Delim brace;
  List<Attribute> inner_attrs;
  List<Box<Item>> items;
};

// TraitAlias: `trait` IDENTIFIER GenericParams? `=` TypeParamBounds WhereClause? `;`
struct ItemTraitAlias final : Item {
  static constexpr ItemKind kKind = ItemKind::TraitAlias;
  ItemTraitAlias() : Item(kKind) {}
  Ident trait_token;
  Ident ident;
  Generics generics;
  Punct eq;
  Punctuated<Box<TypeParamBound>> bounds;
  Punct semi;
};

// TypeAlias: `type` IDENTIFIER GenericParams? (`:` TypeParamBounds)? WhereClause?
//     (`=` Type WhereClause?)? `;`
// generics.where_clause is the clause before `=`; where_after the one after
// the type.
struct ItemType final : Item {
  static constexpr ItemKind kKind = ItemKind::Type;
  ItemType() : Item(kKind) {}
  Optional<Ident> default_token;
  Ident type_token;
  Ident ident;
  Generics generics;
  Optional<Punct> colon;
  Punctuated<Box<TypeParamBound>> bounds;
  Optional<Punct> eq;
  Box<Type> ty;  // set exactly when eq is
  Optional<WhereClause> where_after;
  Punct semi;
};

// Union: `union` IDENTIFIER GenericParams? WhereClause? `{` StructFields? `}`
struct ItemUnion final : Item {
  static constexpr ItemKind kKind = ItemKind::Union;
  ItemUnion() : Item(kKind) {}
  Ident union_token;
  Ident ident;
  Generics generics;
  Fields fields;
};

// UseTree: (SimplePath? `::`)? (`*` | `{` (UseTree (`,` UseTree)* `,`?)? `}`)
//   | SimplePath (`as` (IDENTIFIER | `_`))?
// One step of the tree: a path segment followed by `::` and the rest, a
// name, a renamed name, a glob, or a braced group.
// A tree in a group may start with `::` of its own (`use a::{::b}`), which
// rustc's parser takes.
struct UseTree {
  enum class Kind : uint8_t { Path, Name, Rename, Glob, Group };
  Kind kind = Kind::Name;
  Optional<Op> leading_colon;
  Ident ident;               // Path, Name, Rename
  Op colon2;                 // Path
  Box<UseTree> subtree;      // Path
  Ident as_token;            // Rename
  Ident rename;              // Rename
  Punct star;                // Glob
  Delim brace;               // Group
  Punctuated<UseTree> items; // Group
};

// UseDeclaration: `use` UseTree `;`
struct ItemUse final : Item {
  static constexpr ItemKind kKind = ItemKind::Use;
  ItemUse() : Item(kKind) {}
  Ident use_token;
  Optional<Op> leading_colon;
  UseTree tree;
  Punct semi;
};

// An item kept as raw tokens: a body-less function in an impl block, or
// syntax the parser does not model (unstable items such as `macro` 2.0).
// The tokens include the item's attributes.
struct ItemVerbatim final : Item {
  static constexpr ItemKind kKind = ItemKind::Verbatim;
  ItemVerbatim() : Item(kKind) {}
  TokenRange tokens;
};

// A whole source file: `#!`-attributes and items.
struct File {
  List<Attribute> inner_attrs;
  List<Box<Item>> items;
};

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_AST_ITEM_H_
