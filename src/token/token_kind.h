// Rust's keywords and punctuation, from the one list in token_kind.def:
// the classes of word the lexer and the parser ask about, and the
// characters and operators of punctuation.
//
// Keywords are identifiers in the token model; these answer for a non-raw
// identifier's text (a raw identifier is never a keyword).
#ifndef CORVELMANTA_TOKEN_TOKEN_KIND_H_
#define CORVELMANTA_TOKEN_TOKEN_KIND_H_

#include <cstddef>
#include <cstdint>

#include "src/token/base.h"

namespace cm::token {

// The classes of token_kind.def, as bits.
enum KeywordClass : uint16_t {
  kStrict = 1u << 0,
  kStrict2018 = 1u << 1,
  kReserved = 1u << 2,
  kPathWord = 1u << 3,
  kLiteral = 1u << 4,
  kNoExprStart = 1u << 5,
  kExprStart = 1u << 6,
  kUnderscore = 1u << 7,
  kReserved2024 = 1u << 8,
};

enum class Keyword : uint8_t {
  None,
#define CM_KEYWORD(Name, text, classes) Name,
#include "src/token/token_kind.def"
};

// The keyword `word` spells, or Keyword::None.
Keyword keyword_of(Str word);
// The classes of the keyword `word` spells; 0 for any other word.
uint16_t keyword_classes(Str word);

inline constexpr uint16_t kKeywordClasses[] = {
    0,
#define CM_KEYWORD(Name, text, classes) classes,
#include "src/token/token_kind.def"
};
inline uint16_t keyword_classes(Keyword keyword) {
  return kKeywordClasses[static_cast<uint8_t>(keyword)];
}

// The questions below take a word's text where their callers have only
// text, and otherwise the Keyword an identifier's entry already names
// (token.h), which spares the parser a lookup.

// A keyword of any edition, reserved words and `_` included: never a name
// (of an item, a binding, a field).
inline bool is_keyword(Str word) { return (keyword_classes(word) & ~kReserved2024) != 0; }

// Never a path segment nor a name: the strict keywords of every edition
// but the path keywords and `true` and `false`, the reserved words but
// `try`, and `_`. The keywords of 2018 are not: in 2015 code they are
// names.
inline bool is_non_path_keyword(Keyword k) {
  uint16_t c = keyword_classes(k);
  return (c & kUnderscore) != 0 || ((c & kStrict) != 0 && (c & (kPathWord | kLiteral)) == 0) ||
         ((c & kReserved) != 0 && (c & kStrict2018) == 0);
}

// A keyword that never begins an expression (`as`, `else`, `fn`, ...).
inline bool never_begins_expr(Keyword k) { return (keyword_classes(k) & kNoExprStart) != 0; }

// A keyword that no path begins with: one that never begins an expression,
// or one that begins an expression of its own (`if`, `loop`, `move`, ...).
inline bool is_expr_keyword(Keyword k) {
  return (keyword_classes(k) & (kNoExprStart | kExprStart)) != 0;
}

// A word that may not be written raw (`r#self`): the path keywords and `_`.
inline bool cannot_be_raw(Str word) {
  return (keyword_classes(word) & (kPathWord | kUnderscore)) != 0;
}

// A character that is a punctuation token of its own in the proc_macro
// interface (an apostrophe included, which joins a lifetime).
bool is_punct_char(char c);

// The length of the longest operator of token_kind.def that `text` starts
// with: what the compiler reads as one token when its characters are
// written together (1 for any other character, 0 for no text).
size_t operator_length(Str text);

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_TOKEN_KIND_H_
