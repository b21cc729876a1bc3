#include "src/syntax/parse.h"

namespace cm::syntax {

Result<Box<Expr>> parse_expr(Cursor&, Depth&) {
  return Error::internal("parse_expr is not written yet");
}

Result<Box<Expr>> parse_expr_no_struct(Cursor&, Depth&) {
  return Error::internal("parse_expr_no_struct is not written yet");
}

Result<Block> parse_block(Cursor&, Depth&) {
  return Error::internal("parse_block is not written yet");
}

Result<std::vector<Box<Stmt>>> parse_stmts(Cursor&, Depth&) {
  return Error::internal("parse_stmts is not written yet");
}

Result<Box<Stmt>> parse_stmt(Cursor&, Depth&) {
  return Error::internal("parse_stmt is not written yet");
}

Result<Box<Pat>> parse_pat(Cursor&, Depth&) {
  return Error::internal("parse_pat is not written yet");
}

Result<Box<Pat>> parse_pat_no_top_alt(Cursor&, Depth&) {
  return Error::internal("parse_pat_no_top_alt is not written yet");
}

}  // namespace cm::syntax
