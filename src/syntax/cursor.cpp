/*
 * Reads a flat array of token entries through a bounded position and builds the parser's error
 * values. A bump checks the entry's kind, copies it into a syntax token and steps past it, so the
 * matching peek has to succeed first. A group opens as a second cursor over the same entries,
 * narrowed to its inside. Lookahead collects what failed peeks wanted and joins it into one
 * message at the cursor. Separately, a scope can install a per-thread stack budget, whose exceeded
 * mark decides which depth error is reported.
 */
#include "src/syntax/cursor.h"

namespace cm::syntax {

Op Op::make(Str text, Span span) {
  Op op;
  CM_CHECK(!text.empty() && text.size() <= 3, "an operator of no or more than three marks");
  op.len = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Marks are Joint up to the last, which is Alone: `>>=` becomes Joint, Joint, Alone. They all
    // share one span.
    op.chars[i] = Punct{text[i], i + 1 < text.size() ? Spacing::Joint : Spacing::Alone, span};
  }
  return op;
}

bool Op::is(Str text) const {
  if (text.size() != len) return false;
  for (size_t i = 0; i < len; ++i) {
    if (chars[i].ch != text[i]) return false;
  }
  return true;
}

Text Op::text() const {
  Text out;
  for (size_t i = 0; i < len; ++i) out.push_back(chars[i].ch);
  return out;
}

Lifetime Lifetime::make(Str name_without_quote, Span span) {
  return Lifetime{Punct{'\'', Spacing::Joint, span}, Ident::make(name_without_quote, span)};
}

// The last mark's spacing is not tested, so `=` also matches at the start of `==`. Callers that
// tell the two apart must try the longer operator first.
bool Cursor::peek_op(Str op) const {
  uint32_t p = pos_;
  for (size_t i = 0; i < op.size(); ++i, ++p) {
    if (p >= end_) return false;
    const TokenEntry& e = entries_[p];
    if (e.kind != TokenKind::Punct || e.ch != op[i]) return false;
    // A zero flag means the mark stands alone, so `: :` does not match `::`.
    if (i + 1 < op.size() && e.flags == 0) return false;
  }
  return true;
}

Ident Cursor::bump_ident() {
  CM_CHECK(peek_ident(), "the parser took an identifier where there is none");
  const TokenEntry& e = entries_[pos_++];
  return Ident{text(e), e.span, e.flags != 0};
}

Punct Cursor::bump_punct() {
  CM_CHECK(!at_end() && entries_[pos_].kind == TokenKind::Punct,
           "the parser took punctuation where there is none");
  const TokenEntry& e = entries_[pos_++];
  return Punct{e.ch, e.flags != 0 ? Spacing::Joint : Spacing::Alone, e.span};
}

// Does not test that the marks are joined; peek_op does that. Taking one mark of `>>` leaves the
// second `>` for the next reader, and the mark taken keeps its Joint spacing.
Op Cursor::bump_op(uint32_t chars) {
  Op op;
  CM_CHECK(chars >= 1 && chars <= 3, "an operator of no or more than three marks");
  op.len = static_cast<uint8_t>(chars);
  for (uint32_t i = 0; i < chars; ++i) op.chars[i] = bump_punct();
  return op;
}

Lifetime Cursor::bump_lifetime() {
  CM_CHECK(peek_lifetime(), "the parser took a lifetime where there is none");
  Punct apostrophe = bump_punct();
  Ident ident = bump_ident();
  return Lifetime{apostrophe, std::move(ident)};
}

Literal Cursor::bump_literal() {
  CM_CHECK(peek_literal(), "the parser took a literal where there is none");
  const TokenEntry& e = entries_[pos_++];
  return Literal{text(e), static_cast<token::LitKind>(e.flags), e.span};
}

Delim Cursor::bump_group(Cursor* content) {
  CM_CHECK(peek_any_group(), "the parser took a group where there is none");
  const TokenEntry& open = entries_[pos_];
  // An opening entry's `a` is the index of its closing entry. With the opening at 4 and the
  // closing at 7, the content covers 5 and 6 and this cursor resumes at 8.
  const TokenEntry& close = entries_[open.a];
  Delim delim{static_cast<Delimiter>(open.flags), open.span, close.span};
  Cursor inner = *this;
  inner.pos_ = pos_ + 1;
  inner.end_ = open.a;
  // Running out of tokens inside the group is then reported at its closing delimiter.
  inner.end_span_ = close.span;
  *content = inner;
  pos_ = open.a + 1;
  return delim;
}

// `begin` must be an earlier position in this same stream.
TokenStream Cursor::consumed_since(uint32_t begin) const {
  return TokenStream(stream_->shared_buffer(), begin, pos_);
}

TokenStream Cursor::rest() const { return TokenStream(stream_->shared_buffer(), pos_, end_); }

PropagatedError Cursor::error(Str message) const {
  // At the end there is no entry of this cursor's range left to point at, so end_span_ stands in.
  if (at_end()) return held(Error::user("unexpected end of input, " + Text(message), end_span_));
  return held(Error::user(Text(message), entries_[pos_].span));
}

