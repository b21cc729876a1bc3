/*
 * Gives parser tests a text form of tokens in which spacing does not count, and fixtures that can
 * name the position of an error. Both start from lex_for_test, so text that does not lex fails the
 * running test there and leaves an empty stream to work on.
 */
#include "src/testing/syntax_testing.h"

namespace cm::testing {

std::string token_texts(const token::TokenStream& tokens) {
  std::string out;
  const token::TokenBuffer& b = tokens.buffer();
  // Indexed by the flags of an Open or Close entry. The 0 marks a delimiter without text, which is
  // skipped before any space is added.
  static constexpr char kOpen[] = {'(', '[', '{', 0};
  static constexpr char kClose[] = {')', ']', '}', 0};
  bool after_apostrophe = false;
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    const token::TokenEntry& e = b.entries[i];
    std::string text;
    switch (e.kind) {
      case token::TokenKind::Ident:
        text = (e.flags != 0 ? "r#" : "") + std::string(b.text_of(e));
        break;
      case token::TokenKind::Literal:
        text = std::string(b.text_of(e));
        break;
      case token::TokenKind::Punct:
        text = std::string(1, e.ch);
        break;
      case token::TokenKind::Open:
        if (kOpen[e.flags] == 0) continue;
        text = std::string(1, kOpen[e.flags]);
        break;
      case token::TokenKind::Close:
        if (kClose[e.flags] == 0) continue;
        text = std::string(1, kClose[e.flags]);
        break;
    }
    if (!out.empty() && !after_apostrophe) out.push_back(' ');
    out += text;
    // A lifetime is an apostrophe entry followed by an identifier, so the next space is left out:
    // `&'a T` gives `& 'a T`.
    after_apostrophe = e.kind == token::TokenKind::Punct && e.ch == '\'';
  }
  return out;
}

// Passing expected text through the same lexer and printer makes `a+b` and `a + b` equal.
std::string canonical(std::string_view rust) {
  Lexed lexed = lex_for_test(rust);
  return token_texts(lexed.tokens);
}

std::string Fixture::describe(const Error& e) const { return e.message + " @ " + at(e.first); }

std::string Fixture::at(token::Span span) const {
  // A call-site span is answered here, before the map is asked for a line and column.
  if (span.is_call_site()) return "call_site";
  token::LineColumn lc = lexed.map.start(span);
  return std::to_string(lc.line) + ":" + std::to_string(lc.column);
}

std::unique_ptr<Fixture> fixture(std::string_view text) {
  auto f = std::make_unique<Fixture>();
  f->lexed = lex_for_test(text);
  return f;
}

}  // namespace cm::testing
