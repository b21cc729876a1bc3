#include "src/entry/wire_codec.h"

#include <cstring>

#include "src/token/arena.h"
#include "src/token/base.h"
#include "src/token/token_kind.h"

namespace cm::entry {
namespace {

using token::Delimiter;
using token::LitKind;
using token::Spacing;
using token::Span;
using token::TokenBuffer;
using token::TokenEntry;
using token::TokenKind;
using token::TokenSink;
using token::TokenStream;

constexpr uint32_t kCloseBit = CM_SPAN_CLOSE_BIT;
constexpr uint32_t kMixedBit = CM_SPAN_MIXED_SITE_BIT;
constexpr uint32_t kIndexMask = CM_SPAN_INDEX_MASK;
static_assert(kIndexMask == Span::kIndexMask && CM_SPAN_CALL_SITE == Span::kCallSiteId &&
                  kMixedBit == Span::kMixedSiteBit,
              "span bits are shared by the wire and the token model");
static_assert(sizeof(CmWireToken) == 16, "the adapter mirrors this layout");
static_assert(static_cast<int>(Delimiter::Parenthesis) == CM_DELIM_PARENTHESIS &&
                  static_cast<int>(Delimiter::Bracket) == CM_DELIM_BRACKET &&
                  static_cast<int>(Delimiter::Brace) == CM_DELIM_BRACE &&
                  static_cast<int>(Delimiter::None) == CM_DELIM_NONE,
              "delimiters travel as their numeric value");

// What CmWireOut::owner points to.
struct WireOwner {
  WireOwner() = default;
  WireOwner(const WireOwner&) = delete;
  WireOwner& operator=(const WireOwner&) = delete;
  ~WireOwner() {
    delete[] tokens;
    delete[] text;
  }

  // Written in place by encode, `token_count` records and `text_size`
  // bytes of text.
  CmWireToken* tokens = nullptr;
  size_t token_count = 0;
  char* text = nullptr;
  size_t text_size = 0;
  Text message;
};

// A WireOwner being made, freed unless handed to the adapter.
class NewOwner {
 public:
  NewOwner() : owner_(new WireOwner()) {}
  NewOwner(const NewOwner&) = delete;
  NewOwner& operator=(const NewOwner&) = delete;
  ~NewOwner() { delete owner_; }
  WireOwner* operator->() const { return owner_; }
  WireOwner* release() {
    WireOwner* owner = owner_;
    owner_ = nullptr;
    return owner;
  }

