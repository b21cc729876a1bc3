#include "src/token/token.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "src/testing/testing.h"
#include "src/token/arena.h"
#include "src/token/text/lexer.h"

namespace cm::token {
namespace {

using testing::Lexed;
using testing::lex_for_test;

// Closing a group that is not open, or finishing with one open, is a bug of
// the code building the stream: an internal failure, never a broken stream.
TEST(TokenSink, UnbalancedGroupsAreInternalFailures) {
  TokenSink unopened;
  unopened.push_ident("x", Span());
  EXPECT_THROW(unopened.close(), InternalFailure);
  TokenSink unclosed;
  unclosed.open(Delimiter::Brace, Span());
  EXPECT_THROW((void)unclosed.finish(), InternalFailure);
}

// A finished arena's chunks serve the next arena of the thread, which then
// takes nothing from the heap for as much memory; the thread's own arena
// keeps its chunks to itself.
TEST(Arena, ChunksServeTheThreadsNextArena) {
  release_spare_chunks();
  {
    Arena first;
    first.allocate(1000);
    first.allocate(100000);
    EXPECT_GT(first.reserved_bytes(), 100000u);
  }
  Arena second;
  second.allocate(1000);
  second.allocate(100000);
  EXPECT_EQ(second.reserved_bytes(), 0u);
  second.allocate(1 << 22);
  EXPECT_GE(second.reserved_bytes(), size_t{1} << 22);
  release_spare_chunks();
}

// Every way of making an identifier's entry names the keyword it spells:
// none for a raw identifier, for other words, and for a lifetime's name.
TEST(TokenEntry, IdentifiersNameTheirKeyword) {
  const char* source = "fn r#fn gen Self self _ union foo 'static 'a as";
  const Keyword expected[] = {Keyword::Fn,    Keyword::None,      Keyword::Gen,
                              Keyword::Self_, Keyword::SelfValue, Keyword::Underscore,
                              Keyword::None,  Keyword::None,      Keyword::Static,
                              Keyword::None,  Keyword::As};
  Lexed lexed = lex_for_test(source);
  TokenSink sink;
  std::vector<Keyword> from_lexer;
  const TokenBuffer& b = lexed.tokens.buffer();
  for (uint32_t i = lexed.tokens.begin_index(); i < lexed.tokens.end_index(); ++i) {
    const TokenEntry& e = b.entries[i];
    if (e.kind != TokenKind::Ident) continue;
    from_lexer.push_back(entry_keyword(e));
    sink.push_ident(b.text_of(e), e.span, e.flags != 0);
  }
  TokenStream pushed = sink.finish();
  std::vector<Keyword> from_sink;
  for (uint32_t i = pushed.begin_index(); i < pushed.end_index(); ++i) {
    from_sink.push_back(entry_keyword(pushed.buffer().entries[i]));
  }
  std::vector<Keyword> want(std::begin(expected), std::end(expected));
  EXPECT_EQ(from_lexer, want);
  EXPECT_EQ(from_sink, want);
}

// Printing lexed text and lexing the print gives the same tokens.
TEST(ToString, PrintedTokensLexBackTheSame) {
  struct Case {
    const char* source;
    const char* printed;
  };
  const Case cases[] = {
      {"a::b->c", "a :: b -> c"},
      {"x += 1 ..= <<= >>= ...", "x += 1 ..= <<= >>= ..."},
      {"&'a T", "& 'a T"},
      {"'r#a r#x r#fn '_ 'static", "'r#a r#x r#fn '_ 'static"},
      {"-1 - 1 a - -1.5", "- 1 - 1 a - - 1.5"},
      {"a*/b /=c", "a */ b /= c"},
      {"x.0.1 1.0.0 1. .e3 1.foo()", "x . 0.1 1.0 . 0 1. . e3 1 . foo ( )"},
      {"r##\"a\"#b\"## br\"\\\" c\"x\"", "r##\"a\"#b\"## br\"\\\" c\"x\""},
      {"'a' b'\\'' '\\u{1F600}'suf 1u8", "'a' b'\\'' '\\u{1F600}'suf 1u8"},
      {"/// doc \"x\"\n//! inner\n/** b */ fn f() {}",
       "# [ doc = \" doc \\\"x\\\"\" ] # ! [ doc = \" inner\" ] # [ doc = \" b \" ] fn f ( ) { }"},
      {"#![allow(x)] $x #a", "#! [ allow ( x ) ] $ x # a"},
      // At the start, `#!` not before `[` would read back as a shebang line.
      {" #!a", " #! a"},
      {"|x| x || y", "| x | x || y"},
      {"f::<'a, [u8; 2]>", "f ::< 'a , [ u8 ; 2 ] >"},
      {"\"a b\" \"\\\n  c\"", "\"a b\" \"\\\n  c\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    std::string printed = to_string(lexed.tokens);
    EXPECT_EQ(printed, c.printed);
    Lexed again = lex_for_test(printed);
    TokenDifference at{0, 0};
    EXPECT_FALSE(first_difference(lexed.tokens, again.tokens, &at))
        << "first difference at entry " << at.a_index;
  }
}

// An invisible group prints as its content, separated like any token, and
// lexes back as that content.
TEST(ToString, InvisibleGroupsPrintTheirContent) {
  Span s;
  TokenSink sink;
  sink.push_ident("a", s);
  sink.push_punct('+', Spacing::Alone, s);
  sink.open(Delimiter::None, s);
  sink.push_ident("b", s);
  sink.push_punct('*', Spacing::Alone, s);
  sink.push_literal("1", LitKind::Integer, s);
  sink.close();
  sink.open(Delimiter::None, s);
  sink.close();
  sink.push_punct('\'', Spacing::Joint, s);
  sink.open(Delimiter::None, s);
  sink.push_ident("x", s);
  sink.close();
  sink.push_op("+=", s);
  TokenStream stream = sink.finish();
  std::string printed = to_string(stream);
  EXPECT_EQ(printed, "a + b * 1 'x +=");
  Lexed flat = lex_for_test("a + b * 1 'x +=");
  EXPECT_EQ(to_string(flat.tokens), printed);
}

// Joint `/` before `/` or `*` cannot be glued without opening a comment.
TEST(ToString, NeverPrintsACommentOpener) {
  Span s;
  TokenSink sink;
  sink.push_op("//", s);
  sink.push_op("/*", s);
  TokenStream stream = sink.finish();
  EXPECT_EQ(to_string(stream), "/ / / *");
}

TEST(LiteralSuffix, SplitsTheSuffixOfEveryKind) {
  struct Case {
    const char* text;
    const char* suffix;
  };
  const Case cases[] = {
      {"1u8", "u8"},          {"0x1f", ""},          {"0x1fu8", "u8"},   {"0b1f32", "f32"},
      {"1.5e-3f32", "f32"},   {"1e3", ""},           {"1f64", "f64"},    {"1.0_f32", "f32"},
      {"\"a\"suf", "suf"},    {"r#\"a\"#x", "x"},    {"'a'b", "b"},      {"b'a'", ""},
      {"c\"a\"_z", "_z"},     {"1_", ""},            {"0o7i8", "i8"},    {"1.", ""},
      {"-1i32", "i32"},       {"-0x1fu8", "u8"},     {"-1.5f32", "f32"}, {"0X1", "X1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<LitKind> kind = classify_literal(c.text);
    ASSERT_TRUE(kind.has_value());
    Literal lit{c.text, *kind, Span()};
    EXPECT_EQ(lit.suffix(), c.suffix);
  }
}

}  // namespace
}  // namespace cm::token

namespace cm::token {
namespace {

// The boundary classifies the compiler's literals by their first characters;
// the lexer, which validates them, must agree on every form.
TEST(LiteralKind, AgreesWithTheLexer) {
  const char* const literals[] = {
      "\"a\"",  "\"a\"suf", "r\"a\"",   "r#\"a\"#",  "r##\"a\"#\"##", "b\"a\"", "br\"a\"",
      "br#\"a\"#", "c\"a\"", "cr\"a\"", "cr#\"a\"#", "'a'",         "'\\''", "b'a'",
      "1",      "1u8",    "0x1f",    "0x1fu8",    "0b1010",        "0o17i8", "1_000",
      "1.",     "1.0",    "1.5e-3",  "1e3",       "1E+3_f64",      "1f32",   "1.0_f32",
      "0X1",    "-1",     "-1.5f32", "-0x1fu8",   "1_",            "0",
  };
  for (const char* text : literals) {
    SCOPED_TRACE(text);
    std::optional<LitKind> lexed = classify_literal(text);
    ASSERT_TRUE(lexed.has_value());
    EXPECT_EQ(literal_kind(text), lexed);
  }
  EXPECT_FALSE(literal_kind("x").has_value());
  EXPECT_FALSE(literal_kind("").has_value());
  EXPECT_FALSE(literal_kind("-x").has_value());
}

}  // namespace
}  // namespace cm::token
