// The parse stream: a cursor over a token stream, the one-token lookahead
// that builds "expected one of: ..." messages, and the depth guard that
// turns input nested too deeply into an error instead of a stack overflow.
//
// A Cursor is a borrowed pointer to the stream it walks plus two positions;
// copying it is a fork. Nothing the parser does writes outside the result it
// returns, so a failed fork needs no undoing: the caller keeps its own copy.
#ifndef CORVELMANTA_SYNTAX_CURSOR_H_
#define CORVELMANTA_SYNTAX_CURSOR_H_

#include <cstdint>
#include <initializer_list>

#include "src/syntax/ast_base.h"
#include "src/token/base.h"
#include "src/token/edition.h"
#include "src/token/result.h"
#include "src/token/token.h"

namespace cm::syntax {

using token::Edition;
using token::TokenEntry;
using token::TokenKind;

class Cursor {
 public:
  // A cursor over the whole of `stream`, which must outlive it. `end_span`
  // is where errors at the end of the input point: the closing delimiter of
  // the group that holds the stream, or the call site for a whole item.
  // `edition` is the edition the tokens are read in, when the caller knows
  // it; forks and group contents keep it. The nodes parsed from the stream
  // borrow the text of its identifiers and literals, so the current arena
  // keeps the stream's buffer.
  explicit Cursor(const TokenStream& stream, Span end_span = Span::call_site(),
                  Optional<Edition> edition = nullopt)
      : stream_(&stream),
        entries_(stream.buffer().entries.data()),
        pos_(stream.begin_index()),
        end_(stream.end_index()),
        end_span_(end_span),
        edition_(edition ? static_cast<uint8_t>(*edition) : kUnknownEdition) {
    token::current_arena().keep(stream.shared_buffer());
  }

  bool at_end() const { return pos_ >= end_; }
  uint32_t position() const { return pos_; }

  // Whether the edition is known and is older than `e`, or is `e` or newer.
  // Both are false when it is not known: the parser then takes the syntax
  // of every edition.
  bool edition_before(Edition e) const {
    return edition_ != kUnknownEdition && edition_ < static_cast<uint8_t>(e);
  }
  bool edition_at_least(Edition e) const {
    return edition_ != kUnknownEdition && edition_ >= static_cast<uint8_t>(e);
  }
  // Whether the edition is known: the tokens were read from a file, not
  // handed to the macro by the compiler (which may have had them from
  // another macro).
  bool edition_known() const { return edition_ != kUnknownEdition; }
  const TokenStream& stream() const { return *stream_; }

  // The entry of the n-th token tree ahead (0 = the next one), or nullptr
  // past the end.
  CM_INLINE const TokenEntry* peek_entry(uint32_t n = 0) const {
    uint32_t p = pos_;
    for (; n > 0 && p < end_; --n) p = next_tree(p);
    return p < end_ ? &entries_[p] : nullptr;
  }

  // The keyword the n-th tree ahead spells (token.h's entry_keyword), or
  // Keyword::None.
  token::Keyword peek_keyword_of(uint32_t n = 0) const {
    const TokenEntry* e = peek_entry(n);
    return e != nullptr ? token::entry_keyword(*e) : token::Keyword::None;
  }
  // Any identifier, keywords included.
  bool peek_ident(uint32_t n = 0) const {
    const TokenEntry* e = peek_entry(n);
    return e != nullptr && e->kind == TokenKind::Ident;
  }
  // The non-raw identifier `word` (keywords are identifiers in the token model).
  bool peek_keyword(Str word, uint32_t n = 0) const {
    const TokenEntry* e = peek_entry(n);
    if (e == nullptr || e->kind != TokenKind::Ident || e->flags != 0 || e->b != word.size()) {
      return false;
    }
    // Keywords are a few characters long: a loop beats a call to memcmp,
    // and the parser asks this of almost every token.
    const char* text = stream_->buffer().text.data() + e->a;
    for (size_t i = 0; i < word.size(); ++i) {
      if (text[i] != word[i]) return false;
    }
    return true;
  }
  bool peek_punct(char ch, uint32_t n = 0) const {
    const TokenEntry* e = peek_entry(n);
    return e != nullptr && e->kind == TokenKind::Punct && e->ch == ch;
  }
  // The punctuation run `op` (such as "::" or "..="), every character but
  // the last joint to the next. Says nothing about the spacing of the last.
  bool peek_op(Str op) const;
  // `'` joint to an identifier.
  bool peek_lifetime(uint32_t n = 0) const {
    const TokenEntry* e = peek_entry(n);
    return e != nullptr && e->kind == TokenKind::Punct && e->ch == '\'' && e->flags != 0 &&
           peek_ident(n + 1);
  }
  bool peek_literal(uint32_t n = 0) const {
    const TokenEntry* e = peek_entry(n);
    return e != nullptr && e->kind == TokenKind::Literal;
  }
  bool peek_group(Delimiter delimiter, uint32_t n = 0) const {
    const TokenEntry* e = peek_entry(n);
    return e != nullptr && e->kind == TokenKind::Open &&
           e->flags == static_cast<uint8_t>(delimiter);
  }
  bool peek_any_group(uint32_t n = 0) const {
    const TokenEntry* e = peek_entry(n);
    return e != nullptr && e->kind == TokenKind::Open;
  }