 private:
  WireOwner* owner_;
};

// An uninitialized array of the current arena, for the encoder's scratch:
// the arena's chunks serve the engine's next call instead of going back to
// the heap, where freeing each large block cost a few thousand
// instructions.
template <class T>
T* scratch(size_t n) {
  return static_cast<T*>(token::current_arena().allocate(n == 0 ? 1 : n * sizeof(T)));
}

Error malformed(Text what, size_t record) {
  return Error::internal("malformed wire input: " + what + " at record " + decimal(record));
}

}  // namespace

Result<TokenStream> decode(const CmWireStream& wire) {
  if ((wire.len > 0 && wire.tokens == nullptr) || (wire.text_len > 0 && wire.text == nullptr)) {
    return Error::internal("malformed wire input: null buffer");
  }
  if (wire.len >= UINT32_MAX) return Error::internal("malformed wire input: too many records");
  if (wire.text_len >= UINT32_MAX) return Error::internal("malformed wire input: text too long");
  // The buffer is filled in place: its text is the records' text table as
  // it is, so that an identifier's or a literal's entry keeps its record's
  // offset and length, and nothing is copied token by token.
  token::BufferRef buffer = token::BufferRef::make();
  Str text(wire.text, wire.text_len);
  buffer.filling().text.assign(text);
  token::EntryArray& entries = buffer.filling().entries;
  entries.resize(wire.len);
  Vec<uint32_t> open;
  for (size_t i = 0; i < wire.len; ++i) {
    const CmWireToken& t = wire.tokens[i];
    if (uint64_t{t.text_offset} + t.text_len > text.size())
      return malformed("text out of range", i);
    Str t_text = text.substr(t.text_offset, t.text_len);
    TokenEntry& e = entries[i];
    e = TokenEntry{TokenKind::Ident, 0,         0, token::kFromInput, Span::from_id(t.span),
                   t.text_offset,    t.text_len};
    switch (t.kind) {
      case CM_TOK_IDENT:
        if (t_text.empty() || (t.flags & ~CM_FLAG_RAW) != 0) return malformed("bad identifier", i);
        e.flags = (t.flags & CM_FLAG_RAW) != 0 ? 1 : 0;
        e.ch = token::ident_entry_keyword(t_text, e.flags != 0);
        break;
      case CM_TOK_PUNCT:
        if (t_text.size() != 1 || !token::is_punct_char(t_text[0]) ||
            (t.flags & ~CM_FLAG_JOINT) != 0) {
          return malformed("bad punctuation", i);
        }
        e.kind = TokenKind::Punct;
        e.flags = (t.flags & CM_FLAG_JOINT) != 0 ? 1 : 0;
        e.ch = t_text[0];
        e.a = 0;
        e.b = 0;
        break;
      case CM_TOK_LITERAL: {
        Optional<LitKind> kind = token::literal_kind(t_text);
        if (!kind || t.flags != 0) return malformed("bad literal `" + Text(t_text) + "`", i);
        e.kind = TokenKind::Literal;
        e.flags = static_cast<uint8_t>(*kind);
        break;
      }
      case CM_TOK_OPEN:
        if (t.flags > CM_DELIM_NONE) return malformed("bad delimiter", i);
        e.kind = TokenKind::Open;
        e.flags = t.flags;
        e.b = 0;
        open.push_back(static_cast<uint32_t>(i));
        break;
      case CM_TOK_CLOSE: {
        if (open.empty() || entries[open.back()].flags != t.flags) {
          return malformed("unbalanced delimiter", i);
        }
        uint32_t opened = open.back();
        open.pop_back();
        e.kind = TokenKind::Close;
        e.flags = t.flags;
        e.a = opened;
        e.b = 0;
        entries[opened].a = static_cast<uint32_t>(i);
        break;
      }
      default:
        return malformed("bad record kind " + decimal(t.kind), i);
    }
  }
  if (!open.empty()) return malformed("unclosed group", wire.len);
  uint32_t n = static_cast<uint32_t>(wire.len);
  return TokenStream(std::move(buffer), 0, n);
}

InputTrees::InputTrees(const TokenStream& args, const TokenStream& item)
    : args_(args), item_(item) {
  // Pre-order numbering gives at most one id per entry; ids far past that
  // are not the adapter's and are left out rather than sized for.
  uint64_t limit = 2 * (uint64_t{args.entry_count()} + item.entry_count()) + 64;
  uint32_t max_index = 0;
  for (const TokenStream* s : {&args, &item}) {
    for (uint32_t i = s->begin_index(); i < s->end_index(); ++i) {
      uint32_t index = s->buffer().entries[i].span.id() & kIndexMask;
      if (index < limit && index != CM_SPAN_CALL_SITE && index + 1 > max_index)
        max_index = index + 1;
    }
  }
  size_ = max_index;
  tree_at_ = scratch<uint32_t>(size_);
  close_at_ = scratch<uint32_t>(size_);
  for (uint32_t i = 0; i < size_; ++i) tree_at_[i] = close_at_[i] = kNone;
  index(args, 0);
  index(item, args.entry_count());
}

void InputTrees::index(const TokenStream& stream, uint32_t first_position) {
  const TokenBuffer& b = stream.buffer();
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const TokenEntry& e = b.entries[i];
    uint32_t id = e.span.id();
    uint32_t index = id & kIndexMask;
    if ((id & kMixedBit) != 0 || index == CM_SPAN_CALL_SITE || index >= size_) continue;
    bool is_close_id = (id & kCloseBit) != 0;
    if (is_close_id != (e.kind == TokenKind::Close)) continue;
    uint32_t* table = is_close_id ? close_at_ : tree_at_;
    uint32_t position = first_position + (i - stream.begin_index());
    // A repeated id is ambiguous: remember that it is, so neither copy is
    // taken for the other.
    table[index] = table[index] == kNone ? position : kNone - 1;
  }
}

