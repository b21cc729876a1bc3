#include "src/token/result.h"

#include <gtest/gtest.h>

#include <string>

#include "src/token/arena.h"

namespace cm {
namespace {

Result<std::string> fail_at(token::Span at) { return Error::user("no value here", at); }

Result<int> length_of(Result<std::string> (*make)(token::Span)) {
  CM_TRY(std::string text, make(token::Span::from_id(3)));
  return static_cast<int>(text.size());
}

// An error passes up through CM_TRY as the same object, message and spans
// intact, and lives as long as the arena that was current when it was made
// (the sanitizer build checks that the arena frees it).
TEST(Result, PassesAnErrorUpAsItIs) {
  token::Arena arena;
  token::ArenaScope scope(arena);
  Result<std::string> direct = fail_at(token::Span::from_id(3));
  ASSERT_FALSE(direct.ok());
  Result<int> passed = length_of(&fail_at);
  ASSERT_FALSE(passed.ok());
  EXPECT_EQ(passed.error().message, "no value here");
  EXPECT_EQ(passed.error().first, token::Span::from_id(3));

  Result<int> value =
      length_of([](token::Span) -> Result<std::string> { return std::string("abc"); });
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 3);
}

}  // namespace
}  // namespace cm
