/*
 * Checks the escaping of messages and then the tokens and spans of a whole `compile_error!` call,
 * each against a complete expected string.
 */
#include "src/entry/compile_error.h"

#include <gtest/gtest.h>

#include <string>

namespace cm::entry {
namespace {

using token::Span;

TEST(CompileError, EscapesTheMessage) {
  struct Case {
    const char* message;
    const char* literal;
  };
  constexpr Case kCases[] = {
      {"expected `Send`", "\"expected `Send`\""},
      {"a \"quoted\" \\ path", "\"a \\\"quoted\\\" \\\\ path\""},
      {"line\nfeed\ttab\rreturn", "\"line\\nfeed\\ttab\\rreturn\""},
      {"bell\x07 del\x7f", "\"bell\\u{07} del\\u{7f}\""},
      {"non-ASCII é 🦀 stays", "\"non-ASCII é 🦀 stays\""},
      {"", "\"\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(string_literal(c.message), c.literal);
  }
  // The length is explicit because a const char* would end at the NUL: 3 + 1 + 3 = 7 bytes.
  EXPECT_EQ(string_literal(std::string("nul\0end", 7)), "\"nul\\0end\"");
}

// `::core::compile_error!` at the first span, `{ "MESSAGE" }` at the last.
TEST(CompileError, SpansTheRange) {
  Span first = Span::from_id(3);
  Span last = Span::from_id(9);
  token::TokenStream tokens = compile_error_tokens(Error::user("bad", first, last));
  EXPECT_EQ(token::to_string(tokens), ":: core :: compile_error ! { \"bad\" }");
  std::string spans;
  for (const token::TokenEntry& e : tokens.buffer().entries) {
    spans += e.span == first ? 'f' : e.span == last ? 'l' : '?';
  }
  // One letter per token: `::` counts twice, so the path and `!` give 2 + 1 + 2 + 1 + 1 = 7 at
  // first, then brace, literal and brace at last.
  EXPECT_EQ(spans, "ffffffflll");
}

}  // namespace
}  // namespace cm::entry
