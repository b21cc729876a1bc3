/*
 * Builds, copies, compares and prints token streams, which are ranges of entries in a flat buffer
 * with one shared text table. A TokenSink appends entries in source order, and finish hands its
 * buffer over as a TokenStream. An identifier or literal entry keeps its text's offset in `a` and
 * length in `b`, while an Open and its Close keep each other's index in `a`. Code that copies
 * entries between buffers must therefore rebase `a`, as append_range does. The literal functions
 * at the top work from the spelling alone.
 */
#include "src/token/token.h"

#include <cstring>
#include <new>

#include "src/token/arena.h"
#include "src/token/result.h"

namespace cm::token {
namespace {

// One buffer shared by default-made streams and empty ranges, so that they have a buffer to point
// at without allocating one each. It is built on first use, which also makes it available to the
// initializers of other statics.
const BufferRef& empty_buffer() {
  static const BufferRef empty = BufferRef::make();
  return empty;
}

}  // namespace

// Returns the text's size when there is no suffix, so that a substr from the result is then empty.
size_t literal_suffix_start(Str text, LitKind kind) {
  switch (kind) {
    case LitKind::Str:
    case LitKind::ByteStr:
    case LitKind::CStr:
    case LitKind::RawStr:
    case LitKind::RawByteStr:
    case LitKind::RawCStr:
    case LitKind::Char:
    case LitKind::Byte: {
      // The suffix follows the closing quote (and, for raw strings, its
      // hashes); no quote or hash can appear in a suffix.
      size_t i = text.size();
      while (i > 0 && text[i - 1] != '"' && text[i - 1] != '\'' && text[i - 1] != '#') --i;
      // For `r#"a"#x` the scan stops behind the last hash and gives 6. Searching from the end
      // keeps quotes and hashes inside the literal from mattering.
      return i;
    }
    case LitKind::Integer:
    case LitKind::Float: {
      // Numbers: the suffix starts at the first letter that cannot be part of
      // the number itself.
      // A literal made by a macro may be negative: `-1i32`.
      size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
      bool prefixed = text.size() > i + 1 && text[i] == '0' &&
                      (text[i + 1] == 'x' || text[i + 1] == 'o' || text[i + 1] == 'b');
      // In a hex number a to f are digits, so `0x1f32` has no suffix, while `0b1u8` has one at 3.
      bool hex = prefixed && text[i + 1] == 'x';
      if (prefixed) i += 2;
      for (; i < text.size(); ++i) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || c == '_') continue;
        if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) continue;
        if (!hex && kind == LitKind::Float) {
          if (c == '.') continue;
          if ((c == 'e' || c == 'E') && i + 1 < text.size()) {
            char n = text[i + 1];
            if ((n >= '0' && n <= '9') || n == '_' || n == '+' || n == '-') {
              // Steps over the character after the `e`, since a sign there would otherwise end the
              // number. `1e-5f64` thus gives 4, the start of `f64`.
              ++i;
              continue;
            }
          }
        }
        break;
      }
      return i;
    }
  }
  return text.size();
}

