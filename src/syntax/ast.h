// The syntax tree of Rust, all of it. Include this header (not the family
// headers on their own) wherever nodes are built, destroyed or walked: the
// families own each other, and every one must be complete there.
#ifndef CORVELMANTA_SYNTAX_AST_H_
#define CORVELMANTA_SYNTAX_AST_H_

#include "src/syntax/ast_base.h"  // IWYU pragma: export
#include "src/syntax/ast_expr.h"  // IWYU pragma: export
#include "src/syntax/ast_item.h"  // IWYU pragma: export
#include "src/syntax/ast_type.h"  // IWYU pragma: export

#endif  // CORVELMANTA_SYNTAX_AST_H_
