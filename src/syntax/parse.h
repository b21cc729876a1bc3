// Parsers from tokens to syntax nodes, one per production the rest of the
// engine asks for. Each reads from a Cursor and stops after its node;
// `parse_all` (cursor.h) runs one over a whole stream.
//
// Errors are user errors at the token where the parse stopped, in one
// style: "expected `;`", "expected identifier", "expected expression",
// "expected type", "expected pattern", "expected item"; at the end of the
// input they are prefixed "unexpected end of input, ".
//
// The parser decides as rustc's parser does (tools/parse_diff checks it).
// Told the edition (the cursor's, from parse_all), it refuses what that
// edition refuses: `async`, `await`, `dyn` and `try` are keywords from 2018
// on and `gen` from 2024 on, anonymous parameters are 2015's, let chains
// 2024's. Without it (the macro does not know its caller's edition) it
// takes the syntax of every edition: those words are keywords only where
// the grammar needs them (`async fn`, `.await`, `dyn Trait`). `union`,
// `auto`, `default`, `safe`, `raw` and `macro_rules` are contextual in
// every edition.
#ifndef CORVELMANTA_SYNTAX_PARSE_H_
#define CORVELMANTA_SYNTAX_PARSE_H_

#include "src/syntax/ast.h"
#include "src/syntax/cursor.h"
#include "src/token/base.h"

namespace cm::syntax {

// Attributes and visibility.
Result<List<Attribute>> parse_outer_attributes(Cursor& in, Depth& depth);
Result<List<Attribute>> parse_inner_attributes(Cursor& in, Depth& depth);
Result<Attribute> parse_outer_attribute(Cursor& in, Depth& depth);
Result<Visibility> parse_visibility(Cursor& in, Depth& depth);

// Paths. Expression paths need `::` before generic arguments (`f::<T>`);
// type paths take `<T>` and `Fn(A) -> B` directly; simple paths (in
// attributes, visibilities, `use`) take no arguments at all.
enum class PathStyle : uint8_t { Expr, Type, Simple };
Result<Path> parse_path(Cursor& in, Depth& depth, PathStyle style);
Result<Path> parse_type_path_only(Cursor& in, Depth& depth);  // PathStyle::Type

// Types and bounds.
Result<Box<Type>> parse_type(Cursor& in, Depth& depth);
// TypeNoBounds: the type after `&`, `*const`, `as`: `dyn A + B` is not
// taken whole there.
Result<Box<Type>> parse_type_no_bounds(Cursor& in, Depth& depth);
Result<Lifetime> parse_lifetime(Cursor& in, Depth& depth);
Result<Box<TypeParamBound>> parse_type_param_bound(Cursor& in, Depth& depth);
// TypeParamBounds: TypeParamBound (`+` TypeParamBound)* `+`?
Result<Punctuated<Box<TypeParamBound>>> parse_type_param_bounds(Cursor& in, Depth& depth);
Result<ReturnType> parse_return_type(Cursor& in, Depth& depth);

// Generics. parse_generics reads `<...>` when it is there (an empty
// Generics otherwise) and never the where clause, which the caller reads at
// its own place with parse_where_clause.
Result<Generics> parse_generics(Cursor& in, Depth& depth);
Result<Box<GenericParam>> parse_generic_param(Cursor& in, Depth& depth);
Result<Optional<WhereClause>> parse_where_clause(Cursor& in, Depth& depth);
Result<Box<WherePredicate>> parse_where_predicate(Cursor& in, Depth& depth);

// Expressions, statements, blocks.
Result<Box<Expr>> parse_expr(Cursor& in, Depth& depth);
// An expression where a struct literal may not stand unparenthesized: the
// head of `if`, `while`, `match` and `for ... in`.
Result<Box<Expr>> parse_expr_no_struct(Cursor& in, Depth& depth);
Result<Block> parse_block(Cursor& in, Depth& depth);
// The statements of a block body, up to the end of the cursor.
Result<List<Box<Stmt>>> parse_stmts(Cursor& in, Depth& depth);
Result<Box<Stmt>> parse_stmt(Cursor& in, Depth& depth);

// Patterns: with top-level alternatives (`A | B`, as in `match` arms and
// `let`), and without (function and closure parameters).
Result<Box<Pat>> parse_pat(Cursor& in, Depth& depth);
Result<Box<Pat>> parse_pat_no_top_alt(Cursor& in, Depth& depth);

// Items.
Result<Box<Item>> parse_item(Cursor& in, Depth& depth);
// A trait definition, from its outer attributes on.
Result<Box<ItemTrait>> parse_item_trait(Cursor& in, Depth& depth);
// An impl block, from its outer attributes on.
Result<Box<ItemImpl>> parse_item_impl(Cursor& in, Depth& depth);
Result<Signature> parse_signature(Cursor& in, Depth& depth);
Result<File> parse_file(Cursor& in, Depth& depth);

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_PARSE_H_