// Classifies by the opening characters and, for quoted forms, the presence of a closing quote. It
// does not validate the contents, so a result is no proof that the literal is well formed.
Optional<LitKind> literal_kind(Str text) {
  // Past the end this yields a NUL, which matches none of the characters tested below. Lookahead
  // so needs no bounds checks, and an empty text ends up as no literal.
  auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
  // A quoted literal: the kind, if its opening quote is at `open` (after
  // any `#`s) and a closing one follows it.
  auto quoted = [&](LitKind kind, size_t open) -> Optional<LitKind> {
    while (at(open) == '#') ++open;
    char quote = at(open);
    if (quote != '"' && quote != '\'') return nullopt;
    size_t close = text.rfind(quote);
    // A lone quote finds itself as the last one. That is how the lifetime `'a` is told from the
    // character `'a'`.
    if (close == Str::npos || close <= open) return nullopt;
    return kind;
  };
  switch (at(0)) {
    case '"':
      return quoted(LitKind::Str, 0);
    case '\'':
      return quoted(LitKind::Char, 0);
    case 'r':
      // A raw identifier such as `r#foo` also comes here; `quoted` skips the hash, finds `f`
      // instead of a quote and returns nothing.
      if (at(1) == '"' || at(1) == '#') return quoted(LitKind::RawStr, 1);
      return nullopt;
    case 'b':
      if (at(1) == '"') return quoted(LitKind::ByteStr, 1);
      if (at(1) == '\'') return quoted(LitKind::Byte, 1);
      if (at(1) == 'r' && (at(2) == '"' || at(2) == '#')) return quoted(LitKind::RawByteStr, 2);
      return nullopt;
    case 'c':
      if (at(1) == '"') return quoted(LitKind::CStr, 1);
      if (at(1) == 'r' && (at(2) == '"' || at(2) == '#')) return quoted(LitKind::RawCStr, 2);
      return nullopt;
    default:
      break;
  }
  size_t i = at(0) == '-' ? 1 : 0;
  if (at(i) < '0' || at(i) > '9') return nullopt;
  if (at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'o' || at(i + 1) == 'b')) {
    return LitKind::Integer;
  }
  for (size_t k = i; k < text.size(); ++k) {
    char c = text[k];
    if ((c >= '0' && c <= '9') || c == '_') continue;
    if (c == '.') return LitKind::Float;
    char next = at(k + 1);
    // An `e` counts as an exponent only with a digit, sign or underscore behind it; otherwise it
    // begins a suffix.
    if ((c == 'e' || c == 'E') &&
        ((next >= '0' && next <= '9') || next == '+' || next == '-' || next == '_')) {
      return LitKind::Float;
    }
    // The suffix: `1f32` is a float, any other an integer's.
    Str suffix = text.substr(k);
    return suffix == "f32" || suffix == "f64" ? LitKind::Float : LitKind::Integer;
  }
  return LitKind::Integer;
}

// The members must already hold their empty defaults here, because growing reads capacity_ and
// deletes data_.
EntryArray::EntryArray(const EntryArray& other) { *this = other; }

EntryArray& EntryArray::operator=(const EntryArray& other) {
  // Without this test, a self-assignment would set its own size to 0 and lose the entries.
  if (this == &other) return *this;
  // Emptied before the reserve, so that grow does not copy old entries that are about to be
  // overwritten.
  size_ = 0;
  reserve(other.size_);
  // Entries are copied as raw bytes, so TokenEntry must stay trivially copyable. The test keeps a
  // null data_ away from memcpy, which does not allow one even for zero bytes.
  if (other.size_ > 0) std::memcpy(data_, other.data_, other.size_ * sizeof(TokenEntry));
  size_ = other.size_;
  return *this;
}

EntryArray::~EntryArray() { ::operator delete(data_); }

void EntryArray::grow(size_t needed) {
  // Geometric growth: a run of pushes or appends stays linear.
  size_t grown = capacity_ < 32 ? 32 : 2 * capacity_;
  // Doubling may fall short of one large request: from capacity 32, a need of 100 gets 100 and not
  // 64.
  if (grown < needed) grown = needed;
  // Allocated before any member changes, so a throw here leaves the array as it was.
  auto* p = static_cast<TokenEntry*>(::operator new(grown * sizeof(TokenEntry)));
  if (size_ > 0) std::memcpy(p, data_, size_ * sizeof(TokenEntry));
  ::operator delete(data_);
  data_ = p;
  capacity_ = grown;
}

Ident Ident::make(Str text, Span span, bool is_raw) {
  return Ident{arena_copy(text), span, is_raw};
}

Literal Literal::make(Str text, LitKind kind, Span span) {
  return Literal{arena_copy(text), kind, span};
}

Str Literal::suffix() const { return text.substr(literal_suffix_start(text, kind)); }

// The meaning of `flags` depends on the entry's kind: raw for an identifier, joint for
// punctuation, the LitKind for a literal and the Delimiter for an Open or Close. The accessors do
// not check the kind, so the caller must have done so.
Ident TokenTreeRef::ident() const {
  const TokenEntry& e = entry();
  return Ident{text(), e.span, e.flags != 0};
}

Punct TokenTreeRef::punct() const {
  const TokenEntry& e = entry();
  return Punct{e.ch, e.flags != 0 ? Spacing::Joint : Spacing::Alone, e.span};
}

Literal TokenTreeRef::literal() const {
  const TokenEntry& e = entry();
  return Literal{text(), static_cast<LitKind>(e.flags), e.span};
}

