// The expression parser's operands: literals, paths, struct literals,
// delimited groups, closures, control flow and blocks (parse_expr.cpp has
// the operators around them and the statements).
#include "src/syntax/parse_expr_operand.h"

#include "src/syntax/parse.h"
#include "src/syntax/parse_expr_internal.h"
#include "src/syntax/parse_internal.h"
#include "src/token/token_kind.h"

namespace cm::syntax::expr_internal {

namespace {

using token::Keyword;

// StructExpression: PathInExpression `{` (StructExprFields | StructBase)? `}`
// StructExprField: OuterAttribute* (IDENTIFIER | (IDENTIFIER | TUPLE_INDEX) `:` Expression)
// StructBase: `..` Expression?   (a bare `..` takes the default field values)
CM_NOINLINE Result<Box<Expr>> struct_literal(Cursor& in, Depth& depth, Optional<QSelf> qself,
                                             Path path) {
  auto s = make_box<ExprStruct>();
  s->qself = std::move(qself);
  s->path = std::move(path);
  Cursor body = in;
  s->brace = in.bump_group(&body);
  while (!body.at_end()) {
    if (peek_dot2(body)) {
      s->dot2 = body.bump_op(2);
      if (!body.at_end()) {
        CM_TRY(s->rest, expr_full(body, depth, 0));
      }
      if (!body.at_end()) return body.error_expected("`}`");
      break;
    }
    FieldValue field;
    CM_TRY(field.attrs, outer_attrs(body, depth));
    const TokenEntry* lit = body.peek_entry();
    if (lit != nullptr && lit->kind == TokenKind::Literal &&
        static_cast<token::LitKind>(lit->flags) == token::LitKind::Integer) {
      CM_TRY(field.member.kind, number_member(body));
      field.member.index = body.bump_literal();
      if (!peek_single_colon(body)) return body.error_expected("`:`");
    } else if (peek_name(body)) {
      field.member.kind = Member::Kind::Named;
      field.member.ident = body.bump_ident();
    } else {
      return expected_name(body);
    }
    if (peek_single_colon(body)) {
      field.colon = body.bump_punct();
      CM_TRY(field.expr, expr_full(body, depth, 0));
    }
    s->fields.push_value(std::move(field));
    if (body.at_end()) break;
    if (!body.peek_punct(',')) return body.error_expected("`,`", "`}`");
    s->fields.push_punct(body.bump_punct());
  }
  return expr_result(std::move(s));
}

}  // namespace

// What follows a path in expression position: `!` and a delimited tree
// (MacroInvocation), `{` (StructExpression, unless NoStruct), or nothing
// (PathExpression).
CM_NOINLINE Result<Box<Expr>> path_tail(Cursor& in, Depth& depth, Res res, Optional<QSelf> qself,
                                        Path path) {
  if (!qself && in.peek_punct('!') && in.peek_any_group(1)) {
    auto m = make_box<ExprMacro>();
    CM_TRY(m->mac, parse_macro_after_path(in, depth, std::move(path)));
    return expr_result(std::move(m));
  }
  if (in.peek_group(Delimiter::Brace) && !(res & kNoStruct)) {
    return struct_literal(in, depth, std::move(qself), std::move(path));
  }
  auto p = make_box<ExprPath>();
  p->qself = std::move(qself);
  p->path = std::move(path);
  return expr_result(std::move(p));
}
namespace {

CM_NOINLINE Result<Box<Expr>> path_expr(Cursor& in, Depth& depth, Res res) {
  Optional<QSelf> qself;
  Path path;
  CM_TRY_STATUS(parse_qpath(in, depth, PathStyle::Expr, &qself, &path));
  return path_tail(in, depth, res, std::move(qself), std::move(path));
}
// GroupedExpression `(e)`, TupleExpression `()` `(e,)` `(a, b)`.
CM_NOINLINE Result<Box<Expr>> paren_or_tuple_expr(Cursor& in, Depth& depth) {
  Cursor content = in;
  Delim paren = in.bump_group(&content);
  if (content.at_end()) {
    auto t = make_box<ExprTuple>();
    t->paren = paren;
    return expr_result(std::move(t));
  }
  CM_TRY(Box<Expr> first, expr_full(content, depth, 0));
  if (content.at_end()) {
    auto p = make_box<ExprParen>();
    p->paren = paren;
    p->expr = std::move(first);
    return expr_result(std::move(p));
  }
  if (!content.peek_punct(',')) return content.error_expected("`,`", "`)`");
  auto t = make_box<ExprTuple>();
  t->paren = paren;
  t->elems.push_value(std::move(first));
  t->elems.push_punct(content.bump_punct());
  CM_TRY_STATUS(comma_list(content, depth, t->elems, "`)`"));
  return expr_result(std::move(t));
}
// ArrayExpression: `[` (Expression (`,` Expression)* `,`? | Expression `;` Expression)? `]`
CM_NOINLINE Result<Box<Expr>> array(Cursor& in, Depth& depth) {
  Cursor content = in;
  Delim bracket = in.bump_group(&content);
  auto a = make_box<ExprArray>();
  a->bracket = bracket;
  if (content.at_end()) return expr_result(std::move(a));
  CM_TRY(Box<Expr> first, expr_full(content, depth, 0));
  if (content.peek_punct(';')) {
    auto r = make_box<ExprRepeat>();
    r->bracket = bracket;
    r->expr = std::move(first);
    r->semi = content.bump_punct();
    CM_TRY(r->len, expr_full(content, depth, 0));
    if (!content.at_end()) return content.error_expected("`]`");
    return expr_result(std::move(r));
  }
  a->elems.push_value(std::move(first));
  if (content.at_end()) return expr_result(std::move(a));
  if (!content.peek_punct(',')) return content.error_expected("`,`", "`]`");
  a->elems.push_punct(content.bump_punct());
  CM_TRY_STATUS(comma_list(content, depth, a->elems, "`]`"));
  return expr_result(std::move(a));
}
// An invisible group (a macro_rules! capture): an ExprGroup when its
// content is one expression, otherwise its tokens as they are.
CM_NOINLINE Result<Box<Expr>> invisible_group(Cursor& in, Depth& depth) {
  uint32_t start = in.position();
  Cursor content = in;
  Delim group = in.bump_group(&content);
  // A `$s:stmt` capture may hold a `let`.
  Result<Box<Expr>> inner = expr_full(content, depth, kLet);
  if (inner.ok() && content.at_end()) {
    auto g = make_box<ExprGroup>();
    g->group = group;
    g->expr = std::move(*inner);
    return expr_result(std::move(g));
  }
  if (!inner.ok() && must_propagate(inner.error())) return std::move(inner).error();
  auto v = make_box<ExprVerbatim>();
  v->tokens = in.consumed_since(start);
  return expr_result(std::move(v));
}
// ClosureExpression: ForLifetimes? `const`? `static`? `async`? `move`?
//     (`||` | `|` ClosureParameters? `|`) (Expression | `->` TypeNoBounds BlockExpression)
// A body after a return type is a block, and the closure then ends there;
// otherwise the body is a whole expression, under the NoStruct of the
// context.
CM_NOINLINE Result<Box<Expr>> closure(Cursor& in, Depth& depth, Res res) {
  auto c = make_box<ExprClosure>();
  if (in.peek_keyword("for")) {
    CM_TRY(c->lifetimes, parse_bound_lifetimes(in, depth));
  }
  if (in.peek_keyword("const")) c->const_token = in.bump_ident();
  if (in.peek_keyword("static")) c->static_token = in.bump_ident();
  if (in.peek_keyword("async")) c->async_token = in.bump_ident();
  if (in.peek_keyword("move")) c->move_token = in.bump_ident();
  if (!in.peek_punct('|')) return in.error_expected("`|`");
  if (peek_joint(in, '|', '|')) {
    c->or1 = in.bump_punct();
    c->or2 = in.bump_punct();
  } else {
    c->or1 = in.bump_punct();
    while (!in.peek_punct('|')) {
      ClosureParam param;
      CM_TRY(param.attrs, outer_attrs(in, depth));
      CM_TRY(param.pat, parse_pat_no_top_alt(in, depth));
      if (peek_single_colon(in)) {
        param.colon = in.bump_punct();
        CM_TRY(param.ty, parse_type(in, depth));
      }
      c->inputs.push_value(std::move(param));
      if (in.peek_punct('|')) break;
      if (!in.peek_punct(',')) return in.error_expected("`,`", "`|`");
      c->inputs.push_punct(in.bump_punct());
    }
    c->or2 = in.bump_punct();
  }
  if (peek_joint(in, '-', '>')) {
    CM_TRY(c->output, parse_return_type(in, depth));
    auto body = make_box<ExprBlock>();
    CM_TRY(body->block, block_inner(in, depth));
    c->body = std::move(body);
    return expr_result(std::move(c));
  }
  CM_TRY(c->body, expr_full(in, depth, res & kNoStruct));
  return expr_result(std::move(c));
}
// IfExpression: `if` Expression BlockExpression (`else` (BlockExpression | IfExpression))?
// An `else if` chain is read in a loop and linked from its end.
CM_NOINLINE Result<Box<Expr>> if_expr(Cursor& in, Depth& depth) {
  Vec<Box<ExprIf>> chain;
  Box<Expr> last_else;
  ChainGuard tree(depth);
  for (;;) {
    if (!chain.empty() && !tree.extend()) return depth_error(in, depth);
    auto e = make_box<ExprIf>();
    e->if_token = in.bump_ident();
    CM_TRY(e->cond, expr_full(in, depth, kNoStruct | kLet));
    CM_TRY_STATUS(check_let_chain(in, *e->cond));
    CM_TRY(e->then_branch, block_inner(in, depth));
    bool has_else = in.peek_keyword("else");
    if (has_else) e->else_token = in.bump_ident();
    chain.push_back(std::move(e));
    if (!has_else) break;
    if (in.peek_keyword("if")) continue;
    if (!in.peek_group(Delimiter::Brace)) return in.error_expected("`{`", "`if`");
    auto b = make_box<ExprBlock>();
    CM_TRY(b->block, block_inner(in, depth));
    last_else = std::move(b);
    break;
  }
  for (size_t i = chain.size(); i-- > 0;) {
    if (chain[i]->else_token) chain[i]->else_branch = std::move(last_else);
    last_else = std::move(chain[i]);
  }
  return last_else;
}
// MatchExpression: `match` Expression `{` InnerAttribute* MatchArms? `}`
// MatchArm: OuterAttribute* Pattern (`if` Expression)? `=>` Expression `,`?
// The comma may be left out after a block-like body and after the last arm.
CM_NOINLINE Result<Box<Expr>> match_expr(Cursor& in, Depth& depth) {
  auto m = make_box<ExprMatch>();
  m->match_token = in.bump_ident();
  CM_TRY(m->expr, expr_full(in, depth, kNoStruct));
  if (!in.peek_group(Delimiter::Brace)) return in.error_expected("`{`");
  Cursor body = in;
  m->brace = in.bump_group(&body);
  if (body.peek_punct('#') && body.peek_punct('!', 1)) {
    CM_TRY(m->inner_attrs, parse_inner_attributes(body, depth));
  }
  while (!body.at_end()) {
    Arm arm;
    CM_TRY(arm.attrs, outer_attrs(body, depth));
    CM_TRY(arm.pat, parse_pat(body, depth));
    if (body.peek_keyword("if")) {
      arm.if_token = body.bump_ident();
      CM_TRY(arm.guard, expr_full(body, depth, kLet));
      CM_TRY_STATUS(check_let_chain(body, *arm.guard));
    }
    if (!peek_joint(body, '=', '>')) return body.error_expected("`=>`");
    arm.fat_arrow = body.bump_op(2);
    CM_TRY(arm.body, expr_full(body, depth, kStmt));
    if (body.peek_punct(',')) {
      arm.comma = body.bump_punct();
    } else if (!body.at_end() && !is_block_like(*arm.body)) {
      return body.error_expected("`,`");
    }
    m->arms.push_back(std::move(arm));
  }
  return expr_result(std::move(m));
}
// LoopLabel? followed by a loop or a block: InfiniteLoopExpression,
// PredicateLoopExpression, IteratorLoopExpression, labeled BlockExpression.
CM_NOINLINE Result<Box<Expr>> loop_or_block(Cursor& in, Depth& depth, Optional<Label> label) {
  Keyword k = in.peek_keyword_of();
  if (k == Keyword::Loop) {
    auto e = make_box<ExprLoop>();
    e->label = std::move(label);
    e->loop_token = in.bump_ident();
    CM_TRY(e->body, block_inner(in, depth));
    return expr_result(std::move(e));
  }
  if (k == Keyword::While) {
    auto e = make_box<ExprWhile>();
    e->label = std::move(label);
    e->while_token = in.bump_ident();
    CM_TRY(e->cond, expr_full(in, depth, kNoStruct | kLet));
    CM_TRY_STATUS(check_let_chain(in, *e->cond));
    CM_TRY(e->body, block_inner(in, depth));
    return expr_result(std::move(e));
  }
  if (k == Keyword::For) {
    auto e = make_box<ExprForLoop>();
    e->label = std::move(label);
    e->for_token = in.bump_ident();
    CM_TRY(e->pat, parse_pat(in, depth));
    if (!in.peek_keyword("in")) return in.error_expected("`in`");
    e->in_token = in.bump_ident();
    CM_TRY(e->expr, expr_full(in, depth, kNoStruct));
    CM_TRY(e->body, block_inner(in, depth));
    return expr_result(std::move(e));
  }
  if (in.peek_group(Delimiter::Brace)) {
    auto e = make_box<ExprBlock>();
    e->label = std::move(label);
    CM_TRY(e->block, block_inner(in, depth));
    return expr_result(std::move(e));
  }
  return in.error_expected({"`while`", "`for`", "`loop`", "`{`"});
}
// `let` Pattern `=` Scrutinee, where the scrutinee binds tighter than `&&`
// and `||` (so that `let` chains split at them).
CM_NOINLINE Result<Box<Expr>> let_expr(Cursor& in, Depth& depth, Res res) {
  CM_DEPTH_GUARD(depth, in);
  auto e = make_box<ExprLet>();
  e->let_token = in.bump_ident();
  CM_TRY(e->pat, parse_pat(in, depth));
  if (!peek_single_eq(in)) return in.error_expected("`=`");
  e->eq = in.bump_punct();
  CM_TRY(e->expr, binary(in, depth, res & kNoStruct, Prec::Compare));
  return expr_result(std::move(e));
}
// Unstable syntax kept as tokens: `become e`.
CM_NOINLINE Result<Box<Expr>> verbatim_prefix(Cursor& in, Depth& depth, Res res) {
  CM_DEPTH_GUARD(depth, in);
  uint32_t start = in.position();
  in.bump_ident();
  CM_TRY_STATUS(expr_full(in, depth, res & kNoStruct));
  auto v = make_box<ExprVerbatim>();
  v->tokens = in.consumed_since(start);
  return expr_result(std::move(v));
}
// `gen move {}`, and from the 2024 edition on `gen {}` (unstable; before
// 2024 `gen {}` reads as a struct literal, `gen` being an identifier), kept
// as tokens.
CM_NOINLINE Result<Box<Expr>> gen_block(Cursor& in, Depth& depth) {
  uint32_t start = in.position();
  in.bump_ident();
  if (in.peek_keyword("move")) in.bump_ident();
  CM_TRY_STATUS(block_inner(in, depth));
  auto v = make_box<ExprVerbatim>();
  v->tokens = in.consumed_since(start);
  return expr_result(std::move(v));
}
bool peek_closure_after(const Cursor& in, uint32_t n) {
  // After `async`, `static` or `const`: (`async`)? (`move`)? `|`.
  if (in.peek_keyword("async", n)) ++n;
  if (in.peek_keyword("move", n)) ++n;
  return in.peek_punct('|', n);
}
// BlockExpression, UnsafeBlockExpression `unsafe {}`, ConstBlockExpression
// `const {}`, AsyncBlockExpression `async move? {}`, and the unstable
// `try {}`: the keyword (if any) at the cursor, then the block.
CM_NOINLINE Result<Box<Expr>> block_expr(Cursor& in, Depth& depth) {
  Keyword k = in.peek_keyword_of();
  if (k == Keyword::Unsafe) {
    auto u = make_box<ExprUnsafe>();
    u->unsafe_token = in.bump_ident();
    CM_TRY(u->block, block_inner(in, depth));
    return expr_result(std::move(u));
  }
  if (k == Keyword::Const) {
    auto c = make_box<ExprConst>();
    c->const_token = in.bump_ident();
    CM_TRY(c->block, block_inner(in, depth));
    return expr_result(std::move(c));
  }
  if (k == Keyword::Try) {
    auto t = make_box<ExprTryBlock>();
    t->try_token = in.bump_ident();
    CM_TRY(t->block, block_inner(in, depth));
    return expr_result(std::move(t));
  }
  if (k == Keyword::Async) {
    auto a = make_box<ExprAsync>();
    a->async_token = in.bump_ident();
    if (in.peek_keyword("move")) a->move_token = in.bump_ident();
    CM_TRY(a->block, block_inner(in, depth));
    return expr_result(std::move(a));
  }
  auto b = make_box<ExprBlock>();
  CM_TRY(b->block, block_inner(in, depth));
  return expr_result(std::move(b));
}
// ReturnExpression `return e?`, BreakExpression `break 'a? e?`,
// ContinueExpression `continue 'a?`, and the unstable `yield e?`. The
// operands of `return` and `break` are parsed without the NoStruct of
// their context, as rustc does (`if return S {} {}` returns `S {}`).
CM_NOINLINE Result<Box<Expr>> jump_expr(Cursor& in, Depth& depth, Res res) {
  Keyword k = in.peek_keyword_of();
  if (k == Keyword::Return) {
    auto r = make_box<ExprReturn>();
    r->return_token = in.bump_ident();
    if (can_begin_expr(in, 0)) {
      CM_TRY(r->expr, expr_full(in, depth, 0));
    }
    return expr_result(std::move(r));
  }
  if (k == Keyword::Break) {
    auto b = make_box<ExprBreak>();
    b->break_token = in.bump_ident();
    if (peek_any_lifetime(in)) b->label = bump_any_lifetime(in);
    if (can_begin_expr(in, res)) {
      CM_TRY(b->expr, expr_full(in, depth, 0));
    }
    return expr_result(std::move(b));
  }
  if (k == Keyword::Continue) {
    auto c = make_box<ExprContinue>();
    c->continue_token = in.bump_ident();
    if (peek_any_lifetime(in)) c->label = bump_any_lifetime(in);
    return expr_result(std::move(c));
  }
  auto y = make_box<ExprYield>();
  y->yield_token = in.bump_ident();
  if (can_begin_expr(in, res)) {
    CM_TRY(y->expr, expr_full(in, depth, res & kNoStruct));
  }
  return expr_result(std::move(y));
}
// LoopLabel `'a:` and the loop or block it names.
CM_NOINLINE Result<Box<Expr>> labeled(Cursor& in, Depth& depth) {
  if (!peek_single_colon(in, any_lifetime_width(in, 0))) return in.error_expected("expression");
  Label label;
  label.name = bump_any_lifetime(in);
  label.colon = in.bump_punct();
  return loop_or_block(in, depth, std::move(label));
}
// "expected expression, found `let` statement", out of line: the atom
// parser is on the stack once per level of nesting.
CM_NOINLINE PropagatedError let_not_allowed(const Cursor& in) {
  Lookahead look(in);
  look.expect("expression");
  return look.error("`let` statement");
}
CM_NOINLINE Result<Box<Expr>> leaf(Cursor& in) {
  if (in.peek_literal()) {
    auto l = make_box<ExprLit>();
    l->lit = in.bump_literal();
    return expr_result(std::move(l));
  }
  auto i = make_box<ExprInfer>();
  i->underscore = in.bump_ident();
  return expr_result(std::move(i));
}

}  // namespace

// The operand-free starts of expressions: literals, paths, delimited
// groups, keyword expressions, closures, labels. A dispatcher only: every
// form has its own function, so that the frame of this one, which is on
// the stack once per level of nesting, stays small.
CM_NOINLINE Result<Box<Expr>> atom(Cursor& in, Depth& depth, Res res) {
  const TokenEntry* e0 = in.peek_entry();
  if (e0 == nullptr) return in.error_expected("expression");
  switch (e0->kind) {
    case TokenKind::Literal:
      return leaf(in);
    case TokenKind::Open:
      switch (static_cast<Delimiter>(e0->flags)) {
        case Delimiter::Parenthesis:
          return paren_or_tuple_expr(in, depth);
        case Delimiter::Bracket:
          return array(in, depth);
        case Delimiter::Brace:
          return block_expr(in, depth);
        case Delimiter::None:
          // A `$l:lifetime` capture as a label: `$l: loop {}`.
          if (peek_any_lifetime(in) && peek_single_colon(in, 1)) return labeled(in, depth);
          return invisible_group(in, depth);
      }
      return in.error_expected("expression");
    case TokenKind::Punct:
      if (e0->ch == '|') return closure(in, depth, res);
      if (in.peek_lifetime()) return labeled(in, depth);
      if (peek_colon2(in) || e0->ch == '<') return path_expr(in, depth, res);
      return in.error_expected("expression");
    case TokenKind::Ident:
      break;
    case TokenKind::Close:
      return in.error_expected("expression");
  }
  Keyword k = token::entry_keyword(*e0);
  if (k == Keyword::None) return path_expr(in, depth, res);
  if (k == Keyword::Underscore) return leaf(in);
  if (k == Keyword::True || k == Keyword::False) return bool_literal(in);
  if (k == Keyword::If) return if_expr(in, depth);
  if (k == Keyword::Match) return match_expr(in, depth);
  if (k == Keyword::Loop || k == Keyword::While) return loop_or_block(in, depth, nullopt);
  if (k == Keyword::For) {
    if (in.peek_punct('<', 1)) return closure(in, depth, res);
    return loop_or_block(in, depth, nullopt);
  }
  if (k == Keyword::Let) {
    if (!(res & kLet)) return let_not_allowed(in);
    return let_expr(in, depth, res);
  }
  if (k == Keyword::Move) return closure(in, depth, res);
  if (k == Keyword::Unsafe) return block_expr(in, depth);
  if (k == Keyword::Async && !in.edition_before(Edition::E2018)) {
    if (peek_closure_after(in, 1)) return closure(in, depth, res);
    if (in.peek_group(Delimiter::Brace, 1) ||
        (in.peek_keyword("move", 1) && in.peek_group(Delimiter::Brace, 2))) {
      return block_expr(in, depth);
    }
    return path_expr(in, depth, res);
  }
  if (k == Keyword::Const) {
    if (in.peek_group(Delimiter::Brace, 1)) return block_expr(in, depth);
    if (in.peek_keyword("static", 1) || peek_closure_after(in, 1)) return closure(in, depth, res);
    return in.error_expected("expression");
  }
  if (k == Keyword::Static) {
    if (peek_closure_after(in, 1)) return closure(in, depth, res);
    return in.error_expected("expression");
  }
  if (k == Keyword::Try && in.peek_group(Delimiter::Brace, 1)) return block_expr(in, depth);
  if (k == Keyword::Return || k == Keyword::Break || k == Keyword::Continue ||
      k == Keyword::Yield) {
    return jump_expr(in, depth, res);
  }
  if (k == Keyword::Gen &&
      ((in.peek_keyword("move", 1) && in.peek_group(Delimiter::Brace, 2)) ||
       (in.edition_at_least(Edition::E2024) && in.peek_group(Delimiter::Brace, 1)))) {
    return gen_block(in, depth);
  }
  if (k == Keyword::Box && can_begin_expr(in, res, 1)) {
    return error_at(in, "`box` expressions have been removed from the language: use `Box::new`");
  }
  if (k == Keyword::Become && can_begin_expr(in, res, 1)) return verbatim_prefix(in, depth, res);
  if (token::is_expr_keyword(k)) return in.error_expected("expression");
  return path_expr(in, depth, res);
}

}  // namespace cm::syntax::expr_internal
