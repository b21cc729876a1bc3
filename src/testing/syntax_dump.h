// A compact text of a syntax tree that shows its structure, for tests.
//
// Every compound expression is wrapped in parentheses, so the grouping the
// parser chose is visible: `a + b * c` dumps as `(a + (b * c))`, `-x?` as
// `(- (x ?))`, `a.f()` as `(a . f())`, `a.f` as `(a . f)`. Parenthesized
// expressions dump as their content (the tree they stand for). Block-like
// expressions (`if`, `match`, loops, blocks) are not wrapped: they delimit
// themselves. Paths, types, macro invocations and attributes are written
// as their tokens. For expressions over literals the dump is itself Rust
// with the same meaning, which the precedence test (tests/precedence.rs)
// has the compiler check.
//
// Patterns dump the same way: `(x @ 1..=5)` is `(x @ (1 ..= 5))`,
// `&a | b` is `((& a) | b)`.
//
// Dumping recurses over the tree: a very deep tree needs a deep stack.
#ifndef CORVELMANTA_TESTING_SYNTAX_DUMP_H_
#define CORVELMANTA_TESTING_SYNTAX_DUMP_H_

#include <string>

#include "src/syntax/ast.h"

namespace cm::syntax {

std::string dump(const Expr& expr);
std::string dump(const Pat& pat);
std::string dump(const Stmt& stmt);
std::string dump(const Block& block);

}  // namespace cm::syntax

#endif  // CORVELMANTA_TESTING_SYNTAX_DUMP_H_