TokenStream TokenTreeRef::stream() const {
  const TokenEntry& e = entry();
  // The content without its delimiters: an Open at 4 whose Close is at 7 gives entries 5 and 6.
  // This holds for an Open entry only, as `a` means something else in the other kinds.
  return TokenStream(*buffer_, index_ + 1, e.a);
}

TokenStream::TokenStream() : buffer_(empty_buffer()) {}

TokenRange::TokenRange() : buffer_(&empty_buffer()) {}

// A range holds a plain pointer and no reference of its own, so the stream's buffer is handed to
// the current arena's keep. An empty stream needs no keeping, since the shared empty buffer is
// static.
TokenRange::TokenRange(const TokenStream& stream)
    : buffer_(stream.empty() ? &empty_buffer() : current_arena().keep(stream.shared_buffer())),
      begin_(stream.empty() ? 0 : stream.begin_index()),
      end_(stream.empty() ? 0 : stream.end_index()) {}

BufferRef BufferRef::make() { return BufferRef(new TokenBuffer()); }

void BufferRef::destroy(TokenBuffer* buffer) { delete buffer; }

void TokenSink::make_buffer() { buffer_ = BufferRef::make(); }

void TokenSink::push_ident(Str text, Span span, bool is_raw) {
  TokenBuffer& b = buffer();
  // Read before the append, when the table's size is where the new text will begin. With 5 bytes
  // in the table, `foo` gets offset 5 and length 3.
  uint32_t offset = static_cast<uint32_t>(b.text.size());
  b.text.append(text);
  // A raw identifier's text is expected without its `r#`: the flag stands for the prefix, and
  // leaf_text and append_text put it back.
  b.entries.push_back(TokenEntry{TokenKind::Ident, static_cast<uint8_t>(is_raw ? 1 : 0),
                                 ident_entry_keyword(text, is_raw), 0, span, offset,
                                 static_cast<uint32_t>(text.size())});
}

void TokenSink::push_punct(char ch, Spacing spacing, Span span) {
  buffer().entries.push_back(TokenEntry{TokenKind::Punct,
                                        static_cast<uint8_t>(spacing == Spacing::Joint ? 1 : 0), ch,
                                        0, span, 0, 0});
}

void TokenSink::push_literal(Str text, LitKind kind, Span span) {
  TokenBuffer& b = buffer();
  uint32_t offset = static_cast<uint32_t>(b.text.size());
  b.text.append(text);
  b.entries.push_back(TokenEntry{TokenKind::Literal, static_cast<uint8_t>(kind), 0, 0, span,
                                 offset, static_cast<uint32_t>(text.size())});
}

// Replays one entry through the push methods, so text offsets and group links are made anew for
// this buffer. The caller may drop or add entries in between, as long as each Close still meets an
// open group.
void TokenSink::push_entry(const TokenBuffer& from, const TokenEntry& e) {
  switch (e.kind) {
    case TokenKind::Ident:
      push_ident(from.text_of(e), e.span, e.flags != 0);
      break;
    case TokenKind::Literal:
      push_literal(from.text_of(e), static_cast<LitKind>(e.flags), e.span);
      break;
    case TokenKind::Punct:
      push_punct(e.ch, e.flags != 0 ? Spacing::Joint : Spacing::Alone, e.span);
      break;
    case TokenKind::Open:
      open(static_cast<Delimiter>(e.flags), e.span);
      break;
    case TokenKind::Close:
      close(e.span);
      break;
  }
}

void TokenSink::reserve(uint32_t entries, size_t text) {
  TokenBuffer& b = buffer();
  // Both arguments are amounts to add to what the buffer holds, not totals.
  b.entries.reserve(b.entries.size() + entries);
  b.text.reserve(b.text.size() + text);
}

// Splits an operator into single characters that share one span. `>>=` with an Alone ending
// becomes a joint `>`, a joint `>` and an alone `=`.
void TokenSink::push_op(Str chars, Span span, Spacing last) {
  for (size_t i = 0; i < chars.size(); ++i) {
    push_punct(chars[i], i + 1 < chars.size() ? Spacing::Joint : last, span);
  }
}

