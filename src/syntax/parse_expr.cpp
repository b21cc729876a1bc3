// Expressions, statements and blocks.
//
// Binary operators are parsed by precedence climbing over rustc's table,
// lowest first:
//
//   =  op=          right-associative
//   ..  ..=         non-associative, no operand needed on either side
//   ||
//   &&
//   == != < > <= >= non-associative: `a < b < c` is an error, as in rustc
//   |
//   ^
//   &
//   << >>
//   + -
//   * / %
//   as
//   unary - ! * & &mut &raw
//   postfix: calls, indexing, fields, method calls, `?`, `.await`
//
// One precedence level's chain is a loop that builds the left-deep tree, so
// `a + b + ... + z` costs no stack per term; recursion happens only where
// the syntax nests (operands of a higher level, prefix operators,
// parentheses, blocks, closures, the right side of an assignment), and each
// such entry holds a depth guard.
//
// Two restrictions travel down the recursion. NoStruct is set in the head
// of `if`, `while`, `match` and `for ... in`, where `Path {` is not a
// struct literal; any delimiter lifts it. Stmt is set for the first
// expression of a statement (and of a match arm): there a block-like
// expression (`{}`, `if`, `match`, loops, `unsafe {}`, `const {}`, a
// labeled block) ends the expression unless `.` or `?` follows it. A third,
// Let, allows `let`: it is set for the condition of `if` and `while` and
// for a match guard, and only the operands of `&&` keep it, so that `let`
// stands nowhere else (`(let x = e)`, `!let x = e` and `|| let x = e` are
// errors, as in rustc).
#include "src/syntax/parse.h"
#include "src/syntax/parse_expr_internal.h"
#include "src/syntax/parse_expr_operand.h"
#include "src/syntax/parse_internal.h"
#include "src/token/token_kind.h"

