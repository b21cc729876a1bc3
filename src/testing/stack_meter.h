// Measures the most stack a piece of code uses: runs it on a thread whose
// stack this header allocates and paints with a pattern, then looks for the
// deepest word the pattern no longer holds. Used by the unit tests that pin
// the stack cost of the parser, printer and visitors, by the stack
// measurement tool and by the fuzz targets, which check that a call within
// the engine's stack budget stays within it.
//
// The figure is the depth below the thread's entry; the thread's own setup
// (its descriptor and TLS, which glibc keeps at the top of a caller-given
// stack) is measured once by running nothing and taken off. A stack that
// overflows hits a guard page below it and the process dies with SIGSEGV, as
// it would in the compiler.
#ifndef CORVELMANTA_TESTING_STACK_METER_H_
#define CORVELMANTA_TESTING_STACK_METER_H_

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "src/testing/big_stack.h"

// The painting and the scan touch the stack outside what AddressSanitizer
// knows of, and run over megabytes: neither checked nor traced for coverage.
#if defined(__clang__)
#define CM_STACK_METER_RAW __attribute__((no_sanitize("address", "coverage")))
#else
#define CM_STACK_METER_RAW __attribute__((no_sanitize_address))
#endif

namespace cm::testing {

class StackMeter {
 public:
  // A thread stack of `bytes` (rounded up to pages) with a guard page below.
  explicit StackMeter(size_t bytes) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    bytes_ = (bytes + page - 1) / page * page;
    guard_ = page;
    void* p = mmap(nullptr, bytes_ + guard_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
      std::fprintf(stderr, "StackMeter: cannot map a %zu-byte stack\n", bytes_);
      std::abort();
    }
    mapping_ = static_cast<unsigned char*>(p);
    mprotect(mapping_, guard_, PROT_NONE);
    baseline_ = measure([] {});
  }
  ~StackMeter() { munmap(mapping_, bytes_ + guard_); }
  StackMeter(const StackMeter&) = delete;
  StackMeter& operator=(const StackMeter&) = delete;

  size_t size() const { return bytes_; }

  // Runs f() on the painted stack and returns the bytes of stack it used.
  template <class F>
  size_t measure(F&& f) {
    using Fn = std::remove_reference_t<F>;
    paint();
    run([](void* p) { (*static_cast<Fn*>(p))(); }, const_cast<void*>(static_cast<const void*>(&f)));
    size_t used = touched();
    return used > baseline_ ? used - baseline_ : 0;
  }

 private:
  static constexpr uint64_t kPattern = 0x5ca1ab1e0ddba11ull;

  unsigned char* stack() const { return mapping_ + guard_; }

  // Only the words the last run overwrote need painting again; the first
  // run paints everything.
  CM_STACK_METER_RAW void paint() {
    size_t from = painted_all_ ? bytes_ - last_touched_ : 0;
    uint64_t* words = reinterpret_cast<uint64_t*>(stack());
    for (size_t i = from / 8; i < bytes_ / 8; ++i) words[i] = kPattern;
    painted_all_ = true;
  }

  // Bytes from the top of the stack down to the deepest overwritten word.
  CM_STACK_METER_RAW size_t touched() {
    const uint64_t* words = reinterpret_cast<const uint64_t*>(stack());
    size_t i = 0;
    while (i < bytes_ / 8 && words[i] == kPattern) ++i;
    last_touched_ = bytes_ - i * 8;
    return last_touched_;
  }

  void run(void (*fn)(void*), void* arg) {
    pthread_attr_t attr;
    bool started = pthread_attr_init(&attr) == 0 &&
                   pthread_attr_setstack(&attr, stack(), bytes_) == 0 &&
                   run_on_thread(&attr, fn, arg);
    pthread_attr_destroy(&attr);
    if (!started) {
      std::fprintf(stderr, "StackMeter: cannot start a thread on a %zu-byte stack\n", bytes_);
      std::abort();
    }
  }

  unsigned char* mapping_ = nullptr;
  size_t bytes_ = 0;
  size_t guard_ = 0;
  size_t baseline_ = 0;
  size_t last_touched_ = 0;
  bool painted_all_ = false;
};

}  // namespace cm::testing

#endif  // CORVELMANTA_TESTING_STACK_METER_H_