  // Consuming. Each requires that the matching peek holds.
  Ident bump_ident();
  Punct bump_punct();
  Op bump_op(uint32_t chars);
  Lifetime bump_lifetime();
  Literal bump_literal();
  // Consumes a group; `content` becomes a cursor over what is inside, whose
  // end errors point at the closing delimiter.
  Delim bump_group(Cursor* content);
  // Skips one token tree.
  void skip_tree() { pos_ = next_tree(pos_); }

  // The span of the next token, or the end span.
  Span span() const { return at_end() ? end_span_ : entries_[pos_].span; }
  Span end_span() const { return end_span_; }

  // The token trees consumed since position `begin`, as a stream.
  TokenStream consumed_since(uint32_t begin) const;
  // Everything from the cursor to the end.
  TokenStream rest() const;

  // An error at the next token, held for a Result (see `held`). At the end
  // of input the message is prefixed with "unexpected end of input, ".
  PropagatedError error(Str message) const;
  // "expected ..." at the next token, the names listed as Lookahead lists
  // them: error_expected("`;`"), error_expected({"`,`", "`)`"}).
  PropagatedError error_expected(Str name) const;
  PropagatedError error_expected(Str first, Str second) const;
  PropagatedError error_expected(std::initializer_list<Str> names) const;

 private:
  uint32_t next_tree(uint32_t p) const {
    return entries_[p].kind == TokenKind::Open ? entries_[p].a + 1 : p + 1;
  }
  Str text(const TokenEntry& e) const { return stream_->buffer().text_of(e); }

  static constexpr uint8_t kUnknownEdition = 0xff;

  const TokenStream* stream_;
  const TokenEntry* entries_;
  uint32_t pos_;
  uint32_t end_;
  Span end_span_;
  uint8_t edition_;
};

// Asks about the next token only, and remembers what it was asked, so that
// a failure can say "expected one of: `unsafe`, `pub`, `trait`, `impl`".
class Lookahead {
 public:
  explicit Lookahead(const Cursor& cursor) : cursor_(&cursor) {}

  bool peek_keyword(Str word);
  bool peek_punct(char ch);
  bool peek_op(Str op);
  bool peek_ident();    // "identifier"
  bool peek_lifetime(); // "lifetime"
  bool peek_literal();  // "literal"
  bool peek_group(Delimiter delimiter);
  // Records `name` as expected where the caller tests for it in a way of
  // its own (a name that is no keyword, a run of punctuation). The name is
  // kept as a view: it must last as long as the Lookahead.
  void expect(Str name) { expected_.push_back(Expected{name, 0, false}); }

  // One name: "expected `a`"; two: "expected `a` or `b`"; more:
  // "expected one of: `a`, `b`, `c`"; with ", found WHAT" after it when
  // `found` is given; prefixed "unexpected end of input, " at the end of
  // input. Spanned at the token looked at. With no name asked for,
  // "unexpected token".
  PropagatedError error(Str found = {}) const;
  // The "expected ..." part of such a message: the one way every parser
  // message that says what was expected is worded.
  static Text message(const Vec<Text>& names);

 private:
  // What was asked for, worded only if the parse fails: a keyword or an
  // operator (quoted), one punctuation character (quoted), or a name.
  struct Expected {
    Str text;
    char punct;
    bool quoted;
  };

