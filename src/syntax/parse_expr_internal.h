// Token tests shared by the expression and pattern parsers
// (parse_expr.cpp, parse_pat.cpp); not part of the library's interface.
#ifndef CORVELMANTA_SYNTAX_PARSE_EXPR_INTERNAL_H_
#define CORVELMANTA_SYNTAX_PARSE_EXPR_INTERNAL_H_

#include <cstdint>

#include "src/syntax/cursor.h"
#include "src/syntax/parse_type_internal.h"
#include "src/token/base.h"

namespace cm::syntax::expr_internal {

// Punctuation `ch` at n, joint to the punctuation `next` at n + 1.
inline bool peek_joint(const Cursor& in, char ch, char next, uint32_t n = 0) {
  const TokenEntry* e = in.peek_entry(n);
  return e != nullptr && e->kind == TokenKind::Punct && e->ch == ch && e->flags != 0 &&
         in.peek_punct(next, n + 1);
}

// `true` or `false` at the cursor, as the tree has them: a one-segment
// path, though no path goes on from them (`true::x` is an error). Out of
// line: the parsers that call it are on the stack once per level of
// nesting. Defined in parse_expr.cpp.
CM_NOINLINE Box<Expr> bool_literal(Cursor& in);

// An error at the cursor, built out of line for the parsers that are on
// the stack once per level of nesting, whose frames must stay small.
// Defined in parse_expr.cpp.
CM_NOINLINE PropagatedError error_at(const Cursor& in, const char* message);

// A node of an expression family as a Result of the family's base.
template <class T>
Result<Box<Expr>> expr_result(Box<T> node) {
  return Box<Expr>(std::move(node));
}

// `..` that is not the start of `..=` or `...`.
inline bool peek_dot2(const Cursor& in) {
  return peek_joint(in, '.', '.') && !(peek_joint(in, '.', '=', 1) || peek_joint(in, '.', '.', 1));
}

// `..=` or the obsolete `...`.
inline bool peek_dot2_eq_or_dot3(const Cursor& in) {
  return peek_joint(in, '.', '.') && (peek_joint(in, '.', '=', 1) || peek_joint(in, '.', '.', 1));
}

// A single `=`, not `==` or `=>`.
inline bool peek_single_eq(const Cursor& in) {
  return in.peek_punct('=') && !peek_joint(in, '=', '=') && !peek_joint(in, '=', '>');
}

// An error when the literal at the cursor, a tuple index (`x.0`, `S { 0: a }`),
// has a suffix. rustc only warns of `i32`, `u32`, `isize` and `usize` when
// another macro made the literal, so where the tokens come from the
// compiler (the edition is not known) those pass. Defined in
// parse_expr.cpp.
CM_NOINLINE Status check_index_suffix(const Cursor& in);

}  // namespace cm::syntax::expr_internal

#endif  // CORVELMANTA_SYNTAX_PARSE_EXPR_INTERNAL_H_
