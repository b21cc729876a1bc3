// The Rust token model: identifiers, punctuation, literals, delimited groups
// and token streams.
//
// A token stream is a range of one flat, immutable TokenBuffer: a vector of
// 16-byte entries in pre-order, each group an Open entry and a Close entry
// that know each other's index, plus one text table for identifiers and
// literals. Copying a stream copies a shared pointer and two indices; a
// group's content is a sub-range of the same buffer, so nothing is ever
// walked recursively to copy, build or free a stream. New streams are built
// with a TokenSink.
//
// This module knows nothing of syntax.
#ifndef CORVELMANTA_TOKEN_TOKEN_H_
#define CORVELMANTA_TOKEN_TOKEN_H_

#include <cstdint>

#include "src/token/base.h"
#include "src/token/compiler.h"
#include "src/token/span.h"
#include "src/token/token_kind.h"

namespace cm::token {

enum class Delimiter : uint8_t { Parenthesis, Bracket, Brace, None };
enum class Spacing : uint8_t { Alone, Joint };

// Literal kinds. The text of a literal is kept exactly as written; the kind
// says which lexical form it has. Every kind may carry a suffix.
enum class LitKind : uint8_t {
  Str,         // "a"
  RawStr,      // r#"a"#
  ByteStr,     // b"a"
  RawByteStr,  // br"a"
  CStr,        // c"a"
  RawCStr,     // cr"a"
  Char,        // 'a'
  Byte,        // b'a'
  Integer,     // 1, 0x1f, 1u8
  Float,       // 1.0, 1e3, 1f32
};

enum class TokenKind : uint8_t { Ident, Punct, Literal, Open, Close };

// An identifier or keyword. `text` never carries the r# of a raw identifier;
// `is_raw` says it was there. The text is borrowed: from the token buffer
// the identifier was read from, from a string literal, or from an arena
// (`make`, for a name built at run time). Identifiers, punctuation and
// literals are plain values, trivially copied and destroyed.
struct Ident {
  Str text;
  Span span;
  bool is_raw = false;

  // An identifier whose text is copied into the current arena.
  static Ident make(Str text, Span span, bool is_raw = false);

  // True for the non-raw identifier (or keyword) `word`.
  bool is(Str word) const { return !is_raw && text == word; }
};

struct Punct {
  char ch = 0;
  Spacing spacing = Spacing::Alone;
  Span span;

  bool is_joint() const { return spacing == Spacing::Joint; }
};

// A literal's text is borrowed as an identifier's is.
struct Literal {
  Str text;
  LitKind kind = LitKind::Integer;
  Span span;

  // A literal whose text is copied into the current arena.
  static Literal make(Str text, LitKind kind, Span span);

