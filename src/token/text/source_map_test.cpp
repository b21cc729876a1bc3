/*
 * Checks that spans made from byte offsets come back as the right lines and character columns, and
 * that joins cover both spans or fail. The cases build a map from small literal texts, make spans
 * by hand-counted byte offsets and compare the printed form. Changing a text therefore means
 * recounting the offsets that follow the change.
 */
#include "src/token/text/source_map.h"

#include <gtest/gtest.h>

#include <string>

namespace cm::token {
namespace {

TEST(SourceMap, DescribesSpansInLinesAndCharacterColumns) {
  SourceMap map;
  // Line 2 has two-, three- and four-byte characters before `x`.
  uint32_t f = map.add_file("a.rs", "fn f() {\n  é中😀 x\n}");
  struct Case {
    uint32_t begin;
    uint32_t end;
    const char* described;
  };
  const Case cases[] = {
      {0, 2, "1:1-1:3"},     // `fn`
      {7, 8, "1:8-1:9"},     // `{`
      {8, 9, "1:9-2:1"},     // the line break
      {11, 13, "2:3-2:4"},   // `é`
      {13, 16, "2:4-2:5"},   // `中`
      {16, 20, "2:5-2:6"},   // `😀`
      {21, 22, "2:7-2:8"},   // `x`
      {7, 24, "1:8-3:2"},    // the braces and all between
      {24, 24, "3:2-3:2"},   // the end of the text
  };
  for (const Case& c : cases) {
    // Puts the expected text into a failure's message, which tells the table's rows apart.
    SCOPED_TRACE(c.described);
    Span s = map.make_span(f, c.begin, c.end);
    EXPECT_EQ(map.describe(s), c.described);
  }
}

TEST(SourceMap, LocationNamesTheFile) {
  SourceMap map;
  // Takes index 0, so the span below must use the index that add_file returned for the second
  // file.
  map.add_file("a.rs", "x");
  uint32_t b = map.add_file("dir/b.rs", "\n\n  é y");
  Span s = map.make_span(b, 7, 8);  // `y`
  EXPECT_EQ(map.location(s), "dir/b.rs:3:5");
  EXPECT_EQ(map.start(s).line, 3u);
  EXPECT_EQ(map.end(s).column, 6u);
  EXPECT_EQ(map.location(Span::call_site()), "call_site");
}

TEST(SourceMap, FlagsMixedSiteAndCallSite) {
  SourceMap map;
  uint32_t f = map.add_file("a.rs", "abc");
  Span s = map.make_span(f, 1, 2);
  EXPECT_EQ(map.describe(s.mixed_site_located_at()), "1:2-1:3 mixed");
  EXPECT_EQ(map.describe(Span::call_site()), "call_site");
  EXPECT_EQ(map.describe(Span::call_site().mixed_site_located_at()), "call_site mixed");
  EXPECT_FALSE(map.range(Span::call_site()).has_value());
  // The flag changes how a span is described, not the bytes it stands for.
  std::optional<SourceMap::Range> r = map.range(s.mixed_site_located_at());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->begin, 1u);
  EXPECT_EQ(r->end, 2u);
}

TEST(SourceMap, JoinsSpansOfOneFile) {
  SourceMap map;
  uint32_t f = map.add_file("a.rs", "let x = 1;\nlet y = 2;");
  uint32_t g = map.add_file("b.rs", "z");
  Span let_x = map.make_span(f, 0, 3);
  // The `2`: the second line starts at byte 11, so byte 19 is column 9 and the end is column 10.
  Span two = map.make_span(f, 19, 20);
  Optional<Span> joined = map.join(let_x, two);
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(map.describe(*joined), "1:1-2:10");
  // Order does not matter, and a span inside the other gives the outer one.
  Optional<Span> reversed = map.join(two, let_x);
  ASSERT_TRUE(reversed.has_value());
  EXPECT_EQ(map.describe(*reversed), "1:1-2:10");
  Optional<Span> inside = map.join(*joined, map.make_span(f, 4, 5));
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(map.describe(*inside), "1:1-2:10");

  // A join fails across files, and also when either side is the call site.
  EXPECT_FALSE(map.join(let_x, map.make_span(g, 0, 1)).has_value());
  EXPECT_FALSE(map.join(let_x, Span::call_site()).has_value());
  EXPECT_FALSE(map.join(Span::call_site(), let_x).has_value());
}

TEST(SourceMap, ByteOrderMarkIsNoColumn) {
  SourceMap map;
  uint32_t f = map.add_file("a.rs", "\xEF\xBB\xBF" "fn x\nfn");
  EXPECT_EQ(map.describe(map.make_span(f, 3, 5)), "1:1-1:3");
  EXPECT_EQ(map.describe(map.make_span(f, 8, 10)), "2:1-2:3");
}

TEST(SourceMap, ColumnsOnALongLineStayCheap) {
  // One line of 200,000 two-byte characters: every column is a count of
  // characters, found without rescanning the line.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "é";
  SourceMap map;
  uint32_t f = map.add_file("a.rs", text);
  for (uint32_t i = 0; i < 200000; i += 1) {
    LineColumn at = map.start(map.make_span(f, 2 * i, 2 * i + 2));
    // Character i starts at byte 2 * i with i continuation bytes before it, so its column is 2i -
    // i + 1.
    ASSERT_EQ(at.column, i + 1);
  }
}

}  // namespace
}  // namespace cm::token
