/*
 * Checks accepted and rejected argument streams, and the error text with its position. The
 * parse_args cases go through the fixture, which lexes the text, runs the parser and keeps the
 * error as message plus ` @ ` and place. The marker and keyword cases call their functions
 * directly on the fixture's tokens, to look at the cursor or the raw result afterwards.
 */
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

// `? Send` passes like `?Send` because the parser compares tokens, not spacing, while `?Send,`
// fails on the one token left over.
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

TEST(ParseArgs, SyncAndConditionalNotSend) {
  struct Case {
    const char* args;
    bool sync;
    const char* predicate;  // "" when none
  };
  const Case cases[] = {
      {"Sync", true, ""},
      {"?Send if unix", false, "unix"},
      {"?Send if all(feature = \"a\", not(target_family = \"wasm\"))", false,
       "all ( feature = \"a\" , not ( target_family = \"wasm\" ) )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto f = testing::fixture(c.args);
    std::optional<Args> args = f->parse(&parse_args);
    ASSERT_TRUE(args.has_value()) << f->error;
    // Holds for `Sync`, which never sets the flag, and for the conditional form, where parse_forms
    // clears what try_parse had set.
    EXPECT_FALSE(args->not_send);
    EXPECT_EQ(args->sync, c.sync);
    EXPECT_EQ(testing::token_texts(args->not_send_if), c.predicate);
  }
  // The forms that are not these are the one error, but for a predicate
  // that is none, at its tokens, and for `?Send` with `Sync`.
  const std::pair<const char*, const char*> errors[] = {
      {"Sync,", "expected #[corvelmanta] or #[corvelmanta(?Send)] @ call_site"},
      {"?Send if", "expected #[corvelmanta] or #[corvelmanta(?Send)] @ call_site"},
      {"Sync if unix", "expected #[corvelmanta] or #[corvelmanta(?Send)] @ call_site"},
      {"?Send if not(a, b)", "`not(..)` takes one cfg predicate @ 1:17"},
      {"?Send if not()", "unexpected end of input, expected a cfg predicate: `name`, `name = \"value\"`, `all(..)`, `any(..)` or `not(..)` @ 1:14"},
      {"?Send if feature = x", "expected a string literal @ 1:20"},
      {"?Send if a b", "expected the end of the cfg predicate @ 1:12"},
      {"?Send, Sync", "`?Send` and `Sync` contradict each other: a `Sync` future of this macro is `Send` too @ call_site"},
  };
  // Columns count from one over the whole argument text: in `?Send if not(a, b)` the predicate
  // starts at 10 and the refused `b` is at 17. For `not()` the error falls on the closing
  // parenthesis, at 14.
  for (const auto& [text, message] : errors) {
    SCOPED_TRACE(text);
    auto f = testing::fixture(text);
    EXPECT_FALSE(f->parse(&parse_args).has_value());
    EXPECT_EQ(f->error, message);
  }
}

TEST(ParseArgs, MarkersAlsoTakeSend) {
  for (const char* text : {"Send", "?Send", "Sync", "?Send if unix"}) {
    SCOPED_TRACE(text);
    auto f = testing::fixture(text);
    EXPECT_TRUE(parse_marker_args(f->lexed.tokens, token::Span(), token::Span()).ok());
  }
  // `Send Sync` is no contradiction, having no `?`, and fails because `Sync` is left over after
  // `Send`. The empty stream, fine on the item, is refused on a method.
  for (const char* text : {"", "?Sync", "Send Sync", "send"}) {
    SCOPED_TRACE(text);
    auto f = testing::fixture(text);
    Result<Args> args = parse_marker_args(f->lexed.tokens, token::Span(), token::Span());
    ASSERT_FALSE(args.ok());
    EXPECT_NE(args.error().message.find("on a method"), std::string::npos);
  }
}

TEST(ParseArgs, TryParseStopsAfterSend) {
  auto f = testing::fixture("?Send x");
  // try_parse is called on a cursor directly because `x` must stay unread for the last check to
  // see it.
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
  // Two spaces come before the word, so its span starts at column 3.
  EXPECT_EQ(f->at(send->span), "1:3");
  auto g = testing::fixture("Sync");
  syntax::Cursor in2(g->lexed.tokens);
  Result<kw::Send> bad = kw::parse_send(in2);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(g->describe(bad.error()), "expected `Send` @ 1:1");
}

}  // namespace
}  // namespace cm::args
