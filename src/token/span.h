// Spans: opaque 32-bit handles for source positions.
//
// The engine never looks inside a span. Whoever made the tokens owns the
// table behind the ids: the Rust adapter (compiler spans) or a SourceMap
// (text lexed by the engine itself, for the tool and the tests). Two spans
// are reserved in every table: the call site, and "mixed site, located at
// another span", which is a flag on that other span's id. Joining two spans
// needs the table, so it goes through a Host, which may answer that it
// cannot join.
#ifndef CORVELMANTA_TOKEN_SPAN_H_
#define CORVELMANTA_TOKEN_SPAN_H_

#include <cstdint>

#include "src/token/base.h"

namespace cm::token {

class Span {
 public:
  // The bit layout is shared with the wire format (src/entry/wire.h).
  static constexpr uint32_t kIndexMask = 0x3fffffffu;
  static constexpr uint32_t kCallSiteId = 0x3fffffffu;
  static constexpr uint32_t kMixedSiteBit = 0x80000000u;

  // The call site: the attribute invocation as a whole.
  constexpr Span() = default;
  static constexpr Span call_site() { return Span(); }
  static constexpr Span from_id(uint32_t id) { return Span(id); }

  // The same location, resolving names at the macro's own (mixed) site.
  constexpr Span mixed_site_located_at() const { return Span(id_ | kMixedSiteBit); }

  constexpr bool is_call_site() const { return (id_ & kIndexMask) == kCallSiteId; }
  constexpr bool is_mixed_site() const { return (id_ & kMixedSiteBit) != 0; }
  // The span without the mixed-site flag.
  constexpr Span location() const { return Span(id_ & ~kMixedSiteBit); }
  constexpr uint32_t id() const { return id_; }

  friend constexpr bool operator==(Span a, Span b) { return a.id_ == b.id_; }
  friend constexpr bool operator!=(Span a, Span b) { return a.id_ != b.id_; }

 private:
  constexpr explicit Span(uint32_t id) : id_(id) {}
  uint32_t id_ = kCallSiteId;
};

// What the engine may ask of the owner of the span table.
class Host {
 public:
  virtual ~Host() = default;
  // A span covering both, or nothing when the host cannot join spans (the
  // stable compiler interface cannot).
  virtual Optional<Span> join(Span first, Span last) const = 0;
};

// A host that never joins: the compiler's stable interface.
class NoJoinHost final : public Host {
 public:
  Optional<Span> join(Span, Span) const override { return nullopt; }
};

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_SPAN_H_
