// Wire records (src/entry/wire.h) to token streams and back.
//
// `decode` turns the adapter's records into a TokenStream, span ids copied as
// given. `encode` turns the engine's output into records for the adapter and
// hands back, as one CM_TOK_INPUT_TREE record, every outermost output tree
// (a leaf, or a group with everything inside it) that is identical to the
// input tree its span id names: same kinds, texts, flags and spans, entry by
// entry. A group that the engine copied from the input as it came (its
// entries are marked token::kFromInput) is that input tree without being
// compared past its first entry. Then every group of the records that
// repeats an earlier one, record for record, becomes one CM_TOK_OUTPUT_TREE
// copy of it, the earlier group kept (CM_FLAG_KEEP and a slot). Both walk
// the flat record array with explicit stacks, so nesting costs heap, never
// call stack, and time is linear in the number of records (and in the
// length of the groups that hash alike, which are compared).
//
// This module knows the wire format and the token model, nothing of syntax.
#ifndef CORVELMANTA_ENTRY_WIRE_CODEC_H_
#define CORVELMANTA_ENTRY_WIRE_CODEC_H_

#include <cstdint>

#include "src/entry/wire.h"
#include "src/token/base.h"
#include "src/token/result.h"
#include "src/token/token.h"

namespace cm::entry {

// The malformed-input errors of `decode` are internal: the adapter never
// sends such records.
Result<token::TokenStream> decode(const CmWireStream& wire);

// The decoded input streams, indexed by span id: which input entry carries
// the id of a leaf or group, and which Close entry carries the id of a
// group's closing delimiter. The adapter numbers the trees of the argument
// stream and then of the item stream in pre-order; an id that does not fit
// that numbering (repeated, or far beyond the number of entries) is never
// handed back, which is always correct, only slower.
class InputTrees {
 public:
  // Both streams, and the current arena, must outlive this object.
  InputTrees(const token::TokenStream& args, const token::TokenStream& item);

  static constexpr uint32_t kNone = UINT32_MAX;
  // The input position (args' entries first, then item's) of the entry whose
  // span is `span`, or kNone. Only plain ids and close ids are found.
  uint32_t locate(token::Span span) const;
  // Whether `e` of `from` equals the input entry at `position` in kind,
  // flags, character, text and span (the indices linking a group's Open and
  // Close are not compared).
  bool matches(uint32_t position, const token::TokenEntry& e, const token::TokenBuffer& from) const;

 private:
  const token::TokenEntry& entry_at(uint32_t position, const token::TokenBuffer** buffer) const;
  void index(const token::TokenStream& stream, uint32_t first_position);

  const token::TokenStream& args_;
  const token::TokenStream& item_;
  // Indexed by span id index, `size_` of each; kNone when absent or
  // ambiguous. In the current arena (see scratch in wire_codec.cpp).
  uint32_t* tree_at_ = nullptr;
  uint32_t* close_at_ = nullptr;
  uint32_t size_ = 0;
};

// Fills `out` with the records of `output` and the status CM_STATUS_OK,
// releasing what it held before. On an error (a text table past 4 GiB) `out`
// is left as it was. What `out` points to stays valid until `release(out)`.
Status encode(const token::TokenStream& output, const InputTrees& inputs, CmWireOut* out);

// Fills `out` with the status CM_STATUS_PANIC and `message`, releasing what it
// held before.
void encode_panic(Str message, CmWireOut* out);

// Frees what `encode` or `encode_panic` allocated for `out` and zeroes it.
// Safe on a zeroed struct and on one that points only to static text.
void release(CmWireOut* out) noexcept;

}  // namespace cm::entry

#endif  // CORVELMANTA_ENTRY_WIRE_CODEC_H_