  const Cursor* cursor_;
  Vec<Expected> expected_;
};

// The parser's recursion depth. Every recursive entry (type, expression,
// pattern, block, group) holds a DepthGuard; past kMaxDepth the parse fails
// at the crossing token instead of overflowing the stack.
//
// Set from the stack a level costs the whole macro call (parse, rewrite,
// print, walk; freeing costs none, the tree having no destructors), as
// src/entry/limits_test.cpp measures it: at most 1.2 KiB with gcc 12 as
// build.rs compiles the engine (nested blocks and `if c { .. } else { .. }`
// are the costliest shapes), 2 KiB with clang 14 at -Og, 3.8 KiB with gcc
// -O0 and 8.3 KiB with AddressSanitizer. Deep input runs on the adapter's
// 256 MiB thread: 8192 levels take 10 MiB there as built, 16 MiB with clang
// and 31 MiB at -O0, which leaves a margin of eight for compilers that build
// bigger frames, and the sanitizer build's 68 MiB still fits three times
// over.
inline constexpr uint32_t kMaxDepth = 8192;

// The deepest tree the parser builds, in levels of recursion plus links of
// chains: `a + b + ...`, `x.f().g()...`, `x??`, `if .. else if ..` are read
// in loops, but the printer and the visitors walk them recursively, one
// frame a link. A link costs those walks at most 96 bytes as built, 112
// with clang, 240 at -O0 and 192 with AddressSanitizer, so 131072 links take
// 13 MiB of the engine thread's 256 MiB as built, 31 MiB at -O0 and 25 MiB
// in the sanitizer build. The compiler takes chains of 5,000 links;
// generated code has tens of thousands.
inline constexpr uint32_t kMaxTreeDepth = 131072;

// The levels that code the engine builds around the user's may add to it:
// a type or pattern of the user's spliced into a template is parsed again
// deeper than it was written, and must parse whenever the user's did.
inline constexpr uint32_t kGeneratedHeadroom = 64;

// A limit on the stack an engine call may use, for calls that run on a
// thread whose stack the engine does not own (the compiler's). The parser
// checks it at every recursive entry and bounds the depth of the tree it
// builds (long chains included, since printing, walking and freeing a tree
// recurse as deep as it is). Crossing it fails the parse and sets
// `exceeded`, which stays set: the caller then runs the whole call again on
// a stack of its own.
struct StackBudget {
  uintptr_t base = 0;       // stack address where the call started
  size_t bytes = 0;         // stack the parser may use below `base`
  uint32_t tree_depth = 0;  // deepest tree the parser may build
  bool exceeded = false;
  size_t max_used = 0;      // the most stack seen in use, for measurements
};

// Installs a budget for the current thread while it lives; one made with
// `install` false installs none and is never exceeded.
class ScopedStackBudget {
 public:
  ScopedStackBudget(size_t bytes, uint32_t tree_depth, bool install = true);
  ~ScopedStackBudget();
  ScopedStackBudget(const ScopedStackBudget&) = delete;
  ScopedStackBudget& operator=(const ScopedStackBudget&) = delete;
  bool exceeded() const { return budget_.exceeded; }
  const StackBudget& budget() const { return budget_; }

 private:
  StackBudget budget_;
  StackBudget* previous_;
  bool installed_;
};

// The budget of the current thread, or null.
StackBudget* current_stack_budget();

struct Depth {
  Depth() : budget(current_stack_budget()) {}
  uint32_t level = 0;
  // Nodes a chain loop (`a + b + c`, `x.f().g()`) has stacked above the
  // current level: the tree is that much deeper than the recursion.
  uint32_t chain = 0;
  StackBudget* budget;
  // Levels allowed beyond the limits: kGeneratedHeadroom for code the
  // engine generated, 0 for the user's.
  uint32_t headroom = 0;

  // Whether `level` and `chain` are within the limits.
  bool within_limits() const {
    if (level > kMaxDepth + headroom || level + chain > kMaxTreeDepth + headroom) return false;
    if (budget == nullptr) return true;
    return within_budget();
  }

 private:
  bool within_budget() const;
};

class DepthGuard {
 public:
  explicit DepthGuard(Depth& depth) : depth_(depth) { ++depth_.level; }
  ~DepthGuard() { --depth_.level; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool exceeded() const { return !depth_.within_limits(); }

 private:
  Depth& depth_;
};

// Held by a loop that builds a left-deep chain: each `extend()` counts one
// more level of tree. Returns false when that crosses a limit.
class ChainGuard {
 public:
  explicit ChainGuard(Depth& depth) : depth_(depth), start_(depth.chain) {}
  ~ChainGuard() { depth_.chain = start_; }
  ChainGuard(const ChainGuard&) = delete;
  ChainGuard& operator=(const ChainGuard&) = delete;
  [[nodiscard]] bool extend() {
    ++depth_.chain;
    return depth_.within_limits();
  }

 private:
  Depth& depth_;
  uint32_t start_;
};

// "nesting exceeds the limit of N levels" at the cursor, N the limit that
// `depth` crossed: kMaxDepth, or kMaxTreeDepth for a chain. Under a stack
// budget that was exceeded, the internal error that asks for a bigger stack.
PropagatedError depth_error(const Cursor& in, const Depth& depth);
// The same for a crossing of kMaxDepth.
PropagatedError depth_error(const Cursor& in);

// Whether a speculative parse must pass `error` on instead of trying
// another reading: a limit (depth_error) or an internal error.
inline bool must_propagate(const Error& error) { return error.is_limit() || error.is_internal(); }

// Enters one level of recursion; returns the depth error from the
// enclosing function when the limit is crossed.
#define CM_DEPTH_GUARD(depth, cursor)                    \
  ::cm::syntax::DepthGuard cm_depth_guard_(depth);       \
  if (cm_depth_guard_.exceeded()) return ::cm::syntax::depth_error(cursor, depth)

// Runs `parse` over the whole of `stream`: tokens left over are the error
// "unexpected token" at the first of them. `headroom` is Depth::headroom;
// `edition`, when given, the edition the tokens are read in.
template <class T>
Result<T> parse_all(const TokenStream& stream, Result<T> (*parse)(Cursor&, Depth&),
                    Span end_span = Span::call_site(), uint32_t headroom = 0,
                    Optional<Edition> edition = nullopt) {
  Cursor in(stream, end_span, edition);
  Depth depth;
  depth.headroom = headroom;
  Result<T> result = parse(in, depth);
  if (!result.ok()) return result;
  if (!in.at_end()) return Error::user("unexpected token", in.span());
  return result;
}

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_CURSOR_H_
