// The shapes of nesting and of chains the engine's limits are measured on,
// each as the body of an `async fn` in an annotated impl, n levels (or
// links) deep: before + unit * n + middle + close * n + after. Used by the
// limit tests (src/entry/limits_test.cpp) and by the stack report of the
// benchmarks (bench/stack_report.cpp).
#ifndef CORVELMANTA_TESTING_NESTING_SHAPES_H_
#define CORVELMANTA_TESTING_NESTING_SHAPES_H_

#include <cstdint>
#include <string>

namespace cm::testing {

struct Shape {
  const char* name;
  const char* before;
  const char* unit;
  const char* middle;
  const char* close;
  const char* after;
  // A chain (`a + b + ...`, `x.f().g()`), read in a loop, limited by
  // kMaxTreeDepth; otherwise nesting, limited by kMaxDepth.
  bool is_chain;

  std::string body(uint32_t n) const {
    std::string out = before;
    for (uint32_t i = 0; i < n; ++i) out += unit;
    out += middle;
    for (uint32_t i = 0; i < n; ++i) out += close;
    out += after;
    return out;
  }
};

// The item around every body.
constexpr char kShapeItemStart[] = "impl T for S { async fn f(&self) -> u8 { ";
constexpr char kShapeItemEnd[] = " } }";

inline std::string shape_item(const Shape& shape, uint32_t n) {
  return kShapeItemStart + shape.body(n) + kShapeItemEnd;
}

constexpr Shape kShapes[] = {
    {"parentheses", "", "(", "1", ")", "", false},
    {"blocks", "", "{ ", "1", " }", "", false},
    {"arrays", "", "[", "1", "]", "", false},
    {"calls", "", "f(", "1", ")", "", false},
    {"unary minus", "", "- ", "1", "", "", false},
    {"closures", "", "|x| ", "1", "", "", false},
    {"match arms", "", "match x { _ => ", "1", " }", "", false},
    {"if blocks", "", "if c { ", "1", " } else { 2 }", "", false},
    {"nested fns", "", "fn g() { ", "", " }", " 1", false},
    {"generic types", "let _: ", "Vec<", "u8", " >", " = loop {};", false},
    {"reference types", "let _: ", "& ", "u8", "", " = loop {};", false},
    {"tuple types", "let _: ", "(", "u8", ",)", " = loop {};", false},
    {"tuple patterns", "let ", "(", "x", ",)", " = loop {};", false},
    {"reference patterns", "let ", "& ", "x", "", " = loop {};", false},
    {"+ chain", "1", " + 1", "", "", "", true},
    {"method chain", "x", ".f()", "", "", "", true},
    {"else-if chain", "", "if c { 1 } else ", "{ 2 }", "", "", true},
    {"? chain", "x", "?", "", "", "", true},
};

}  // namespace cm::testing

#endif  // CORVELMANTA_TESTING_NESTING_SHAPES_H_
