// What the fuzz targets share: running an input on a thread with a big
// stack, invisible groups spelled in text, and failing loudly.
#ifndef CORVELMANTA_FUZZ_FUZZ_SUPPORT_H_
#define CORVELMANTA_FUZZ_FUZZ_SUPPORT_H_

#include <pthread.h>

#include <condition_variable>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "src/syntax/cursor.h"
#include "src/token/arena.h"
#include "src/token/token.h"

namespace cm::fuzz {

// The stack a fuzz input runs on: the adapter's own engine thread, 256 MiB.
// The parser stops at kMaxDepth levels of nesting and kMaxTreeDepth links
// of chains, and the deepest input those limits let through fits far
// within it even in this sanitized build (8,192 nested blocks, the
// costliest nesting, pass on 96 MiB). An overflow here is code that
// recurses without a depth guard, or a limit set too high.
constexpr size_t kBigStackBytes = size_t{256} << 20;

// Reports a broken property and stops the process so that libFuzzer keeps
// the input.
[[noreturn]] inline void fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("fuzz check failed: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::fflush(stderr);
  std::abort();
}

// Calls f() on a thread with a kBigStackBytes stack and waits for it. The
// thread is started once and kept: a new thread per input would cost more
// than most inputs do (AddressSanitizer clears the shadow of a whole stack
// for every thread it starts).
class BigStackWorker {
 public:
  static BigStackWorker& get() {
    // Never destroyed: the thread waits for work until the process ends.
    static BigStackWorker* worker = new BigStackWorker();
    return *worker;
  }

  template <class F>
  void run(F&& f) {
    std::function<void()> job(std::forward<F>(f));
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    wake_.notify_one();
    done_.wait(lock, [this] { return job_ == nullptr; });
  }

 private:
  BigStackWorker() {
    pthread_attr_t attr;
    pthread_t thread;
    bool started = pthread_attr_init(&attr) == 0 &&
                   pthread_attr_setstacksize(&attr, kBigStackBytes) == 0 &&
                   pthread_create(&thread, &attr, &BigStackWorker::loop, this) == 0;
    pthread_attr_destroy(&attr);
    if (!started) fail("cannot start a thread with a %zu-byte stack", kBigStackBytes);
    pthread_detach(thread);
  }

  static void* loop(void* self) {
    BigStackWorker& w = *static_cast<BigStackWorker*>(self);
    std::unique_lock<std::mutex> lock(w.mutex_);
    for (;;) {
      w.wake_.wait(lock, [&w] { return w.job_ != nullptr; });
      {
        // One arena per input, as the engine's entry has one per call.
        token::Arena arena;
        token::ArenaScope scope(arena);
        (*w.job_)();
      }
      w.job_ = nullptr;
      w.done_.notify_one();
    }
    return nullptr;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()>* job_ = nullptr;
};

template <class F>
void run_on_big_stack(F&& f) {
  BigStackWorker::get().run(std::forward<F>(f));
}

// Pushes entry `e` of `b` onto `sink` as it is (a close closes the
// innermost group the sink has open, invisible or not).
inline void push_entry(token::TokenSink& sink, const token::TokenBuffer& b,
                       const token::TokenEntry& e) {
  sink.push_entry(b, e);
}

// `stream` with every `$(...)` turned into an invisible group holding what
// the parentheses held, as a `macro_rules!` capture reaches a macro: the
// text `$(u8)` stands for «u8».
inline token::TokenStream with_invisible_groups(const token::TokenStream& stream, bool* changed) {
  const token::TokenBuffer& b = stream.buffer();
  token::TokenSink sink;
  *changed = false;
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const token::TokenEntry& e = b.entries[i];
    const token::TokenEntry* next = i + 1 < stream.end_index() ? &b.entries[i + 1] : nullptr;
    if (e.kind == token::TokenKind::Punct && e.ch == '$' && next != nullptr &&
        next->kind == token::TokenKind::Open &&
        static_cast<token::Delimiter>(next->flags) == token::Delimiter::Parenthesis) {
      sink.open(token::Delimiter::None, next->span);
      *changed = true;
      ++i;
      continue;
    }
    push_entry(sink, b, e);
  }
  return sink.finish();
}

// Whether `error` is the parser's nesting error: input deeper than the
// limit is a clean failure, whatever else the fuzz target checks.
inline bool is_depth_error(const Error& error) { return error.is_limit(); }

}  // namespace cm::fuzz

#endif  // CORVELMANTA_FUZZ_FUZZ_SUPPORT_H_
