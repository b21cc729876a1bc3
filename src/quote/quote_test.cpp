#include "src/quote/quote.h"

#include <gtest/gtest.h>

#include "src/syntax/parse.h"

namespace cm::quote {
namespace {

using token::Spacing;

// `..` as the lexer gives it before `:` (`..: u8`, a rest pattern in a
// parameter): both dots joint.
TokenStream joint_rest_pattern() {
  TokenSink sink;
  sink.push_punct('.', Spacing::Joint, Span());
  sink.push_punct('.', Spacing::Joint, Span());
  return sink.finish();
}

// A spliced value ends where it ends: its last mark, joint to what followed
// it in the user's code, must not glue to the template's next one.
TEST(Quote, SplicedValueDoesNotGlueToTheTemplate) {
  TokenStream rest = joint_rest_pattern();
  TokenStream tokens = quote(Span(), "let $0 = x;", {rest});
  ASSERT_EQ(tokens.entry_count(), 6u);
  EXPECT_EQ(tokens.buffer().entries[1].flags, 1);  // the first `.` stays joint
  EXPECT_EQ(tokens.buffer().entries[2].flags, 0);
  EXPECT_EQ(tokens.buffer().entries[3].ch, '=');
  Result<std::vector<syntax::Box<syntax::Stmt>>> parsed =
      parse_generated(tokens, &syntax::parse_stmts);
  EXPECT_TRUE(parsed.ok()) << parsed.error().message;
}

// A template is the engine's own text: one that names a value it was not
// given, or closes a group it did not open, is a bug, an internal failure.
TEST(Quote, MalformedTemplatesAreInternalFailures) {
  TokenStream one = joint_rest_pattern();
  EXPECT_THROW((void)quote(Span(), "f($1)", {one}), InternalFailure);
  EXPECT_THROW((void)quote(Span(), "f($)", {one}), InternalFailure);
  EXPECT_THROW((void)quote(Span(), "f())", {}), InternalFailure);
}

}  // namespace
}  // namespace cm::quote
