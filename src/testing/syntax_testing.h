// Helpers for tests that parse Rust text and compare what the engine
// prints.
#ifndef CORVELMANTA_TESTING_SYNTAX_TESTING_H_
#define CORVELMANTA_TESTING_SYNTAX_TESTING_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/syntax/cursor.h"
#include "src/testing/testing.h"
#include "src/token/token.h"

namespace cm::testing {

// The tokens' texts separated by single spaces, a lifetime written `'a`:
// the same for two streams that differ only in spacing and spans.
std::string token_texts(const token::TokenStream& tokens);

// token_texts of `rust` lexed.
std::string canonical(std::string_view rust);

// Lexed text kept alive together with whatever is parsed from it.
struct Fixture {
  Lexed lexed;
  // Parses the whole fixture with `parse`. On failure, records the error
  // (see `error`) and returns nothing.
  template <class T>
  std::optional<T> parse(Result<T> (*parser)(syntax::Cursor&, syntax::Depth&)) {
    Result<T> result = syntax::parse_all(lexed.tokens, parser);
    if (!result.ok()) {
      error = describe(result.error());
      return std::nullopt;
    }
    return std::move(*result);
  }
  // "MESSAGE @ line:column" of the last failed parse.
  std::string error;
  // "line:column" where `span` starts, or "call_site".
  std::string at(token::Span span) const;
  // "MESSAGE @ line:column" (or "@ call_site").
  std::string describe(const Error& error) const;
};

std::unique_ptr<Fixture> fixture(std::string_view text);

}  // namespace cm::testing

#endif  // CORVELMANTA_TESTING_SYNTAX_TESTING_H_