// Inline, with entry_at and matches: the encoder asks them of every entry.
CM_INLINE uint32_t InputTrees::locate(Span span) const {
  uint32_t id = span.id();
  uint32_t index = id & kIndexMask;
  if ((id & kMixedBit) != 0 || index == CM_SPAN_CALL_SITE || index >= size_) {
    return kNone;
  }
  uint32_t position = (id & kCloseBit) != 0 ? close_at_[index] : tree_at_[index];
  return position == kNone - 1 ? kNone : position;
}

CM_INLINE const TokenEntry& InputTrees::entry_at(uint32_t position,
                                                 const TokenBuffer** buffer) const {
  const TokenStream& s = position < args_.entry_count() ? args_ : item_;
  uint32_t offset = position < args_.entry_count() ? position : position - args_.entry_count();
  *buffer = &s.buffer();
  return s.buffer().entries[s.begin_index() + offset];
}

CM_INLINE bool InputTrees::matches(uint32_t position, const TokenEntry& e,
                                   const TokenBuffer& from) const {
  const TokenBuffer* buffer = nullptr;
  const TokenEntry& in = entry_at(position, &buffer);
  if (in.kind != e.kind || in.flags != e.flags || in.span != e.span) return false;
  // An entry copied from the input is the entry its span names: ids that
  // name two entries are never located.
  if (e.origin == token::kFromInput) return true;
  switch (e.kind) {
    case TokenKind::Ident:
    case TokenKind::Literal: {
      // Names are short: a loop, not a call to memcmp.
      if (in.b != e.b) return false;
      const char* x = buffer->text.data() + in.a;
      const char* y = from.text.data() + e.a;
      for (uint32_t i = 0; i < e.b; ++i) {
        if (x[i] != y[i]) return false;
      }
      return true;
    }
    case TokenKind::Punct:
      return in.ch == e.ch;
    case TokenKind::Open:
    case TokenKind::Close:
      return true;
  }
  return false;
}

namespace {

// Writes records and their text into arrays sized for them. Inline: it runs
// once per record, and a lambda's call is not inlined at the optimisation
// the engine is built with.
struct RecordWriter {
  CmWireToken* records;
  char* text;
  size_t count;
  size_t text_size;

  CM_INLINE void push(uint8_t kind, uint8_t flags, Span span, Str t) {
    records[count++] = CmWireToken{kind,
                                   flags,
                                   0,
                                   span.id(),
                                   static_cast<uint32_t>(text_size),
                                   static_cast<uint32_t>(t.size())};
    for (size_t i = 0; i < t.size(); ++i) text[text_size + i] = t[i];
    text_size += t.size();
  }
};

// Groups with fewer records than this inside are built again where they
// repeat: copying a kept group costs the adapter about what building a few
// records does.
constexpr uint32_t kMinSharedContent = 4;

CM_INLINE uint64_t mix(uint64_t h, uint64_t value) {
  h = (h ^ value) * 0x9e3779b97f4a7c15u;
  return h ^ (h >> 29);
}

// A hash of a record: its kind, flags, span, text length and the first and
// last bytes of its text (records of equal hashes are compared in full).
CM_INLINE uint64_t record_hash(const CmWireToken& t, const char* text) {
  uint64_t ends = 0;
  if (t.text_len != 0) {
    ends = static_cast<uint8_t>(text[t.text_offset]) << 8 |
           static_cast<uint8_t>(text[t.text_offset + t.text_len - 1]);
  }
  return mix(uint64_t{t.span} << 32 | uint64_t{t.text_len} << 16 | t.flags << 8 | t.kind, ends);
}

bool same_record(const CmWireToken& a, const CmWireToken& b, const char* text) {
  if (a.kind != b.kind || a.flags != b.flags || a.span != b.span || a.text_len != b.text_len) {
    return false;
  }
  return a.text_len == 0 ||
         std::memcmp(text + a.text_offset, text + b.text_offset, a.text_len) == 0;
}

// A group of the records, in the order of its Open: where it opens and
// closes, a hash of what it holds, and the ordinal of the first group after
// it (after the groups inside it).
struct GroupInfo {
  uint32_t open;
  uint32_t close;
  uint32_t next;
  uint64_t hash;

