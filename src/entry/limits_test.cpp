// The engine's limits at its entry, for every shape of nesting and chain:
//   - the deepest input the parser lets through expands, and one level more
//     is the user error "nesting exceeds the limit of N levels" at the
//     crossing token (N is kMaxDepth, or kMaxTreeDepth for a chain);
//   - the whole call on that deepest input fits the adapter's 256 MiB engine
//     thread with room to spare;
//   - a call under the stack budget (the compiler's own thread) either asks
//     for a stack of its own or stays within kInlineStackBound, and the
//     annotated items of the Rust tests all run within the budget.
// Stack is measured on a painted stack (src/testing/stack_meter.h).
// CM_STACK_REPORT=1 prints the figures; the cost of each level in each phase
// (parse, print, visit, free) is the benchmarks' (bench/stack_report.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "src/entry/entry.h"
#include "src/entry/wire.h"
#include "src/syntax/cursor.h"
#include "src/testing/nesting_shapes.h"
#include "src/testing/stack_meter.h"
#include "src/testing/testing.h"
#include "src/testing/wire_input.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"

namespace cm::entry {
namespace {

using testing::StackMeter;
using token::TokenStream;

using testing::kShapeItemStart;
using testing::kShapes;
using testing::Shape;

struct Lexed {
  token::SourceMap map;
  TokenStream tokens;
};

Lexed lex(const std::string& text) {
  Lexed out;
  Result<TokenStream> tokens = token::lex_text(out.map, "limits.rs", text);
  EXPECT_TRUE(tokens.ok()) << tokens.error().message;
  if (tokens.ok()) out.tokens = *tokens;
  return out;
}

Lexed lex_shape(const Shape& shape, uint32_t n) { return lex(testing::shape_item(shape, n)); }

bool report() {
  const char* v = std::getenv("CM_STACK_REPORT");
  return v != nullptr && std::string(v) == "1";
}

// The adapter's engine thread (ENGINE_STACK_BYTES in lib.rs).
constexpr size_t kEngineThreadBytes = size_t{256} << 20;

// The whole call on the deepest input may use this share of the engine
// thread: a quarter, for compilers that build bigger frames than the one
// measuring. AddressSanitizer makes frames five to thirty times bigger (a
// chain link costs the printer 1.4 KiB, not 48 bytes); the sanitizer build
// only has to fit.
#ifdef CM_TESTING_ASAN
constexpr size_t kEngineThreadShare = 1;
#else
constexpr size_t kEngineThreadShare = 4;
#endif

// What expand_invocation answered: nothing or the error, and the stack the
// call used.
struct Expansion {
  std::optional<Error> error;
  size_t stack = 0;