  // The suffix (`u8` of `1u8`, `_x` of `"a"_x`), or empty.
  Str suffix() const;
};

// Where a literal's suffix starts in its text (text.size() when it has none).
size_t literal_suffix_start(Str text, LitKind kind);

// The kind of a literal's text as the compiler's interface writes it, from
// its first characters (a number may start with `-` when another macro made
// it); nothing when the text does not start like a literal or a quoted one
// has no closing quote. The compiler's literals are valid; the lexer
// (text/lexer.h) is the one that validates a literal in full.
Optional<LitKind> literal_kind(Str text);

// One entry of a TokenBuffer.
struct TokenEntry {
  TokenKind kind;
  // Ident: 1 when raw. Punct: 1 when joint. Literal: the LitKind.
  // Open and Close: the Delimiter.
  uint8_t flags;
  // Punct: the character. Ident: the Keyword its text spells, as a byte
  // (Keyword::None for a raw identifier and any other word), set by
  // whatever makes the entry (ident_entry_keyword), so that the parser's
  // questions about keywords cost no lookup of the text.
  char ch;
  // kFromInput when the entry is the adapter's own token, decoded from its
  // records or copied from there since (TokenSink::append copies it as it
  // is; every other way of making an entry gives 0). A tree whose first
  // entry has it is, whole, the input tree its span names.
  uint8_t origin;
  // Leaves: the token's span. Open: the whole group. Close: the closing
  // delimiter.
  Span span;
  // Ident and Literal: offset into the text table. Open: index of the
  // matching Close. Close: index of the matching Open.
  uint32_t a;
  // Ident and Literal: length of the text.
  uint32_t b;
};
static_assert(sizeof(TokenEntry) == 16, "TokenEntry is meant to stay small");
inline constexpr uint8_t kFromInput = 1;

// An identifier entry's `ch`.
inline char ident_entry_keyword(Str text, bool is_raw) {
  return static_cast<char>(is_raw ? Keyword::None : keyword_of(text));
}
// The keyword an entry spells: Keyword::None but for a non-raw identifier
// that is one.
inline Keyword entry_keyword(const TokenEntry& e) {
  return e.kind == TokenKind::Ident ? static_cast<Keyword>(static_cast<uint8_t>(e.ch))
                                    : Keyword::None;
}

// The entries of a TokenBuffer: a growable array of plain entries whose
// push is inline, since every token the engine makes goes through one (a
// Vec's is a call at the optimisation the engine is built with).
class EntryArray {
 public:
  EntryArray() = default;
  EntryArray(const EntryArray& other);
  EntryArray& operator=(const EntryArray& other);
  ~EntryArray();

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  TokenEntry& operator[](size_t i) { return data_[i]; }
  const TokenEntry& operator[](size_t i) const { return data_[i]; }
  TokenEntry* data() { return data_; }
  const TokenEntry* data() const { return data_; }
  TokenEntry& back() { return data_[size_ - 1]; }
  const TokenEntry& back() const { return data_[size_ - 1]; }
  const TokenEntry* begin() const { return data_; }
  const TokenEntry* end() const { return data_ + size_; }

  CM_INLINE void push_back(const TokenEntry& e) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = e;
  }
  void reserve(size_t n) {
    if (n > capacity_) grow(n);
  }
  // `n` entries, those past the old size uninitialized (for a caller that
  // fills every one).
  void resize(size_t n) {
    reserve(n);
    size_ = n;
  }

 private:
  void grow(size_t needed);

  TokenEntry* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct TokenBuffer {
  EntryArray entries;
  Text text;

  Str text_of(const TokenEntry& e) const { return Str(text.data() + e.a, e.b); }

  // The BufferRefs that share the buffer; a copy of a buffer has none.
  struct OwnerCount {
    OwnerCount() = default;
    OwnerCount(const OwnerCount&) {}
    OwnerCount& operator=(const OwnerCount&) { return *this; }
    uint32_t n = 0;
  };
  OwnerCount owners;
};

// Shared ownership of a TokenBuffer, counted in the buffer; the last owner
// to go deletes it. The count changes atomically: one empty buffer serves
// every thread's empty streams.
class BufferRef {
 public:
  BufferRef() = default;
  // A new, empty buffer with this one owner.
  static BufferRef make();
  BufferRef(const BufferRef& other) : buffer_(other.buffer_) { retain(); }
  BufferRef(BufferRef&& other) noexcept : buffer_(other.buffer_) { other.buffer_ = nullptr; }
  BufferRef& operator=(const BufferRef& other) {
    BufferRef copy(other);
    swap(copy);
    return *this;
  }
  BufferRef& operator=(BufferRef&& other) noexcept {
    BufferRef moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~BufferRef() { release(); }

  explicit operator bool() const { return buffer_ != nullptr; }
  bool operator==(const BufferRef& other) const { return buffer_ == other.buffer_; }
  const TokenBuffer& operator*() const { return *buffer_; }
  const TokenBuffer* operator->() const { return buffer_; }
  // The buffer to fill, for its maker, before it is shared.
  TokenBuffer& filling() const { return *buffer_; }

 private:
  explicit BufferRef(TokenBuffer* buffer) : buffer_(buffer) { retain(); }
  void swap(BufferRef& other) noexcept {
    TokenBuffer* mine = buffer_;
    buffer_ = other.buffer_;
    other.buffer_ = mine;
  }
  void retain() {
    if (buffer_ != nullptr) __atomic_add_fetch(&buffer_->owners.n, 1, __ATOMIC_RELAXED);
  }
  void release() {
    if (buffer_ != nullptr && __atomic_sub_fetch(&buffer_->owners.n, 1, __ATOMIC_ACQ_REL) == 0)
      destroy(buffer_);
  }
  static void destroy(TokenBuffer* buffer);

  TokenBuffer* buffer_ = nullptr;
};

class TokenStream;

// A borrowed view of one token tree of a stream: a leaf, or a whole group.
class TokenTreeRef {
 public:
  TokenTreeRef() : buffer_(nullptr), index_(0) {}
  TokenTreeRef(const BufferRef* buffer, uint32_t index) : buffer_(buffer), index_(index) {}

