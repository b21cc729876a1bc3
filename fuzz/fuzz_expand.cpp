// The macro's entry on an arbitrary argument stream and item stream. The
// input's first line is the attribute's arguments, the rest the item; both
// are lexed (edition 2021), and `$(...)` stands for an invisible group, as
// a macro_rules! capture reaches the macro. Each input runs twice:
//
//   A. entry::expand_invocation on a big stack. The answer must be the
//      expansion or a user error, never an internal error; an expansion must
//      read back as a trait or impl item with the engine's own item parser
//      (given the headroom of generated code over the nesting limit),
//      and (without invisible groups) print as text that lexes back to it,
//      but for joint marks before non-punctuation, which mean nothing.
//
//   B. engine_expand through the wire, as the adapter calls it: first with
//      the stack budget on a small painted stack, which the call must stay
//      within (kInlineStackBound, src/testing/wire_input.h), and on
//      CM_STATUS_NEEDS_STACK again without it on a big stack. The records must be what the adapter
//      can rebuild (balanced groups, known span ids and input trees, valid identifiers, punctuation
//      and literals, UTF-8 text on character boundaries), and rebuilt they must be A's tokens with
//      A's spans.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/entry/compile_error.h"
#include "src/entry/entry.h"
#include "src/entry/wire.h"
#include "src/annotated/item.h"
#include "src/syntax/cursor.h"
#include "src/testing/stack_meter.h"
#include "src/testing/wire_input.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#include "src/token/token.h"

namespace cm::fuzz {
namespace {

using token::Span;
using token::TokenEntry;
using token::TokenKind;
using token::TokenStream;

using testing::EngineCall;
using testing::kInlineStackBound;
using testing::WireInput;

// The painted stack of the budgeted call: twice the bound, so that a call
// that breaks the bound is reported with its figure; one that goes beyond
// even that overflows into the guard page, a crash all the same.
constexpr size_t kInlineStackBytes = 2 * kInlineStackBound;

bool is_utf8_boundary(std::string_view text, size_t at) {
  return at == 0 || at == text.size() ||
         (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80);
}

bool valid_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// What proc_macro::Ident::new accepts, for ASCII: a letter or `_`, then
// letters, digits and `_`. Non-ASCII identifiers only come from the input,
// which the lexer checked.
bool valid_ident(std::string_view text, bool raw) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) continue;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  if (raw) {
    for (const char* word : {"_", "crate", "self", "super", "Self"}) {
      if (text == word) return false;
    }
  }
  return true;
}

