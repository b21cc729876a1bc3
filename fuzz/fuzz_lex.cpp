// The lexer on arbitrary bytes, in every edition. Beyond not crashing:
//   - an error points into the text;
//   - the tokens are well formed: each group's Open and Close name each
//     other and agree on the delimiter, every span is a range of the text,
//     every literal's text classifies as the kind the lexer gave it (the
//     boundary classifies the literals the compiler hands over the same way);
//   - printing the tokens as text and lexing that again gives the same
//     tokens.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#include "src/token/token.h"

namespace cm::fuzz {
namespace {

using token::Edition;
using token::SourceMap;
using token::TokenEntry;
using token::TokenKind;
using token::TokenStream;

void check_span(const SourceMap& map, token::Span span, size_t text_size, const char* what) {
  std::optional<SourceMap::Range> range = map.range(span);
  if (!range) fail("%s has no range", what);
  if (range->begin > range->end || range->end > text_size) {
    fail("%s spans %u..%u of a %zu-byte text", what, range->begin, range->end, text_size);
  }
}

void check_tokens(const SourceMap& map, const TokenStream& tokens, size_t text_size) {
  const token::TokenBuffer& b = tokens.buffer();
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    const TokenEntry& e = b.entries[i];
    check_span(map, e.span, text_size, "a token");
    switch (e.kind) {
      case TokenKind::Open:
        if (e.a <= i || e.a >= tokens.end_index() || b.entries[e.a].kind != TokenKind::Close ||
            b.entries[e.a].a != i || b.entries[e.a].flags != e.flags) {
          fail("group at entry %u is not closed by its Close", i);
        }
        break;
      case TokenKind::Close:
        if (e.a >= i || b.entries[e.a].kind != TokenKind::Open) {
          fail("Close at entry %u names no Open", i);
        }
        break;
      case TokenKind::Ident:
        if (e.b == 0) fail("empty identifier at entry %u", i);
        break;
      case TokenKind::Literal: {
        std::string_view text = b.text_of(e);
        std::optional<token::LitKind> kind = token::classify_literal(text);
        if (!kind || static_cast<uint8_t>(*kind) != e.flags) {
          fail("literal `%.*s` lexes as kind %u but classifies as %d",
               static_cast<int>(text.size()), text.data(), e.flags,
               kind ? static_cast<int>(*kind) : -1);
        }
        break;
      }
      case TokenKind::Punct:
        break;
    }
  }
}

void lex_in(std::string_view text, Edition edition) {
  SourceMap map;
  Result<TokenStream> tokens = token::lex_text(map, "fuzz.rs", text, edition);
  if (!tokens.ok()) {
    check_span(map, tokens.error().first, text.size(), "the error");
    check_span(map, tokens.error().last, text.size(), "the error's end");
    return;
  }
  check_tokens(map, *tokens, text.size());
  std::string printed = token::to_string(*tokens);
  SourceMap again_map;
  Result<TokenStream> again = token::lex_text(again_map, "printed.rs", printed, edition);
  if (!again.ok()) {
    fail("the printed tokens do not lex: %s\n%s", again.error().message.c_str(), printed.c_str());
  }
  token::TokenDifference diff{};
  if (token::first_difference(*tokens, *again, &diff)) {
    fail("the printed tokens lex differently at entry %u:\n%s", diff.a_index, printed.c_str());
  }
}

}  // namespace
}  // namespace cm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  cm::token::Arena arena;
  cm::token::ArenaScope scope(arena);
  for (cm::token::Edition edition : {cm::token::Edition::E2015, cm::token::Edition::E2018,
                                     cm::token::Edition::E2021, cm::token::Edition::E2024}) {
    cm::fuzz::lex_in(text, edition);
  }
  return 0;
}