  bool shareable() const { return close - open - 1 >= kMinSharedContent; }
};

constexpr uint32_t kNone = UINT32_MAX;

// A group built once, for the later groups equal to it.
struct BuiltGroup {
  uint64_t hash;
  uint32_t group;  // its GroupInfo's ordinal, kNone for an empty entry
  uint32_t slot;   // kNone until a later group copies it
};

// A group replaced by a copy of the built group `built`.
struct Copy {
  uint32_t open;
  uint32_t close;
  uint32_t built;  // the BuiltGroup's index in the table
};

// Whether some two of the `count` hashes are equal: a table of them, open
// addressing.
bool any_equal(const uint64_t* hashes, size_t count) {
  size_t capacity = 4;
  while (capacity < 2 * count) capacity *= 2;
  uint64_t* table = scratch<uint64_t>(capacity);
  for (size_t i = 0; i < capacity; ++i) table[i] = 0;
  const size_t mask = capacity - 1;
  for (size_t i = 0; i < count; ++i) {
    // 0 marks an empty slot; a hash of 0 stands for 1, which at worst
    // makes a repeat look possible.
    uint64_t key = hashes[i] == 0 ? 1 : hashes[i];
    size_t p = key & mask;
    for (; table[p] != 0; p = (p + 1) & mask) {
      if (table[p] == key) return true;
    }
    table[p] = key;
  }
  return false;
}

// The records with every group that repeats an earlier one record for
// record (kinds, flags, spans and texts, the groups inside it included)
// replaced by a CM_TOK_OUTPUT_TREE copy of the earlier one, which gets
// CM_FLAG_KEEP and a slot: generated code repeats itself (the same lint
// attribute on every method, all at the call site), and a copied group is
// one record for the adapter to hand the compiler instead of every token
// of it. Null when nothing repeats.
//
// The first pass lists the groups, in the order they open and in the order
// they close, with a hash of what each holds (a group inside another
// counts as its hash). Only when two groups of kMinSharedContent records or
// more have the same hash does the second pass look each such group up,
// in order, among those that closed before it opens and are not inside a
// group already replaced; the records between the replaced groups are then
// copied as they are. Nesting is kept in arrays, never on the call stack;
// every array is scratch of the call's arena, sized for the most groups
// the records can hold.
CmWireToken* share_repeated_groups(const CmWireToken* records, size_t n, const char* text,
                                   size_t* shared_count) {
  const size_t most = n / 2 + 1;
  GroupInfo* groups = scratch<GroupInfo>(most);
  uint32_t* by_close = scratch<uint32_t>(most);  // ordinals of the shareable groups
  uint64_t* candidates = scratch<uint64_t>(most);
  // For each group around the record: its ordinal and the hash so far of
  // the group around it; the innermost group's hash is a local.
  uint32_t* open = scratch<uint32_t>(most);
  uint64_t* outer_hash = scratch<uint64_t>(most);
  size_t group_count = 0;
  size_t candidate_count = 0;
  size_t depth = 0;
  uint64_t hash = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const CmWireToken& t = records[i];
    if (t.kind == CM_TOK_OPEN) {
      if (depth == most) return nullptr;
      open[depth] = static_cast<uint32_t>(group_count);
      outer_hash[depth++] = hash;
      groups[group_count++] = GroupInfo{i, 0, 0, 0};
      hash = record_hash(t, text);
    } else if (t.kind == CM_TOK_CLOSE) {
      if (depth == 0) return nullptr;
      uint32_t ordinal = open[--depth];
      GroupInfo& g = groups[ordinal];
      g.close = i;
      g.next = static_cast<uint32_t>(group_count);
      g.hash = mix(hash, record_hash(t, text));
      if (g.shareable()) {
        candidates[candidate_count] = g.hash;
        by_close[candidate_count++] = ordinal;
      }
      hash = mix(outer_hash[depth], g.hash);
    } else {
      hash = mix(hash, record_hash(t, text));
    }
  }
  if (candidate_count < 2 || depth != 0 || !any_equal(candidates, candidate_count)) return nullptr;

