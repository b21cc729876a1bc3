#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "src/syntax/cursor.h"
#include "src/testing/testing.h"

namespace cm::syntax {
namespace {

using testing::describe_error;
using testing::lex_for_test;
using testing::Lexed;

// Lookahead names what it was asked for, in the one wording every "expected
// ..." message of the parser has.
TEST(Lookahead, NamesWhatItWasAskedFor) {
  struct Case {
    const char* source;
    std::vector<std::string> asked;  // keywords, or punctuation of one character
    const char* found;               // nothing, or what was found instead
    const char* error;
  };
  const Case kCases[] = {
      {"x", {}, "", "unexpected token @ 1:1"},
      {"x", {"a"}, "", "expected `a` @ 1:1"},
      {"x", {"a", ";"}, "", "expected `a` or `;` @ 1:1"},
      {"x", {"a", "b", "{"}, "", "expected one of: `a`, `b`, `{` @ 1:1"},
      {"", {"a", ";"}, "", "unexpected end of input, expected `a` or `;` @ 0:0"},
      {"fn", {"a"}, "keyword `fn`", "expected `a`, found keyword `fn` @ 1:1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Cursor in(lexed.tokens);
    Lookahead look(in);
    for (const std::string& name : c.asked) {
      bool found = name.size() == 1 && !std::isalpha(static_cast<unsigned char>(name[0]))
                       ? look.peek_punct(name[0])
                       : look.peek_keyword(name);
      ASSERT_FALSE(found);
    }
    EXPECT_EQ(describe_error(*look.error(c.found).error, lexed.map), c.error);
  }
  // A cursor's own "expected" errors are worded the same way.
  Lexed lexed = lex_for_test("x");
  Cursor in(lexed.tokens);
  EXPECT_EQ(describe_error(*in.error_expected({"`,`", "`)`"}).error, lexed.map),
            "expected `,` or `)` @ 1:1");
  EXPECT_EQ(describe_error(*in.error_expected("type").error, lexed.map), "expected type @ 1:1");
}

}  // namespace
}  // namespace cm::syntax
