#include "src/token/arena.h"

#include <cstring>
#include <new>

#include "src/token/token.h"

namespace cm::token {

// A chunk's header; its memory follows it.
struct Arena::Chunk {
  Chunk* next;
  size_t size;
};

struct Arena::Finalizer {
  void (*destroy)(void*);
  Finalizer* next;
};

namespace {

// The first chunk is small enough for a small item, and each next one twice
// the last, up to kMaxChunk: an invocation of a few kilobytes of source
// takes one or two chunks, a large one a few dozen.
constexpr size_t kFirstChunk = 32 << 10;
constexpr size_t kMaxChunk = 1 << 20;
// The object of a finalized block follows its Finalizer at this offset.
constexpr size_t kFinalizerHeader = 16;

thread_local Arena* g_current = nullptr;

// What a thread keeps of its finished arenas' chunks, at most.
constexpr size_t kSpareBytes = 4 << 20;

// The chunks of finished arenas on this thread, for the next arena to take
// instead of asking the heap. The compiler calls the macro once per item on
// one thread; inside rustc, whose allocator hands the pages of large blocks
// back to the system, chunks taken afresh for every call have every page
// faulted in and cleared again, which made the engine's calls about a fifth
// slower (bench/README.md). At most kSpareBytes are kept; the rest goes back
// to the heap, and all of it when the thread ends. A spare's header takes
// the place of its chunk's.
struct Spare {
  Spare* next;
  size_t size;
};

class SpareChunks {
 public:
  SpareChunks() = default;
  SpareChunks(const SpareChunks&) = delete;
  SpareChunks& operator=(const SpareChunks&) = delete;
  ~SpareChunks() { release(); }

  void release() {
    for (Spare* s = first_; s != nullptr;) {
      Spare* next = s->next;
      ::operator delete(s);
      s = next;
    }
    first_ = nullptr;
    bytes_ = 0;
  }

  // The smallest kept block whose chunk holds at least `size` bytes, or
  // null.
  Spare* take(size_t size) {
    Spare** best = nullptr;
    for (Spare** link = &first_; *link != nullptr; link = &(*link)->next) {
      if ((*link)->size >= size && (best == nullptr || (*link)->size < (*best)->size)) {
        best = link;
      }
    }
    if (best == nullptr) return nullptr;
    Spare* s = *best;
    *best = s->next;
    bytes_ -= s->size;
    return s;
  }

  // Keeps `block`, whose chunk holds `size` bytes, or frees it when the
  // spares are full.
  void give(void* block, size_t size) {
    if (bytes_ + size > kSpareBytes) {
      ::operator delete(block);
      return;
    }
    auto* s = static_cast<Spare*>(block);
    s->next = first_;
    s->size = size;
    first_ = s;
    bytes_ += size;
  }

 private:
  Spare* first_ = nullptr;
  size_t bytes_ = 0;
};

thread_local SpareChunks g_spares;

}  // namespace

Arena::~Arena() {
  for (Finalizer* f = finalizers_; f != nullptr; f = f->next) {
    f->destroy(reinterpret_cast<char*>(f) + kFinalizerHeader);
  }
  for (Chunk* c = chunks_; c != nullptr;) {
    Chunk* next = c->next;
    if (spares_ == Spares::Keep) {
      g_spares.give(c, c->size);
    } else {
      ::operator delete(c);
    }
    c = next;
  }
}

void* Arena::allocate_slow(size_t bytes) {
  size_t last = chunks_ != nullptr ? chunks_->size : 0;
  size_t size = last == 0 ? kFirstChunk : (last < kMaxChunk ? 2 * last : kMaxChunk);
  // A block larger than a quarter of the chunk gets a chunk of its own, so
  // that the rest of the current chunk is not wasted.
  size_t header = (sizeof(Chunk) + kAlign - 1) & ~(kAlign - 1);
  bool alone = bytes > size / 4;
  if (alone) size = bytes;
  static_assert(sizeof(Spare) <= sizeof(Chunk), "a spare's header fits in a chunk's");
  Chunk* chunk;
  if (Spare* spare = g_spares.take(size)) {
    size = spare->size;
    chunk = reinterpret_cast<Chunk*>(spare);
  } else {
    chunk = static_cast<Chunk*>(::operator new(header + size));
    reserved_ += header + size;
  }
  chunk->size = size;
  char* memory = reinterpret_cast<char*>(chunk) + header;
  if (alone && chunks_ != nullptr) {
    // Behind the current chunk, which stays the one to allocate from.
    chunk->next = chunks_->next;
    chunks_->next = chunk;
    return memory;
  }
  chunk->next = chunks_;
  chunks_ = chunk;
  next_ = memory + bytes;
  end_ = memory + size;
  return memory;
}

Str Arena::copy(Str text) {
  if (text.empty()) return Str();
  char* p = static_cast<char*>(allocate(text.size()));
  std::memcpy(p, text.data(), text.size());
  return Str(p, text.size());
}

void* Arena::allocate_finalized(size_t bytes, void (*destroy)(void*)) {
  static_assert(sizeof(Finalizer) <= kFinalizerHeader, "the header holds a Finalizer");
  auto* f = static_cast<Finalizer*>(allocate(kFinalizerHeader + bytes));
  f->destroy = destroy;
  f->next = finalizers_;
  finalizers_ = f;
  return reinterpret_cast<char*>(f) + kFinalizerHeader;
}

const BufferRef* Arena::keep(const BufferRef& buffer) {
  // The same buffer is usually kept many times in a row (every cursor over
  // one input stream); once is enough.
  if (kept_last_ != nullptr && *kept_last_ == buffer) return kept_last_;
  kept_last_ = make_finalized<BufferRef>(buffer);
  return kept_last_;
}

ArenaScope::ArenaScope(Arena& arena) : previous_(g_current) { g_current = &arena; }

ArenaScope::~ArenaScope() { g_current = previous_; }

void release_spare_chunks() { g_spares.release(); }

Arena& current_arena() {
  if (g_current != nullptr) return *g_current;
  thread_local Arena own(Arena::Spares::Free);
  return own;
}

}  // namespace cm::token