  size_t capacity = 4;
  while (capacity < 2 * candidate_count) capacity *= 2;
  BuiltGroup* table = scratch<BuiltGroup>(capacity);
  for (size_t p = 0; p < capacity; ++p) table[p] = BuiltGroup{0, kNone, kNone};
  const size_t mask = capacity - 1;
  Copy* copies = scratch<Copy>(candidate_count);
  size_t copy_count = 0;
  size_t next_built = 0;  // into by_close
  size_t enclosing = 0;   // the first copy that does not close before the next built group
  uint32_t slots = 0;
  for (uint32_t ordinal = 0; ordinal < group_count;) {
    const GroupInfo& group = groups[ordinal];
    if (!group.shareable()) {
      ++ordinal;
      continue;
    }
    // Every group that closed before this one opens is built, unless a
    // copy replaced it or a group around it.
    for (; next_built < candidate_count && groups[by_close[next_built]].close < group.open;
         ++next_built) {
      const GroupInfo& built = groups[by_close[next_built]];
      while (enclosing < copy_count && copies[enclosing].close < built.close) ++enclosing;
      if (enclosing < copy_count && copies[enclosing].open <= built.open) continue;
      size_t p = built.hash & mask;
      while (table[p].group != kNone) p = (p + 1) & mask;
      table[p] = BuiltGroup{built.hash, by_close[next_built], kNone};
    }
    uint32_t len = group.close - group.open + 1;
    size_t p = group.hash & mask;
    for (; table[p].group != kNone; p = (p + 1) & mask) {
      if (table[p].hash != group.hash) continue;
      const GroupInfo& built = groups[table[p].group];
      if (built.close - built.open + 1 != len) continue;
      uint32_t k = 0;
      while (k < len && same_record(records[built.open + k], records[group.open + k], text)) ++k;
      if (k == len) break;
    }
    if (table[p].group == kNone) {
      ++ordinal;
      continue;
    }
    if (table[p].slot == kNone) table[p].slot = slots++;
    copies[copy_count++] = Copy{group.open, group.close, static_cast<uint32_t>(p)};
    ordinal = group.next;
  }
  if (copy_count == 0) return nullptr;

  // Allocated last: nothing below allocates, so nothing can throw past it.
  auto* shared = new CmWireToken[n];
  size_t m = 0;
  uint32_t from = 0;
  for (size_t c = 0; c < copy_count; ++c) {
    std::memcpy(static_cast<void*>(shared + m), records + from,
                (copies[c].open - from) * sizeof(CmWireToken));
    m += copies[c].open - from;
    shared[m++] = CmWireToken{CM_TOK_OUTPUT_TREE, 0, 0, table[copies[c].built].slot, 0, 0};
    from = copies[c].close + 1;
  }
  std::memcpy(static_cast<void*>(shared + m), records + from, (n - from) * sizeof(CmWireToken));
  m += n - from;
  // The kept groups' Open records, where the copies before them moved them.
  size_t removed = 0;
  size_t next_copy = 0;
  for (uint32_t ordinal = 0; ordinal < group_count; ++ordinal) {
    const GroupInfo& g = groups[ordinal];
    while (next_copy < copy_count && copies[next_copy].close < g.open) {
      removed += copies[next_copy].close - copies[next_copy].open;
      ++next_copy;
    }
    if (next_copy < copy_count && copies[next_copy].open <= g.open) continue;
    if (!g.shareable()) continue;
    size_t p = g.hash & mask;
    while (table[p].group != kNone && table[p].group != ordinal) p = (p + 1) & mask;
    if (table[p].group == ordinal && table[p].slot != kNone) {
      CmWireToken& kept = shared[g.open - removed];
      kept.flags |= CM_FLAG_KEEP;
      kept.text_offset = table[p].slot;
    }
  }
  *shared_count = m;
  return shared;
}

}  // namespace