// The engine's records rebuilt as the adapter rebuilds them (lib.rs
// `rebuild`), with every span id turned back into the span of the input
// token it names. Anything the adapter would call malformed fails.
TokenStream rebuild(const CmWireStream& out, const WireInput& input) {
  if (out.len > 0 && out.tokens == nullptr) fail("records without a pointer");
  std::string_view text(out.text, out.text_len);
  if (!valid_utf8(text)) fail("output text is not UTF-8");

  auto source_span = [&](uint32_t id) -> Span {
    uint32_t index = id & CM_SPAN_INDEX_MASK;
    Span located;
    if (index != CM_SPAN_CALL_SITE) {
      if (index >= input.trees.size()) fail("unknown span id %#x", id);
      const WireInput::Tree& tree = input.trees[index];
      const TokenEntry& e = tree.stream->buffer().entries[tree.index];
      located = e.span;
      if ((id & CM_SPAN_CLOSE_BIT) != 0 && e.kind == TokenKind::Open) {
        located = tree.stream->buffer().entries[e.a].span;
      }
    }
    return (id & CM_SPAN_MIXED_SITE_BIT) != 0 ? located.mixed_site_located_at() : located;
  };
  auto leaf_text = [&](const CmWireToken& r) -> std::string_view {
    size_t end = size_t{r.text_offset} + r.text_len;
    if (end > text.size()) fail("text out of range");
    if (!is_utf8_boundary(text, r.text_offset) || !is_utf8_boundary(text, end)) {
      fail("text not on character boundaries");
    }
    return text.substr(r.text_offset, r.text_len);
  };

  token::TokenSink sink;
  // For each open group: its span, and the slot it is kept in with the
  // record that opens it (kNotKept for none).
  constexpr uint32_t kNotKept = UINT32_MAX;
  struct Open {
    Span span;
    uint32_t slot;
    size_t record;
  };
  std::vector<Open> open;
  // The records of each kept group, once it is closed: a copy replays them.
  std::vector<std::pair<size_t, size_t>> kept;
  // The records left to read: the output, and above it the copies being
  // replayed.
  std::vector<std::pair<size_t, size_t>> ranges{{0, out.len}};
  while (!ranges.empty()) {
    if (ranges.back().first == ranges.back().second) {
      ranges.pop_back();
      continue;
    }
    size_t k = ranges.back().first++;
    const CmWireToken& r = out.tokens[k];
    switch (r.kind) {
      case CM_TOK_OPEN: {
        if ((r.flags & ~(CM_DELIM_MASK | CM_FLAG_KEEP)) != 0) fail("unknown flags %u", r.flags);
        uint32_t slot = kNotKept;
        if ((r.flags & CM_FLAG_KEEP) != 0) {
          if (r.text_offset >= out.len) fail("slot %u out of range", r.text_offset);
          slot = r.text_offset;
        }
        open.push_back(Open{source_span(r.span), slot, k});
        sink.open(static_cast<token::Delimiter>(r.flags & CM_DELIM_MASK), open.back().span);
        break;
      }
      case CM_TOK_CLOSE:
        // The adapter gives a group one span, the open record's.
        if (open.empty()) fail("unbalanced close at record %zu", k);
        sink.close(open.back().span);
        if (open.back().slot != kNotKept) {
          if (kept.size() <= open.back().slot) kept.resize(open.back().slot + 1, {0, 0});
          kept[open.back().slot] = {open.back().record, k + 1};
        }
        open.pop_back();
        break;
      case CM_TOK_OUTPUT_TREE:
        if (r.span >= kept.size() || kept[r.span].second == 0) {
          fail("copy of slot %u, which no closed group keeps", r.span);
        }
        ranges.push_back(kept[r.span]);
        break;
      case CM_TOK_INPUT_TREE: {
        if (r.span >= input.trees.size()) fail("unknown input tree %u", r.span);
        const WireInput::Tree& tree = input.trees[r.span];
        sink.append_tree(token::TokenTreeRef(&tree.stream->shared_buffer(), tree.index));
        break;
      }
      case CM_TOK_IDENT: {
        std::string_view name = leaf_text(r);
        bool raw = (r.flags & CM_FLAG_RAW) != 0;
        if (!valid_ident(name, raw)) {
          fail("`%s%.*s` is no identifier", raw ? "r#" : "", static_cast<int>(name.size()),
               name.data());
        }
        sink.push_ident(name, source_span(r.span), raw);
        break;
      }
      case CM_TOK_PUNCT: {
        std::string_view p = leaf_text(r);
        if (p.size() != 1 || p[0] == 0 || std::strchr("=<>!~+-*/%^&|@.,;:#$?'", p[0]) == nullptr) {
          fail("`%.*s` is no punctuation", static_cast<int>(p.size()), p.data());
        }
        sink.push_punct(
            p[0], (r.flags & CM_FLAG_JOINT) != 0 ? token::Spacing::Joint : token::Spacing::Alone,
            source_span(r.span));
        break;
      }
      case CM_TOK_LITERAL: {
        std::string_view written = leaf_text(r);
        std::optional<token::LitKind> kind = token::classify_literal(written);
        if (!kind) fail("`%.*s` is no literal", static_cast<int>(written.size()), written.data());
        sink.push_literal(written, *kind, source_span(r.span));
        break;
      }
      default:
        fail("unknown record kind %u", r.kind);
    }
  }
  if (!open.empty()) fail("unclosed group in the output");
  return sink.finish();
}

// Tokens and spans equal, except the spans of Close entries, which the
// adapter does not carry.
void check_same(const TokenStream& a, const TokenStream& b, const char* what) {
  token::TokenDifference diff{};
  if (token::first_difference(a, b, &diff)) {
    fail("%s: tokens differ at entry %u:\n%s\n---\n%s", what, diff.a_index,
         token::to_string(a).c_str(), token::to_string(b).c_str());
  }
  for (uint32_t k = 0; k < a.entry_count(); ++k) {
    const TokenEntry& x = a.buffer().entries[a.begin_index() + k];
    const TokenEntry& y = b.buffer().entries[b.begin_index() + k];
    if (x.kind != TokenKind::Close && x.span != y.span) {
      fail("%s: spans differ at entry %u: %#x and %#x", what, k, x.span.id(), y.span.id());
    }
  }
}

// `stream` with every joint punctuation mark that no operator character
// follows made alone (a lifetime's `'` stays joint to its identifier). The
// engine keeps the spacing of the input's tokens, and a mark that was joint
// to the punctuation after it may come out before an identifier or a
// lifetime; the compiler glues only operator characters, so such a mark
// means the same either way, while its text reads back alone.
TokenStream without_dangling_joints(const TokenStream& stream) {
  const token::TokenBuffer& b = stream.buffer();
  token::TokenSink sink;
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const TokenEntry& e = b.entries[i];
    switch (e.kind) {
      case TokenKind::Ident:
        sink.push_ident(b.text_of(e), e.span, e.flags != 0);
        break;
      case TokenKind::Literal:
        sink.push_literal(b.text_of(e), static_cast<token::LitKind>(e.flags), e.span);
        break;
      case TokenKind::Punct: {
        const TokenEntry* next = i + 1 < stream.end_index() ? &b.entries[i + 1] : nullptr;
        bool before_punct = next != nullptr && next->kind == TokenKind::Punct && next->ch != '\'';
        // A lifetime's `'` is joint to its identifier.
        bool joint = e.flags != 0 && (before_punct || e.ch == '\'');
        sink.push_punct(e.ch, joint ? token::Spacing::Joint : token::Spacing::Alone, e.span);
        break;
      }
      case TokenKind::Open:
        sink.open(static_cast<token::Delimiter>(e.flags), e.span);
        break;
      case TokenKind::Close:
        sink.close(e.span);
        break;
    }
  }
  return sink.finish();
}