  TokenKind kind() const { return entry().kind; }  // never Close
  bool is_ident() const { return kind() == TokenKind::Ident; }
  bool is_punct() const { return kind() == TokenKind::Punct; }
  bool is_literal() const { return kind() == TokenKind::Literal; }
  bool is_group() const { return kind() == TokenKind::Open; }

  Span span() const { return entry().span; }
  const TokenEntry& entry() const { return (*buffer_)->entries[index_]; }
  const TokenBuffer& buffer() const { return **buffer_; }
  Str text() const { return (*buffer_)->text_of(entry()); }

  Ident ident() const;
  Punct punct() const;
  Literal literal() const;
  // Groups only.
  Delimiter delimiter() const { return static_cast<Delimiter>(entry().flags); }
  Span close_span() const { return (*buffer_)->entries[entry().a].span; }
  TokenStream stream() const;

  uint32_t index() const { return index_; }
  // The index just past this tree.
  uint32_t end_index() const { return kind() == TokenKind::Open ? entry().a + 1 : index_ + 1; }

 private:
  const BufferRef* buffer_;
  uint32_t index_;
};

// A sequence of token trees: a range [begin, end) of a buffer's entries that
// starts and ends at tree boundaries.
class TokenStream {
 public:
  TokenStream();
  TokenStream(BufferRef buffer, uint32_t begin, uint32_t end)
      : buffer_(std::move(buffer)), begin_(begin), end_(end) {}

  bool empty() const { return begin_ == end_; }
  // Number of entries (every leaf counts one, every group two plus its content).
  uint32_t entry_count() const { return end_ - begin_; }

  const TokenBuffer& buffer() const { return *buffer_; }
  const BufferRef& shared_buffer() const { return buffer_; }
  uint32_t begin_index() const { return begin_; }
  uint32_t end_index() const { return end_; }

  class iterator {
   public:
    iterator(const BufferRef* buffer, uint32_t index) : buffer_(buffer), index_(index) {}
    TokenTreeRef operator*() const { return TokenTreeRef(buffer_, index_); }
    iterator& operator++() {
      index_ = TokenTreeRef(buffer_, index_).end_index();
      return *this;
    }
    bool operator!=(const iterator& other) const { return index_ != other.index_; }
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    const BufferRef* buffer_;
    uint32_t index_;
  };
  iterator begin() const { return iterator(&buffer_, begin_); }
  iterator end() const { return iterator(&buffer_, end_); }

 private:
  BufferRef buffer_;
  uint32_t begin_ = 0;
  uint32_t end_ = 0;
};

// A token stream held by a syntax node (the tokens of a macro invocation, of
// an attribute's arguments, of syntax kept verbatim): the same range of a
// buffer, without owning it. The current arena keeps the buffer alive from
// the moment a range is made of a stream, so a range is a plain value,
// trivially copied and destroyed, valid as long as that arena. Converting
// back to a TokenStream shares the buffer again.
class TokenRange {
 public:
  TokenRange();
  // Keeps the stream's buffer in the current arena.
  TokenRange(const TokenStream& stream);  // NOLINT: a node's tokens are assigned streams
  operator TokenStream() const {  // NOLINT: and are read as streams
    return TokenStream(*buffer_, begin_, end_);
  }
  TokenStream stream() const { return *this; }

