#include "src/token/base.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace cm {
namespace {

// Str's searches and order agree with std::string_view's on the cases
// where they differ most easily: empty texts, a needle at the very end, a
// prefix that sorts first, bytes above 0x7F.
TEST(Str, SearchesAndOrdersAsStringView) {
  const char* texts[] = {"", "a", "ab", "ba", "abc", "{self", "x{self}", "\xC3\xA9t\xC3\xA9", "aa"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      SCOPED_TRACE(std::string(a) + " | " + b);
      std::string_view sa(a), sb(b);
      Str ca(a), cb(b);
      EXPECT_EQ(ca.find(cb), sa.find(sb));
      EXPECT_EQ(ca.find_first_of(cb), sa.find_first_of(sb));
      EXPECT_EQ(ca == cb, sa == sb);
      EXPECT_EQ(ca < cb, sa < sb);
      EXPECT_EQ(ca.compare(cb) < 0, sa.compare(sb) < 0);
      EXPECT_EQ(ca.compare(cb) == 0, sa.compare(sb) == 0);
      EXPECT_EQ(ca.starts_with(cb), sa.substr(0, sb.size()) == sb);
    }
    std::string_view sa(a);
    Str ca(a);
    EXPECT_EQ(ca.rfind('a'), sa.rfind('a'));
    EXPECT_EQ(ca.find('b', 1), sa.find('b', 1));
    EXPECT_EQ(std::string(ca.substr(1)), std::string(sa.substr(sa.empty() ? 0 : 1)));
  }
  // Past the end clamps instead of throwing.
  EXPECT_TRUE(Str("ab").substr(5).empty());
  EXPECT_EQ(Str("abc").substr(1, 1), "b");
}

// Appending a text's own bytes, and pushing a vector's own element, while
// they grow: the source moves with the storage.
TEST(Text, AppendsItsOwnBytesAcrossGrowth) {
  Text t("0123456789abcdef");  // past the first capacity
  for (int i = 0; i < 6; ++i) t.append(t.view().substr(1));
  std::string expect = "0123456789abcdef";
  for (int i = 0; i < 6; ++i) expect += expect.substr(1);
  EXPECT_EQ(std::string(t), expect);
  EXPECT_EQ(std::strlen(t.c_str()), expect.size());

  Text empty;
  EXPECT_STREQ(empty.c_str(), "");
  empty.append("");
  empty.clear();
  EXPECT_TRUE(empty.empty());
  Text moved = std::move(t);
  EXPECT_EQ(moved.size(), expect.size());
  t = "reused after a move";
  EXPECT_EQ(t, "reused after a move");
  EXPECT_EQ("`" + Text("fn") + "` " + 'x', "`fn` x");
}

TEST(Text, WritesIntegersInDecimal) {
  EXPECT_EQ(decimal(0), "0");
  EXPECT_EQ(decimal(7), "7");
  EXPECT_EQ(decimal(1234567890), "1234567890");
  EXPECT_EQ(decimal(18446744073709551615u), "18446744073709551615");
}

TEST(Vec, KeepsElementsThatOwnStorageAcrossGrowth) {
  Vec<Text> names;
  names.push_back("first, and longer than a small text");
  for (int i = 0; i < 40; ++i) names.push_back(names[0]);  // an element of its own
  ASSERT_EQ(names.size(), 41u);
  EXPECT_EQ(names[40], "first, and longer than a small text");
  names.insert(names.begin() + 1, Text("second"));
  EXPECT_EQ(names[1], "second");
  EXPECT_EQ(names[2], names[0]);
  Vec<Text> copy = names;
  names.clear();
  EXPECT_EQ(copy.size(), 42u);
  EXPECT_EQ(copy.back(), copy[0]);

  Vec<uint32_t> zeros(5);
  for (uint32_t z : zeros) EXPECT_EQ(z, 0u);
  zeros.assign(3, 0xFFFFFFFFu);
  ASSERT_EQ(zeros.size(), 3u);
  EXPECT_EQ(zeros[2], 0xFFFFFFFFu);
  zeros.resize(6);
  EXPECT_EQ(zeros[5], 0u);
  Vec<int> ints = {3, 1, 2};
  for (int i = 0; i < 100; ++i) ints.push_back(ints[i]);
  EXPECT_EQ(ints[101], 2);  // the pattern 3 1 2, repeated
  EXPECT_EQ(ints[102], 3);
}

TEST(Optional, ResetLetsGoOfWhatItHeld) {
  Optional<Text> name;
  EXPECT_FALSE(name.has_value());
  EXPECT_TRUE(name == nullopt);
  name = Text("a name long enough to be on the heap");
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "a name long enough to be on the heap");
  name.reset();
  EXPECT_FALSE(name.has_value());
  EXPECT_TRUE(name->empty());
  EXPECT_EQ(Optional<int>(3), Optional<int>(3));
  EXPECT_NE(Optional<int>(3), Optional<int>());
  EXPECT_EQ(Optional<int>().value_or(4), 4);
}

}  // namespace
}  // namespace cm