  bool ok() const { return !error; }
};

Expansion expand_on(StackMeter& meter, Lexed& lexed) {
  Expansion out;
  TokenStream no_args;
  out.stack = meter.measure([&] {
    Result<TokenStream> result = expand_invocation(no_args, lexed.tokens, lexed.map);
    if (!result.ok()) out.error = result.error();
  });
  return out;
}

std::string error_of(const Expansion& e, const token::SourceMap& map) {
  if (e.ok()) return "no error";
  std::optional<token::SourceMap::Range> at = map.range(e.error->first);
  return e.error->message + " @ " + (at ? std::to_string(at->begin) : "call site");
}

TEST(Limits, DeepestInputExpandsAndOneLevelMoreIsTheNestingError) {
  StackMeter meter(kEngineThreadBytes);
  if (report()) std::printf("%-18s %8s %12s %10s\n", "shape", "deepest", "stack", "per level");
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const uint32_t limit = shape.is_chain ? syntax::kMaxTreeDepth : syntax::kMaxDepth;
    const std::string message = "nesting exceeds the limit of " + std::to_string(limit) + " levels";
    const size_t first_unit = sizeof(kShapeItemStart) - 1 + std::string(shape.before).size();
    const size_t unit = std::string(shape.unit).size();

    // Past the limit, the error is at the unit that crosses it: the units
    // before it fit, or all of them but the last when it is the token after
    // the innermost unit that crosses.
    Lexed over = lex_shape(shape, limit + 8);
    Expansion past = expand_on(meter, over);
    ASSERT_FALSE(past.ok());
    ASSERT_EQ(past.error->message, message);
    std::optional<token::SourceMap::Range> at = over.map.range(past.error->first);
    ASSERT_TRUE(at && at->begin >= first_unit);
    uint32_t deepest = static_cast<uint32_t>((at->begin - first_unit) / unit);
    ASSERT_GT(deepest, limit / 4);

    Lexed fits = lex_shape(shape, deepest);
    Expansion ok = expand_on(meter, fits);
    if (!ok.ok()) {
      --deepest;
      fits = lex_shape(shape, deepest);
      ok = expand_on(meter, fits);
    }
    EXPECT_TRUE(ok.ok()) << deepest << " levels: " << error_of(ok, fits.map);
    EXPECT_LE(ok.stack, kEngineThreadBytes / kEngineThreadShare) << deepest << " levels";

    Lexed one_more = lex_shape(shape, deepest + 1);
    Expansion crossing = expand_on(meter, one_more);
    EXPECT_EQ(error_of(crossing, one_more.map), message + " @ " + std::to_string(at->begin));
    if (report()) {
      std::printf("%-18s %8u %12zu %10.0f\n", shape.name, deepest, ok.stack,
                  static_cast<double>(ok.stack) / deepest);
    }
  }
}

// engine_expand with CM_RUN_STACK_BUDGET, as the adapter calls it on the
// compiler's thread: the status and the stack the call used.
struct BudgetedCall {
  uint32_t status = 0;
  size_t stack = 0;
};

BudgetedCall call_with_budget(StackMeter& meter, const TokenStream& args, const TokenStream& item) {
  testing::WireInput input(args, item);
  CmWireStream a = input.args_view();
  CmWireStream i = input.item_view();
  testing::EngineCall call;
  BudgetedCall out;
  out.stack = meter.measure(
      [&] { engine_expand(CM_WIRE_VERSION, CM_RUN_STACK_BUDGET, &a, &i, &call.out); });
  out.status = call.out.status;
  return out;
}

TEST(StackUsage, TypicalItemsRunWithinTheBudget) {
  StackMeter meter(2 * testing::kInlineStackBound);
  std::vector<std::string> files = testing::typical_item_files();
  ASSERT_GE(files.size(), 20u);
  std::vector<size_t> used;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string text = testing::read_file(file);
    size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos);
    Lexed args = lex(text.substr(0, newline));
    Lexed item = lex(text.substr(newline + 1));
    BudgetedCall call = call_with_budget(meter, args.tokens, item.tokens);
    EXPECT_EQ(call.status, static_cast<uint32_t>(CM_STATUS_OK));
    EXPECT_LE(call.stack, testing::kInlineStackBound);
    used.push_back(call.stack);
  }
  std::sort(used.begin(), used.end());
  if (report()) {
    std::printf("budgeted calls on %zu typical items: median %zu, most %zu bytes of stack\n",
                used.size(), used[used.size() / 2], used.back());
  }
}

// The deepest input of each shape that the budget still takes inline
// (deeper input answers CM_STATUS_NEEDS_STACK) stays within the bound.
TEST(StackUsage, DeepestInlineCallStaysWithinTheBound) {
  StackMeter meter(2 * testing::kInlineStackBound);
  TokenStream no_args;
  size_t most = 0;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    uint32_t inline_n = 0;
    BudgetedCall deepest;
    for (uint32_t n = 1; n <= 400; ++n) {
      Lexed item = lex_shape(shape, n);
      BudgetedCall call = call_with_budget(meter, no_args, item.tokens);
      if (call.status == CM_STATUS_NEEDS_STACK) break;
      ASSERT_EQ(call.status, static_cast<uint32_t>(CM_STATUS_OK)) << n;
      inline_n = n;
      deepest = call;
    }
    EXPECT_GT(inline_n, 4u);
    EXPECT_LT(inline_n, 400u);
    EXPECT_LE(deepest.stack, testing::kInlineStackBound) << inline_n << " levels";
    most = std::max(most, deepest.stack);
    if (report()) {
      std::printf("%-18s inline up to %3u levels, %7zu bytes of stack\n", shape.name, inline_n,
                  deepest.stack);
    }
  }
  if (report()) std::printf("the most stack a budgeted call used: %zu bytes\n", most);
}

}  // namespace
}  // namespace cm::entry
