// The stack each level of nesting (or link of a chain) costs, phase by
// phase, for every shape the limit tests use (src/testing/nesting_shapes.h):
// parsing a file that holds the shape, printing the tree, walking it with
// the visitor, and freeing it. The figure is the slope between a shallow
// and a deep input, in bytes a level, on a painted stack
// (src/testing/stack_meter.h). It is what the limits in src/syntax/cursor.h
// and the budget in src/entry/engine.cpp are set from; bench/run's stack
// part builds this with the flags build.rs uses.
//
//   cm_stack_report
#include <cstdio>
#include <optional>
#include <string>

#include "src/syntax/cursor.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/syntax/visit.h"
#include "src/testing/nesting_shapes.h"
#include "src/testing/stack_meter.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"

namespace {

using cm::testing::Shape;
using cm::testing::StackMeter;

// The stack of each phase for one input.
struct Phases {
  size_t parse = 0;
  size_t print = 0;
  size_t visit = 0;
  size_t free = 0;
};

Phases measure_phases(StackMeter& meter, const Shape& shape, uint32_t n) {
  Phases out;
  cm::token::SourceMap map;
  cm::Result<cm::token::TokenStream> tokens =
      cm::token::lex_text(map, "shape.rs", cm::testing::shape_item(shape, n));
  if (!tokens.ok()) {
    std::fprintf(stderr, "%s: %s\n", shape.name, tokens.error().message.c_str());
    return out;
  }
  std::optional<cm::syntax::File> file;
  out.parse = meter.measure([&] {
    cm::Result<cm::syntax::File> parsed =
        cm::syntax::parse_all<cm::syntax::File>(*tokens, &cm::syntax::parse_file);
    if (parsed.ok()) file.emplace(std::move(*parsed));
  });
  if (!file) {
    std::fprintf(stderr, "%s: %u levels do not parse\n", shape.name, n);
    return out;
  }
  out.print = meter.measure([&] { (void)cm::syntax::to_tokens(*file); });
  out.visit = meter.measure([&] {
    cm::syntax::VisitorMut walk;
    walk.visit_file(*file);
  });
  out.free = meter.measure([&] { file.reset(); });
  return out;
}

}  // namespace

int main() {
  StackMeter meter(size_t{64} << 20);
  constexpr uint32_t kLow = 50;
  constexpr uint32_t kHigh = 550;
  std::printf("%-18s %7s %7s %7s %7s   (bytes per level or link, %u to %u)\n", "shape", "parse",
              "print", "visit", "free", kLow, kHigh);
  for (const Shape& shape : cm::testing::kShapes) {
    Phases low = measure_phases(meter, shape, kLow);
    Phases high = measure_phases(meter, shape, kHigh);
    auto slope = [](size_t a, size_t b) {
      return b > a ? static_cast<double>(b - a) / (kHigh - kLow) : 0.0;
    };
    std::printf("%-18s %7.0f %7.0f %7.0f %7.0f\n", shape.name, slope(low.parse, high.parse),
                slope(low.print, high.print), slope(low.visit, high.visit),
                slope(low.free, high.free));
  }
  return 0;
}