bool Lookahead::peek_keyword(Str word) {
  if (cursor_->peek_keyword(word)) return true;
  expected_.push_back(Expected{word, 0, true});
  return false;
}

bool Lookahead::peek_punct(char ch) {
  if (cursor_->peek_punct(ch)) return true;
  expected_.push_back(Expected{Str(), ch, true});
  return false;
}

bool Lookahead::peek_op(Str op) {
  if (cursor_->peek_op(op)) return true;
  expected_.push_back(Expected{op, 0, true});
  return false;
}

bool Lookahead::peek_ident() {
  if (cursor_->peek_ident()) return true;
  expect("identifier");
  return false;
}

bool Lookahead::peek_lifetime() {
  if (cursor_->peek_lifetime()) return true;
  expect("lifetime");
  return false;
}

bool Lookahead::peek_literal() {
  if (cursor_->peek_literal()) return true;
  expect("literal");
  return false;
}

bool Lookahead::peek_group(Delimiter delimiter) {
  if (cursor_->peek_group(delimiter)) return true;
  switch (delimiter) {
    case Delimiter::Parenthesis:
      expect("parentheses");
      break;
    case Delimiter::Bracket:
      expect("square brackets");
      break;
    case Delimiter::Brace:
      expect("curly braces");
      break;
    case Delimiter::None:
      expect("invisible group");
      break;
  }
  return false;
}

// Expects at least one name; error() handles the empty case before calling.
Text Lookahead::message(const Vec<Text>& names) {
  if (names.size() == 1) return "expected " + names[0];
  if (names.size() == 2) return "expected " + names[0] + " or " + names[1];
  Text out = "expected one of: ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

// Names appear in the order the peeks failed, repeats included. Failed peeks for the keyword `fn`
// and then an identifier give "expected `fn` or identifier".
PropagatedError Lookahead::error(Str found) const {
  if (expected_.empty()) return cursor_->error("unexpected token");
  Vec<Text> names;
  for (const Expected& e : expected_) {
    if (!e.quoted) {
      names.push_back(e.text);
    } else if (e.punct != 0) {
      names.push_back(Text("`") + e.punct + "`");
    } else {
      names.push_back("`" + Text(e.text) + "`");
    }
  }
  Text text = message(names);
  if (!found.empty()) text += ", found " + Text(found);
  return cursor_->error(text);
}

PropagatedError Cursor::error_expected(Str name) const { return error_expected({name}); }

PropagatedError Cursor::error_expected(Str first, Str second) const {
  return error_expected({first, second});
}

PropagatedError Cursor::error_expected(std::initializer_list<Str> names) const {
  Lookahead look(*this);
  for (Str name : names) look.expect(name);
  return look.error();
}

namespace {
thread_local StackBudget* g_current_budget = nullptr;

uintptr_t stack_position() {
  // The frame's address is where the stack is now.
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}
}  // namespace

// Usage is measured from the frame that constructs the scope. The budget in force before is saved
// first and restored by the destructor, so installed scopes must end in reverse order, on the
// thread that made them.
ScopedStackBudget::ScopedStackBudget(size_t bytes, uint32_t tree_depth, bool install)
    : previous_(g_current_budget), installed_(install) {
  budget_.base = stack_position();
  budget_.bytes = bytes;
  budget_.tree_depth = tree_depth;
  if (installed_) g_current_budget = &budget_;
}

ScopedStackBudget::~ScopedStackBudget() {
  if (installed_) g_current_budget = previous_;
}

StackBudget* current_stack_budget() { return g_current_budget; }

// Once exceeded is set, later calls fail at once, even from a shallower frame. Reaching a limit
// exactly still passes.
bool Depth::within_budget() const {
  if (budget->exceeded) return false;
  uintptr_t now = stack_position();
  // Stacks grow down on every platform the engine builds for.
  size_t used = now < budget->base ? budget->base - now : 0;
  if (used > budget->max_used) budget->max_used = used;
  if (used > budget->bytes || level + chain > budget->tree_depth) {
    budget->exceeded = true;
    return false;
  }
  return true;
}

PropagatedError depth_error(const Cursor& in, const Depth& depth) {
  if (StackBudget* budget = current_stack_budget(); budget != nullptr && budget->exceeded) {
    return held(Error::internal("the input needs a bigger stack"));
  }
  // If level is still within its own limit, the tree depth must have run out, so the message
  // quotes that limit instead.
  bool tree = depth.level <= kMaxDepth + depth.headroom;
  uint32_t limit = tree ? kMaxTreeDepth : kMaxDepth;
  return held(
      Error::limit("nesting exceeds the limit of " + decimal(limit) + " levels", in.span()));
}

PropagatedError depth_error(const Cursor& in) {
  Depth at_limit;
  // One past the limit, so that with no headroom the message quotes kMaxDepth.
  at_limit.level = kMaxDepth + 1;
  return depth_error(in, at_limit);
}

}  // namespace cm::syntax