Status encode(const TokenStream& output, const InputTrees& inputs, CmWireOut* out) {
  const TokenBuffer& b = output.buffer();
  const uint32_t begin = output.begin_index();
  const uint32_t n = output.entry_count();
  if (b.text.size() >= UINT32_MAX) return Error::internal("output text exceeds 4 GiB");

  // position[k]: where output entry k continues the input, or kNone when it
  // matches no input entry. An output tree [a, b) is an input tree unchanged
  // exactly when its first entry matches and each later entry matches the
  // input entry right after the previous one's: then the input tree's Close
  // (found through the close id) ends the same run, so the two trees have the
  // same length. breaks[k] counts the entries before k that do not continue
  // their predecessor, so that test takes two lookups.
  uint32_t* position = scratch<uint32_t>(n);
  uint32_t* breaks = scratch<uint32_t>(n + 1);
  breaks[0] = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const TokenEntry& e = b.entries[begin + k];
    uint32_t p = inputs.locate(e.span);
    if (p != InputTrees::kNone && !inputs.matches(p, e, b)) p = InputTrees::kNone;
    position[k] = p;
    bool continues = p != InputTrees::kNone && k > 0 && position[k - 1] != InputTrees::kNone &&
                     p == position[k - 1] + 1;
    breaks[k + 1] = breaks[k] + (continues ? 0 : 1);
    // A group the engine copied from the input is that input group whole:
    // its entries continue one another without being looked up.
    if (p != InputTrees::kNone && e.origin == token::kFromInput && e.kind == TokenKind::Open) {
      uint32_t last = e.a - begin;
      for (uint32_t j = k + 1; j <= last; ++j) {
        position[j] = p + (j - k);
        breaks[j + 1] = breaks[j];
      }
      k = last;
    }
  }

  // At most one record per entry, and no more text than the output's plus
  // one character per punctuation mark: both are written in place, into
  // arrays that are not initialized first.
  NewOwner owner;
  owner->tokens = new CmWireToken[n];
  owner->text = new char[b.text.size() + n];
  RecordWriter w{owner->tokens, owner->text, 0, 0};
  for (uint32_t k = 0; k < n;) {
    const TokenEntry& e = b.entries[begin + k];
    if (e.kind == TokenKind::Close) {
      w.push(CM_TOK_CLOSE, e.flags, e.span, Str());
      ++k;
      continue;
    }
    uint32_t end = e.kind == TokenKind::Open ? e.a + 1 - begin : k + 1;
    if (position[k] != InputTrees::kNone && breaks[end] == breaks[k + 1]) {
      w.push(CM_TOK_INPUT_TREE, 0, e.span, Str());
      k = end;
      continue;
    }
    switch (e.kind) {
      case TokenKind::Ident:
        w.push(CM_TOK_IDENT, e.flags != 0 ? CM_FLAG_RAW : 0, e.span, b.text_of(e));
        break;
      case TokenKind::Punct:
        w.push(CM_TOK_PUNCT, e.flags != 0 ? CM_FLAG_JOINT : 0, e.span, Str(&e.ch, 1));
        break;
      case TokenKind::Literal:
        w.push(CM_TOK_LITERAL, 0, e.span, b.text_of(e));
        break;
      case TokenKind::Open:
        w.push(CM_TOK_OPEN, e.flags, e.span, Str());
        break;
      case TokenKind::Close:
        break;
    }
    ++k;
  }
  size_t shared_count = 0;
  if (CmWireToken* shared = share_repeated_groups(w.records, w.count, w.text, &shared_count)) {
    delete[] owner->tokens;
    owner->tokens = shared;
    w.records = shared;
    w.count = shared_count;
  }

  release(out);
  out->version = CM_WIRE_VERSION;
  out->status = CM_STATUS_OK;
  owner->token_count = w.count;
  owner->text_size = w.text_size;
  out->stream = CmWireStream{w.records, w.count, w.text, w.text_size};
  out->owner = owner.release();
  return ok_status();
}

void encode_panic(Str message, CmWireOut* out) {
  NewOwner owner;
  owner->message.assign(message);
  release(out);
  out->version = CM_WIRE_VERSION;
  out->status = CM_STATUS_PANIC;
  out->message = owner->message.data();
  out->message_len = owner->message.size();
  out->owner = owner.release();
}

void release(CmWireOut* out) noexcept {
  // The owner was made by encode or encode_panic and is freed only here.
  delete static_cast<WireOwner*>(out->owner);
  *out = CmWireOut{};
}

}  // namespace cm::entry
