#include "src/testing/testing.h"

#include <gtest/gtest.h>

#include "src/token/text/dump.h"

namespace cm::testing {

Lexed lex_for_test(std::string_view text, token::Edition edition) {
  Lexed out;
  Result<token::TokenStream> tokens = token::lex_text(out.map, "test.rs", text, edition);
  if (!tokens.ok()) {
    ADD_FAILURE() << "lex error: " << describe_error(tokens.error(), out.map) << "\nin: " << text;
    return out;
  }
  out.tokens = std::move(*tokens);
  return out;
}

std::string dump_tokens(const token::TokenStream& tokens, const token::SourceMap& map) {
  return token::dump_tokens(tokens, map);
}

std::string describe_error(const Error& error, const token::SourceMap& map) {
  token::LineColumn at = map.start(error.first);
  return error.message + " @ " + std::to_string(at.line) + ":" + std::to_string(at.column);
}

}  // namespace cm::testing