void TokenSink::open(Delimiter delimiter, Span group_span) {
  TokenBuffer& b = buffer();
  // The index is remembered because the entry's `a` stays 0 until close knows where the group
  // ends.
  open_.push_back(static_cast<uint32_t>(b.entries.size()));
  open_spans_.push_back(group_span);
  b.entries.push_back(
      TokenEntry{TokenKind::Open, static_cast<uint8_t>(delimiter), 0, 0, group_span, 0, 0});
}

void TokenSink::close(Span close_span) {
  CM_CHECK(!open_.empty(), "a token sink closed a group it had not opened");
  TokenBuffer& b = buffer();
  uint32_t open_index = open_.back();
  open_.pop_back();
  open_spans_.pop_back();
  uint32_t close_index = static_cast<uint32_t>(b.entries.size());
  // Links the pair both ways: for an Open at 2 and a Close landing at 6, entry 2 gets 6 and entry
  // 6 gets 2. The Close also takes over the delimiter, so the two cannot disagree.
  b.entries[open_index].a = close_index;
  b.entries.push_back(TokenEntry{TokenKind::Close, b.entries[open_index].flags, 0, 0, close_span,
                                 open_index, 0});
}

// The range must consist of whole groups, because a link to a partner outside it would be moved to
// an entry that was not copied.
void TokenSink::append_range(const TokenBuffer& from, uint32_t begin, uint32_t end) {
  TokenBuffer& b = buffer();
  // Grown geometrically: an exact reserve per call makes a run of appends
  // (trees handed back one by one) quadratic.
  size_t needed = b.entries.size() + (end - begin);
  if (needed > b.entries.capacity())
    b.entries.reserve(needed > 2 * b.entries.capacity() ? needed : 2 * b.entries.capacity());
  // Indices inside the range move by the same amount; text offsets are
  // rebased onto this buffer's text table.
  int64_t shift = static_cast<int64_t>(b.entries.size()) - static_cast<int64_t>(begin);
  for (uint32_t i = begin; i < end; ++i) {
    TokenEntry e = from.entries[i];
    switch (e.kind) {
      case TokenKind::Ident:
      case TokenKind::Literal: {
        uint32_t offset = static_cast<uint32_t>(b.text.size());
        b.text.append(from.text.data() + e.a, e.b);
        e.a = offset;
        break;
      }
      case TokenKind::Open:
      case TokenKind::Close:
        e.a = static_cast<uint32_t>(static_cast<int64_t>(e.a) + shift);
        break;
      case TokenKind::Punct:
        break;
    }
    b.entries.push_back(e);
  }
}

void TokenSink::append(const TokenStream& stream) {
  append_range(stream.buffer(), stream.begin_index(), stream.end_index());
}

void TokenSink::append_tree(const TokenTreeRef& tree) {
  append_range(tree.buffer(), tree.index(), tree.end_index());
}

TokenStream TokenSink::finish() {
  CM_CHECK(open_.empty(), "a token sink finished with a group still open");
  // The next push makes the next buffer: most sinks finish once and die.
  buffer();
  // The buffer() call above gives a sink without any pushes a buffer too, so `done` can be read
  // below.
  BufferRef done = std::move(buffer_);
  // Counted before `done` is moved into the stream, after which it could no longer be read.
  uint32_t n = static_cast<uint32_t>(done->entries.size());
  return TokenStream(std::move(done), 0, n);
}

// Compares kinds, flags and text but not spans, so the same tokens from different places are
// equal. Flags include spacing, so a joint `+` differs from an alone one. Positions in `out` count
// from each stream's own start, and `out` may be null.
bool first_difference(const TokenStream& a, const TokenStream& b, TokenDifference* out) {
  const TokenBuffer& ba = a.buffer();
  const TokenBuffer& bb = b.buffer();
  uint32_t na = a.entry_count();
  uint32_t nb = b.entry_count();
  uint32_t n = na < nb ? na : nb;
  for (uint32_t k = 0; k < n; ++k) {
    const TokenEntry& x = ba.entries[a.begin_index() + k];
    const TokenEntry& y = bb.entries[b.begin_index() + k];
    bool same = x.kind == y.kind && x.flags == y.flags;
    if (same) {
      switch (x.kind) {
        case TokenKind::Ident:
        case TokenKind::Literal:
          same = ba.text_of(x) == bb.text_of(y);
          break;
        case TokenKind::Punct:
          same = x.ch == y.ch;
          break;
        case TokenKind::Open:
        case TokenKind::Close:
          // Same flags (delimiter) and, entries being in pre-order with the
          // same kinds so far, the same nesting.
          break;
      }
    }
    if (!same) {
      if (out != nullptr) *out = TokenDifference{k, k};
      return true;
    }
  }
  if (na != nb) {
    // One stream is a prefix of the other, and the difference is just past the shorter one's end:
    // `a b` against `a b c` gives 2.
    if (out != nullptr) *out = TokenDifference{n, n};
    return true;
  }
  return false;
}

