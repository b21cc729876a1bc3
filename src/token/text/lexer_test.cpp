/*
 * Runs Rust snippets through the lexer and compares the resulting tokens, spans or error messages
 * with expected text. Tables of snippets that must lex go through check_cases, which lexes each
 * with lex_for_test and flattens the tokens with compact, so a table row is just source, expected
 * string and edition. Snippets that must fail call lex_text directly, because only its Result lets
 * a test look at the error, and the same SourceMap is then used to turn the error's place into
 * line and column. Further tests look at the raw token buffer for spans, nesting depth and size,
 * and the last two cover classify_literal and parse_edition.
 */
#include "src/token/text/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/testing/testing.h"

namespace cm::token {
namespace {

using testing::describe_error;
using testing::Lexed;
using testing::lex_for_test;

// The tokens as "Kind text" joined by ", ", positions left out.
std::string compact(const Lexed& lexed) {
  // The loop below relies on the dump having one entry per line, each ended by a line feed and
  // each finishing with a space and the position. A line end inside a token's text has to be
  // escaped in the dump, or that entry would be cut in two here.
  std::string dump = cm::testing::dump_tokens(lexed.tokens, lexed.map);
  std::string out;
  size_t line_start = 0;
  while (line_start < dump.size()) {
    size_t line_end = dump.find('\n', line_start);
    std::string line = dump.substr(line_start, line_end - line_start);
    // Cuts at the last space, not the first, because a token's text may hold spaces itself: `Str "
    // d" 1:5` must become `Str " d"`. For `Ident fn 1:1` the last space is at index 8, which
    // leaves `Ident fn`.
    line.erase(line.rfind(' '));
    if (!out.empty()) out += ", ";
    out += line;
    // Steps over the line feed, so the loop ends when the start reaches the size of the dump. An
    // empty dump never enters the loop and gives an empty string, which is what the rows for plain
    // comments and a lone shebang expect.
    line_start = line_end + 1;
  }
  return out;
}

// One row of a table: source text and the string compact must return for it. The edition comes
// last with a default, so a row names one only where the result depends on it.
struct TokenCase {
  const char* source;
  const char* tokens;
  Edition edition = Edition::E2021;
};

// Every expectation here was checked against the tokens rustc hands to a
// procedural macro.
const TokenCase kLiteralCases[] = {
    {R"("a" "\"\\\n\r\t\0\'" "\x7f" "\u{10FFFF}" "\u{1_F6_00}")",
     R"(Str "a", Str "\"\\\n\r\t\0\'", Str "\x7f", Str "\u{10FFFF}", Str "\u{1_F6_00}")"},
    {"\"line \\\n   continued\"", R"(Str "line \\n   continued")"},
    {R"(r"a\b" r#"x"y"# r##"a"#b"## r"")",
     R"(RawStr r"a\b", RawStr r#"x"y"#, RawStr r##"a"#b"##, RawStr r"")"},
    {R"(b"a\xff\0" br"\" br#"x"#)", R"(ByteStr b"a\xff\0", RawByteStr br"\", RawByteStr br#"x"#)"},
    {R"(c"é\xff\u{1F600}" cr"\0" cr#"x"#)",
     R"(CStr c"é\xff\u{1F600}", RawCStr cr"\0", RawCStr cr#"x"#)"},
    {R"('a' '\'' '"' '\u{1F600}' 'é' b'a' b'\xff' b'\'')",
     R"(Char 'a', Char '\'', Char '"', Char '\u{1F600}', Char 'é', Byte b'a', Byte b'\xff', Byte b'\'')"},
    {R"("s"suf 'a'b r"x"_y b'x'z 1u8 1_000i32 1.5f64 1e3_f32 "a"é)",
     R"(Str "s"suf, Char 'a'b, RawStr r"x"_y, Byte b'x'z, Integer 1u8, Integer 1_000i32, )"
     R"(Float 1.5f64, Float 1e3_f32, Str "a"é)"},
    // Integers in every base; a decimal with a float suffix is a float.
    {"0 007 0x1f 0X1 0o17 0b1_0 0b1f32 0x1f32 1f32 1f64 1i128 1_",
     "Integer 0, Integer 007, Integer 0x1f, Integer 0X1, Integer 0o17, Integer 0b1_0, "
     "Integer 0b1f32, Integer 0x1f32, Float 1f32, Float 1f64, Integer 1i128, Integer 1_"},
    // C strings exist from edition 2021 on.
    {R"(c"x" cr"y" cr#"z"#)", R"(Ident c, Str "x", Ident cr, Str "y", Ident cr, Punct #, Str "z", Punct #)",
     Edition::E2018},
    {R"(c"x")", R"(Ident c, Str "x")", Edition::E2015},
};

// Where a `.` stops belonging to a number.
const TokenCase kNumberCases[] = {
    {"1.0 1. 0. 1e3 1E3 1e+3 1e-3 1e_3 1.5e3 1.0_", "Float 1.0, Float 1., Float 0., Float 1e3, "
                                                   "Float 1E3, Float 1e+3, Float 1e-3, Float 1e_3, "
                                                   "Float 1.5e3, Float 1.0_"},
    {"x.0.1", "Ident x, Punct ., Float 0.1"},
    {"1.0.0", "Float 1.0, Punct ., Integer 0"},
    {"1.2.3", "Float 1.2, Punct ., Integer 3"},
    {"1..2", "Integer 1, JointPunct ., Punct ., Integer 2"},
    {"1...2", "Integer 1, JointPunct ., JointPunct ., Punct ., Integer 2"},
    {"1.foo()", "Integer 1, Punct ., Ident foo, Open (, Close )"},
    {"1._0", "Integer 1, Punct ., Ident _0"},
    {"1.e3", "Integer 1, Punct ., Ident e3"},
    {"2.f32", "Integer 2, Punct ., Ident f32"},
    {"1e3.5", "Float 1e3, Punct ., Integer 5"},
    {"1u8.0", "Integer 1u8, Punct ., Integer 0"},
    {"1.0f32.1", "Float 1.0f32, Punct ., Integer 1"},
    {"0x1e+3", "Integer 0x1e, Punct +, Integer 3"},
    {"0x1.foo", "Integer 0x1, Punct ., Ident foo"},
    {"-1 -1.5", "Punct -, Integer 1, Punct -, Float 1.5"},
    {"(1.)", "Open (, Float 1., Close )"},
};

// The close quote decides: `'a'` is one Char, while `'a` with no quote after the name is a joint
// `'` and an identifier. From 2021 on `'r#a` holds a single RawIdent; in 2018 the same text ends
// the lifetime at `r` and leaves `#` and `a` as separate tokens. The `'a#` row needs 2018 too,
// since in 2021 it is an unknown prefix and stands among the error rows.
const TokenCase kLifetimeCases[] = {
    {"'a 'ab 'static '_ 'é", "JointPunct ', Ident a, JointPunct ', Ident ab, JointPunct ', "
                             "Ident static, JointPunct ', Ident _, JointPunct ', Ident é"},
    {"'a' 'a", "Char 'a', JointPunct ', Ident a"},
    {"'\\'' '\\\\' 'a'x", R"(Char '\'', Char '\\', Char 'a'x)"},
    {"&'a T", "Punct &, JointPunct ', Ident a, Ident T"},
    {"<'a>", "Punct <, JointPunct ', Ident a, Punct >"},
    {"'a: 'b", "JointPunct ', Ident a, Punct :, JointPunct ', Ident b"},
    {"'r#a", "JointPunct ', RawIdent a"},
    {"'r#a", "JointPunct ', Ident r, Punct #, Ident a", Edition::E2018},
    {"'a#", "JointPunct ', Ident a, Punct #", Edition::E2018},
};

// Jointness looks only at the very next character, so a space breaks it: in `,; ~@` the comma is
// joint and the semicolon is not. A doc comment breaks it as well, although it turns into a `#`
// token: the `-` in `-/// d` stays a plain Punct. In `#"x"#` under 2021 the first `#` is plain
// because a literal follows, while the first of `##` is joint.
const TokenCase kPunctAndIdentCases[] = {
    {"a::b -> => ..= ... <<= #! $x", "Ident a, JointPunct :, Punct :, Ident b, JointPunct -, "
                                      "Punct >, JointPunct =, Punct >, JointPunct ., JointPunct ., "
                                      "Punct =, JointPunct ., JointPunct ., Punct ., JointPunct <, "
                                      "JointPunct <, Punct =, JointPunct #, Punct !, Punct $, Ident x"},
    {",; ~@ ?^%|&*/", "JointPunct ,, Punct ;, JointPunct ~, Punct @, JointPunct ?, JointPunct ^, "
                      "JointPunct %, JointPunct |, JointPunct &, JointPunct *, Punct /"},
    // A comment, a lifetime or a literal after punctuation leaves it alone.
    {"+//c\n+ +/*c*/= -/// d\n", "Punct +, Punct +, Punct +, Punct =, Punct -, Punct #, Open [, "
                                 "Ident doc, Punct =, Str \" d\", Close ]"},
    {".'a' $'a -'a' +\"s\"", "Punct ., Char 'a', Punct $, JointPunct ', Ident a, Punct -, "
                             "Char 'a', Punct +, Str \"s\""},
    {"r#x r#fn r#async r#dyn", "RawIdent x, RawIdent fn, RawIdent async, RawIdent dyn"},
    {"é naïve 中文 _ _x x1 ℘", "Ident é, Ident naïve, Ident 中文, Ident _, Ident _x, Ident x1, "
                              "Ident ℘"},
    // Prefixes are reserved from edition 2021 on; before, they split.
    {"foo#bar k#x foo\"s\" r'x'", "Ident foo, Punct #, Ident bar, Ident k, Punct #, Ident x, "
                                  "Ident foo, Str \"s\", Ident r, Char 'x'",
     Edition::E2018},
    {"#\"x\"# ##", "Punct #, Str \"x\", Punct #, JointPunct #, Punct #"},
    // Non-ASCII whitespace.
    {"a\u0085b\u200Ec\u2028d\u2029e\u200Ff\v\fg", "Ident a, Ident b, Ident c, Ident d, Ident e, "
                                                 "Ident f, Ident g"},
};

const TokenCase kCommentCases[] = {
    {"a // x\nb /* x */ c /* /* nested */ still */ d", "Ident a, Ident b, Ident c, Ident d"},
    {"//// x\n/***/ /**/ /*** x */ /***/", ""},
    {"/// outer \"# x\n", R"(Punct #, Open [, Ident doc, Punct =, Str " outer \"# x", Close ])"},
    {"//! inner\n",
     R"(Punct #, Punct !, Open [, Ident doc, Punct =, Str " inner", Close ])"},
    {"/** block */", R"(Punct #, Open [, Ident doc, Punct =, Str " block ", Close ])"},
    {"/*! inner */", R"(Punct #, Punct !, Open [, Ident doc, Punct =, Str " inner ", Close ])"},
    {"/*!*/", R"(Punct #, Punct !, Open [, Ident doc, Punct =, Str "", Close ])"},
    {"///", R"(Punct #, Open [, Ident doc, Punct =, Str "", Close ])"},
    {"/** a /* b */ c */", R"(Punct #, Open [, Ident doc, Punct =, Str " a /* b */ c ", Close ])"},
    // Doc text goes through char::escape_debug: quotes, backslashes and
    // control characters, non-printable and combining characters escaped.
    {"/// tab\there back\\slash quote' é \u200B zw \u0301acc {}\n",
     R"(Punct #, Open [, Ident doc, Punct =, )"
     R"(Str " tab\there back\\slash quote\' é \u{200b} zw \u{301}acc {}", Close ])"},
    {"/// a\x7f" "b\u00A0c\U0001F600d中e—f\x01g\u200Ch\n",
     R"(Punct #, Open [, Ident doc, Punct =, Str " a\u{7f}b\u{a0}c😀d中e—f\u{1}g\u{200c}h", Close ])"},
    {"/** multi\r\n  line\r\n */",
     R"(Punct #, Open [, Ident doc, Punct =, Str " multi\n  line\n ", Close ])"},
    {"/// crlf\r\nx", R"(Punct #, Open [, Ident doc, Punct =, Str " crlf", Close ], Ident x)"},
    // A plain comment may hold a bare CR.
    {"// a\rb\n/* a\rb */", ""},
};

// A leading `#!` starts a shebang unless the next token is `[`, in which case it is an inner
// attribute and must be kept. Spaces, line ends and plain comments are passed over in that search,
// so `#!`, a line end and `[x]` is still an attribute. The check comes after the byte order mark
// is dropped and applies only at the start of the text. The mark is written apart from `fn`
// because `f` would otherwise extend the hex escape.
const TokenCase kShebangCases[] = {
    {"#!/usr/bin/env run\nfn", "Ident fn"},
    {"#!x", ""},
    {"\xEF\xBB\xBF#!x\nfn", "Ident fn"},
    {"\xEF\xBB\xBF" "fn", "Ident fn"},
    {"#![allow(x)]", "JointPunct #, Punct !, Open [, Ident allow, Open (, Ident x, Close ), Close ]"},
    {"#! [x]", "JointPunct #, Punct !, Open [, Ident x, Close ]"},
    {"#!\n[x]", "JointPunct #, Punct !, Open [, Ident x, Close ]"},
    {"#!/*c*/[x]", "JointPunct #, Punct !, Open [, Ident x, Close ]"},
    // A doc comment is a token, so the line is a shebang.
    {"#!///d\n[x]", "Open [, Ident x, Close ]"},
    {"x #!y", "Ident x, JointPunct #, Punct !, Ident y"},
};

// Checks the half-open range from begin to end, so tables of any length can share it, including
// one local to a test. A wrong token string is reported with EXPECT, so the remaining rows still
// run.
void check_cases(const TokenCase* begin, const TokenCase* end) {
  for (const TokenCase* c = begin; c != end; ++c) {
    // Adds the source to any failure message below; without it a mismatch would not say which row
    // it came from.
    SCOPED_TRACE(c->source);
    Lexed lexed = lex_for_test(c->source, c->edition);
    EXPECT_EQ(compact(lexed), c->tokens);
  }
}

// The rows compare token text as written, so escapes come back undecoded, `"\x7f"` for instance,
// and a suffix stays part of its literal. The same C string source is one CStr in 2021 but an
// identifier followed by a Str in 2015 and 2018.
TEST(Lexer, LexesEveryLiteralForm) { check_cases(std::begin(kLiteralCases), std::end(kLiteralCases)); }

// A `.` joins a number when a digit follows, or when nothing follows that could be a name or
// another dot. So `1.2.3` is Float `1.2`, a dot and Integer `3`, `1.` alone is a Float, but `1.e3`
// is Integer `1`, a dot and the identifier `e3`. After an exponent or a suffix the number takes no
// dot: `1e3.5` splits before `.5`.
TEST(Lexer, SplitsNumbersAsTheCompilerDoes) {
  check_cases(std::begin(kNumberCases), std::end(kNumberCases));
}

TEST(Lexer, TellsLifetimesFromChars) {
  check_cases(std::begin(kLifetimeCases), std::end(kLifetimeCases));
}

TEST(Lexer, LexesPunctuationAndIdentifiers) {
  check_cases(std::begin(kPunctAndIdentCases), std::end(kPunctAndIdentCases));
}

TEST(Lexer, TurnsDocCommentsIntoAttributes) {
  check_cases(std::begin(kCommentCases), std::end(kCommentCases));
}

TEST(Lexer, SkipsAShebangLine) { check_cases(std::begin(kShebangCases), std::end(kShebangCases)); }

// Identifiers and lifetimes are put in NFC, as the compiler stores them;
// spans still cover the text as written.
TEST(Lexer, NormalizesIdentifiersToNfc) {
  // The expected side holds the composed form, the source side the decomposed or
  // compatibility-free variant, so a lexer that copied names through unchanged would fail. The
  // last row gives one result for two spellings, which is what lets them count as the same name.
  const TokenCase cases[] = {
      {"e\u0301x 'e\u0301 r#e\u0301", "Ident \u00E9x, JointPunct ', Ident \u00E9, RawIdent \u00E9"},
      {"\u212B \u00C5", "Ident \u00C5, Ident \u00C5"},
      {"\u1100\u1161\u11A8", "Ident \uAC01"},
      // Marks are put in canonical order before they compose.
      {"a\u0302\u0323 a\u0323\u0302", "Ident \u1EAD, Ident \u1EAD"},
      // U+0958 is excluded from composition: the pair stays as it is.
      {"\u0915\u093C \u0958", "Ident \u0915\u093C, Ident \u0915\u093C"},
  };
  check_cases(std::begin(cases), std::end(cases));
  // The three characters `e`, U+0301 and `x` become two in the stored name, yet `y` is expected at
  // column 5. Counting columns in the normalized name would give 4, so this catches positions
  // taken after normalization.
  Lexed lexed = lex_for_test("e\u0301x y");
  EXPECT_EQ(cm::testing::dump_tokens(lexed.tokens, lexed.map), "Ident \u00E9x 1:1\nIdent y 1:5\n");
}

// Covers a plain string, a raw string and a backslash line continuation, where the CR stands
// between the backslash and the LF. The continuation itself is kept in the text, with the spaces
// after it; only the CR goes.
TEST(Lexer, NormalizesCrlfInsideLiterals) {
  Lexed lexed = lex_for_test("\"a\r\nb\" r\"c\r\nd\" \"e\\\r\n  f\"");
  EXPECT_EQ(compact(lexed), "Str \"a\\nb\", RawStr r\"c\\nd\", Str \"e\\\\n  f\"");
  // The dump writes a real line end as a backslash and `n`, just as it shows an `\n` escape typed
  // in the source, so compact cannot tell the two apart. Comparing the tokens' own text proves
  // that a real LF is stored and no CR is left.
  std::vector<std::string> texts;
  for (TokenTreeRef t : lexed.tokens) texts.emplace_back(t.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"\"a\nb\"", "r\"c\nd\"", "\"e\\\n  f\""}));
}

