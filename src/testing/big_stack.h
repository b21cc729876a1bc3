// Runs a piece of a test on a thread with a stack of a chosen size, for
// tests that build, print, walk or free trees deeper than the default
// stack allows (a 100,000-term `a + b + ...` is a left-deep tree that
// recursion over it goes down one frame per term).
#ifndef CORVELMANTA_TESTING_BIG_STACK_H_
#define CORVELMANTA_TESTING_BIG_STACK_H_

#include <pthread.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "src/token/arena.h"

namespace cm::testing {

// Calls fn(arg) on a new thread made with `attr` (which says where its
// stack is, or how large) and waits for it to return; false when the
// thread could not be started.
// The call uses the caller's current arena, so that what it parses outlives
// the thread (the caller waits, so the two never use it at once).
inline bool run_on_thread(pthread_attr_t* attr, void (*fn)(void*), void* arg) {
  struct Call {
    void (*fn)(void*);
    void* arg;
    token::Arena* arena;
  };
  Call call{fn, arg, &token::current_arena()};
  pthread_t thread;
  if (pthread_create(
          &thread, attr,
          [](void* p) -> void* {
            Call* c = static_cast<Call*>(p);
            token::ArenaScope scope(*c->arena);
            c->fn(c->arg);
            return nullptr;
          },
          &call) != 0) {
    return false;
  }
  pthread_join(thread, nullptr);
  return true;
}

// Calls fn(arg) on a new thread whose stack is `bytes` long and waits for
// it to return. A thread that cannot be started aborts the test binary:
// the test could not run at all.
inline void run_with_big_stack(size_t bytes, void (*fn)(void*), void* arg) {
  pthread_attr_t attr;
  bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, bytes) == 0 &&
                 run_on_thread(&attr, fn, arg);
  pthread_attr_destroy(&attr);
  if (!started) {
    std::fprintf(stderr, "run_with_big_stack: cannot start a thread with a %zu-byte stack\n",
                 bytes);
    std::abort();
  }
}

// The same for any callable: run_with_big_stack(256 << 20, [&] { ... }).
template <class F>
void run_with_big_stack(size_t bytes, F&& f) {
  run_with_big_stack(
      bytes, [](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); },
      const_cast<void*>(static_cast<const void*>(&f)));
}

}  // namespace cm::testing

#endif  // CORVELMANTA_TESTING_BIG_STACK_H_
