// What the two halves of the expression parser share (parse_expr.cpp, the
// operators and the statements; parse_expr_operand.cpp, the operands:
// literals, paths, struct literals, groups, closures, control flow and
// blocks); not part of the library's interface. Two units of a size that a
// many-core build compiles side by side.
#ifndef CORVELMANTA_SYNTAX_PARSE_EXPR_OPERAND_H_
#define CORVELMANTA_SYNTAX_PARSE_EXPR_OPERAND_H_

#include <cstdint>

#include "src/syntax/cursor.h"
#include "src/syntax/parse_expr_internal.h"

namespace cm::syntax::expr_internal {

// The restrictions that travel down the recursion (parse_expr.cpp).
using Res = uint8_t;
constexpr Res kNoStruct = 1;
constexpr Res kStmt = 2;
constexpr Res kLet = 4;

// Binding strength of the binary operators, weakest first.
enum class Prec : uint8_t {
  Assign,
  Range,
  Or,
  And,
  Compare,
  BitOr,
  BitXor,
  BitAnd,
  Shift,
  Sum,
  Product,
  Cast,
};

// parse_expr.cpp.

// Whether the token n trees ahead can begin an expression (for the
// optional operand of `return`, `break`, `yield` and the end of a range).
bool can_begin_expr(const Cursor& in, Res res, uint32_t n = 0);
// An expression after which a statement may end without `;`.
bool is_block_like(const Expr& e);
CM_NOINLINE Status check_let_chain(const Cursor& in, const Expr& cond);
CM_NOINLINE Result<List<Attribute>> outer_attrs(Cursor& in, Depth& depth);
// Expression: the whole table, from assignment down.
CM_NOINLINE Result<Box<Expr>> expr_full(Cursor& in, Depth& depth, Res res,
                                        List<Attribute> attrs = {});
// The levels from `||` to `as`, operands from `min` up.
Result<Box<Expr>> binary(Cursor& in, Depth& depth, Res res, Prec min, List<Attribute> attrs = {});
// Comma-separated expressions up to the end of the cursor.
CM_NOINLINE Status comma_list(Cursor& in, Depth& depth, Punctuated<Box<Expr>>& out,
                              const char* closing);
// A tuple index as a member (`x.0`, `S { 0: a }`).
CM_NOINLINE Result<Member::Kind> number_member(const Cursor& in);
// `{` InnerAttribute* Statements? `}`, the cursor at the braces.
CM_NOINLINE Result<Block> block_inner(Cursor& in, Depth& depth);

// parse_expr_operand.cpp.

// The operand-free starts of expressions.
CM_NOINLINE Result<Box<Expr>> atom(Cursor& in, Depth& depth, Res res);
// A path expression after its path: a macro invocation, a struct literal
// or the path itself.
CM_NOINLINE Result<Box<Expr>> path_tail(Cursor& in, Depth& depth, Res res, Optional<QSelf> qself,
                                        Path path);

}  // namespace cm::syntax::expr_internal

#endif  // CORVELMANTA_SYNTAX_PARSE_EXPR_OPERAND_H_