// The dump with positions: spans of lifetimes, doc comments and groups, and
// columns counted in characters.
TEST(Lexer, GivesEveryTokenItsSpan) {
  struct SpanCase {
    const char* source;
    std::vector<const char*> spans;  // SourceMap::describe of every entry
  };
  // Ends are exclusive and columns count characters, not UTF-8 bytes: `'é` covers 1:3 to 1:5. In
  // `f(a, [b])` the Open entry of the outer group runs from 1:2 to 1:10, but its Close entry only
  // from 1:9 to 1:10. `/// d` yields six entries, `#`, `[`, `doc`, `=`, the string and `]`, and
  // all six carry 2:3 to 2:8, even the group's closing one.
  const SpanCase cases[] = {
      {"f(a, [b])", {"1:1-1:2", "1:2-1:10", "1:3-1:4", "1:4-1:5", "1:6-1:9", "1:7-1:8",
                     "1:8-1:9", "1:9-1:10"}},
      {"'a 'r#b", {"1:1-1:3", "1:1-1:3", "1:4-1:8", "1:4-1:8"}},
      {"é 'é \"é\" x", {"1:1-1:2", "1:3-1:5", "1:3-1:5", "1:6-1:9", "1:10-1:11"}},
      {"x\n  /// d\ny",
       {"1:1-1:2", "2:3-2:8", "2:3-2:8", "2:3-2:8", "2:3-2:8", "2:3-2:8", "2:3-2:8", "3:1-3:2"}},
      {"{\n}", {"1:1-2:2", "2:1-2:2"}},
      {"\"a\nb\" c", {"1:1-2:3", "2:4-2:5"}},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    const TokenBuffer& b = lexed.tokens.buffer();
    std::vector<std::string> got;
    // Walks the flat entries so that Open and Close are both seen; the expected lists have one
    // span for each of them.
    for (const TokenEntry& e : b.entries) got.push_back(lexed.map.describe(e.span));
    EXPECT_EQ(got, std::vector<std::string>(c.spans.begin(), c.spans.end()));
  }
}

