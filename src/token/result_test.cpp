#include "src/token/result.h"

#include <gtest/gtest.h>

#include <string>

namespace cm {
namespace {

// Counts the values alive, to see each destroyed exactly once.
struct Counted {
  static int alive;
  std::string text;
  explicit Counted(std::string t) : text(std::move(t)) { ++alive; }
  Counted(Counted&& other) noexcept : text(std::move(other.text)) { ++alive; }
  ~Counted() { --alive; }
};
int Counted::alive = 0;

Result<Counted> pass_on(Result<Counted> r) { return r; }

// Moving a Result, as returning one by value may, leaves the moved-from
// side with nothing to destroy, for a value and for an error alike.
TEST(Result, MovesDestroyEachValueOnce) {
  {
    Result<Counted> value = pass_on(Counted("v"));
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value->text, "v");
    Result<Counted> error = pass_on(Error::user("e", token::Span()));
    ASSERT_FALSE(error.ok());
    EXPECT_EQ(error.error().message, "e");
    Result<Counted> moved(std::move(error));
    EXPECT_FALSE(moved.ok());
    EXPECT_EQ(Counted::alive, 1);
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
}  // namespace cm