struct Outcome {
  TokenStream tokens;
  bool is_error = false;
};

// Path A.
Outcome expand_directly(const TokenStream& args, const TokenStream& item, bool has_invisible) {
  token::NoJoinHost host;
  Result<TokenStream> expanded = entry::expand_invocation(args, item, host);
  if (!expanded.ok()) {
    if (expanded.error().is_internal()) {
      fail("internal error: %s", expanded.error().message.c_str());
    }
    return Outcome{entry::compile_error_tokens(expanded.error()), true};
  }
  // The expansion nests the user's code a few levels deeper.
  Result<annotated::Item> reparsed = syntax::parse_all(*expanded, &annotated::parse_annotated_item, Span::call_site(),
                                                   syntax::kGeneratedHeadroom);
  if (!reparsed.ok()) {
    fail("the expansion does not parse as a trait or impl: %s\n%s",
         reparsed.error().message.c_str(), token::to_string(*expanded).c_str());
  }
  if (!has_invisible) {
    std::string text = token::to_string(*expanded);
    token::SourceMap map;
    Result<TokenStream> relexed = token::lex_text(map, "expanded.rs", text);
    if (!relexed.ok()) {
      fail("the expansion's text does not lex: %s at %s\n%s", relexed.error().message.c_str(),
           map.describe(relexed.error().first).c_str(), text.c_str());
    }
    token::TokenDifference diff{};
    if (token::first_difference(*relexed, without_dangling_joints(*expanded), &diff)) {
      const TokenEntry& at = relexed->buffer().entries[relexed->begin_index() + diff.a_index];
      fail("the expansion's text lexes differently at %s:\n%s", map.describe(at.span).c_str(),
           text.c_str());
    }
  }
  return Outcome{*std::move(expanded), false};
}

// Path B.
TokenStream expand_through_wire(const WireInput& input) {
  CmWireStream args = input.args_view();
  CmWireStream item = input.item_view();
  EngineCall call;
  static testing::StackMeter meter(kInlineStackBytes);
  size_t used = meter.measure(
      [&] { engine_expand(CM_WIRE_VERSION, CM_RUN_STACK_BUDGET, &args, &item, &call.out); });
  if (used > kInlineStackBound) {
    fail("a call within the stack budget used %zu bytes of stack (bound %zu)", used,
         kInlineStackBound);
  }
  if (call.out.status == CM_STATUS_NEEDS_STACK) {
    engine_free(&call.out);
    run_on_big_stack([&] { engine_expand(CM_WIRE_VERSION, 0, &args, &item, &call.out); });
    if (call.out.status == CM_STATUS_NEEDS_STACK) fail("needs a stack without a budget");
  }
  if (call.out.version != CM_WIRE_VERSION) fail("answer of wire version %u", call.out.version);
  if (call.out.status == CM_STATUS_PANIC) {
    fail("engine panic: %.*s", static_cast<int>(call.out.message_len), call.out.message);
  }
  if (call.out.status != CM_STATUS_OK) fail("unknown status %u", call.out.status);
  return rebuild(call.out.stream, input);
}

void run(std::string_view args_text, std::string_view item_text) {
  token::SourceMap map;
  Result<TokenStream> args_lexed = token::lex_text(map, "args.rs", args_text);
  Result<TokenStream> item_lexed = token::lex_text(map, "item.rs", item_text);
  if (!args_lexed.ok() || !item_lexed.ok()) return;
  bool args_invisible = false;
  bool item_invisible = false;
  TokenStream args = with_invisible_groups(*args_lexed, &args_invisible);
  TokenStream item = with_invisible_groups(*item_lexed, &item_invisible);

  Outcome direct;
  run_on_big_stack([&] { direct = expand_directly(args, item, args_invisible || item_invisible); });
  WireInput input(args, item);
  TokenStream wired = expand_through_wire(input);
  check_same(direct.tokens, wired, "the wire's answer");
}

}  // namespace
}  // namespace cm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  cm::token::Arena arena;
  cm::token::ArenaScope scope(arena);
  size_t newline = text.find('\n');
  if (newline == std::string_view::npos) {
    cm::fuzz::run(std::string_view(), text);
  } else {
    cm::fuzz::run(text.substr(0, newline), text.substr(newline + 1));
  }
  return 0;
}