// Fixes the dump format that compact cuts apart, so a change of format shows up here directly.
// Only the start of a span is printed, which is why both halves of the lifetime appear at 1:6 and
// an Open at its own delimiter. A raw identifier's text is shown without `r#`.
TEST(Lexer, DumpShowsKindTextAndPosition) {
  Lexed lexed = lex_for_test("fn f<'a>(x: &'a str) {\n    r#x + 1.5\n}\n");
  EXPECT_EQ(cm::testing::dump_tokens(lexed.tokens, lexed.map),
            "Ident fn 1:1\n"
            "Ident f 1:4\n"
            "Punct < 1:5\n"
            "JointPunct ' 1:6\n"
            "Ident a 1:6\n"
            "Punct > 1:8\n"
            "Open ( 1:9\n"
            "Ident x 1:10\n"
            "Punct : 1:11\n"
            "Punct & 1:13\n"
            "JointPunct ' 1:14\n"
            "Ident a 1:14\n"
            "Ident str 1:17\n"
            "Close ) 1:20\n"
            "Open { 1:22\n"
            "RawIdent x 2:5\n"
            "Punct + 2:9\n"
            "Float 1.5 2:11\n"
            "Close } 3:1\n");
}

// One row of source that must be rejected, with the exact message and place that describe_error
// gives back.
struct ErrorCase {
  const char* source;
  const char* error;  // "message @ line:column"
  Edition edition = Edition::E2021;
};

