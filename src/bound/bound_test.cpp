/*
 * Checks how has_bound reads a parsed bound list and which tokens spanned_path builds. Each table
 * row goes through a fixture and the bounds parser, and the result is then asked about Send and
 * Sync separately. Only the text of the row is there to go by, so the spelling of a path decides
 * the match.
 */
#include "src/bound/bound.h"

#include <gtest/gtest.h>

#include "src/syntax/parse.h"
#include "src/testing/syntax_testing.h"

namespace cm::bound {
namespace {

struct BoundCase {
  const char* supertraits;
  bool send;
  bool sync;
};

// `::Send` fails although bare `Send` matches, while the full core or std path matches with or
// without its leading `::`. Generic arguments rule out `Send<T>` but not `core::marker::Send<T>`.
constexpr BoundCase kCases[] = {
    {"Send", true, false},
    {"Sync + Send", true, true},
    {"::core::marker::Send", true, false},
    {"core::marker::Send", true, false},
    {"std::marker::Send", true, false},
    {"::std::marker::Sync", false, true},
    {"::Send", false, false},
    {"marker::Send", false, false},
    {"alloc::marker::Send", false, false},
    {"Send<T>", false, false},
    {"core::Send", false, false},
    {"core::marker::Send<T>", true, false},
    {"send", false, false},
    {"'static", false, false},
    {"?Send", true, false},
    {"(Send)", true, false},
    {"for<'a> Send", true, false},
    {"Clone + 'static + Sync", false, true},
};

TEST(HasBound, RecognisesTheAutoTraits) {
  for (const BoundCase& c : kCases) {
    SCOPED_TRACE(c.supertraits);
    auto f = testing::fixture(c.supertraits);
    auto bounds = f->parse(&syntax::parse_type_param_bounds);
    ASSERT_TRUE(bounds.has_value()) << f->error;
    EXPECT_EQ(has_bound(*bounds, InferredBound::Send), c.send);
    EXPECT_EQ(has_bound(*bounds, InferredBound::Sync), c.sync);
  }
  EXPECT_FALSE(has_bound({}, InferredBound::Send));
}

TEST(SpannedPath, NineTokensAtOneSpan) {
  testing::Lexed lexed = testing::lex_for_test("x");
  token::Span span = lexed.tokens.buffer().entries[0].span;
  token::TokenStream path = spanned_path(InferredBound::Sync, span);
  EXPECT_EQ(token::to_string(path), ":: core :: marker :: Sync");
  // Each `::` is two punctuation tokens, so three separators and three names give 3 * 2 + 3 = 9
  // entries.
  ASSERT_EQ(path.entry_count(), 9u);
  for (uint32_t i = path.begin_index(); i < path.end_index(); ++i) {
    EXPECT_EQ(path.buffer().entries[i].span, span);
  }
  EXPECT_STREQ(as_str(InferredBound::Send), "Send");
  EXPECT_STREQ(as_str(InferredBound::Sync), "Sync");
}

}  // namespace
}  // namespace cm::bound