namespace cm::syntax {

namespace expr_internal {

Box<Expr> bool_literal(Cursor& in) {
  auto p = make_box<ExprPath>();
  PathSegment segment;
  segment.ident = in.bump_ident();
  p->path.segments.push_value(std::move(segment));
  return Box<Expr>(std::move(p));
}

PropagatedError error_at(const Cursor& in, const char* message) { return in.error(message); }

Status check_index_suffix(const Cursor& in) {
  const TokenEntry& e = *in.peek_entry();
  Str text = in.stream().buffer().text_of(e);
  size_t suffix = token::literal_suffix_start(text, static_cast<token::LitKind>(e.flags));
  if (suffix == text.size()) return ok_status();
  static constexpr Str kTolerated[] = {"i32", "u32", "isize", "usize"};
  if (!in.edition_known() && is_one_of(text.substr(suffix), kTolerated)) return ok_status();
  return in.error("suffixes on a tuple index are invalid");
}

}  // namespace expr_internal

namespace {

using namespace expr_internal;  // NOLINT: this file's own helpers
using token::Keyword;

// The parsers of this file, in the order of the table above (expr_full,
// binary and block_inner are parse_expr_operand.h's).
Result<Box<Expr>> assign_with(Cursor& in, Depth& depth, Res res, Box<Expr> lhs);
Result<Box<Expr>> range_expr(Cursor& in, Depth& depth, Res res, List<Attribute> attrs);
Result<Box<Expr>> range_with(Cursor& in, Depth& depth, Res res, Box<Expr> lhs);
Result<Box<Expr>> binary_with(Cursor& in, Depth& depth, Res res, Prec min, Box<Expr> lhs);
Result<Box<Expr>> unary(Cursor& in, Depth& depth, Res res, List<Attribute> attrs);
Result<Box<Expr>> postfix_with(Cursor& in, Depth& depth, Res res, Box<Expr> e);
Result<List<Box<Stmt>>> stmts_inner(Cursor& in, Depth& depth);

Prec next_prec(Prec p) { return static_cast<Prec>(static_cast<uint8_t>(p) + 1); }

// Whether the next tokens start a path expression (and so maybe a macro
// invocation or a struct literal).
bool peek_expr_path_start(const Cursor& in) {
  if (peek_colon2(in) || in.peek_punct('<')) return true;
  const TokenEntry* e = in.peek_entry();
  if (e == nullptr || e->kind != TokenKind::Ident) return false;
  Keyword k = token::entry_keyword(*e);
  if (k == Keyword::None) return true;
  if (k == Keyword::Underscore || k == Keyword::True || k == Keyword::False) return false;
  if (k == Keyword::Async) {
    // `async {`, `async move`, `async |x|` are blocks and closures, but for
    // 2015, which has no `async`.
    if (in.edition_before(Edition::E2018)) return true;
    return !(in.peek_group(Delimiter::Brace, 1) || in.peek_keyword("move", 1) ||
             in.peek_punct('|', 1));
  }
  if (k == Keyword::Try) return !in.peek_group(Delimiter::Brace, 1);
  // `gen {}` in 2024, and the keywords of the edition, are for the
  // expression parser to take or refuse.
  if (is_edition_keyword(in, k)) return false;
  return !token::is_expr_keyword(k);
}

// `()` n trees ahead.
bool peek_empty_parens(const Cursor& in, uint32_t n) {
  if (!in.peek_group(Delimiter::Parenthesis, n)) return false;
  const TokenEntry* open = in.peek_entry(n);
  return open->a == static_cast<uint32_t>(open - in.stream().buffer().entries.data()) + 1;
}

// "expected expression, found `let` statement" at the `let` of `e`, a
// `let` that something other than `&&` follows.
CM_NOINLINE PropagatedError let_not_allowed_at(const ExprLet& e) {
  return held(Error::user("expected expression, found `let` statement", e.let_token.span));
}

// "unexpected `=` after a range" for the assignment operator of `len`
// characters at the cursor.
CM_NOINLINE PropagatedError range_assignment_error(const Cursor& in, uint8_t len) {
  Text text;
  for (uint32_t i = 0; i < len; ++i) text.push_back(in.peek_entry(i)->ch);
  return in.error("unexpected `" + text + "` after a range");
}

struct BinOpInfo {
  BinaryOp op;
  uint8_t len;
  Prec prec;
  bool plain_assign;  // `=`, which makes an ExprAssign
};

BinOpInfo bin(BinaryOp op, uint8_t len, Prec prec) { return BinOpInfo{op, len, prec, false}; }

// The binary or assignment operator at the cursor, read from its run of
// joint punctuation; nothing when the next token is no such operator.
Optional<BinOpInfo> peek_binary_op(const Cursor& in) {
  const TokenEntry* e0 = in.peek_entry(0);
  if (e0 == nullptr || e0->kind != TokenKind::Punct) return nullopt;
  char c1 = 0;
  char c2 = 0;
  if (e0->flags != 0) {
    const TokenEntry* e1 = in.peek_entry(1);
    if (e1 != nullptr && e1->kind == TokenKind::Punct) {
      c1 = e1->ch;
      if (e1->flags != 0) {
        const TokenEntry* e2 = in.peek_entry(2);
        if (e2 != nullptr && e2->kind == TokenKind::Punct) c2 = e2->ch;
      }
    }
  }
  switch (e0->ch) {
    case '+':
      return c1 == '=' ? bin(BinaryOp::AddAssign, 2, Prec::Assign)
                       : bin(BinaryOp::Add, 1, Prec::Sum);
    case '-':
      if (c1 == '>') return nullopt;
      return c1 == '=' ? bin(BinaryOp::SubAssign, 2, Prec::Assign)
                       : bin(BinaryOp::Sub, 1, Prec::Sum);
    case '*':
      return c1 == '=' ? bin(BinaryOp::MulAssign, 2, Prec::Assign)
                       : bin(BinaryOp::Mul, 1, Prec::Product);
    case '/':
      return c1 == '=' ? bin(BinaryOp::DivAssign, 2, Prec::Assign)
                       : bin(BinaryOp::Div, 1, Prec::Product);
    case '%':
      return c1 == '=' ? bin(BinaryOp::RemAssign, 2, Prec::Assign)
                       : bin(BinaryOp::Rem, 1, Prec::Product);
    case '^':
      return c1 == '=' ? bin(BinaryOp::BitXorAssign, 2, Prec::Assign)
                       : bin(BinaryOp::BitXor, 1, Prec::BitXor);
    case '&':
      if (c1 == '&') return bin(BinaryOp::And, 2, Prec::And);
      return c1 == '=' ? bin(BinaryOp::BitAndAssign, 2, Prec::Assign)
                       : bin(BinaryOp::BitAnd, 1, Prec::BitAnd);
    case '|':
      if (c1 == '|') return bin(BinaryOp::Or, 2, Prec::Or);
      return c1 == '=' ? bin(BinaryOp::BitOrAssign, 2, Prec::Assign)
                       : bin(BinaryOp::BitOr, 1, Prec::BitOr);
    case '<':
      // `<-` is one token to rustc, and no operator.
      if (c1 == '-') return nullopt;
      if (c1 == '<') {
        return c2 == '=' ? bin(BinaryOp::ShlAssign, 3, Prec::Assign)
                         : bin(BinaryOp::Shl, 2, Prec::Shift);
      }
      return c1 == '=' ? bin(BinaryOp::Le, 2, Prec::Compare) : bin(BinaryOp::Lt, 1, Prec::Compare);
    case '>':
      if (c1 == '>') {
        return c2 == '=' ? bin(BinaryOp::ShrAssign, 3, Prec::Assign)
                         : bin(BinaryOp::Shr, 2, Prec::Shift);
      }
      return c1 == '=' ? bin(BinaryOp::Ge, 2, Prec::Compare) : bin(BinaryOp::Gt, 1, Prec::Compare);
    case '=':
      if (c1 == '=') return bin(BinaryOp::Eq, 2, Prec::Compare);
      if (c1 == '>') return nullopt;
      return BinOpInfo{BinaryOp::Eq, 1, Prec::Assign, true};
    case '!':
      if (c1 == '=') return bin(BinaryOp::Ne, 2, Prec::Compare);
      return nullopt;
    default:
      return nullopt;
  }
}

// The leftmost `let` among the operands of the `&&` chain `e` (`e` itself
// when it is a `let`), or null.
const ExprLet* first_let_in_chain(const Expr& e) {
  const ExprLet* found = nullptr;
  const Expr* at = &e;
  while (at->kind == ExprKind::Binary && cast<ExprBinary>(*at).op == BinaryOp::And) {
    const ExprBinary& b = cast<ExprBinary>(*at);
    if (b.right->kind == ExprKind::Let) found = &cast<ExprLet>(*b.right);
    at = b.left.get();
  }
  if (at->kind == ExprKind::Let) found = &cast<ExprLet>(*at);
  return found;
}

void prepend_attrs(Expr& e, List<Attribute> attrs) {
  if (attrs.empty()) return;
  if (e.attrs.empty()) {
    e.attrs = std::move(attrs);
    return;
  }
  for (Attribute& a : e.attrs) attrs.push_back(std::move(a));
  e.attrs = std::move(attrs);
}

// AssignmentExpression: Expression `=` Expression
// CompoundAssignmentExpression: Expression (`+=` | `-=` | ... | `>>=`) Expression
// Right-associative: the right side is a whole expression again.
CM_NOINLINE Result<Box<Expr>> assign_with(Cursor& in, Depth& depth, Res res, Box<Expr> lhs) {
  if ((res & kStmt) && is_block_like(*lhs)) return lhs;
  Optional<BinOpInfo> op = peek_binary_op(in);
  if (!op || op->prec != Prec::Assign) return lhs;
  // A range binds looser than what an assignment takes on its left
  // (`..a = b` is no assignment to `..a`): only a parenthesized one may
  // be assigned to.
  if (lhs->kind == ExprKind::Range) return range_assignment_error(in, op->len);
  if (lhs->kind == ExprKind::Let) return let_not_allowed_at(cast<ExprLet>(*lhs));
  Res rhs_res = res & kNoStruct;
  if (op->plain_assign) {
    auto e = make_box<ExprAssign>();
    e->left = std::move(lhs);
    e->eq = in.bump_punct();
    CM_TRY(e->right, expr_full(in, depth, rhs_res));
    return expr_result(std::move(e));
  }
  auto e = make_box<ExprBinary>();
  e->left = std::move(lhs);
  e->op = op->op;
  e->op_token = in.bump_op(op->len);
  CM_TRY(e->right, expr_full(in, depth, rhs_res));
  return expr_result(std::move(e));
}

bool peek_expr_range_op(const Cursor& in) {
  return peek_joint(in, '.', '.') && !peek_joint(in, '.', '.', 1);
}

// The `..` or `..=` at the cursor and the optional end after it.
CM_NOINLINE Result<Box<Expr>> finish_range(Cursor& in, Depth& depth, Res res, Box<Expr> start) {
  auto e = make_box<ExprRange>();
  e->start = std::move(start);
  bool inclusive = peek_joint(in, '.', '=', 1);
  e->limits = in.bump_op(inclusive ? 3 : 2);
  if (inclusive || can_begin_expr(in, res)) {
    CM_TRY(e->end, binary(in, depth, res & kNoStruct, Prec::Or));
  }
  return expr_result(std::move(e));
}

// RangeExpression: Expression? (`..` | `..=`) Expression?
// Both operands bind tighter than `..`; `a..b..c` is an error.
Result<Box<Expr>> range_expr(Cursor& in, Depth& depth, Res res, List<Attribute> attrs) {
  if (peek_expr_range_op(in)) {
    CM_TRY(Box<Expr> e, finish_range(in, depth, res, nullptr));
    prepend_attrs(*e, std::move(attrs));
    return e;
  }
  // binary() inlined by hand: this is on the stack once per level of
  // nesting, binary() only for right operands.
  CM_TRY(Box<Expr> lhs, unary(in, depth, res, std::move(attrs)));
  CM_TRY(lhs, binary_with(in, depth, res, Prec::Or, std::move(lhs)));
  return range_with(in, depth, res, std::move(lhs));
}

CM_NOINLINE Result<Box<Expr>> range_with(Cursor& in, Depth& depth, Res res, Box<Expr> lhs) {
  if ((res & kStmt) && is_block_like(*lhs)) return lhs;
  if (!peek_expr_range_op(in)) return lhs;
  // A `let` binds its scrutinee tighter than `..`: `let x = a .. b` would
  // be a range that starts with it, which rustc refuses.
  if (lhs->kind == ExprKind::Let) return let_not_allowed_at(cast<ExprLet>(*lhs));
  return finish_range(in, depth, res, std::move(lhs));
}

CM_NOINLINE Result<Box<Expr>> binary_with(Cursor& in, Depth& depth, Res res, Prec min,
                                          Box<Expr> lhs) {
  if ((res & kStmt) && is_block_like(*lhs)) return lhs;
  Res rhs_res = res & kNoStruct;
  bool after_compare = false;
  ChainGuard chain(depth);
  for (;;) {
    if (in.peek_keyword_of() == Keyword::As) {
      if (Prec::Cast < min) break;
      if (!chain.extend()) return depth_error(in, depth);
      auto e = make_box<ExprCast>();
      e->expr = std::move(lhs);
      e->as_token = in.bump_ident();
      CM_TRY(e->ty, parse_type_no_bounds(in, depth));
      lhs = std::move(e);
      after_compare = false;
      continue;
    }
    Optional<BinOpInfo> op = peek_binary_op(in);
    if (!op || op->prec == Prec::Assign || op->prec < min) break;
    if (op->prec == Prec::Compare && after_compare) {
      return Error::user("comparison operators cannot be chained", in.span());
    }
    if (op->op == BinaryOp::Or && (res & kLet) && first_let_in_chain(*lhs) != nullptr) {
      return error_at(in, "`||` operators are not supported in let chain conditions");
    }
    if (!chain.extend()) return depth_error(in, depth);
    auto e = make_box<ExprBinary>();
    e->left = std::move(lhs);
    e->op = op->op;
    e->op_token = in.bump_op(op->len);
    Res operand_res = op->op == BinaryOp::And ? rhs_res | (res & kLet) : rhs_res;
    CM_TRY(e->right, binary(in, depth, operand_res, next_prec(op->prec)));
    lhs = std::move(e);
    after_compare = op->prec == Prec::Compare;
  }
  return lhs;
}

// Prefix operators: NegationExpression `-e` `!e`, DereferenceExpression
// `*e`, BorrowExpression `&e` `&mut e` (`&&e` is two borrows, one per
// character), RawBorrowExpression `&raw const e` `&raw mut e`. Outer
// attributes in front of the operand belong to the prefix expression.
CM_NOINLINE Result<Box<Expr>> unary(Cursor& in, Depth& depth, Res res,
                                    List<Attribute> attrs) {
  if (attrs.empty()) {
    CM_TRY(attrs, outer_attrs(in, depth));
  }
  Res operand_res = res & kNoStruct;
  const TokenEntry* e0 = in.peek_entry();
  if (e0 != nullptr && e0->kind == TokenKind::Punct) {
    UnaryOp op;
    bool is_unary = true;
    switch (e0->ch) {
      case '-':
        op = UnaryOp::Neg;
        break;
      case '!':
        op = UnaryOp::Not;
        break;
      case '*':
        op = UnaryOp::Deref;
        break;
      default:
        op = UnaryOp::Not;
        is_unary = false;
        break;
    }
    if (is_unary) {
      CM_DEPTH_GUARD(depth, in);
      auto e = make_box<ExprUnary>();
      e->attrs = std::move(attrs);
      e->op = op;
      e->op_token = in.bump_punct();
      CM_TRY(e->expr, unary(in, depth, operand_res, {}));
      return expr_result(std::move(e));
    }
    if (e0->ch == '&') {
      CM_DEPTH_GUARD(depth, in);
      Punct and_token = in.bump_punct();
      if (in.peek_keyword("raw") && (in.peek_keyword("const", 1) || in.peek_keyword("mut", 1))) {
        auto e = make_box<ExprRawAddr>();
        e->attrs = std::move(attrs);
        e->and_token = and_token;
        e->raw_token = in.bump_ident();
        e->mutability = in.bump_ident();
        CM_TRY(e->expr, unary(in, depth, operand_res, {}));
        return expr_result(std::move(e));
      }
      auto e = make_box<ExprReference>();
      e->attrs = std::move(attrs);
      e->and_token = and_token;
      if (in.peek_keyword("mut")) e->mut_token = in.bump_ident();
      CM_TRY(e->expr, unary(in, depth, operand_res, {}));
      return expr_result(std::move(e));
    }
    if (peek_expr_range_op(in)) {
      // `&..` and `-..1`: a range in operand position takes an operand of
      // its own level only.
      CM_TRY(Box<Expr> e, finish_range(in, depth, operand_res, nullptr));
      prepend_attrs(*e, std::move(attrs));
      return e;
    }
  }
  CM_TRY(Box<Expr> e, atom(in, depth, res));
  CM_TRY(e, postfix_with(in, depth, res, std::move(e)));
  prepend_attrs(*e, std::move(attrs));
  return e;
}

// The postfix chain: MethodCallExpression, FieldExpression,
// TupleIndexingExpression, AwaitExpression, CallExpression,
// IndexExpression, ErrorPropagationExpression. A block-like expression at
// the start of a statement takes only `.` and `?`.
CM_NOINLINE Result<Box<Expr>> postfix_with(Cursor& in, Depth& depth, Res res, Box<Expr> e) {
  bool statement_block = (res & kStmt) && is_block_like(*e);
  // The dot that ends a tuple index (`s.0. len()`): the next member's.
  Optional<Punct> index_dot;
  ChainGuard chain(depth);
  for (;;) {
    bool at_dot = index_dot || (in.peek_punct('.') && !peek_joint(in, '.', '.'));
    bool continues = at_dot || in.peek_punct('?') ||
                     (!statement_block &&
                      (in.peek_group(Delimiter::Parenthesis) || in.peek_group(Delimiter::Bracket)));
    if (!continues) break;
    if (!chain.extend()) return depth_error(in, depth);
    if (!at_dot && in.peek_punct('?')) {
      auto t = make_box<ExprTry>();
      t->expr = std::move(e);
      t->question = in.bump_punct();
      e = std::move(t);
      statement_block = false;
      continue;
    }
    if (at_dot) {
      Punct dot = index_dot ? *index_dot : in.bump_punct();
      index_dot.reset();
      statement_block = false;
      // Before 2018 `await` is a name like any other.
      if (in.peek_keyword("await") && !in.edition_before(Edition::E2018)) {
        // `.await()` reads as a call of a method named `await`.
        if (in.edition_at_least(Edition::E2018) && peek_empty_parens(in, 1)) {
          return error_at(in, "incorrect use of `await`");
        }
        auto a = make_box<ExprAwait>();
        a->base = std::move(e);
        a->dot = dot;
        a->await_token = in.bump_ident();
        e = std::move(a);
        continue;
      }
      if (in.peek_ident()) {
        if (!peek_path_segment(in)) return expected_name(in);
        Ident name = in.bump_ident();
        if (peek_colon2(in) || in.peek_group(Delimiter::Parenthesis)) {
          auto m = make_box<ExprMethodCall>();
          m->receiver = std::move(e);
          m->dot = dot;
          m->method = std::move(name);
          if (peek_colon2(in)) {
            Op colon2 = in.bump_op(2);
            if (!in.peek_punct('<')) return in.error_expected("`<`");
            CM_TRY(m->turbofish, parse_angle_bracketed_generic_arguments(in, depth, colon2));
            if (!in.peek_group(Delimiter::Parenthesis)) return in.error_expected("`(`");
          }
          Cursor args = in;
          m->paren = in.bump_group(&args);
          CM_TRY_STATUS(comma_list(args, depth, m->args, "`)`"));
          e = std::move(m);
          continue;
        }
        auto f = make_box<ExprField>();
        f->base = std::move(e);
        f->dot = dot;
        f->member.kind = Member::Kind::Named;
        f->member.ident = std::move(name);
        e = std::move(f);
        continue;
      }
      const TokenEntry* lit = in.peek_entry();
      if (lit != nullptr && lit->kind == TokenKind::Literal) {
        auto kind = static_cast<token::LitKind>(lit->flags);
        if (kind == token::LitKind::Integer || kind == token::LitKind::Float) {
          auto f = make_box<ExprField>();
          CM_TRY(f->member.kind, number_member(in));
          f->base = std::move(e);
          f->dot = dot;
          f->member.index = in.bump_literal();
          if (f->member.kind == Member::Kind::UnnamedDot) {
            index_dot = Punct{'.', Spacing::Alone, f->member.index.span};
          }
          e = std::move(f);
          continue;
        }
      }
      return expected_name(in);
    }
    if (statement_block) break;
    if (in.peek_group(Delimiter::Parenthesis)) {
      auto c = make_box<ExprCall>();
      c->func = std::move(e);
      Cursor args = in;
      c->paren = in.bump_group(&args);
      CM_TRY_STATUS(comma_list(args, depth, c->args, "`)`"));
      e = std::move(c);
      continue;
    }
    if (in.peek_group(Delimiter::Bracket)) {
      auto x = make_box<ExprIndex>();
      x->expr = std::move(e);
      Cursor index = in;
      x->bracket = in.bump_group(&index);
      CM_TRY(x->index, expr_full(index, depth, 0));
      if (!index.at_end()) return index.error_expected("`]`");
      e = std::move(x);
      continue;
    }
    break;
  }
  return e;
}

// Statement position ---------------------------------------------------------

// LetStatement: OuterAttribute* `let` Pattern (`:` Type)? (`=` Expression
//     (`else` BlockExpression)?)? `;`
CM_NOINLINE Result<Box<Stmt>> local(Cursor& in, Depth& depth, List<Attribute> attrs) {
  auto l = make_box<Local>();
  l->attrs = std::move(attrs);
  l->let_token = in.bump_ident();
  Span pat_start = in.span();
  CM_TRY(l->pat, parse_pat(in, depth));
  if (isa<PatOr>(*l->pat)) {
    return Error::user("`let` bindings require top-level or-patterns in parentheses", pat_start);
  }
  if (peek_single_colon(in)) {
    l->colon = in.bump_punct();
    CM_TRY(l->ty, parse_type(in, depth));
  }
  if (peek_single_eq(in)) {
    l->eq = in.bump_punct();
    CM_TRY(l->init, expr_full(in, depth, 0));
    if (in.peek_keyword("else")) {
      l->else_token = in.bump_ident();
      CM_TRY(Block diverge, block_inner(in, depth));
      l->diverge = make_box<Block>(std::move(diverge));
    }
  }
  if (!in.peek_punct(';')) return in.error_expected("`;`");
  l->semi = in.bump_punct();
  return Box<Stmt>(std::move(l));
}

// The end of an expression statement: `;`, the end of the block (the
// block's value), or nothing after a block-like expression.
CM_NOINLINE Result<Box<Stmt>> finish_expr_stmt(Cursor& in, Box<Expr> e) {
  auto s = make_box<StmtExpr>();
  if (in.peek_punct(';')) {
    s->semi = in.bump_punct();
  } else if (!in.at_end() && !is_block_like(*e)) {
    return in.error_expected("`;`");
  }
  s->expr = std::move(e);
  return Box<Stmt>(std::move(s));
}

// A statement that starts with a path: a macro invocation (StmtMacro when
// it ends the statement: `m!(..);`, `m! {}`, or the block's last tokens),
// or the first operand of an expression statement.
CM_NOINLINE Result<Box<Stmt>> path_stmt(Cursor& in, Depth& depth, List<Attribute> attrs) {
  // The level of the expression statement this may be.
  CM_DEPTH_GUARD(depth, in);
  Optional<QSelf> qself;
  Path path;
  CM_TRY_STATUS(parse_qpath(in, depth, PathStyle::Expr, &qself, &path));
  Box<Expr> head;
  if (!qself && in.peek_punct('!') && in.peek_any_group(1)) {
    CM_TRY(Macro mac, parse_macro_after_path(in, depth, std::move(path)));
    bool braces = mac.delimiter.delimiter == Delimiter::Brace;
    if (in.at_end() || in.peek_punct(';') ||
        (braces && !in.peek_punct('.') && !in.peek_punct('?'))) {
      auto s = make_box<StmtMacro>();
      s->attrs = std::move(attrs);
      s->mac = std::move(mac);
      if (in.peek_punct(';')) s->semi = in.bump_punct();
      return Box<Stmt>(std::move(s));
    }
    auto m = make_box<ExprMacro>();
    m->mac = std::move(mac);
    head = std::move(m);
  } else {
    CM_TRY(head, path_tail(in, depth, kStmt, std::move(qself), std::move(path)));
  }
  CM_TRY(head, postfix_with(in, depth, 0, std::move(head)));
  prepend_attrs(*head, std::move(attrs));
  CM_TRY(head, binary_with(in, depth, 0, Prec::Or, std::move(head)));
  CM_TRY(head, range_with(in, depth, 0, std::move(head)));
  CM_TRY(head, assign_with(in, depth, 0, std::move(head)));
  return finish_expr_stmt(in, std::move(head));
}

CM_NOINLINE Result<Box<Stmt>> stmt(Cursor& in, Depth& depth) {
  if (in.peek_punct(';')) {
    auto s = make_box<StmtEmpty>();
    s->semi = in.bump_punct();
    return Box<Stmt>(std::move(s));
  }
  CM_TRY(List<Attribute> attrs, outer_attrs(in, depth));
  if (in.peek_keyword("let")) return local(in, depth, std::move(attrs));
  if (peek_item_start(in)) {
    auto s = make_box<StmtItem>();
    CM_TRY(s->item, parse_item_after_attributes(in, depth, std::move(attrs)));
    return Box<Stmt>(std::move(s));
  }
  if (peek_expr_path_start(in)) return path_stmt(in, depth, std::move(attrs));
  CM_TRY(Box<Expr> e, expr_full(in, depth, kStmt, std::move(attrs)));
  return finish_expr_stmt(in, std::move(e));
}

CM_NOINLINE Result<List<Box<Stmt>>> stmts_inner(Cursor& in, Depth& depth) {
  List<Box<Stmt>> out;
  while (!in.at_end()) {
    CM_TRY(Box<Stmt> s, stmt(in, depth));
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

// The parsers parse_expr_operand.cpp shares (parse_expr_operand.h).
namespace expr_internal {

// Whether the token n trees ahead can begin an expression (for the
// optional operand of `return`, `break`, `yield` and the end of a range).
// Under NoStruct a `{` begins the block that follows, not an operand.
bool can_begin_expr(const Cursor& in, Res res, uint32_t n) {
  const TokenEntry* e = in.peek_entry(n);
  if (e == nullptr) return false;
  switch (e->kind) {
    case TokenKind::Literal:
      return true;
    case TokenKind::Ident:
      return !token::never_begins_expr(token::entry_keyword(*e));
    case TokenKind::Open:
      return !(static_cast<Delimiter>(e->flags) == Delimiter::Brace && (res & kNoStruct));
    case TokenKind::Punct:
      switch (e->ch) {
        case '!':
        case '-':
        case '*':
        case '&':
        case '|':
        case '<':
        case '#':
        case '\'':
          return true;
        case '.':
          return peek_joint(in, '.', '.', n);
        case ':':
          return peek_colon2(in, n);
        default:
          return false;
      }
    case TokenKind::Close:
      return false;
  }
  return false;
}

// An expression after which a statement may end without `;`, and which in
// statement position takes no binary operator, call or index.
bool is_block_like(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Block:
    case ExprKind::Unsafe:
    case ExprKind::If:
    case ExprKind::Match:
    case ExprKind::Loop:
    case ExprKind::While:
    case ExprKind::ForLoop:
    case ExprKind::Const:
    case ExprKind::TryBlock:
      return true;
    case ExprKind::Group: {
      // A `let` in a group is a macro_rules! `$s:stmt` capture: a whole
      // statement.
      const Expr& inner = *cast<ExprGroup>(e).expr;
      return inner.kind == ExprKind::Let || is_block_like(inner);
    }
    case ExprKind::Verbatim: {
      // An invisible group whose content is no expression (a statement or
      // an item from a macro_rules! capture) stands on its own.
      const TokenStream& t = cast<ExprVerbatim>(e).tokens;
      if (t.empty()) return false;
      const TokenEntry& first = t.buffer().entries[t.begin_index()];
      return first.kind == TokenKind::Open &&
             static_cast<Delimiter>(first.flags) == Delimiter::None && first.a + 1 == t.end_index();
    }
    default:
      return false;
  }
}

// A condition that chains a `let` with `&&` (`if let a = b && c`) is
// refused before the 2024 edition.
CM_NOINLINE Status check_let_chain(const Cursor& in, const Expr& cond) {
  if (!in.edition_before(Edition::E2024) || cond.kind != ExprKind::Binary) return ok_status();
  const ExprLet* let = first_let_in_chain(cond);
  if (let == nullptr) return ok_status();
  return Error::user("let chains are only allowed in Rust 2024 or later", let->let_token.span);
}

CM_NOINLINE Result<List<Attribute>> outer_attrs(Cursor& in, Depth& depth) {
  if (!(in.peek_punct('#') && in.peek_group(Delimiter::Bracket, 1))) {
    return List<Attribute>();
  }
  return parse_outer_attributes(in, depth);
}

// Expression: the whole table, from assignment down.
CM_NOINLINE Result<Box<Expr>> expr_full(Cursor& in, Depth& depth, Res res, List<Attribute> attrs) {
  CM_DEPTH_GUARD(depth, in);
  CM_TRY(Box<Expr> lhs, range_expr(in, depth, res, std::move(attrs)));
  return assign_with(in, depth, res, std::move(lhs));
}

// ArithmeticOrLogicalExpression, ComparisonExpression, LazyBooleanExpression,
// TypeCastExpression: the levels from `||` to `as`, operands from `min` up.
Result<Box<Expr>> binary(Cursor& in, Depth& depth, Res res, Prec min, List<Attribute> attrs) {
  CM_TRY(Box<Expr> lhs, unary(in, depth, res, std::move(attrs)));
  return binary_with(in, depth, res, min, std::move(lhs));
}

// Comma-separated expressions up to the end of `in`: call arguments, array
// and tuple elements after the first. `closing` names the delimiter that
// ends them, for errors ("`)`").
CM_NOINLINE Status comma_list(Cursor& in, Depth& depth, Punctuated<Box<Expr>>& out,
                              const char* closing) {
  while (!in.at_end()) {
    CM_TRY(Box<Expr> e, expr_full(in, depth, 0));
    out.push_value(std::move(e));
    if (in.at_end()) break;
    if (!in.peek_punct(',')) return in.error_expected("`,`", closing);
    out.push_punct(in.bump_punct());
  }
  return ok_status();
}

// The member a number literal after `.` stands for, as rustc reads it: an
// integer is one tuple index; a float is the indexes between its dots
// (`x.0.1` is the literal `0.1`, two indexes), and one that ends with its
// dot (`0.` of `x.0. y`) takes the next member's dot too. A suffix is an
// error, and so is an exponent's sign, which no index can hold.
CM_NOINLINE Result<Member::Kind> number_member(const Cursor& in) {
  const TokenEntry& e = *in.peek_entry();
  Str text = in.stream().buffer().text_of(e);
  auto kind = static_cast<token::LitKind>(e.flags);
  CM_TRY_STATUS(check_index_suffix(in));
  if (kind != token::LitKind::Float) return Member::Kind::Unnamed;
  if (text.find_first_of("+-") != Str::npos) {
    return in.error("unexpected token: `" + Text(text) + "`");
  }
  if (text.back() == '.') return Member::Kind::UnnamedDot;
  if (text.find('.') != Str::npos) return Member::Kind::UnnamedPair;
  return Member::Kind::Unnamed;
}

// BlockExpression: `{` InnerAttribute* Statements? `}`, without a depth
// level of its own: inside expressions the enclosing expression holds it.
CM_NOINLINE Result<Block> block_inner(Cursor& in, Depth& depth) {
  if (!in.peek_group(Delimiter::Brace)) return in.error_expected("`{`");
  Block b;
  Cursor content = in;
  b.brace = in.bump_group(&content);
  if (content.peek_punct('#') && content.peek_punct('!', 1)) {
    CM_TRY(b.inner_attrs, parse_inner_attributes(content, depth));
  }
  CM_TRY(b.stmts, stmts_inner(content, depth));
  return b;
}

}  // namespace expr_internal

Result<Box<Expr>> parse_expr(Cursor& in, Depth& depth) { return expr_full(in, depth, 0); }

Result<Box<Expr>> parse_expr_no_struct(Cursor& in, Depth& depth) {
  return expr_full(in, depth, kNoStruct);
}

Result<Block> parse_block(Cursor& in, Depth& depth) {
  CM_DEPTH_GUARD(depth, in);
  return block_inner(in, depth);
}

Result<List<Box<Stmt>>> parse_stmts(Cursor& in, Depth& depth) {
  return stmts_inner(in, depth);
}

Result<Box<Stmt>> parse_stmt(Cursor& in, Depth& depth) {
  CM_DEPTH_GUARD(depth, in);
  return stmt(in, depth);
}

}  // namespace cm::syntax
