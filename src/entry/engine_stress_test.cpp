// engine_expand called thousands of times in one process, as the compiler
// calls it for every annotated item of a big crate: by the time engine_free
// has released a call's answer, every allocation the call made is freed.
// The test binary's operator new and delete count the allocations alive
// (the engine allocates through them alone); LeakSanitizer, in the
// sanitizer build, checks that nothing at all is left at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "src/entry/wire.h"
#include "src/testing/testing.h"
#include "src/testing/wire_input.h"
#include "src/token/arena.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#include "src/token/token.h"

namespace {
std::atomic<long> g_live_allocations{0};

void* counted_new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  g_live_allocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void counted_delete(void* p) noexcept {
  if (p == nullptr) return;
  g_live_allocations.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }

namespace cm::entry {
namespace {

using token::TokenStream;

struct Invocation {
  token::SourceMap map;
  TokenStream args;
  TokenStream item;
};

// The annotated items of the Rust tests, as the fuzz corpus holds them: the
// attribute's arguments on the first line, the item after it.
std::vector<Invocation> typical_invocations() {
  std::vector<std::string> files = testing::typical_item_files();
  std::vector<Invocation> out(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::string all = testing::read_file(files[i]);
    size_t newline = all.find('\n');
    std::string args = newline == std::string::npos ? "" : all.substr(0, newline);
    std::string item = newline == std::string::npos ? all : all.substr(newline + 1);
    Result<TokenStream> a = token::lex_text(out[i].map, "args.rs", args);
    Result<TokenStream> b = token::lex_text(out[i].map, "item.rs", item);
    EXPECT_TRUE(a.ok() && b.ok()) << files[i];
    if (a.ok()) out[i].args = *a;
    if (b.ok()) out[i].item = *b;
  }
  return out;
}

// Runs one invocation through engine_expand as the adapter does: with the
// budget, and again without it when the engine asks for a stack.
void expand_once(const testing::WireInput& input) {
  CmWireStream args = input.args_view();
  CmWireStream item = input.item_view();
  for (uint32_t flags : {uint32_t{CM_RUN_STACK_BUDGET}, uint32_t{0}}) {
    testing::EngineCall call;
    engine_expand(CM_WIRE_VERSION, flags, &args, &item, &call.out);
    ASSERT_NE(call.out.status, static_cast<uint32_t>(CM_STATUS_PANIC))
        << std::string(call.out.message, call.out.message_len);
    if (call.out.status != CM_STATUS_NEEDS_STACK) break;
  }
}

// Each item is expanded 25 times, and after the calls and their
// engine_free the allocations alive are as many as before them, but for the
// arena chunks the thread keeps for its next calls: as many after one call
// as after all of them, and none once released. With every item of the Rust
// tests, that is over 2,000 calls.
TEST(EngineStress, ThousandsOfCallsFreeEverythingTheyAllocate) {
  std::vector<Invocation> invocations = typical_invocations();
  ASSERT_GE(invocations.size(), 20u);
  size_t calls = 0;
  for (const Invocation& invocation : invocations) {
    testing::WireInput input(invocation.args, invocation.item);
    token::release_spare_chunks();
    long before = g_live_allocations.load();
    expand_once(input);
    long after_one = g_live_allocations.load();
    for (int i = 1; i < 25; ++i) expand_once(input);
    calls += 25;
    EXPECT_EQ(g_live_allocations.load(), after_one) << token::to_string(invocation.item);
    token::release_spare_chunks();
    EXPECT_EQ(g_live_allocations.load(), before) << token::to_string(invocation.item);
  }
  EXPECT_GE(calls, 2000u);
}

}  // namespace
}  // namespace cm::entry