// The column depends on the kind of error. An unterminated quoted literal is reported at its
// quote, so `b"abc` gives 1:2, but a raw one at its prefix, so `br"abc` gives 1:1. An unknown
// escape points at the character after the backslash, 1:3 in `'\q'`, while a short or out of range
// one points at the backslash, 1:2 in `'\x7'`. A bad digit inside an escape has its own place: the
// first `Z` of `'\xZZ'` is at 1:4.
const ErrorCase kErrorCases[] = {
    // Unterminated literals and comments.
    {"x \"abc", "unterminated double quote string @ 1:3"},
    {"b\"abc", "unterminated double quote byte string @ 1:2"},
    {"c\"abc", "unterminated C string @ 1:2"},
    {"r#\"abc\"", "unterminated raw string @ 1:1"},
    {"r##\"abc\"#", "unterminated raw string @ 1:1"},
    {"br\"abc", "unterminated raw string @ 1:1"},
    {"'", "unterminated character literal @ 1:1"},
    {"'\\n", "unterminated character literal @ 1:1"},
    {"'\\'", "unterminated character literal @ 1:1"},
    {"b'a", "unterminated byte constant @ 1:2"},
    {"/* a /* b */", "unterminated block comment @ 1:1"},
    {"/** a", "unterminated block doc-comment @ 1:1"},
    {"/*! a", "unterminated block doc-comment @ 1:1"},
    // A quoted literal's suffix may not be `_` alone (a number's `_` is a digit).
    {"\"a\"_", "underscore literal suffix is not allowed @ 1:4"},
    {"'a'_", "underscore literal suffix is not allowed @ 1:4"},
    {"r#\"a\"#_", "underscore literal suffix is not allowed @ 1:7"},
    // Delimiters.
    {"fn f() { (] }", "mismatched closing delimiter: `]` @ 1:11"},
    {"fn f() { ( }", "mismatched closing delimiter: `}` @ 1:12"},
    {"fn f() { ) }", "mismatched closing delimiter: `)` @ 1:10"},
    {"}", "unexpected closing delimiter: `}` @ 1:1"},
    {"fn f() {\n  (x", "this file contains an unclosed delimiter @ 2:3"},
    // Stray characters and bad text.
    {"a ` b", "unknown start of token: ` @ 1:3"},
    {"€", "unknown start of token: \\u{20ac} @ 1:1"},
    {"\\", "unknown start of token: \\ @ 1:1"},
    {"x\u00A0y", "unknown start of token: \\u{a0} @ 1:2"},
    {"\xEF\xBB\xBFx \xEF\xBB\xBF", "unknown start of token: \\u{feff} @ 1:3"},
    {"a😀", "identifiers cannot contain emoji: `a😀` @ 1:1"},
    {"😀", "identifiers cannot contain emoji: `😀` @ 1:1"},
    {"🦀", "Ferris cannot be used as an identifier @ 1:1"},
    // Escapes.
    {"'\\q'", "unknown character escape: `q` @ 1:3"},
    {"\"a\\q\"", "unknown character escape: `q` @ 1:4"},
    {"'\\é'", "unknown character escape: `\\u{e9}` @ 1:3"},
    {"\"\\x80\"", "out of range hex escape @ 1:2"},
    {"'\\x7'", "numeric character escape is too short @ 1:2"},
    {"'\\x'", "numeric character escape is too short @ 1:2"},
    {"'\\xZZ'", "invalid character in numeric character escape: `Z` @ 1:4"},
    {"'\\u{110000}'", "invalid unicode character escape @ 1:2"},
    {"'\\u{D800}'", "invalid unicode character escape @ 1:2"},
    {"'\\u{}'", "empty unicode escape @ 1:2"},
    {"'\\u{1234567}'", "overlong unicode escape @ 1:2"},
    {"'\\u{_1}'", "invalid start of unicode escape: `_` @ 1:5"},
    {"'\\u{12X}'", "invalid character in unicode escape: `X` @ 1:7"},
    {"\"\\u{41\"", "unterminated unicode escape @ 1:2"},
    {"\"\\u41\"", "incorrect unicode escape sequence @ 1:2"},
    {"b'\\u{41}'", "unicode escape in byte string @ 1:3"},
    {"b\"\\u{41}\"", "unicode escape in byte string @ 1:3"},
    {"b\"é\"", "non-ASCII character in byte string literal @ 1:3"},
    {"b'é'", "non-ASCII character in byte literal @ 1:3"},
    {"br\"é\"", "non-ASCII character in raw byte string literal @ 1:4"},
    {"c\"a\\0b\"", "null characters in C string literals are not supported @ 1:4"},
    {"c\"\\x00\"", "null characters in C string literals are not supported @ 1:3"},
    {"c\"\\u{0}\"", "null characters in C string literals are not supported @ 1:3"},
    {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead @ 1:3"},
    {"b\"a\rb\"", "bare CR not allowed in string, use `\\r` instead @ 1:4"},
    {"r\"a\rb\"", "bare CR not allowed in raw string @ 1:4"},
    {"/// a\rb\n", "bare CR not allowed in doc-comment @ 1:6"},
    {"/** a\rb */", "bare CR not allowed in block doc-comment @ 1:6"},
    // Chars.
    {"'ab'", "character literal may only contain one codepoint @ 1:1"},
    {"b'ab'", "character literal may only contain one codepoint @ 1:1"},
    {"'r#a'", "character literal may only contain one codepoint @ 1:1"},
    {"''", "empty character literal @ 1:2"},
    {"b''", "empty character literal @ 1:3"},
    {"'''", "character constant must be escaped: `'` @ 1:2"},
    {"'\t'", "character constant must be escaped: `\\t` @ 1:2"},
    // Raw strings.
    {"r##x", "found invalid character; only `#` is allowed in raw string delimitation: x @ 1:4"},
    {"r#1", "found invalid character; only `#` is allowed in raw string delimitation: 1 @ 1:3"},
    // Numbers.
    {"0x", "no valid digits found for number @ 1:1"},
    {"0b", "no valid digits found for number @ 1:1"},
    {"0o_", "no valid digits found for number @ 1:1"},
    {"0xg", "no valid digits found for number @ 1:1"},
    {"1e", "expected at least one digit in exponent @ 1:1"},
    {"1e+", "expected at least one digit in exponent @ 1:1"},
    {"1.0e_", "expected at least one digit in exponent @ 1:1"},
    {"x 0b12", "invalid digit for a base 2 literal @ 1:6"},
    {"0o8", "invalid digit for a base 8 literal @ 1:3"},
    {"0x1.5", "hexadecimal float literal is not supported @ 1:1"},
    {"0b1.0", "binary float literal is not supported @ 1:1"},
    {"0b1e3", "binary float literal is not supported @ 1:1"},
    {"0o7e3", "octal float literal is not supported @ 1:1"},
    // Identifiers, lifetimes and prefixes.
    {"r#self", "`self` cannot be a raw identifier @ 1:1"},
    {"r#super", "`super` cannot be a raw identifier @ 1:1"},
    {"r#crate", "`crate` cannot be a raw identifier @ 1:1"},
    {"r#Self", "`Self` cannot be a raw identifier @ 1:1"},
    {"r#_", "`_` cannot be a raw identifier @ 1:1"},
    {"x 'r#self", "`self` cannot be a raw lifetime @ 1:3"},
    {"'r#_", "`_` cannot be a raw lifetime @ 1:1"},
    {"'1", "lifetimes cannot start with a number @ 1:1"},
    {"'1a", "lifetimes cannot start with a number @ 1:1"},
    {"foo#", "prefix `foo` is unknown @ 1:1"},
    {"x foo\"x\"", "prefix `foo` is unknown @ 1:3"},
    {"foo'a'", "prefix `foo` is unknown @ 1:1"},
    {"k#x", "prefix `k` is unknown @ 1:1"},
    {"rb\"x\"", "prefix `rb` is unknown @ 1:1"},
    {"c'x'", "prefix `c` is unknown @ 1:1"},
    {"'a#", "prefix `'a` is unknown @ 1:1"},
    {"'r#1", "prefix `'r` is unknown @ 1:1"},
    // Edition 2024 reserves `#"..."#` and `##`.
    {"#\"x\"#", "invalid string literal @ 1:1", Edition::E2024},
    {"##\"x\"##", "invalid string literal @ 1:1", Edition::E2024},
    {"a ##", "reserved multi-hash token is forbidden @ 1:3", Edition::E2024},
    {"x##", "prefix `x` is unknown @ 1:1", Edition::E2024},
};

TEST(Lexer, ReportsErrorsLikeTheCompiler) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.source);
    // Each row gets its own map, so its text is the only file and positions start again at 1:1.
    SourceMap map;
    Result<TokenStream> tokens = lex_text(map, "test.rs", c.source, c.edition);
    // The dump is built only when the assertion fails, that is when lexing succeeded and there are
    // tokens to show. ASSERT leaves the whole test, which is needed because the next lines read an
    // error that would not exist; the rows after it are then not run.
    ASSERT_FALSE(tokens.ok()) << cm::testing::dump_tokens(*tokens, map);
    EXPECT_EQ(describe_error(tokens.error(), map), c.error);
    // Bad source is the user's mistake, so the error must not be marked as internal even when the
    // message matches.
    EXPECT_FALSE(tokens.error().is_internal());
  }
}

