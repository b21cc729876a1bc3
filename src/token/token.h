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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/token/span.h"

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
// `is_raw` says it was there.
struct Ident {
  std::string text;
  Span span;
  bool is_raw = false;

  // True for the non-raw identifier (or keyword) `word`.
  bool is(std::string_view word) const { return !is_raw && text == word; }
};

struct Punct {
  char ch = 0;
  Spacing spacing = Spacing::Alone;
  Span span;

  bool is_joint() const { return spacing == Spacing::Joint; }
};

struct Literal {
  std::string text;
  LitKind kind = LitKind::Integer;
  Span span;

  // The suffix (`u8` of `1u8`, `_x` of `"a"_x`), or empty.
  std::string_view suffix() const;
};

// Where a literal's suffix starts in its text (text.size() when it has none).
size_t literal_suffix_start(std::string_view text, LitKind kind);

// The kind of a literal's text as the compiler's interface writes it, from
// its first characters (a number may start with `-` when another macro made
// it); nothing when the text does not start like a literal or a quoted one
// has no closing quote. The compiler's literals are valid; the lexer
// (text/lexer.h) is the one that validates a literal in full.
std::optional<LitKind> literal_kind(std::string_view text);

// One entry of a TokenBuffer.
struct TokenEntry {
  TokenKind kind;
  // Ident: 1 when raw. Punct: 1 when joint. Literal: the LitKind.
  // Open and Close: the Delimiter.
  uint8_t flags;
  char ch;  // Punct: the character.
  uint8_t reserved;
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

struct TokenBuffer {
  std::vector<TokenEntry> entries;
  std::string text;

  std::string_view text_of(const TokenEntry& e) const {
    return std::string_view(text.data() + e.a, e.b);
  }
};

class TokenStream;

// A borrowed view of one token tree of a stream: a leaf, or a whole group.
class TokenTreeRef {
 public:
  TokenTreeRef(const std::shared_ptr<const TokenBuffer>* buffer, uint32_t index)
      : buffer_(buffer), index_(index) {}

  TokenKind kind() const { return entry().kind; }  // never Close
  bool is_ident() const { return kind() == TokenKind::Ident; }
  bool is_punct() const { return kind() == TokenKind::Punct; }
  bool is_literal() const { return kind() == TokenKind::Literal; }
  bool is_group() const { return kind() == TokenKind::Open; }

  Span span() const { return entry().span; }
  const TokenEntry& entry() const { return (*buffer_)->entries[index_]; }
  const TokenBuffer& buffer() const { return **buffer_; }
  std::string_view text() const { return (*buffer_)->text_of(entry()); }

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
  const std::shared_ptr<const TokenBuffer>* buffer_;
  uint32_t index_;
};

// A sequence of token trees: a range [begin, end) of a buffer's entries that
// starts and ends at tree boundaries.
class TokenStream {
 public:
  TokenStream();
  TokenStream(std::shared_ptr<const TokenBuffer> buffer, uint32_t begin, uint32_t end)
      : buffer_(std::move(buffer)), begin_(begin), end_(end) {}

  bool empty() const { return begin_ == end_; }
  // Number of entries (every leaf counts one, every group two plus its content).
  uint32_t entry_count() const { return end_ - begin_; }

  const TokenBuffer& buffer() const { return *buffer_; }
  const std::shared_ptr<const TokenBuffer>& shared_buffer() const { return buffer_; }
  uint32_t begin_index() const { return begin_; }
  uint32_t end_index() const { return end_; }

  class iterator {
   public:
    iterator(const std::shared_ptr<const TokenBuffer>* buffer, uint32_t index)
        : buffer_(buffer), index_(index) {}
    TokenTreeRef operator*() const { return TokenTreeRef(buffer_, index_); }
    iterator& operator++() {
      index_ = TokenTreeRef(buffer_, index_).end_index();
      return *this;
    }
    bool operator!=(const iterator& other) const { return index_ != other.index_; }
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    const std::shared_ptr<const TokenBuffer>* buffer_;
    uint32_t index_;
  };
  iterator begin() const { return iterator(&buffer_, begin_); }
  iterator end() const { return iterator(&buffer_, end_); }

 private:
  std::shared_ptr<const TokenBuffer> buffer_;
  uint32_t begin_ = 0;
  uint32_t end_ = 0;
};

// Builds a new token stream, token by token. Groups are opened and closed
// explicitly; closing checks nothing but that a group is open.
class TokenSink {
 public:
  TokenSink();

  void push(const Ident& ident) { push_ident(ident.text, ident.span, ident.is_raw); }
  void push(const Punct& punct) { push_punct(punct.ch, punct.spacing, punct.span); }
  void push(const Literal& lit) { push_literal(lit.text, lit.kind, lit.span); }
  void push_ident(std::string_view text, Span span, bool is_raw = false);
  void push_punct(char ch, Spacing spacing, Span span);
  void push_literal(std::string_view text, LitKind kind, Span span);
  // A run of punctuation written as one operator, such as "::" or "..=":
  // every character but the last is joint, the last is `last`.
  void push_op(std::string_view chars, Span span, Spacing last = Spacing::Alone);

  void open(Delimiter delimiter, Span group_span);
  void close(Span close_span);
  // A group with the same span for the whole group and its closing delimiter.
  // (With no group open, close(Span) reports the internal failure.)
  void close() { close(open_spans_.empty() ? Span::call_site() : open_spans_.back()); }
  uint32_t open_depth() const { return static_cast<uint32_t>(open_.size()); }

  // Appends every token tree of `stream`, groups whole.
  void append(const TokenStream& stream);
  void append_tree(const TokenTreeRef& tree);

  uint32_t entry_count() const { return static_cast<uint32_t>(buffer_->entries.size()); }
  // Finishes the stream. Every opened group must have been closed.
  TokenStream finish();

 private:
  void append_range(const TokenBuffer& from, uint32_t begin, uint32_t end);

  std::shared_ptr<TokenBuffer> buffer_;
  std::vector<uint32_t> open_;
  std::vector<Span> open_spans_;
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
std::string to_string(const TokenStream& stream);
void append_text(const TokenStream& stream, std::string& out);
// The text of one leaf as it is written (a raw identifier with its r#).
std::string leaf_text(const TokenTreeRef& tree);

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_TOKEN_H_
