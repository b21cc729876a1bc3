/*
 * Tables of Rust pattern sources drive the pattern parser, and each row is judged by one string.
 * The source is lexed and parsed to its end. A success is printed back to tokens, compared with
 * the input and then dumped, while a failure becomes an "error: ..." string, so both outcomes go
 * through the same comparison. Separate tests cover the parser that stops at a top-level bar,
 * token streams with invisible groups, and the nesting limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/testing/syntax_outline.h"
#include "src/testing/syntax_dump.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/testing/big_stack.h"
#include "src/testing/testing.h"

namespace cm::syntax {
namespace {

using testing::describe_error;
using testing::lex_for_test;
using testing::Lexed;

// The dump of `source` parsed whole with `parser`, after checking that it
// prints back to the same tokens and spans; "error: MESSAGE @ line:column"
// when it does not parse.
std::string pat_dump(const std::string& source,
                     Result<Box<Pat>> (*parser)(Cursor&, Depth&) = parse_pat) {
  Lexed lexed = lex_for_test(source);
  Result<Box<Pat>> p = parse_all(lexed.tokens, parser);
  // Returning here skips the print-back checks, which need a tree.
  if (!p.ok()) return "error: " + describe_error(p.error(), lexed.map);
  TokenStream printed = to_tokens(**p);
  // Comparing text first makes a mismatch readable in the failure output. These checks are not
  // fatal, so the later ones still run.
  EXPECT_EQ(token::to_string(printed), token::to_string(lexed.tokens));
  EXPECT_TRUE(token::same_tokens(printed, lexed.tokens));
  // The loop also runs after a length mismatch, so it is bounded by both counts. Entries are
  // addressed from each stream's own begin index, since a stream need not start at entry 0 of its
  // buffer.
  for (uint32_t i = 0; i < printed.entry_count() && i < lexed.tokens.entry_count(); ++i) {
    // The text comparison cannot see a token that has the right spelling but the wrong span.
    EXPECT_EQ(printed.buffer().entries[printed.begin_index() + i].span.id(),
              lexed.tokens.buffer().entries[lexed.tokens.begin_index() + i].span.id())
        << "span of token " << i;
  }
  return dump(**p);
}

// The kind's enumerator, as node_kind.def lists it.
const char* kind_name(PatKind kind) {
  switch (kind) {
// Each entry of the included list expands to a case that returns the enumerator's spelling, so a
// kind added there needs no edit here. The macro must be defined before the include.
#define CM_PAT_KIND(Kind, Struct, hook) \
  case PatKind::Kind:                   \
    return #Kind;
#include "src/syntax/node_kind.def"
  }
  return "?";
}

// One accepted form, or one whose dump column holds the expected error. The kind column is
// compared only when the source parses, so in the const block rows it has no effect.
struct Case {
  const char* source;
  const char* kind;  // of the outermost pattern
  // Parentheses in the dump show grouping: `&a | b` gives `((& a) | b)`, so the reference binds
  // tighter than the bar. Some detail is lost: `(a)` dumps as `a`, which only the kind `Paren`
  // tells from a plain binding, and the trailing comma of `(a, b,)` is covered only by the
  // print-back check.
  const char* dump;
};

constexpr Case kCases[] = {
    // Bindings. A bare identifier binds, whatever it may name.
    {"x", "Ident", "x"},
    {"None", "Ident", "None"},
    {"r#type", "Ident", "r#type"},
    {"self", "Ident", "self"},
    {"mut x", "Ident", "mut x"},
    {"ref x", "Ident", "ref x"},
    {"ref mut x @ Some(_)", "Ident", "(ref mut x @ Some(_))"},
    {"x @ 1..=5", "Ident", "(x @ (1 ..= 5))"},
    {"x @ Some(_) | None", "Or", "((x @ Some(_)) | None)"},
    {"_", "Wild", "_"},
    // Paths: several segments, qualified, keywords, `true` and `false`.
    {"Self::A", "Path", "Self::A"},
    {"crate::A", "Path", "crate::A"},
    {"::a::B", "Path", "::a::B"},
    {"<T as Tr>::C", "Path", "< T as Tr >::C"},
    {"<T>::C", "Path", "< T >::C"},
    {"a::B::<u8>", "Path", "a::B::< u8 >"},
    {"Self", "Path", "Self"},
    {"true", "Path", "true"},
    {"false", "Path", "false"},
    // Literals.
    {"1", "Lit", "1"},
    {"-1", "Lit", "(- 1)"},
    {"-1.5e3", "Lit", "(- 1.5e3)"},
    {"\"s\"", "Lit", "\"s\""},
    {"'c'", "Lit", "'c'"},
    {"b'c'", "Lit", "b'c'"},
    {"b\"s\"", "Lit", "b\"s\""},
    {"c\"s\"", "Lit", "c\"s\""},
    {"r#\"s\"#", "Lit", "r#\"s\"#"},
    // Ranges: every form, and bounds that are paths and const blocks.
    {"0..=9", "Range", "(0 ..= 9)"},
    {"'a'..='z'", "Range", "('a' ..= 'z')"},
    {"0..9", "Range", "(0 .. 9)"},
    {"0..", "Range", "(0 ..)"},
    {"..=9", "Range", "(..= 9)"},
    {"..9", "Range", "(.. 9)"},
    {"-5..=-1", "Range", "((- 5) ..= (- 1))"},
    {"0...9", "Range", "(0 ... 9)"},
    {"&0...9", "Reference", "(& (0 ... 9))"},
    {"&mut A...B", "Reference", "(&mut (A ... B))"},
    {"true..=false", "Range", "(true ..= false)"},
    {"i32::MIN..=0", "Range", "(i32::MIN ..= 0)"},
    {"A..=B", "Range", "(A ..= B)"},
    {"<T>::MIN..", "Range", "(< T >::MIN ..)"},
    {"const { N }..=M", "Range", "error: const blocks cannot be used as patterns @ 1:1"},
    {"(0.., ..=9)", "Tuple", "((0 ..), (..= 9))"},
    {"[0.., x]", "Slice", "[(0 ..), x]"},
    // Rest patterns.
    {"..", "Rest", ".."},
    {"(a, .., b)", "Tuple", "(a, .., b)"},
    {"(..)", "Tuple", "(..)"},
    {"[a, .., b]", "Slice", "[a, .., b]"},
    {"[x @ ..]", "Slice", "[(x @ ..)]"},
    {"[first, rest @ ..]", "Slice", "[first, (rest @ ..)]"},
    {"S(a, ..)", "TupleStruct", "S(a, ..)"},
    // Tuples, parentheses, slices.
    {"()", "Tuple", "()"},
    {"(a,)", "Tuple", "(a,)"},
    {"(a, b,)", "Tuple", "(a, b)"},
    {"(a)", "Paren", "a"},
    {"(A | B)", "Paren", "(A | B)"},
    {"[]", "Slice", "[]"},
    {"[A | B, c]", "Slice", "[(A | B), c]"},
    // Structs and tuple structs.
    {"S {}", "Struct", "S {}"},
    {"S { a, ref mut b, c: 1, .. }", "Struct", "S { a, ref mut b, c: 1, .. }"},
    {"S { 0: x, 1: _ }", "Struct", "S { 0: x, 1: _ }"},
    {"S { a: A | B }", "Struct", "S { a: (A | B) }"},
    {"S { #[cfg(x)] a, #[cfg(y)] b: _, #[cfg(z)] .. }", "Struct",
     "S { #[cfg(x)] a, #[cfg(y)] b: _, #[cfg(z)] .. }"},
    {"Self { a }", "Struct", "Self { a }"},
    {"<T as Tr>::S { a }", "Struct", "< T as Tr >::S { a }"},
    {"E::V(x, y)", "TupleStruct", "E::V(x, y)"},
    {"Some(A | B)", "TupleStruct", "Some((A | B))"},
    {"Self(a)", "TupleStruct", "Self(a)"},
    {"r#S(a)", "TupleStruct", "r#S(a)"},
    // References: `&&` is two, one per character.
    {"&x", "Reference", "(& x)"},
    {"&mut x", "Reference", "(&mut x)"},
    {"&&x", "Reference", "(& (& x))"},
    {"&&mut x", "Reference", "(& (&mut x))"},
    {"&(1..=2)", "Reference", "(& (1 ..= 2))"},
    {"&a | b", "Or", "((& a) | b)"},
    // Alternatives.
    {"A | B | C", "Or", "(A | B | C)"},
    {"| A | B", "Or", "(| A | B)"},
    {"| A", "Or", "(| A)"},
    // Macros, unstable forms kept as tokens; const blocks are no
    // patterns any more.
    {"m!(a)", "Macro", "m!(a)"},
    {"a::m![a]", "Macro", "a::m![a]"},
    {"const { 1 + 1 }", "Const", "error: const blocks cannot be used as patterns @ 1:1"},
    {"box x", "Verbatim", "(verbatim box x)"},
};

TEST(ParsePat, PrintsBackAndDumpsEachForm) {
  testing::OutlineFile outlines("pats");
  for (const Case& c : kCases) {
    // All rows share the same assertions, so the trace is what names the failing one.
    SCOPED_TRACE(c.source);
    EXPECT_EQ(pat_dump(c.source), c.dump);
    // Parsed a second time because pat_dump returns only a string, while the kind and the outline
    // need the node itself.
    Lexed lexed = lex_for_test(c.source);
    Result<Box<Pat>> p = parse_all(lexed.tokens, parse_pat);
    if (p.ok()) {
      // Compares characters; EXPECT_EQ on two `const char*` would compare addresses.
      EXPECT_STREQ(kind_name((*p)->kind), c.kind);
      outlines.add_node(c.source, **p);
    }
  }
}

// Without top-level alternatives, `|` ends the pattern (closure
// parameters, function parameters).
TEST(ParsePat, NoTopAltStopsAtTheBar) {
  // The pattern ends after `A`, and the error at column 3 is the bar left over when the whole
  // input has to be consumed.
  EXPECT_EQ(pat_dump("A | B", parse_pat_no_top_alt), "error: unexpected token @ 1:3");
  // Parentheses start a fresh pattern, in which alternatives are allowed again.
  EXPECT_EQ(pat_dump("(A | B)", parse_pat_no_top_alt), "(A | B)");
  // A leading bar is not skipped either, so this fails at column 1 before any pattern is read.
  EXPECT_EQ(pat_dump("| A", parse_pat_no_top_alt), "error: expected pattern @ 1:1");
}

// An invisible group holds a pattern, or a range bound when a range
// operator follows it.
TEST(ParsePat, InvisibleGroups) {
  // Invisible delimiters have no spelling in source text, so the stream is assembled by hand. It
  // reads `Some(x) | 1 ..= N`, with a group around `Some(x)`, `1` and `N` each.
  TokenSink sink;
  sink.open(Delimiter::None, Span());
  sink.append(lex_for_test("Some(x)").tokens);
  sink.close();
  sink.append(lex_for_test("|").tokens);
  sink.open(Delimiter::None, Span());
  sink.append(lex_for_test("1").tokens);
  sink.close();
  sink.append(lex_for_test("..=").tokens);
  sink.open(Delimiter::None, Span());
  sink.append(lex_for_test("N").tokens);
  sink.close();
  TokenStream tokens = sink.finish();
  Result<Box<Pat>> p = parse_all(tokens, parse_pat);
  // Fatal, because the lines below dereference the result.
  ASSERT_TRUE(p.ok()) << p.error().message;
  // The first group is a whole alternative; the second becomes a lower bound because `..=` follows
  // it. Groups stay visible in the dump, unlike parentheses.
  EXPECT_EQ(dump(**p), "((group Some(x)) | ((group 1) ..= (group N)))");
  EXPECT_TRUE(token::same_tokens(to_tokens(**p), tokens));
}

struct ErrorCase {
  const char* source;
  // Written without the "error: " prefix, which the test adds. Where the input itself runs out the
  // position is 0:0, but inside a delimited group it is the closing delimiter, as in `S { x @ _ }`
  // at 1:11.
  const char* error;
};

// Several rows are near misses of accepted forms. In `&1..=2` the reference takes only `1`,
// leaving `..=` at column 3, whereas `&(1..=2)` parses; `self` binds alone but not after `mut`.
constexpr ErrorCase kErrors[] = {
    {"", "unexpected end of input, expected pattern @ 0:0"},
    {"=", "expected pattern @ 1:1"},
    {"-x", "expected pattern @ 1:1"},
    {"ref", "unexpected end of input, expected identifier @ 0:0"},
    {"mut (a, b)", "expected identifier @ 1:5"},
    {"ref Some(x)", "unexpected token @ 1:9"},
    {"&1..=2", "unexpected token @ 1:3"},
    {"&..=2", "the range pattern here has ambiguous interpretation @ 1:2"},
    {"...9", "range-to patterns with `...` are not allowed @ 1:1"},
    {"&...9", "range-to patterns with `...` are not allowed @ 1:2"},
    {"0...", "unexpected end of input, expected pattern @ 0:0"},
    {"true::A", "unexpected token @ 1:5"},
    {"mut Self", "expected identifier, found keyword `Self` @ 1:5"},
    {"ref fn", "expected identifier, found keyword `fn` @ 1:5"},
    {"mut self", "expected identifier, found keyword `self` @ 1:5"},
    {"S { fn: x }", "expected identifier, found keyword `fn` @ 1:5"},
    {"S { 0u8: x }", "suffixes on a tuple index are invalid @ 1:5"},
    {"0..=", "unexpected end of input, expected pattern @ 0:0"},
    {"(a b)", "expected `,` or `)` @ 1:4"},
    {"[a b]", "expected `,` or `]` @ 1:4"},
    {"S { a b }", "expected `,` or `}` @ 1:7"},
    {"S { .., a }", "expected `}` @ 1:7"},
    {"S { 0 }", "expected identifier @ 1:5"},
    {"S { x @ _ }", "unexpected end of input, expected `,` or `}` @ 1:11"},
    {"fn", "expected pattern @ 1:1"},
    {"x @", "unexpected end of input, expected pattern @ 0:0"},
};

TEST(ParsePat, ReportsErrors) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.source);
    // A source that parses unexpectedly yields a dump without the prefix, so it fails here too.
    EXPECT_EQ(pat_dump(c.source), std::string("error: ") + c.error);
  }
}

std::string repeat(const std::string& s, uint32_t n) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) out += s;
  return out;
}

// One level per nested pattern; past kMaxDepth the error is at the
// crossing token. On a big stack: a level takes about a kilobyte.
TEST(ParsePat, NestingLimit) {
  // The shift is done in size_t and gives 256 MiB.
  testing::run_with_big_stack(size_t{256} << 20, [] {
    const uint32_t n = kMaxDepth;
    const std::string limit =
        "error: nesting exceeds the limit of " + std::to_string(kMaxDepth) + " levels @ 1:";
    // The outermost pattern is level 1.
    EXPECT_EQ(pat_dump(repeat("(", n - 1) + "x" + repeat(")", n - 1)), "x");
    // One level more than the check above: `x` would be level n + 1, and n one-character openers
    // put it at column n + 1. With a limit of 3, `(((x)))` would fail at column 4.
    EXPECT_EQ(pat_dump(repeat("(", n) + "x" + repeat(")", n)), limit + std::to_string(n + 1));
    EXPECT_EQ(pat_dump(repeat("&", n) + "x"), limit + std::to_string(n + 1));
    EXPECT_EQ(pat_dump(repeat("[", n) + "x" + repeat("]", n)), limit + std::to_string(n + 1));
    // Each `S(` is two characters wide but one level deep, so the crossing token is at column 2n +
    // 1.
    EXPECT_EQ(pat_dump(repeat("S(", n) + "x" + repeat(")", n)), limit + std::to_string(2 * n + 1));
    // Each `x @ ` is four characters and one level, which puts `_` at column 4n + 1.
    EXPECT_EQ(pat_dump(repeat("x @ ", n) + "_"), limit + std::to_string(4 * n + 1));
    // Long alternatives are a list, not nesting.
    EXPECT_EQ(pat_dump("A" + repeat(" | A", 100000)).size(), 4 * 100000 + 3u);
  });
}

}  // namespace
}  // namespace cm::syntax