bool same_tokens(const TokenStream& a, const TokenStream& b) {
  return !first_difference(a, b, nullptr);
}

// A group entry gives an empty text, since it has no spelling of its own apart from its content.
Text leaf_text(const TokenTreeRef& tree) {
  const TokenEntry& e = tree.entry();
  switch (e.kind) {
    case TokenKind::Ident:
      return e.flags != 0 ? "r#" + Text(tree.text()) : Text(tree.text());
    case TokenKind::Literal:
      return Text(tree.text());
    case TokenKind::Punct:
      return Text(1, e.ch);
    case TokenKind::Open:
    case TokenKind::Close:
      break;
  }
  return Text();
}

// Puts one space between tokens except after joint punctuation, so `f(x)` prints as `f ( x )` and
// a joint `+` before `=` as `+=`. Nothing separates the first token from text already in `out`; a
// caller that needs a space there must add it.
void append_text(const TokenStream& stream, Text& out) {
  // Indexed by the delimiter's value in `flags`. Delimiter::None has no character here, so the
  // loop must skip it before either lookup.
  static constexpr char kOpen[] = {'(', '[', '{'};
  static constexpr char kClose[] = {')', ']', '}'};
  const TokenBuffer& b = stream.buffer();
  // Whether the next token goes right after the previous one: at the start,
  // and after joint punctuation.
  bool glue = true;
  // Text that starts with `#!` not followed by `[` would read back as a
  // shebang line.
  uint32_t first = stream.begin_index();
  // Only a joint `#` at the very start of the output matters, as an alone one gets a space after
  // it anyway. `#![` is left as it is, being an inner attribute.
  if (out.empty() && stream.entry_count() >= 2 && b.entries[first].kind == TokenKind::Punct &&
      b.entries[first].ch == '#' && b.entries[first].flags != 0 &&
      b.entries[first + 1].kind == TokenKind::Punct && b.entries[first + 1].ch == '!') {
    const TokenEntry* third = stream.entry_count() >= 3 ? &b.entries[first + 2] : nullptr;
    if (third == nullptr || third->kind != TokenKind::Open ||
        static_cast<Delimiter>(third->flags) != Delimiter::Bracket) {
      out.push_back(' ');
    }
  }
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const TokenEntry& e = b.entries[i];
    bool is_delimiter = e.kind == TokenKind::Open || e.kind == TokenKind::Close;
    // An invisible group has no text; its content prints in its place.
    if (is_delimiter && static_cast<Delimiter>(e.flags) == Delimiter::None) continue;
    if (!glue) out.push_back(' ');
    glue = false;
    switch (e.kind) {
      case TokenKind::Ident:
        if (e.flags != 0) out.append("r#");
        out.append(b.text_of(e));
        break;
      case TokenKind::Literal:
        out.append(b.text_of(e));
        break;
      case TokenKind::Punct: {
        out.push_back(e.ch);
        glue = e.flags != 0;
        // `/` glued to `/` or `*` would open a comment.
        const TokenEntry* after = i + 1 < stream.end_index() ? &b.entries[i + 1] : nullptr;
        if (glue && e.ch == '/' && after != nullptr && after->kind == TokenKind::Punct &&
            (after->ch == '/' || after->ch == '*')) {
          // A joint `/` followed by `/` so prints as `/ /`, giving up the spacing to keep both
          // tokens.
          glue = false;
        }
        break;
      }
      case TokenKind::Open:
        out.push_back(kOpen[e.flags]);
        break;
      case TokenKind::Close:
        out.push_back(kClose[e.flags]);
        break;
    }
  }
}

Text to_string(const TokenStream& stream) {
  Text out;
  append_text(stream, out);
  return out;
}

}  // namespace cm::token
