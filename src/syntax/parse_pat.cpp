// Patterns.
//
// A bare identifier is an IdentifierPattern (`x`, `None`: which of the two
// it names is for name resolution to say); a path of several segments, a
// qualified path, or a path keyword (`Self`, `crate`, `super`, `$crate`) is
// a PathPattern; `true` and `false` are identifiers in the token model and
// parse as one-segment paths, as they do in expressions. Range bounds are
// kept as expressions: literals, negated literals, paths, const blocks,
// and the invisible groups of macro_rules! captures.
#include "src/syntax/parse.h"
#include "src/syntax/parse_expr_internal.h"
#include "src/syntax/parse_internal.h"
#include "src/token/token_kind.h"

namespace cm::syntax {
namespace {

using namespace expr_internal;  // NOLINT: this file's own helpers
using token::Keyword;

template <class T>
Result<Box<Pat>> pat_result(Box<T> node) {
  return Box<Pat>(std::move(node));
}


// The range patterns a pattern may be: any, or, after `&` and `box`, only
// the obsolete `lo...hi` (`&0...9`; `&0..=9` is an error in rustc, since
// it reads two ways).
enum class Ranges : uint8_t { Any, ObsoleteOnly };

Result<Box<Pat>> pat_no_top_alt(Cursor& in, Depth& depth, Ranges ranges);

// Words that a one-token path pattern may be but a binding may not.
// `$crate` is no keyword: its entry names none, and its text tells.
bool is_path_word(const Cursor& in, const TokenEntry& e) {
  Keyword k = token::entry_keyword(e);
  return k == Keyword::Self_ || k == Keyword::Super || k == Keyword::Crate ||
         (k == Keyword::None && in.stream().buffer().text_of(e) == "$crate");
}

// Keywords that cannot start a path in a pattern.
bool is_pat_keyword(Keyword k) { return k != Keyword::Underscore && token::is_non_path_keyword(k); }

bool peek_pat_path_start(const Cursor& in, uint32_t n = 0) {
  if (peek_colon2(in, n) || in.peek_punct('<', n)) return true;
  const TokenEntry* e = in.peek_entry(n);
  if (e == nullptr || e->kind != TokenKind::Ident) return false;
  Keyword k = token::entry_keyword(*e);
  return k != Keyword::Underscore && !is_pat_keyword(k);
}

bool peek_literal_at(const Cursor& in, uint32_t n) { return in.peek_literal(n); }

// Whether a range bound starts at the cursor (after `..` of a half-open
// range `a..` the pattern may end instead).
bool peek_range_bound(const Cursor& in) {
  if (in.peek_literal()) return true;
  if (in.peek_punct('-') && peek_literal_at(in, 1)) return true;
  if (in.peek_keyword("const") && in.peek_group(Delimiter::Brace, 1)) return true;
  if (in.peek_group(Delimiter::None)) return true;
  return peek_pat_path_start(in);
}

// A literal, with an optional `-` before it (LiteralPattern), as an
// expression.
CM_NOINLINE Result<Box<Expr>> literal_bound(Cursor& in) {
  if (in.peek_punct('-')) {
    if (!peek_literal_at(in, 1)) return in.error_expected("pattern");
    auto neg = make_box<ExprUnary>();
    neg->op = UnaryOp::Neg;
    neg->op_token = in.bump_punct();
    auto lit = make_box<ExprLit>();
    lit->lit = in.bump_literal();
    neg->expr = std::move(lit);
    return expr_result(std::move(neg));
  }
  auto lit = make_box<ExprLit>();
  lit->lit = in.bump_literal();
  return expr_result(std::move(lit));
}

CM_NOINLINE Result<Box<Expr>> path_bound(Cursor& in, Depth& depth) {
  auto p = make_box<ExprPath>();
  CM_TRY_STATUS(parse_qpath(in, depth, PathStyle::Expr, &p->qself, &p->path));
  return expr_result(std::move(p));
}

// An invisible group standing for a range bound: an expression capture.
CM_NOINLINE Result<Box<Expr>> group_bound(Cursor& in, Depth& depth) {
  Cursor content = in;
  auto g = make_box<ExprGroup>();
  g->group = in.bump_group(&content);
  CM_TRY(g->expr, parse_expr(content, depth));
  if (!content.at_end()) return content.error("unexpected token");
  return expr_result(std::move(g));
}

// RangePatternBound: `-`? literal | PathExpression
// A const block is an error, as in rustc, which no longer takes it as a
// pattern.
CM_NOINLINE Result<Box<Expr>> range_bound(Cursor& in, Depth& depth) {
  if (in.peek_literal() || in.peek_punct('-')) return literal_bound(in);
  if (in.peek_keyword("const") && in.peek_group(Delimiter::Brace, 1)) {
    return in.error("const blocks cannot be used as patterns");
  }
  if (in.peek_keyword("true") || in.peek_keyword("false")) return bool_literal(in);
  if (in.peek_group(Delimiter::None)) return group_bound(in, depth);
  if (peek_pat_path_start(in)) return path_bound(in, depth);
  return in.error_expected("pattern");
}

// RangePattern once its start is read: `..=` or `...` with an end, or `..`
// with an optional end.
CM_NOINLINE Result<Box<Pat>> finish_range(Cursor& in, Depth& depth, Box<Expr> start) {
  auto r = make_box<PatRange>();
  if (!start && peek_joint(in, '.', '.', 1)) {
    return in.error("range-to patterns with `...` are not allowed");
  }
  r->start = std::move(start);
  if (peek_dot2_eq_or_dot3(in)) {
    r->limits = in.bump_op(3);
    CM_TRY(r->end, range_bound(in, depth));
    return pat_result(std::move(r));
  }
  r->limits = in.bump_op(2);
  if (peek_range_bound(in)) {
    CM_TRY(r->end, range_bound(in, depth));
  }
  return pat_result(std::move(r));
}

// `..`, `..=` or `...` n trees ahead.
bool peek_pat_range_op(const Cursor& in, uint32_t n = 0) { return peek_joint(in, '.', '.', n); }

// A range operator n trees ahead that `ranges` allows.
bool peek_allowed_range_op(const Cursor& in, Ranges ranges, uint32_t n = 0) {
  if (ranges == Ranges::Any) return peek_pat_range_op(in, n);
  return peek_joint(in, '.', '.', n) && peek_joint(in, '.', '.', n + 1);
}

// `..` followed by a range bound: a range without a start (`..5`, `..X`),
// not the rest pattern.
bool peek_range_bound_after_dot2(const Cursor& in) {
  Cursor after = in;
  after.skip_tree();
  after.skip_tree();
  return peek_range_bound(after);
}

// A bound that may begin a range: a LiteralPattern or a PathPattern.
CM_NOINLINE Result<Box<Pat>> bound_or_range(Cursor& in, Depth& depth, Box<Expr> bound,
                                            Ranges ranges) {
  if (peek_allowed_range_op(in, ranges)) return finish_range(in, depth, std::move(bound));
  switch (bound->kind) {
    case ExprKind::Path: {
      auto p = make_box<PatPath>();
      ExprPath& e = cast<ExprPath>(*bound);
      p->qself = std::move(e.qself);
      p->path = std::move(e.path);
      return pat_result(std::move(p));
    }
    default: {
      auto p = make_box<PatLit>();
      p->expr = std::move(bound);
      return pat_result(std::move(p));
    }
  }
}

// Comma-separated patterns up to the end of `in`: the elements of tuple,
// tuple-struct and slice patterns. Each may have top-level alternatives.
// `closing` names the delimiter that ends them, for errors ("`)`").
CM_NOINLINE Status pat_list(Cursor& in, Depth& depth, Punctuated<Box<Pat>>& out,
                            const char* closing) {
  while (!in.at_end()) {
    CM_TRY(Box<Pat> p, parse_pat(in, depth));
    out.push_value(std::move(p));
    if (in.at_end()) break;
    if (!in.peek_punct(',')) return in.error_expected("`,`", closing);
    out.push_punct(in.bump_punct());
  }
  return ok_status();
}

// TuplePattern `(a, b)` `(a,)` `()` `(..)`, GroupedPattern `(p)`.
CM_NOINLINE Result<Box<Pat>> paren_or_tuple_pat(Cursor& in, Depth& depth) {
  Cursor content = in;
  Delim paren = in.bump_group(&content);
  auto t = make_box<PatTuple>();
  t->paren = paren;
  CM_TRY_STATUS(pat_list(content, depth, t->elems, "`)`"));
  if (t->elems.size() == 1 && !t->elems.trailing_punct() && !isa<PatRest>(*t->elems[0])) {
    auto p = make_box<PatParen>();
    p->paren = paren;
    p->pat = std::move(t->elems[0]);
    return pat_result(std::move(p));
  }
  return pat_result(std::move(t));
}

// SlicePattern: `[` (Pattern (`,` Pattern)* `,`?)? `]`
CM_NOINLINE Result<Box<Pat>> slice(Cursor& in, Depth& depth) {
  Cursor content = in;
  auto s = make_box<PatSlice>();
  s->bracket = in.bump_group(&content);
  CM_TRY_STATUS(pat_list(content, depth, s->elems, "`]`"));
  return pat_result(std::move(s));
}

// IdentifierPattern: `ref`? `mut`? IDENTIFIER (`@` PatternNoTopAlt)?
CM_NOINLINE Result<Box<Pat>> ident_pat(Cursor& in, Depth& depth) {
  auto p = make_box<PatIdent>();
  if (in.peek_keyword("ref")) p->ref_token = in.bump_ident();
  if (in.peek_keyword("mut")) p->mut_token = in.bump_ident();
  // `self` alone binds here as it does in a receiver; rustc reads it as a
  // path, which no other pass than the parser's takes.
  bool bare = !p->ref_token && !p->mut_token;
  if (!peek_name(in) && !(bare && in.peek_keyword("self"))) return expected_name(in);
  p->ident = in.bump_ident();
  if (in.peek_punct('@')) {
    p->at = in.bump_punct();
    CM_TRY(p->subpat, pat_no_top_alt(in, depth, Ranges::Any));
  }
  return pat_result(std::move(p));
}

// StructPattern: PathInExpression `{` StructPatternElements? `}`
// StructPatternField: OuterAttribute* (TUPLE_INDEX `:` Pattern
//     | IDENTIFIER `:` Pattern | `ref`? `mut`? IDENTIFIER)
// StructPatternEtCetera: OuterAttribute* `..`
CM_NOINLINE Result<Box<Pat>> struct_pat(Cursor& in, Depth& depth, Optional<QSelf> qself,
                                        Path path) {
  auto s = make_box<PatStruct>();
  s->qself = std::move(qself);
  s->path = std::move(path);
  Cursor body = in;
  s->brace = in.bump_group(&body);
  while (!body.at_end()) {
    FieldPat field;
    if (body.peek_punct('#') && body.peek_group(Delimiter::Bracket, 1)) {
      CM_TRY(field.attrs, parse_outer_attributes(body, depth));
    }
    if (peek_dot2(body)) {
      s->rest_attrs = std::move(field.attrs);
      s->rest = body.bump_op(2);
      if (!body.at_end()) return body.error_expected("`}`");
      break;
    }
    if (body.peek_literal() && peek_single_colon(body, 1)) {
      field.member.kind = Member::Kind::Unnamed;
      CM_TRY_STATUS(check_index_suffix(body));
      field.member.index = body.bump_literal();
      field.colon = body.bump_punct();
      CM_TRY(field.pat, parse_pat(body, depth));
    } else if (body.peek_ident() && peek_single_colon(body, 1)) {
      if (!peek_name(body)) return expected_name(body);
      field.member.kind = Member::Kind::Named;
      field.member.ident = body.bump_ident();
      field.colon = body.bump_punct();
      CM_TRY(field.pat, parse_pat(body, depth));
    } else {
      CM_TRY(Box<Pat> binding, ident_pat(body, depth));
      PatIdent& id = cast<PatIdent>(*binding);
      if (id.at) return body.error_expected("`,`", "`}`");
      field.member.kind = Member::Kind::Named;
      field.member.ident = id.ident;
      field.pat = std::move(binding);
    }
    s->fields.push_value(std::move(field));
    if (body.at_end()) break;
    if (!body.peek_punct(',')) return body.error_expected("`,`", "`}`");
    s->fields.push_punct(body.bump_punct());
  }
  return pat_result(std::move(s));
}

// What follows a path in a pattern: `!` and a delimited tree
// (MacroInvocation), `(` (TupleStructPattern), `{` (StructPattern), a range
// operator (RangePattern), or nothing (PathPattern).
CM_NOINLINE Result<Box<Pat>> path_pat(Cursor& in, Depth& depth, Ranges ranges) {
  Optional<QSelf> qself;
  Path path;
  CM_TRY_STATUS(parse_qpath(in, depth, PathStyle::Expr, &qself, &path));
  if (!qself && in.peek_punct('!') && in.peek_any_group(1)) {
    auto m = make_box<PatMacro>();
    CM_TRY(m->mac, parse_macro_after_path(in, depth, std::move(path)));
    return pat_result(std::move(m));
  }
  if (in.peek_group(Delimiter::Parenthesis)) {
    auto t = make_box<PatTupleStruct>();
    t->qself = std::move(qself);
    t->path = std::move(path);
    Cursor content = in;
    t->paren = in.bump_group(&content);
    CM_TRY_STATUS(pat_list(content, depth, t->elems, "`)`"));
    return pat_result(std::move(t));
  }
  if (in.peek_group(Delimiter::Brace))
    return struct_pat(in, depth, std::move(qself), std::move(path));
  auto e = make_box<ExprPath>();
  e->qself = std::move(qself);
  e->path = std::move(path);
  return bound_or_range(in, depth, std::move(e), ranges);
}

// An invisible group (a macro_rules! capture): a PatGroup when its content
// is one pattern, a range bound when a range operator follows it,
// otherwise its tokens as they are.
CM_NOINLINE Result<Box<Pat>> invisible_group(Cursor& in, Depth& depth, Ranges ranges) {
  uint32_t start = in.position();
  Cursor after = in;
  after.skip_tree();
  if (peek_allowed_range_op(after, ranges)) {
    CM_TRY(Box<Expr> bound, group_bound(in, depth));
    return finish_range(in, depth, std::move(bound));
  }
  Cursor content = in;
  Delim group = in.bump_group(&content);
  Result<Box<Pat>> inner = parse_pat(content, depth);
  if (inner.ok() && content.at_end()) {
    auto g = make_box<PatGroup>();
    g->group = group;
    g->pat = std::move(*inner);
    return pat_result(std::move(g));
  }
  if (!inner.ok() && must_propagate(inner.error())) return std::move(inner).error();
  auto v = make_box<PatVerbatim>();
  v->tokens = in.consumed_since(start);
  return pat_result(std::move(v));
}

// PatternNoTopAlt: PatternWithoutRange | RangePattern
CM_NOINLINE Result<Box<Pat>> pat_no_top_alt(Cursor& in, Depth& depth, Ranges ranges) {
  CM_DEPTH_GUARD(depth, in);
  const TokenEntry* e0 = in.peek_entry();
  if (e0 == nullptr) return in.error_expected("pattern");
  switch (e0->kind) {
    case TokenKind::Literal: {
      CM_TRY(Box<Expr> lit, literal_bound(in));
      return bound_or_range(in, depth, std::move(lit), ranges);
    }
    case TokenKind::Open:
      switch (static_cast<Delimiter>(e0->flags)) {
        case Delimiter::Parenthesis:
          return paren_or_tuple_pat(in, depth);
        case Delimiter::Bracket:
          return slice(in, depth);
        case Delimiter::None:
          return invisible_group(in, depth, ranges);
        case Delimiter::Brace:
          break;
      }
      return in.error_expected("pattern");
    case TokenKind::Punct:
      if (e0->ch == '-') {
        CM_TRY(Box<Expr> lit, literal_bound(in));
        return bound_or_range(in, depth, std::move(lit), ranges);
      }
      if (e0->ch == '&') {
        auto r = make_box<PatReference>();
        r->and_token = in.bump_punct();
        if (in.peek_keyword("mut")) r->mut_token = in.bump_ident();
        CM_TRY(r->pat, pat_no_top_alt(in, depth, Ranges::ObsoleteOnly));
        return pat_result(std::move(r));
      }
      if (peek_pat_range_op(in)) {
        // `..` alone is the rest pattern; `..=X`, `...X` and `..X` are
        // ranges without a start.
        if (peek_dot2_eq_or_dot3(in) || peek_range_bound_after_dot2(in)) {
          if (ranges != Ranges::Any && !peek_joint(in, '.', '.', 1)) {
            return error_at(in, "the range pattern here has ambiguous interpretation");
          }
          return finish_range(in, depth, nullptr);
        }
        auto r = make_box<PatRest>();
        r->dot2 = in.bump_op(2);
        return pat_result(std::move(r));
      }
      if (peek_colon2(in) || e0->ch == '<') return path_pat(in, depth, ranges);
      return in.error_expected("pattern");
    case TokenKind::Ident:
      break;
    case TokenKind::Close:
      return in.error_expected("pattern");
  }
  if (e0->flags != 0) {
    // A raw identifier binds, unless a path goes on from it.
    if (peek_colon2(in, 1) || in.peek_group(Delimiter::Parenthesis, 1) ||
        in.peek_group(Delimiter::Brace, 1) || in.peek_punct('!', 1) ||
        peek_allowed_range_op(in, ranges, 1)) {
      return path_pat(in, depth, ranges);
    }
    return ident_pat(in, depth);
  }
  Keyword k = token::entry_keyword(*e0);
  if (k == Keyword::Underscore) {
    auto p = make_box<PatWild>();
    p->underscore = in.bump_ident();
    return pat_result(std::move(p));
  }
  if (k == Keyword::Ref || k == Keyword::Mut) return ident_pat(in, depth);
  if (k == Keyword::Const && in.peek_group(Delimiter::Brace, 1)) {
    return error_at(in, "const blocks cannot be used as patterns");
  }
  if (k == Keyword::True || k == Keyword::False) {
    return bound_or_range(in, depth, bool_literal(in), ranges);
  }
  if (k == Keyword::Box) {
    // `box p` (unstable) is kept as tokens.
    uint32_t start = in.position();
    in.bump_ident();
    CM_TRY_STATUS(pat_no_top_alt(in, depth, Ranges::ObsoleteOnly));
    auto v = make_box<PatVerbatim>();
    v->tokens = in.consumed_since(start);
    return pat_result(std::move(v));
  }
  if (is_pat_keyword(k)) return in.error_expected("pattern");
  bool path_goes_on = peek_colon2(in, 1) || in.peek_group(Delimiter::Parenthesis, 1) ||
                      in.peek_group(Delimiter::Brace, 1) || in.peek_punct('!', 1) ||
                      peek_allowed_range_op(in, ranges, 1);
  if (path_goes_on || is_path_word(in, *e0)) return path_pat(in, depth, ranges);
  return ident_pat(in, depth);
}

}  // namespace

// Pattern: `|`? PatternNoTopAlt (`|` PatternNoTopAlt)*
Result<Box<Pat>> parse_pat(Cursor& in, Depth& depth) {
  Optional<Punct> leading;
  if (in.peek_punct('|') && !peek_joint(in, '|', '|')) leading = in.bump_punct();
  CM_TRY(Box<Pat> first, pat_no_top_alt(in, depth, Ranges::Any));
  bool more = in.peek_punct('|') && !peek_joint(in, '|', '|') && !peek_joint(in, '|', '=');
  if (!leading && !more) return first;
  auto alt = make_box<PatOr>();
  alt->leading_vert = leading;
  alt->cases.push_value(std::move(first));
  while (in.peek_punct('|') && !peek_joint(in, '|', '|') && !peek_joint(in, '|', '=')) {
    alt->cases.push_punct(in.bump_punct());
    CM_TRY(Box<Pat> next, pat_no_top_alt(in, depth, Ranges::Any));
    alt->cases.push_value(std::move(next));
  }
  return pat_result(std::move(alt));
}

Result<Box<Pat>> parse_pat_no_top_alt(Cursor& in, Depth& depth) {
  return pat_no_top_alt(in, depth, Ranges::Any);
}

}  // namespace cm::syntax