  bool empty() const { return begin_ == end_; }
  uint32_t entry_count() const { return end_ - begin_; }
  const TokenBuffer& buffer() const { return **buffer_; }
  uint32_t begin_index() const { return begin_; }
  uint32_t end_index() const { return end_; }
  TokenStream::iterator begin() const { return TokenStream::iterator(buffer_, begin_); }
  TokenStream::iterator end() const { return TokenStream::iterator(buffer_, end_); }

 private:
  const BufferRef* buffer_;
  uint32_t begin_ = 0;
  uint32_t end_ = 0;
};

// Builds a new token stream, token by token. Groups are opened and closed
// explicitly; closing checks nothing but that a group is open.
class TokenSink {
 public:
  TokenSink() = default;

  void push(const Ident& ident) { push_ident(ident.text, ident.span, ident.is_raw); }
  void push(const Punct& punct) { push_punct(punct.ch, punct.spacing, punct.span); }
  void push(const Literal& lit) { push_literal(lit.text, lit.kind, lit.span); }
  void push_ident(Str text, Span span, bool is_raw = false);
  void push_punct(char ch, Spacing spacing, Span span);
  void push_literal(Str text, LitKind kind, Span span);
  // The token of entry `e` of `from` anew: its kind, text, spacing or
  // delimiter and span, without the entry's origin; a Close closes the
  // innermost group open, whichever it is.
  void push_entry(const TokenBuffer& from, const TokenEntry& e);
  // A run of punctuation written as one operator, such as "::" or "..=":
  // every character but the last is joint, the last is `last`.
  void push_op(Str chars, Span span, Spacing last = Spacing::Alone);

  // Room for `entries` more entries and `text` more bytes of text, for a
  // sink whose size is known roughly in advance.
  void reserve(uint32_t entries, size_t text);

  void open(Delimiter delimiter, Span group_span);
  void close(Span close_span);
  // A group with the same span for the whole group and its closing delimiter.
  // (With no group open, close(Span) reports the internal failure.)
  void close() { close(open_spans_.empty() ? Span::call_site() : open_spans_.back()); }
  uint32_t open_depth() const { return static_cast<uint32_t>(open_.size()); }

  // Appends every token tree of `stream`, groups whole.
  void append(const TokenStream& stream);
  void append_tree(const TokenTreeRef& tree);

  uint32_t entry_count() const {
    return buffer_ ? static_cast<uint32_t>(buffer_->entries.size()) : 0;
  }
  // Finishes the stream. Every opened group must have been closed.
  TokenStream finish();

 private:
  void append_range(const TokenBuffer& from, uint32_t begin, uint32_t end);

  // The buffer being filled; made by the first push, and again by the
  // first after finish().
  CM_INLINE TokenBuffer& buffer() {
    if (!buffer_) make_buffer();
    return buffer_.filling();
  }
  void make_buffer();

  BufferRef buffer_;
  Vec<uint32_t> open_;
  Vec<Span> open_spans_;
};

// Token equality as the compiler's interface sees it: kind, text, spacing of
// punctuation, delimiters. Spans are ignored.
bool same_tokens(const TokenStream& a, const TokenStream& b);
// Where two streams first differ, as entry indices relative to each stream's
// begin, or nothing when they are the same tokens.
struct TokenDifference {
  uint32_t a_index;
  uint32_t b_index;
};
bool first_difference(const TokenStream& a, const TokenStream& b, TokenDifference* out);

// Prints tokens as Rust text: tokens separated by one space, joint
// punctuation glued to what follows, so that a lifetime prints as `'a`. The
// printed text lexes back to the same tokens.
Text to_string(const TokenStream& stream);
void append_text(const TokenStream& stream, Text& out);
// The text of one leaf as it is written (a raw identifier with its r#).
Text leaf_text(const TokenTreeRef& tree);

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_TOKEN_H_
