// Token tests and parser pieces shared by parse_type.cpp and
// parse_generics.cpp (paths, types, bounds, generics, attributes). Not part
// of the library's interface; everything here is defined in parse_type.cpp.
#ifndef CORVELMANTA_SYNTAX_PARSE_TYPE_INTERNAL_H_
#define CORVELMANTA_SYNTAX_PARSE_TYPE_INTERNAL_H_

#include <cstdint>

#include "src/syntax/parse.h"
#include "src/token/base.h"

// Keeps a parser function out of its callers. The recursive descent goes
// through a few small functions per level of nesting (`Vec<Vec<...>>`,
// `&&&T`, `((x))`); the many-case ones are kept out of line so that their
// locals do not enlarge the frames of every level.
#if defined(__GNUC__) || defined(__clang__)
#define CM_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define CM_NOINLINE __declspec(noinline)
#else
#define CM_NOINLINE
#endif

namespace cm::syntax {

// Whether `word` is one of `words`. Keywords are short and the parser asks
// this of most identifiers, so the comparison is a plain loop rather than a
// call to memcmp.
template <size_t N>
inline bool is_one_of(Str word, const Str (&words)[N]) {
  for (Str k : words) {
    if (k.size() != word.size()) continue;
    size_t i = 0;
    while (i < k.size() && k[i] == word[i]) ++i;
    if (i == k.size()) return true;
  }
  return false;
}

// "expected WHAT" at the cursor, as Cursor::error_expected, built out of
// line so that the message's temporaries stay out of the caller's frame.
CM_NOINLINE PropagatedError expected(const Cursor& in, Str what);
CM_NOINLINE PropagatedError expected(const Cursor& in, Str first, Str second);

// `::` at tree `n`: a joint `:` and a `:`.
inline bool peek_colon2(const Cursor& in, uint32_t n = 0) {
  const TokenEntry* e = in.peek_entry(n);
  if (e == nullptr || e->kind != TokenKind::Punct || e->ch != ':' || e->flags == 0) return false;
  return in.peek_punct(':', n + 1);
}
// `:` at tree `n` that is not the first half of `::`.
inline bool peek_single_colon(const Cursor& in, uint32_t n = 0) {
  return in.peek_punct(':', n) && !peek_colon2(in, n);
}
// The punctuation run `op` starting at tree `n`, joint inside.
bool peek_punct_run(const Cursor& in, uint32_t n, Str op);
// Both take the Keyword an identifier's entry names (Cursor's
// peek_keyword_of), not its text.
// Whether `k` is a keyword of the edition the cursor reads beyond those of
// every edition: `async`, `await`, `dyn` and `try` from 2018 on, `gen` from
// 2024 on. False when the edition is not known: the parser then takes them
// as the names they were in 2015.
bool is_edition_keyword(const Cursor& in, token::Keyword k);
// Whether `k` is a keyword, strict or reserved, in the edition the cursor
// reads (`_` included).
bool is_keyword(const Cursor& in, token::Keyword k);
// An identifier that may be a path segment: raw, or not a keyword, but for
// the path keywords `self`, `super`, `crate`, `Self` (and `$crate`).
bool peek_path_segment(const Cursor& in, uint32_t n = 0);
// An identifier that may name an item, a field, a parameter or a binding:
// raw, or no keyword at all.
bool peek_name(const Cursor& in, uint32_t n = 0);
// "expected identifier" at the cursor, saying which keyword was found when
// it is one: "expected identifier, found keyword `fn`".
CM_NOINLINE PropagatedError expected_name(const Cursor& in);
// A path segment, `::` or an invisible group (a `$p:path` capture).
bool peek_path_start(const Cursor& in, uint32_t n = 0);

// A lifetime at tree `n`, bare (`'a`, two trees) or in an invisible group
// (`$l:lifetime`, one tree).
bool peek_any_lifetime(const Cursor& in, uint32_t n = 0);
uint32_t any_lifetime_width(const Cursor& in, uint32_t n);
// Requires peek_any_lifetime(in). The invisible delimiters are dropped.
Lifetime bump_any_lifetime(Cursor& in);
// A string literal (`"C"`, `r"C"`), bare or in an invisible group.
bool peek_string_literal(const Cursor& in, uint32_t n = 0);
// Requires a literal, bare or in an invisible group (dropped).
Literal bump_any_literal(Cursor& in);
// A `(...)`, `[...]` or `{...}` group at tree `n`.
bool peek_delimited_group(const Cursor& in, uint32_t n = 0);

// Whether a TypeParamBound can start here: after a `+`, a list ends with a
// trailing `+` when it cannot.
bool peek_bound_start(const Cursor& in);
// `+ Bound` repeated, appended to `bounds`; a trailing `+` is kept.
Status parse_more_bounds(Cursor& in, Depth& depth, Punctuated<Box<TypeParamBound>>* bounds);
// TypeParamBounds?: empty when no bound starts here.
Result<Punctuated<Box<TypeParamBound>>> parse_bounds_opt(Cursor& in, Depth& depth);

// A literal, `-` literal, block or `true`/`false` ahead: a const argument.
bool peek_const_value(const Cursor& in);
// Block | IDENTIFIER | `-`? LiteralExpression: the const forms of generic
// arguments and const parameter defaults, built without the expression
// parser's binary operators (a `>` after them closes the list).
Result<Box<Expr>> parse_const_value(Cursor& in, Depth& depth);

// Type, or TypeNoBounds when `allow_plus` is false (parse_type.cpp).
Result<Box<Type>> parse_type_impl(Cursor& in, Depth& depth, bool allow_plus);
// (`->` Type)?, TypeNoBounds after the arrow when `allow_plus` is false.
Result<ReturnType> parse_return_type_impl(Cursor& in, Depth& depth, bool allow_plus);

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_PARSE_TYPE_INTERNAL_H_
