// The two extern "C" functions of src/entry/wire.h: decode the adapter's
// records, run the invocation, encode the result. No exception leaves them.
#include <exception>
#include <new>

#include "src/entry/compile_error.h"
#include "src/entry/entry.h"
#include "src/entry/wire.h"
#include "src/entry/wire_codec.h"
#include "src/syntax/cursor.h"
#include "src/token/arena.h"
#include "src/token/base.h"

namespace cm::entry {
namespace {

// Static texts, for failures in which allocating may fail again.
constexpr char kOutOfMemory[] = "corvelmanta: out of memory";
constexpr char kUnknownException[] = "corvelmanta: internal error: unknown exception";

void set_static_panic(CmWireOut* out, const char* message, size_t message_len) noexcept {
  release(out);
  out->version = CM_WIRE_VERSION;
  out->status = CM_STATUS_PANIC;
  out->message = message;
  out->message_len = message_len;
}

// With a budget, the parser uses at most this much of the calling thread's
// stack, and builds trees no deeper than this, so that printing and walking
// them stays within a few tens of kilobytes more (freeing them costs no
// stack: the tree has no destructors). Measured (src/entry/limits_test.cpp
// and bench/run --parts stack, gcc 12 as build.rs compiles): the annotated
// items of the Rust tests use 14 KiB in all at most (the median one 12 KiB),
// a seventh of the budget, so real items run inline; a tree 160 deep costs
// the printer and the visitors at most 560 bytes a level, 88 KiB, and the
// deepest call the budget lets through uses 100 KiB in all (the walks run
// after the parser's frames are gone). Compiled at -O0 those walks cost
// 1.3 KiB a level, 208 KiB. rustc 1.95 calls attribute macros on its 8 MiB
// thread with about 600 KiB of it in use, so either figure leaves it
// megabytes; deeper input moves to a thread of its own at the cost of
// starting one.
constexpr size_t kBudgetStackBytes = 96 << 10;
constexpr uint32_t kBudgetTreeDepth = 160;

void expand(uint32_t version, uint32_t flags, const CmWireStream& args_wire,
            const CmWireStream& item_wire, CmWireOut* out) {
  // What this call makes outside the invocation's own arena (the error it
  // returns, say) lives here and goes when the call returns.
  token::Arena arena;
  token::ArenaScope scope(arena);
  if (version != CM_WIRE_VERSION) {
    encode_panic("corvelmanta: the adapter speaks wire version " + decimal(version) +
                     ", the engine version " + decimal(CM_WIRE_VERSION),
                 out);
    return;
  }
  Result<token::TokenStream> args = decode(args_wire);
  if (!args.ok()) return encode_panic(args.error().message, out);
  Result<token::TokenStream> item = decode(item_wire);
  if (!item.ok()) return encode_panic(item.error().message, out);
  // As a broken invariant fails (CM_CHECK): thrown, and caught in
  // engine_expand with every other exception.
  if ((flags & CM_RUN_FAIL_FOR_TEST) != 0) {
    internal_failure("failure asked for by CORVELMANTA_INTERNAL_ERROR_FOR_TEST");
  }

  // The compiler's stable interface cannot join spans.
  token::NoJoinHost host;
  syntax::ScopedStackBudget budget(kBudgetStackBytes, kBudgetTreeDepth,
                                   (flags & CM_RUN_STACK_BUDGET) != 0);
  Result<token::TokenStream> expanded = expand_invocation(*args, *item, host);
  if (budget.exceeded()) {
    release(out);
    out->version = CM_WIRE_VERSION;
    out->status = CM_STATUS_NEEDS_STACK;
    return;
  }
  token::TokenStream output;
  if (expanded.ok()) {
    output = *std::move(expanded);
  } else if (expanded.error().is_internal()) {
    return encode_panic(expanded.error().message, out);
  } else {
    output = compile_error_tokens(expanded.error());
  }
  InputTrees inputs(*args, *item);
  Status encoded = encode(output, inputs, out);
  if (!encoded.ok()) encode_panic(encoded.error().message, out);
}

}  // namespace
}  // namespace cm::entry

extern "C" void engine_expand(uint32_t version, uint32_t flags, const CmWireStream* args,
                              const CmWireStream* item, CmWireOut* out) noexcept {
  if (out == nullptr) return;
  // The adapter's struct is not assumed to be zeroed.
  *out = CmWireOut{};
  if (args == nullptr || item == nullptr) {
    static constexpr char kNullStream[] = "corvelmanta: internal error: null input stream";
    cm::entry::set_static_panic(out, kNullStream, sizeof(kNullStream) - 1);
    return;
  }
  try {
    cm::entry::expand(version, flags, *args, *item, out);
  } catch (const std::bad_alloc&) {
    cm::entry::set_static_panic(out, cm::entry::kOutOfMemory, sizeof(cm::entry::kOutOfMemory) - 1);
  } catch (const std::exception& e) {
    try {
      cm::entry::encode_panic(cm::Text("corvelmanta: internal error: ") + e.what(), out);
    } catch (...) {
      cm::entry::set_static_panic(out, cm::entry::kOutOfMemory,
                                  sizeof(cm::entry::kOutOfMemory) - 1);
    }
  } catch (...) {
    cm::entry::set_static_panic(out, cm::entry::kUnknownException,
                                sizeof(cm::entry::kUnknownException) - 1);
  }
}

extern "C" void engine_free(CmWireOut* out) noexcept {
  if (out != nullptr) cm::entry::release(out);
}