// UTF-8 is checked everywhere, even in a comment, where `\xff` is still an error at 2:4. The last
// three rows are byte sequences that look well formed but are forbidden: an encoded surrogate, an
// overlong form, and a value above U+10FFFF. The name given to lex_text appears in the message.
TEST(Lexer, RejectsNulAndInvalidUtf8) {
  struct Case {
    // A std::string rather than a C string, because the first row holds a NUL byte; its explicit
    // length of 3 keeps that byte in the source.
    std::string source;
    const char* error;
  };
  const Case cases[] = {
      {std::string("x \0", 3), "unknown start of token: \\u{0} @ 1:3"},
      {"fn\n// \xff\n", "couldn't read `test.rs`: stream did not contain valid UTF-8 @ 2:4"},
      {"\"\xc3\"", "couldn't read `test.rs`: stream did not contain valid UTF-8 @ 1:2"},
      {"\xed\xa0\x80", "couldn't read `test.rs`: stream did not contain valid UTF-8 @ 1:1"},
      {"\xc0\xaf", "couldn't read `test.rs`: stream did not contain valid UTF-8 @ 1:1"},
      {"\xf4\x90\x80\x80", "couldn't read `test.rs`: stream did not contain valid UTF-8 @ 1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SourceMap map;
    Result<TokenStream> tokens = lex_text(map, "test.rs", c.source);
    ASSERT_FALSE(tokens.ok());
    EXPECT_EQ(describe_error(tokens.error(), map), c.error);
  }
}

// Runs each source in all four editions against two expected results, since these rules change
// only between 2018 and 2021. The `r#dyn` row expects the same tokens on both sides: raw
// identifiers do not depend on the edition, and `dyn` and `async` are plain identifiers in each.
TEST(Lexer, EditionDecidesRawLifetimesAndPrefixes) {
  // The same text in each edition.
  struct Case {
    const char* source;
    const char* e2015;
    const char* e2021;
  };
  const Case cases[] = {
      {"'r#a", "JointPunct ', Ident r, Punct #, Ident a", "JointPunct ', RawIdent a"},
      {"c\"x\"", "Ident c, Str \"x\"", "CStr c\"x\""},
      {"f#x", "Ident f, Punct #, Ident x", "error"},
      {"'a#x", "JointPunct ', Ident a, Punct #, Ident x", "error"},
      {"r#dyn dyn async", "RawIdent dyn, Ident dyn, Ident async",
       "RawIdent dyn, Ident dyn, Ident async"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (Edition e : {Edition::E2015, Edition::E2018, Edition::E2021, Edition::E2024}) {
      bool old = e == Edition::E2015 || e == Edition::E2018;
      std::string want = old ? c.e2015 : c.e2021;
      SourceMap map;
      Result<TokenStream> tokens = lex_text(map, "test.rs", c.source, e);
      // The word `error` stands for a rejected source and cannot clash with a real result, because
      // compact puts a kind and a space before every token's text. There are no tokens to compare
      // then, so the loop goes on to the next edition.
      if (want == "error") {
        EXPECT_FALSE(tokens.ok());
        continue;
      }
      ASSERT_TRUE(tokens.ok()) << tokens.error().message;
      // The map is moved together with the tokens because compact needs both for the dump. Nothing
      // reads the old map after this, and the next round makes a new one.
      Lexed lexed{std::move(map), *tokens};
      EXPECT_EQ(compact(lexed), want);
    }
  }
}

// Tests both sides of the limit: 255 hashes give one RawStr holding the full text, 256 give an
// error that names the count found. The leading `x ` in the second source shows that the error is
// placed at the `r`, column 3, and not at the start of the text.
TEST(Lexer, RawStringsTakeUpTo255Hashes) {
  std::string ok = "r" + std::string(255, '#') + "\"x\"" + std::string(255, '#');
  Lexed lexed = lex_for_test(ok);
  EXPECT_EQ(compact(lexed), "RawStr " + ok);
  std::string too_many = "x r" + std::string(256, '#') + "\"x\"" + std::string(256, '#');
  SourceMap map;
  Result<TokenStream> tokens = lex_text(map, "test.rs", too_many);
  ASSERT_FALSE(tokens.ok());
  EXPECT_EQ(describe_error(tokens.error(), map),
            "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, but "
            "found 256 @ 1:3");
}

TEST(Lexer, LexesDeepNestingWithoutRecursion) {
  const size_t depth = 100000;
  std::string text = std::string(depth, '(') + "x" + std::string(depth, ')');
  Lexed lexed = lex_for_test(text);
  const TokenBuffer& b = lexed.tokens.buffer();
  // There are 100000 Open entries, then `x`, then 100000 Close entries, 200001 in all. The Open at
  // index i has its Close at 200000 minus i, so the outermost pair sits at 0 and 200000 and the
  // innermost at 99999 and 100001, on either side of `x` at 100000.
  ASSERT_EQ(b.entries.size(), 2 * depth + 1);
  EXPECT_EQ(b.entries[0].a, 2 * depth);
  EXPECT_EQ(b.entries[2 * depth].a, 0u);
  EXPECT_EQ(b.entries[depth - 1].a, depth + 1);
  // The text is 200001 characters long, so the exclusive end is column 200002. The innermost group
  // is `(x)`, three characters from column 100000.
  EXPECT_EQ(lexed.map.describe(b.entries[0].span), "1:1-1:200002");
  EXPECT_EQ(lexed.map.describe(b.entries[depth - 1].span), "1:100000-1:100003");

  SourceMap map;
  // With nothing closed, the error must name the last bracket opened, at column 100000, not the
  // first.
  Result<TokenStream> unclosed = lex_text(map, "test.rs", std::string(depth, '['));
  ASSERT_FALSE(unclosed.ok());
  EXPECT_EQ(describe_error(unclosed.error(), map),
            "this file contains an unclosed delimiter @ 1:100000");
}

// One round of the text is two source lines and 29 entries: 14 for the `let` statement, where the
// lifetime counts as two, 6 for the doc comment and 9 for the second line, where `0.1` is a single
// Float.
TEST(Lexer, LexesAHugeInput) {
  std::string line = "let x: &'a [u8; 4] = b\"abcd\"; /// doc\n y.0.1 += 1.5e3 * r#\"s\"#;\n";
  std::string text;
  for (int i = 0; i < 40000; ++i) text += line;
  Lexed lexed = lex_for_test(text);
  EXPECT_EQ(lexed.tokens.entry_count(), 40000u * 29);
  Span last = lexed.tokens.buffer().entries.back().span;
  EXPECT_EQ(lexed.map.describe(last), "80000:25-80000:26");
}

// The text must be exactly one literal from start to end: `1 2` and `1..2` give nothing, nor does
// a literal with a bad escape or invalid UTF-8. A minus has to touch the number, so `-1` is an
// Integer but `- 1` is nothing, and it is refused before a string. `true` is an identifier to the
// lexer and so has no literal kind.
TEST(ClassifyLiteral, KindOfOneLiteral) {
  struct Case {
    const char* text;
    std::optional<LitKind> kind;
  };
  const Case cases[] = {
      {"1", LitKind::Integer},       {"0x1fu8", LitKind::Integer}, {"-1", LitKind::Integer},
      {"1.5", LitKind::Float},       {"-1.5e3", LitKind::Float},   {"1f32", LitKind::Float},
      {"1.", LitKind::Float},        {"\"a\"", LitKind::Str},      {"\"a\"suf", LitKind::Str},
      {"r#\"a\"#", LitKind::RawStr}, {"b\"a\"", LitKind::ByteStr}, {"br\"a\"", LitKind::RawByteStr},
      {"c\"a\"", LitKind::CStr},     {"cr\"a\"", LitKind::RawCStr}, {"'a'", LitKind::Char},
      {"b'a'", LitKind::Byte},       {"'\\u{1F600}'", LitKind::Char},
      {"", std::nullopt},            {"x", std::nullopt},          {"'a", std::nullopt},
      {"1 2", std::nullopt},         {"\"a", std::nullopt},        {"- 1", std::nullopt},
      {"-\"a\"", std::nullopt},      {"r#x", std::nullopt},        {"1..2", std::nullopt},
      {"0x", std::nullopt},          {"\"\\q\"", std::nullopt},    {"\"\xff\"", std::nullopt},
      {"true", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(classify_literal(c.text), c.kind);
  }
}

// The match is exact: a year between editions, an empty text and a trailing space all give
// nothing, so callers have to trim their input first.
TEST(ParseEdition, KnowsTheFourEditions) {
  EXPECT_EQ(parse_edition("2015"), Edition::E2015);
  EXPECT_EQ(parse_edition("2018"), Edition::E2018);
  EXPECT_EQ(parse_edition("2021"), Edition::E2021);
  EXPECT_EQ(parse_edition("2024"), Edition::E2024);
  EXPECT_EQ(parse_edition("2019"), std::nullopt);
  EXPECT_EQ(parse_edition(""), std::nullopt);
  EXPECT_EQ(parse_edition("2021 "), std::nullopt);
}

}  // namespace
}  // namespace cm::token
