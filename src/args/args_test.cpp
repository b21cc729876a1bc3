#include "src/args/args.h"

#include <gtest/gtest.h>

#include "src/testing/syntax_testing.h"

namespace cm::args {
namespace {

struct ArgsCase {
  const char* args;
  bool ok;
  bool not_send;
};

// Every argument stream but nothing and `?Send` is the one error at the
// call site; `try_parse`'s own "expected `Send`" never shows.
constexpr ArgsCase kArgsCases[] = {
    {"", true, false},
    {"?Send", true, true},
    {"? Send", true, true},
    {"Send", false, false},
    {"?Sync", false, false},
    {"?send", false, false},
    {"?", false, false},
    {"?Send,", false, false},
    {"?Send ?Send", false, false},
    {"(?Send)", false, false},
};

TEST(ParseArgs, AcceptsNothingOrQuestionSend) {
  for (const ArgsCase& c : kArgsCases) {
    SCOPED_TRACE(c.args);
    auto f = testing::fixture(c.args);
    std::optional<Args> args = f->parse(&parse_args);
    ASSERT_EQ(args.has_value(), c.ok) << f->error;
    if (c.ok) {
      EXPECT_EQ(args->not_send, c.not_send);
    } else {
      EXPECT_EQ(f->error, "expected #[corvelmanta] or #[corvelmanta(?Send)] @ call_site");
    }
  }
}

TEST(ParseArgs, TryParseStopsAfterSend) {
  auto f = testing::fixture("?Send x");
  syntax::Cursor in(f->lexed.tokens);
  Result<Args> args = try_parse(in);
  ASSERT_TRUE(args.ok());
  EXPECT_TRUE(args->not_send);
  EXPECT_TRUE(in.peek_keyword("x"));
}

TEST(ParseArgs, SendKeywordKeepsItsSpan) {
  auto f = testing::fixture("  Send");
  syntax::Cursor in(f->lexed.tokens);
  Result<kw::Send> send = kw::parse_send(in);
  ASSERT_TRUE(send.ok());
  EXPECT_EQ(f->at(send->span), "1:3");
  auto g = testing::fixture("Sync");
  syntax::Cursor in2(g->lexed.tokens);
  Result<kw::Send> bad = kw::parse_send(in2);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(g->describe(bad.error()), "expected `Send` @ 1:1");
}

}  // namespace
}  // namespace cm::args
