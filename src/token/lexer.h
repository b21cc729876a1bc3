// The lexer: Rust source text to a token stream, the way the compiler's own
// lexer does it before a procedural macro sees the tokens.
//
// Comments vanish, except doc comments, which become the tokens of a `doc`
// attribute (`/// x` is `# [doc = r" x"]`, `//! x` is `# ! [doc = r" x"]`).
// Punctuation is one token per character, joint when the next character is
// punctuation too, and a lifetime is a joint `'` followed by an identifier.
// Every token gets a span of the SourceMap. Bad input (an unterminated
// literal or comment, an unbalanced delimiter, a stray character, invalid
// UTF-8, an invalid escape) is an Error at the offending place.
#ifndef CORVELMANTA_TOKEN_LEXER_H_
#define CORVELMANTA_TOKEN_LEXER_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "src/token/result.h"
#include "src/token/source_map.h"
#include "src/token/token.h"

namespace cm::token {

enum class Edition : uint8_t { E2015, E2018, E2021, E2024 };

// "2015" and the like; nothing for anything else.
std::optional<Edition> parse_edition(std::string_view text);

// Lexes the whole text of `file` of `map`. A leading shebang line is skipped.
Result<TokenStream> lex(SourceMap& map, uint32_t file, Edition edition);

// Lexes `text` as a new file named `name` of `map`.
Result<TokenStream> lex_text(SourceMap& map, std::string_view name, std::string_view text,
                             Edition edition = Edition::E2021);

// The kind of a literal's text as the compiler's interface gives it (for
// literals that arrive through the boundary), or nothing when the text is
// not one literal.
std::optional<LitKind> classify_literal(std::string_view text);

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_LEXER_H_
