// Parsers for types, lifetimes, trait bounds and return types, and the
// token tests they share with the other parsers; paths, qualified paths and
// generic arguments are in parse_path.cpp. Generics, where clauses, attributes,
// visibilities, ABIs and macro invocations are in parse_generics.cpp.
//
// Invisible groups (the Delimiter::None groups of macro_rules! captures)
// become TypeGroup in type position and TraitBound.paren in bound position.
// Where the tree has no place for the group, the content is parsed and the
// invisible delimiters are dropped: a lifetime (`$l:lifetime`) and a bare
// path (`$p:path` where a path, not a type, is expected). Invisible
// delimiters change nothing about how a lifetime or a path reads.
#include "src/syntax/parse.h"

#include <utility>

#include "src/syntax/parse_internal.h"
#include "src/syntax/parse_type_internal.h"
#include "src/token/token_kind.h"

namespace cm::syntax {

using token::Keyword;
using token::LitKind;

// ---------------------------------------------------------------------------
// Token tests shared with parse_generics.cpp

namespace {

// The reserved words that are no keyword of the language yet (`abstract`,
// `become`, ... and `try`, token_kind.def's reserved words, and `gen`, which
// the 2024 edition reserves and the parser takes as a name), as the
// compiler names them in messages.
bool is_reserved_only_word(Str word) {
  return (token::keyword_classes(word) & (token::kReserved | token::kReserved2024)) != 0;
}

uint32_t entry_index(const Cursor& in, const TokenEntry* e) {
  return static_cast<uint32_t>(e - in.stream().buffer().entries.data());
}

// An invisible group at `n` whose content is exactly `len` entries.
const TokenEntry* peek_none_group_of(const Cursor& in, uint32_t n, uint32_t len) {
  const TokenEntry* e = in.peek_entry(n);
  if (e == nullptr || e->kind != TokenKind::Open ||
      e->flags != static_cast<uint8_t>(Delimiter::None)) {
    return nullptr;
  }
  return e->a == entry_index(in, e) + len + 1 ? e : nullptr;
}

}  // namespace

PropagatedError expected(const Cursor& in, Str what) { return in.error_expected(what); }

PropagatedError expected(const Cursor& in, Str first, Str second) {
  return in.error_expected(first, second);
}

bool peek_punct_run(const Cursor& in, uint32_t n, Str op) {
  for (size_t i = 0; i < op.size(); ++i) {
    const TokenEntry* e = in.peek_entry(n + static_cast<uint32_t>(i));
    if (e == nullptr || e->kind != TokenKind::Punct || e->ch != op[i]) return false;
    if (i + 1 < op.size() && e->flags == 0) return false;
  }
  return true;
}

bool is_edition_keyword(const Cursor& in, Keyword k) {
  switch (k) {
    case Keyword::Async:
    case Keyword::Await:
    case Keyword::Dyn:
    case Keyword::Try:
      return in.edition_at_least(Edition::E2018);
    case Keyword::Gen:
      return in.edition_at_least(Edition::E2024);
    default:
      return false;
  }
}

bool is_keyword(const Cursor& in, Keyword k) {
  switch (k) {
    case Keyword::None:
      return false;
    case Keyword::True:
    case Keyword::False:
    case Keyword::SelfValue:
    case Keyword::Self_:
    case Keyword::Super:
    case Keyword::Crate:
      return true;
    default:
      return token::is_non_path_keyword(k) || is_edition_keyword(in, k);
  }
}

bool peek_path_segment(const Cursor& in, uint32_t n) {
  const TokenEntry* e = in.peek_entry(n);
  if (e == nullptr || e->kind != TokenKind::Ident) return false;
  Keyword k = token::entry_keyword(*e);
  return k == Keyword::None || (!token::is_non_path_keyword(k) && k != Keyword::True &&
                                k != Keyword::False && !is_edition_keyword(in, k));
}

bool peek_name(const Cursor& in, uint32_t n) {
  const TokenEntry* e = in.peek_entry(n);
  if (e == nullptr || e->kind != TokenKind::Ident) return false;
  return !is_keyword(in, token::entry_keyword(*e));
}

PropagatedError expected_name(const Cursor& in) {
  Lookahead look(in);
  look.expect("identifier");
  const TokenEntry* e = in.peek_entry();
  if (e == nullptr || e->kind != TokenKind::Ident) return look.error();
  Str word = in.stream().buffer().text_of(*e);
  const char* what = word == "_"                   ? "reserved identifier"
                     : is_reserved_only_word(word) ? "reserved keyword"
                                                   : "keyword";
  return look.error(Text(what) + " `" + Text(word) + "`");
}

bool peek_path_start(const Cursor& in, uint32_t n) {
  return peek_path_segment(in, n) || peek_colon2(in, n) || in.peek_group(Delimiter::None, n);
}

bool peek_any_lifetime(const Cursor& in, uint32_t n) {
  if (in.peek_lifetime(n)) return true;
  const TokenEntry* g = peek_none_group_of(in, n, 2);
  return g != nullptr && g[1].kind == TokenKind::Punct && g[1].ch == '\'' && g[1].flags != 0 &&
         g[2].kind == TokenKind::Ident;
}

uint32_t any_lifetime_width(const Cursor& in, uint32_t n) { return in.peek_lifetime(n) ? 2 : 1; }

Lifetime bump_any_lifetime(Cursor& in) {
  if (in.peek_lifetime()) return in.bump_lifetime();
  Cursor content = in;
  in.bump_group(&content);
  return content.bump_lifetime();
}

bool peek_string_literal(const Cursor& in, uint32_t n) {
  const TokenEntry* e = in.peek_entry(n);
  if (e == nullptr) return false;
  if (e->kind == TokenKind::Open) {
    e = peek_none_group_of(in, n, 1);
    if (e == nullptr) return false;
    ++e;
  }
  if (e->kind != TokenKind::Literal) return false;
  LitKind kind = static_cast<LitKind>(e->flags);
  return kind == LitKind::Str || kind == LitKind::RawStr;
}

Literal bump_any_literal(Cursor& in) {
  if (in.peek_literal()) return in.bump_literal();
  Cursor content = in;
  in.bump_group(&content);
  return content.bump_literal();
}

bool peek_delimited_group(const Cursor& in, uint32_t n) {
  return in.peek_group(Delimiter::Parenthesis, n) || in.peek_group(Delimiter::Bracket, n) ||
         in.peek_group(Delimiter::Brace, n);
}

namespace {

// `[const]` ahead: a bracket group holding just `const`.
bool peek_bracket_const(const Cursor& in) {
  if (!in.peek_group(Delimiter::Bracket)) return false;
  Cursor content = in;
  Cursor after = in;
  after.bump_group(&content);
  return content.peek_keyword("const") && content.peek_entry(1) == nullptr;
}

}  // namespace

bool peek_bound_start(const Cursor& in) {
  if (peek_any_lifetime(in) || peek_path_start(in)) return true;
  if (in.peek_punct('?') || in.peek_punct('~') || in.peek_punct('!')) return true;
  if (in.peek_group(Delimiter::Parenthesis) || peek_bracket_const(in)) return true;
  if (in.peek_keyword("const")) return true;
  return (in.peek_keyword("for") || in.peek_keyword("use")) && in.peek_punct('<', 1);
}

// ---------------------------------------------------------------------------
// Const values in generic arguments and parameter defaults

bool peek_const_value(const Cursor& in) {
  if (in.peek_literal() || in.peek_group(Delimiter::Brace)) return true;
  if (in.peek_punct('-') && in.peek_literal(1)) return true;
  return in.peek_keyword("true") || in.peek_keyword("false");
}

// The const argument forms that need no expression parser: LiteralExpression,
// `-` LiteralExpression, BlockExpression, and a single identifier (`true`,
// `false`, `N`) as a path expression.
CM_NOINLINE Result<Box<Expr>> parse_const_value(Cursor& in, Depth& depth) {
  if (in.peek_literal()) {
    auto lit = make_box<ExprLit>();
    lit->lit = in.bump_literal();
    return Box<Expr>(std::move(lit));
  }
  if (in.peek_punct('-') && in.peek_literal(1)) {
    auto neg = make_box<ExprUnary>();
    neg->op = UnaryOp::Neg;
    neg->op_token = in.bump_punct();
    auto lit = make_box<ExprLit>();
    lit->lit = in.bump_literal();
    neg->expr = std::move(lit);
    return Box<Expr>(std::move(neg));
  }
  if (in.peek_group(Delimiter::Brace)) {
    auto block = make_box<ExprBlock>();
    CM_TRY(block->block, parse_block(in, depth));
    return Box<Expr>(std::move(block));
  }
  if (in.peek_ident()) {
    auto path = make_box<ExprPath>();
    PathSegment segment;
    segment.ident = in.bump_ident();
    path->path.segments.push_value(std::move(segment));
    return Box<Expr>(std::move(path));
  }
  return expected(in, "expression");
}

// ---------------------------------------------------------------------------
// Lifetimes and bounds

Result<Lifetime> parse_lifetime(Cursor& in, Depth&) {
  if (!peek_any_lifetime(in)) return expected(in, "lifetime");
  return bump_any_lifetime(in);
}

namespace {

// ForLifetimes? (`~`? `const`)? `async`? (`?` | `!`)? TypePath
// The part of a TraitBound inside its parentheses, if any.
// Lifetimes already set in `bound` (a `for<'a>` read by the type parser)
// are kept.
Status parse_trait_bound_body(Cursor& in, Depth& depth, TraitBound* bound) {
  if (!bound->lifetimes) {
    CM_TRY(bound->lifetimes, parse_bound_lifetimes(in, depth));
  }
  if (in.peek_punct('~') && in.peek_keyword("const", 1)) {
    bound->tilde = in.bump_punct();
    bound->const_token = in.bump_ident();
  } else if (in.peek_keyword("const")) {
    bound->const_token = in.bump_ident();
  }
  if (in.peek_keyword("async") && peek_path_segment(in, 1)) bound->async_token = in.bump_ident();
  if (in.peek_punct('?')) {
    bound->question = in.bump_punct();
  } else if (in.peek_punct('!')) {
    bound->bang = in.bump_punct();
  }
  bool has_prefix = bound->lifetimes || bound->const_token || bound->async_token ||
                    bound->question || bound->bang;
  if (!has_prefix && !peek_path_start(in)) return expected(in, "bound");
  CM_TRY(bound->path, parse_path(in, depth, PathStyle::Type));
  return ok_status();
}

// UseBound: `use` `<` (UseBoundGenericArg `,`)* UseBoundGenericArg? `>`
CM_NOINLINE Result<Box<TypeParamBound>> parse_precise_capture(Cursor& in) {
  auto bound = make_box<PreciseCapture>();
  bound->use_token = in.bump_ident();
  bound->lt = in.bump_punct();
  while (!in.peek_punct('>')) {
    CapturedParam param;
    if (peek_any_lifetime(in)) {
      param.lifetime = bump_any_lifetime(in);
    } else if (in.peek_ident()) {
      param.ident = in.bump_ident();
    } else {
      return expected(in, "lifetime", "identifier");
    }
    bound->params.push_value(std::move(param));
    if (!in.peek_punct(',')) break;
    bound->params.push_punct(in.bump_punct());
  }
  if (!in.peek_punct('>')) return expected(in, "`>`");
  bound->gt = in.bump_punct();
  return Box<TypeParamBound>(std::move(bound));
}

// A bound in an invisible group: a path capture (`$p:path`) is a TraitBound
// whose `paren` is the group; anything else is kept as tokens.
CM_NOINLINE Result<Box<TypeParamBound>> parse_grouped_bound(Cursor& in, Depth& depth) {
  Cursor fork = in;
  Cursor content = in;
  auto bound = make_box<TraitBound>();
  bound->paren = fork.bump_group(&content);
  Status body = parse_trait_bound_body(content, depth, bound.get());
  if (body.ok() && content.at_end()) {
    in = fork;
    return Box<TypeParamBound>(std::move(bound));
  }
  if (!body.ok() && must_propagate(body.error())) return std::move(body).error();
  auto verbatim = make_box<BoundVerbatim>();
  uint32_t begin = in.position();
  in.skip_tree();
  verbatim->tokens = in.consumed_since(begin);
  return Box<TypeParamBound>(std::move(verbatim));
}

// `[const] Trait` (unstable): kept as tokens.
CM_NOINLINE Result<Box<TypeParamBound>> parse_bracket_const_bound(Cursor& in, Depth& depth) {
  uint32_t begin = in.position();
  in.skip_tree();
  TraitBound rest;
  CM_TRY_STATUS(parse_trait_bound_body(in, depth, &rest));
  auto verbatim = make_box<BoundVerbatim>();
  verbatim->tokens = in.consumed_since(begin);
  return Box<TypeParamBound>(std::move(verbatim));
}

}  // namespace

// TypeParamBound: Lifetime | TraitBound | UseBound
// TraitBound: ForLifetimes? Modifiers TypePath | `(` ForLifetimes? Modifiers TypePath `)`
Result<Box<TypeParamBound>> parse_type_param_bound(Cursor& in, Depth& depth) {
  CM_DEPTH_GUARD(depth, in);
  if (peek_any_lifetime(in)) {
    auto bound = make_box<LifetimeBound>();
    bound->lifetime = bump_any_lifetime(in);
    return Box<TypeParamBound>(std::move(bound));
  }
  if (in.peek_keyword("use") && in.peek_punct('<', 1)) return parse_precise_capture(in);
  if (in.peek_group(Delimiter::None)) return parse_grouped_bound(in, depth);
  if (peek_bracket_const(in)) return parse_bracket_const_bound(in, depth);
  auto bound = make_box<TraitBound>();
  if (in.peek_group(Delimiter::Parenthesis)) {
    Cursor content = in;
    bound->paren = in.bump_group(&content);
    CM_TRY_STATUS(parse_trait_bound_body(content, depth, bound.get()));
    if (!content.at_end()) return expected(content, "`)`");
    return Box<TypeParamBound>(std::move(bound));
  }
  CM_TRY_STATUS(parse_trait_bound_body(in, depth, bound.get()));
  return Box<TypeParamBound>(std::move(bound));
}

Status parse_more_bounds(Cursor& in, Depth& depth, Punctuated<Box<TypeParamBound>>* bounds) {
  while (in.peek_punct('+')) {
    bounds->push_punct(in.bump_punct());
    if (!peek_bound_start(in)) break;
    CM_TRY(Box<TypeParamBound> bound, parse_type_param_bound(in, depth));
    bounds->push_value(std::move(bound));
  }
  return ok_status();
}

// TypeParamBounds: TypeParamBound (`+` TypeParamBound)* `+`?
Result<Punctuated<Box<TypeParamBound>>> parse_type_param_bounds(Cursor& in, Depth& depth) {
  Punctuated<Box<TypeParamBound>> bounds;
  CM_TRY(Box<TypeParamBound> first, parse_type_param_bound(in, depth));
  bounds.push_value(std::move(first));
  CM_TRY_STATUS(parse_more_bounds(in, depth, &bounds));
  return bounds;
}

Result<Punctuated<Box<TypeParamBound>>> parse_bounds_opt(Cursor& in, Depth& depth) {
  if (!peek_bound_start(in)) return Punctuated<Box<TypeParamBound>>();
  return parse_type_param_bounds(in, depth);
}

// ---------------------------------------------------------------------------
// Types

namespace {

// The bounds of `impl` or `dyn`: all of them where `+` may follow, one in
// TypeNoBounds position.
CM_NOINLINE Result<Punctuated<Box<TypeParamBound>>> parse_object_bounds(Cursor& in, Depth& depth,
                                                                        bool allow_plus) {
  if (allow_plus) return parse_type_param_bounds(in, depth);
  Punctuated<Box<TypeParamBound>> bounds;
  CM_TRY(Box<TypeParamBound> bound, parse_type_param_bound(in, depth));
  bounds.push_value(std::move(bound));
  return bounds;
}

// A bare trait object whose first bound is already parsed (`Trait + Send`,
// `(Trait) + 'a`): the remaining `+ Bound`s.
CM_NOINLINE Result<Box<Type>> finish_trait_object(Cursor& in, Depth& depth,
                                                  Box<TypeParamBound> first) {
  auto object = make_box<TypeTraitObject>();
  object->bounds.push_value(std::move(first));
  CM_TRY_STATUS(parse_more_bounds(in, depth, &object->bounds));
  return Box<Type>(std::move(object));
}

// The trait bound a type stands for when `+` follows it: a path without a
// qualified self, or a bare `for<'a> Trait` object. Null for other types,
// which are left untouched.
Box<TraitBound> take_trait_bound(Type& ty) {
  if (TypePath* path = dyn_cast<TypePath>(&ty)) {
    if (path->qself) return nullptr;
    auto bound = make_box<TraitBound>();
    bound->path = std::move(path->path);
    return bound;
  }
  if (TypeTraitObject* object = dyn_cast<TypeTraitObject>(&ty)) {
    if (object->dyn_token || object->bounds.size() != 1 || object->bounds.trailing_punct()) {
      return nullptr;
    }
    TraitBound* bound = dyn_cast<TraitBound>(object->bounds[0].get());
    if (bound == nullptr || bound->paren) return nullptr;
    Box<TraitBound> taken(static_cast<TraitBound*>(object->bounds[0].get()));
    return taken;
  }
  return nullptr;
}

// `(` `)` | `(` Type `)` | `(` (Type `,`)+ Type? `)`, and `(Trait) + Bound`.
CM_NOINLINE Result<Box<Type>> parse_paren_type(Cursor& in, Depth& depth, bool allow_plus) {
  Cursor content = in;
  Delim paren = in.bump_group(&content);
  if (content.at_end()) {
    auto tuple = make_box<TypeTuple>();
    tuple->paren = paren;
    return Box<Type>(std::move(tuple));
  }
  CM_TRY(Box<Type> first, parse_type(content, depth));
  if (content.at_end()) {
    if (allow_plus && in.peek_punct('+')) {
      if (Box<TraitBound> bound = take_trait_bound(*first)) {
        bound->paren = paren;
        return finish_trait_object(in, depth, std::move(bound));
      }
    }
    auto type = make_box<TypeParen>();
    type->paren = paren;
    type->elem = std::move(first);
    return Box<Type>(std::move(type));
  }
  if (!content.peek_punct(',')) return expected(content, "`,`", "`)`");
  auto tuple = make_box<TypeTuple>();
  tuple->paren = paren;
  tuple->elems.push_value(std::move(first));
  tuple->elems.push_punct(content.bump_punct());
  while (!content.at_end()) {
    CM_TRY(Box<Type> elem, parse_type(content, depth));
    tuple->elems.push_value(std::move(elem));
    if (content.at_end()) break;
    if (!content.peek_punct(',')) return expected(content, "`,`", "`)`");
    tuple->elems.push_punct(content.bump_punct());
  }
  return Box<Type>(std::move(tuple));
}

// SliceType: `[` Type `]`   ArrayType: `[` Type `;` Expression `]`
CM_NOINLINE Result<Box<Type>> parse_bracket_type(Cursor& in, Depth& depth) {
  Cursor content = in;
  Delim bracket = in.bump_group(&content);
  CM_TRY(Box<Type> elem, parse_type(content, depth));
  if (content.at_end()) {
    auto slice = make_box<TypeSlice>();
    slice->bracket = bracket;
    slice->elem = std::move(elem);
    return Box<Type>(std::move(slice));
  }
  if (!content.peek_punct(';')) return expected(content, "`;`", "`]`");
  auto array = make_box<TypeArray>();
  array->bracket = bracket;
  array->elem = std::move(elem);
  array->semi = content.bump_punct();
  CM_TRY(array->len, parse_expr(content, depth));
  if (!content.at_end()) return expected(content, "`]`");
  return Box<Type>(std::move(array));
}

// A type in an invisible group (`$t:ty`); a path in one followed by `+`
// (`$p + Send`) is the first bound of a trait object.
CM_NOINLINE Result<Box<Type>> parse_group_type(Cursor& in, Depth& depth, bool allow_plus) {
  Cursor content = in;
  Delim group = in.bump_group(&content);
  CM_TRY(Box<Type> elem, parse_type(content, depth));
  if (!content.at_end()) return content.error("unexpected token");
  if (allow_plus && in.peek_punct('+') && isa<TypePath>(*elem)) {
    if (Box<TraitBound> bound = take_trait_bound(*elem)) {
      bound->paren = group;
      return finish_trait_object(in, depth, std::move(bound));
    }
  }
  auto type = make_box<TypeGroup>();
  type->group = group;
  type->elem = std::move(elem);
  return Box<Type>(std::move(type));
}

// ReferenceType: `&` Lifetime? `mut`? TypeNoBounds
// Of `&&T` this takes the first `&`; the second starts the inner type.
Result<Box<Type>> parse_reference_type(Cursor& in, Depth& depth) {
  auto ref = make_box<TypeReference>();
  ref->and_token = in.bump_punct();
  if (peek_any_lifetime(in)) ref->lifetime = bump_any_lifetime(in);
  if (in.peek_keyword("mut")) ref->mut_token = in.bump_ident();
  CM_TRY(ref->elem, parse_type_no_bounds(in, depth));
  return Box<Type>(std::move(ref));
}

// RawPointerType: `*` (`mut` | `const`) TypeNoBounds
CM_NOINLINE Result<Box<Type>> parse_pointer_type(Cursor& in, Depth& depth) {
  auto ptr = make_box<TypePtr>();
  ptr->star = in.bump_punct();
  if (in.peek_keyword("const")) {
    ptr->const_token = in.bump_ident();
  } else if (in.peek_keyword("mut")) {
    ptr->mut_token = in.bump_ident();
  } else {
    return expected(in, "`mut`", "`const`");
  }
  CM_TRY(ptr->elem, parse_type_no_bounds(in, depth));
  return Box<Type>(std::move(ptr));
}

// `...` or `name: ...` ahead, after a parameter's attributes.
bool peek_variadic(const Cursor& in) {
  if (peek_punct_run(in, 0, "...")) return true;
  return in.peek_ident() && peek_single_colon(in, 1) && peek_punct_run(in, 2, "...");
}

// A bare function parameter's name: (IDENTIFIER | `_`) `:`
bool peek_bare_fn_arg_name(const Cursor& in) {
  return (peek_path_segment(in, 0) || in.peek_keyword("_")) && peek_single_colon(in, 1);
}

// OuterAttribute* ((IDENTIFIER | `_`) `:`)? `...` `,`?  -- the last parameter
Result<BareVariadic> parse_bare_variadic(Cursor& content, List<Attribute> attrs) {
  BareVariadic variadic;
  variadic.attrs = std::move(attrs);
  if (!peek_punct_run(content, 0, "...")) {
    variadic.name = content.bump_ident();
    variadic.colon = content.bump_punct();
  }
  variadic.dots = content.bump_op(3);
  if (content.peek_punct(',')) variadic.comma = content.bump_punct();
  if (!content.at_end()) return expected(content, "`)`");
  return variadic;
}

// BareFunctionType: ForLifetimes? `unsafe`? (`extern` Abi?)? `fn`
//     `(` FunctionParametersMaybeNamedVariadic? `)` BareFunctionReturnType?
CM_NOINLINE Result<Box<Type>> parse_bare_fn_type(Cursor& in, Depth& depth,
                                                 Optional<BoundLifetimes> lifetimes) {
  auto fn = make_box<TypeBareFn>();
  fn->lifetimes = std::move(lifetimes);
  if (in.peek_keyword("unsafe")) fn->unsafe_token = in.bump_ident();
  if (in.peek_keyword("extern")) {
    CM_TRY(fn->abi, parse_abi(in, depth));
  }
  if (!in.peek_keyword("fn")) return expected(in, "`fn`");
  fn->fn_token = in.bump_ident();
  if (!in.peek_group(Delimiter::Parenthesis)) return expected(in, "`(`");
  Cursor content = in;
  fn->paren = in.bump_group(&content);
  while (!content.at_end()) {
    CM_TRY(List<Attribute> attrs, parse_outer_attributes(content, depth));
    if (peek_variadic(content)) {
      CM_TRY(fn->variadic, parse_bare_variadic(content, std::move(attrs)));
      break;
    }
    BareFnArg arg;
    arg.attrs = std::move(attrs);
    if (peek_bare_fn_arg_name(content)) {
      arg.name = content.bump_ident();
      arg.colon = content.bump_punct();
    }
    CM_TRY(arg.ty, parse_type(content, depth));
    fn->inputs.push_value(std::move(arg));
    if (content.at_end()) break;
    if (!content.peek_punct(',')) return expected(content, "`,`", "`)`");
    fn->inputs.push_punct(content.bump_punct());
  }
  CM_TRY(fn->output, parse_return_type_impl(in, depth, false));
  return Box<Type>(std::move(fn));
}

// `unsafe<'a> Type` (unstable unsafe binders): kept as tokens.
CM_NOINLINE Result<Box<Type>> parse_unsafe_binder_type(Cursor& in, Depth& depth) {
  uint32_t begin = in.position();
  in.bump_ident();
  CM_TRY_STATUS(parse_generics(in, depth));
  CM_TRY_STATUS(parse_type_no_bounds(in, depth));
  auto verbatim = make_box<TypeVerbatim>();
  verbatim->tokens = in.consumed_since(begin);
  return Box<Type>(std::move(verbatim));
}

// `for<'a>` then a bare function type or a bare trait object whose first
// bound is higher-ranked (`for<'a> Trait<'a> + Send`).
CM_NOINLINE Result<Box<Type>> parse_for_type(Cursor& in, Depth& depth, bool allow_plus) {
  CM_TRY(Optional<BoundLifetimes> lifetimes, parse_bound_lifetimes(in, depth));
  if (in.peek_keyword("fn") || in.peek_keyword("unsafe") || in.peek_keyword("extern")) {
    return parse_bare_fn_type(in, depth, std::move(lifetimes));
  }
  auto bound = make_box<TraitBound>();
  bound->lifetimes = std::move(lifetimes);
  CM_TRY_STATUS(parse_trait_bound_body(in, depth, bound.get()));
  if (!allow_plus) {
    auto object = make_box<TypeTraitObject>();
    object->bounds.push_value(std::move(bound));
    return Box<Type>(std::move(object));
  }
  return finish_trait_object(in, depth, std::move(bound));
}

// Whether `dyn` at the cursor starts a trait object rather than being a
// 2015 name: it does when a bound can follow (`dyn Trait`, `dyn 'a`,
// `dyn ?Sized`, `dyn for<'a> F`, `dyn (Trait)`, `dyn ::a::Trait`).
bool peek_dyn_keyword(const Cursor& in) {
  if (!in.peek_keyword("dyn")) return false;
  if (peek_any_lifetime(in, 1) || peek_path_start(in, 1)) return true;
  if (in.peek_punct('?', 1) || in.peek_punct('~', 1)) return true;
  if (in.peek_group(Delimiter::Parenthesis, 1)) return true;
  if (in.peek_keyword("const", 1)) return true;
  return in.peek_keyword("for", 1) && in.peek_punct('<', 2);
}

// A path type, qualified or not; a macro type `m!(...)`; or, where `+` may
// follow, a bare trait object `Trait + Send`.
Result<Box<Type>> parse_path_type(Cursor& in, Depth& depth, bool allow_plus) {
  auto path = make_box<TypePath>();
  CM_TRY_STATUS(parse_qpath(in, depth, PathStyle::Type, &path->qself, &path->path));
  if (path->qself) return Box<Type>(std::move(path));
  if (in.peek_punct('!') && peek_delimited_group(in, 1)) {
    auto mac = make_box<TypeMacro>();
    CM_TRY(mac->mac, parse_macro_after_path(in, depth, std::move(path->path)));
    return Box<Type>(std::move(mac));
  }
  if (allow_plus && in.peek_punct('+')) {
    auto bound = make_box<TraitBound>();
    bound->path = std::move(path->path);
    return finish_trait_object(in, depth, std::move(bound));
  }
  return Box<Type>(std::move(path));
}

// "expected type, found lifetime", out of line: the type parser is on the
// stack once per level of nesting.
CM_NOINLINE PropagatedError lifetime_is_no_type(const Cursor& in) {
  Lookahead look(in);
  look.expect("type");
  return look.error("lifetime");
}

Result<Box<Type>> parse_type_starting_with_punct(Cursor& in, Depth& depth, bool allow_plus,
                                                 char ch) {
  switch (ch) {
    case '!': {
      // `!=` is one token to rustc.
      if (peek_punct_run(in, 0, "!=")) break;
      auto never = make_box<TypeNever>();
      never->bang = in.bump_punct();
      return Box<Type>(std::move(never));
    }
    case '&':
      return parse_reference_type(in, depth);
    case '*':
      return parse_pointer_type(in, depth);
    case '<':
      return parse_path_type(in, depth, allow_plus);
    case ':':
      if (peek_colon2(in)) return parse_path_type(in, depth, allow_plus);
      break;
    case '\'':
    case '?':
      // A bare trait object starting with a lifetime or `?Sized`; a
      // lifetime alone is no type.
      if (ch == '\'' && peek_any_lifetime(in) &&
          !in.peek_punct('+', any_lifetime_width(in, 0))) {
        return lifetime_is_no_type(in);
      }
      if (ch == '?' || peek_any_lifetime(in)) {
        auto object = make_box<TypeTraitObject>();
        CM_TRY(object->bounds, parse_object_bounds(in, depth, allow_plus));
        return Box<Type>(std::move(object));
      }
      break;
    default:
      break;
  }
  return expected(in, "type");
}

Result<Box<Type>> parse_type_starting_with_word(Cursor& in, Depth& depth, bool allow_plus) {
  if (in.peek_keyword("_")) {
    auto infer = make_box<TypeInfer>();
    infer->underscore = in.bump_ident();
    return Box<Type>(std::move(infer));
  }
  if (in.peek_keyword("unsafe") && in.peek_punct('<', 1))
    return parse_unsafe_binder_type(in, depth);
  if (in.peek_keyword("fn") || in.peek_keyword("unsafe") || in.peek_keyword("extern")) {
    return parse_bare_fn_type(in, depth, nullopt);
  }
  if (in.peek_keyword("for")) {
    if (!in.peek_punct('<', 1)) return expected(in, "type");
    return parse_for_type(in, depth, allow_plus);
  }
  if (in.peek_keyword("impl")) {
    auto impl = make_box<TypeImplTrait>();
    impl->impl_token = in.bump_ident();
    // rustc's parser takes `impl` with no bound, and a later pass refuses it.
    if (!peek_bound_start(in)) return Box<Type>(std::move(impl));
    CM_TRY(impl->bounds, parse_object_bounds(in, depth, allow_plus));
    return Box<Type>(std::move(impl));
  }
  if (peek_dyn_keyword(in)) {
    auto object = make_box<TypeTraitObject>();
    object->dyn_token = in.bump_ident();
    CM_TRY(object->bounds, parse_object_bounds(in, depth, allow_plus));
    return Box<Type>(std::move(object));
  }
  if (in.peek_keyword("dyn") && in.edition_at_least(Edition::E2018)) {
    // A keyword from 2018 on: rustc's parser takes `dyn` with no bound, and
    // a later pass refuses it.
    auto object = make_box<TypeTraitObject>();
    object->dyn_token = in.bump_ident();
    return Box<Type>(std::move(object));
  }
  if (!peek_path_segment(in)) return expected(in, "type");
  return parse_path_type(in, depth, allow_plus);
}

}  // namespace

// Type, or TypeNoBounds when `allow_plus` is false: there a trait object or
// `impl` type takes one bound and leaves a following `+` alone.
Result<Box<Type>> parse_type_impl(Cursor& in, Depth& depth, bool allow_plus) {
  CM_DEPTH_GUARD(depth, in);
  const TokenEntry* e = in.peek_entry();
  if (e == nullptr) return expected(in, "type");
  switch (e->kind) {
    case TokenKind::Ident:
      return parse_type_starting_with_word(in, depth, allow_plus);
    case TokenKind::Punct:
      return parse_type_starting_with_punct(in, depth, allow_plus, e->ch);
    case TokenKind::Open:
      switch (static_cast<Delimiter>(e->flags)) {
        case Delimiter::Parenthesis:
          return parse_paren_type(in, depth, allow_plus);
        case Delimiter::Bracket:
          return parse_bracket_type(in, depth);
        case Delimiter::None:
          return parse_group_type(in, depth, allow_plus);
        case Delimiter::Brace:
          break;
      }
      break;
    case TokenKind::Literal:
    case TokenKind::Close:
      break;
  }
  return expected(in, "type");
}

// (`->` Type)?, with TypeNoBounds after the arrow when `allow_plus` is false
// (the `Fn(A) -> B` sugar and bare function types).
Result<ReturnType> parse_return_type_impl(Cursor& in, Depth& depth, bool allow_plus) {
  ReturnType ret;
  if (!in.peek_op("->")) return ret;
  ret.arrow = in.bump_op(2);
  CM_TRY(ret.ty, parse_type_impl(in, depth, allow_plus));
  return ret;
}

Result<Box<Type>> parse_type(Cursor& in, Depth& depth) { return parse_type_impl(in, depth, true); }

Result<Box<Type>> parse_type_no_bounds(Cursor& in, Depth& depth) {
  return parse_type_impl(in, depth, false);
}

// FunctionReturnType: `->` Type
Result<ReturnType> parse_return_type(Cursor& in, Depth& depth) {
  return parse_return_type_impl(in, depth, true);
}

}  // namespace cm::syntax
