// The lexer: Rust source text to a token stream, the way the compiler's own
// lexer does it before a procedural macro sees the tokens.
//
// Comments vanish, except doc comments, which become the tokens of a `doc`
// attribute (`/// x` is `# [doc = " x"]`, `//! x` is `# ! [doc = " x"]`),
// every one with the comment's span; the text is a plain string literal,
// escaped character by character as Rust's char::escape_debug does.
// Punctuation is one token per character, joint when the next character
// starts punctuation too (not a comment, a lifetime or a literal), and a
// lifetime is a joint `'` followed by an identifier, both with the span of
// the whole lifetime. Line ends inside literals and doc comments read as LF
// even when the file has CRLF, as the compiler normalizes them. A group's
// Open entry spans the whole group, its Close entry the closing delimiter.
//
// Every token gets a span of the SourceMap. Bad input (an unterminated
// literal or comment, an unbalanced delimiter, a stray character, invalid
// UTF-8, an invalid escape, a malformed number, a reserved prefix) is a
// Kind::User Error worded as rustc words it, at the offending place: the
// escape or character at fault, the start of an unterminated literal, the
// wrong closing delimiter, or the innermost opening delimiter left unclosed.
// The lexer is a loop with an explicit stack of open groups, linear in the
// text, so nesting depth costs no stack.
#ifndef CORVELMANTA_TOKEN_TEXT_LEXER_H_
#define CORVELMANTA_TOKEN_TEXT_LEXER_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "src/token/edition.h"
#include "src/token/result.h"
#include "src/token/text/source_map.h"
#include "src/token/token.h"

namespace cm::token {

// "2015" and the like; nothing for anything else.
std::optional<Edition> parse_edition(std::string_view text);

// Lexes the whole text of `file` of `map`. A leading byte order mark and a
// shebang line are skipped.
Result<TokenStream> lex(SourceMap& map, uint32_t file, Edition edition);

// Lexes `text` as a new file named `name` of `map`.
Result<TokenStream> lex_text(SourceMap& map, std::string_view name, std::string_view text,
                             Edition edition = Edition::E2021);

// The kind of a literal's text as the compiler's interface gives it (for
// literals that arrive through the boundary), or nothing when the text is
// not one valid literal. A number may carry a leading `-`, as a literal made
// by another macro can (`Literal::i32_suffixed(-1)`); C strings are
// accepted whatever the edition.
std::optional<LitKind> classify_literal(std::string_view text);

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_TEXT_LEXER_H_
