// The memory of one macro invocation: syntax nodes, the lists they hold and
// the text of names the engine makes, bump-allocated in large chunks and
// released all at once.
//
// Nothing allocated here has a destructor that needs to run: whatever is
// made in an arena is trivially destructible (make_box and List check it
// at compile time). The exceptions are few and rare, and registered: the
// token buffers the nodes point into, which the arena keeps alive (`keep`),
// and the errors that Results point to (`make_finalized`).
//
// An arena reaches the code that allocates through the thread's current
// scope: an ArenaScope makes its arena current on its thread for as long as
// it lives, and the innermost scope wins. The engine's entry opens one per
// invocation, so two invocations, on one thread or two, never share an
// arena. Outside every scope the thread's own arena serves, freed when the
// thread ends: the tests and tools that parse without the entry use it.
//
// This module knows nothing of syntax.
#ifndef CORVELMANTA_TOKEN_ARENA_H_
#define CORVELMANTA_TOKEN_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "src/token/base.h"

namespace cm::token {

class BufferRef;

class Arena {
 public:
  // An arena's chunks go, when it dies, to its thread's spares, for the
  // next arena of the thread to take (arena.cpp), or back to the heap.
  enum class Spares { Keep, Free };
  Arena() = default;
  // The thread's own arena (current_arena) frees them: it dies as the
  // thread ends, maybe after the spares have.
  explicit Arena(Spares spares) : spares_(spares) {}
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `bytes` of memory aligned to kAlign, uninitialized. Never null: an
  // exhausted heap throws std::bad_alloc, as operator new does.
  void* allocate(size_t bytes) {
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (bytes > static_cast<size_t>(end_ - next_)) return allocate_slow(bytes);
    void* p = next_;
    next_ += bytes;
    return p;
  }

  // Grows the block at `p` of `old_bytes` to `new_bytes` where it stands,
  // when it is the last block allocated and the chunk has room; returns
  // whether it did. Lists grow this way without copying.
  bool extend(void* p, size_t old_bytes, size_t new_bytes) {
    old_bytes = (old_bytes + kAlign - 1) & ~(kAlign - 1);
    new_bytes = (new_bytes + kAlign - 1) & ~(kAlign - 1);
    if (static_cast<char*>(p) + old_bytes != next_) return false;
    if (new_bytes - old_bytes > static_cast<size_t>(end_ - next_)) return false;
    next_ += new_bytes - old_bytes;
    return true;
  }

  // A copy of `text` that lives as long as the arena.
  Str copy(Str text);

  // Keeps `buffer` alive as long as the arena; returns a pointer to the
  // kept handle, which stays valid as long as the arena does.
  const BufferRef* keep(const BufferRef& buffer);

  // A T that does have a destructor (an Error and its message, a kept
  // buffer), made here and destroyed when the arena dies, last made first.
  template <class T, class... Args>
  T* make_finalized(Args&&... args) {
    void* p = allocate_finalized(sizeof(T), [](void* object) { static_cast<T*>(object)->~T(); });
    return new (p) T(std::forward<Args>(args)...);
  }

  // Bytes taken from the heap so far (not counting spares it took), for
  // measurements.
  size_t reserved_bytes() const { return reserved_; }

  // Every block is aligned to this; nothing in the tree needs more.
  static constexpr size_t kAlign = 8;

 private:
  struct Chunk;
  struct Finalizer;

  void* allocate_slow(size_t bytes);
  // Memory for an object that `destroy` destroys when the arena dies.
  void* allocate_finalized(size_t bytes, void (*destroy)(void*));

  char* next_ = nullptr;
  char* end_ = nullptr;
  Chunk* chunks_ = nullptr;
  Finalizer* finalizers_ = nullptr;
  // The buffer kept last, and its handle.
  const BufferRef* kept_last_ = nullptr;
  size_t reserved_ = 0;
  Spares spares_ = Spares::Keep;
};

// Makes `arena` the current one of this thread while it lives; the arena
// must outlive the scope. Scopes nest.
class ArenaScope {
 public:
  explicit ArenaScope(Arena& arena);
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  Arena* previous_;
};

// The arena of the innermost scope on this thread, or the thread's own.
Arena& current_arena();

// Gives the chunks this thread keeps for its next arenas back to the heap.
// Nothing needs to: they are bounded and freed with the thread. The tests
// that count the heap's live blocks do.
void release_spare_chunks();

// A copy of `text` in the current arena.
inline Str arena_copy(Str text) { return current_arena().copy(text); }

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_ARENA_H_
