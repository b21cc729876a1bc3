#include "src/token/token_kind.h"

#include <cstddef>

namespace cm::token {
namespace {

struct KeywordRow {
  Str text;
  Keyword keyword;
  uint16_t classes;
};

constexpr KeywordRow kKeywords[] = {
#define CM_KEYWORD(Name, text, classes) {text, Keyword::Name, classes},
#include "src/token/token_kind.def"
};
constexpr size_t kKeywordCount = sizeof(kKeywords) / sizeof(kKeywords[0]);

constexpr bool keywords_sorted() {
  for (size_t i = 1; i < kKeywordCount; ++i) {
    if (!(kKeywords[i - 1].text < kKeywords[i].text)) return false;
  }
  return true;
}
static_assert(keywords_sorted(), "token_kind.def lists its keywords sorted by text");

// For each first byte, the rows of kKeywords that start with it: the table
// is sorted, so they are consecutive.
// And the lengths of those rows, as bits, so that most words (names, which
// share no length with a keyword of their first letter) are told apart
// without a comparison.
struct FirstByteRanges {
  uint8_t begin[256] = {};
  uint8_t end[256] = {};
  uint16_t lengths[256] = {};
};

constexpr FirstByteRanges first_byte_ranges() {
  FirstByteRanges r;
  for (size_t i = kKeywordCount; i-- > 0;) {
    unsigned char c = static_cast<unsigned char>(kKeywords[i].text[0]);
    if (r.end[c] == 0) r.end[c] = static_cast<uint8_t>(i + 1);
    r.begin[c] = static_cast<uint8_t>(i);
    r.lengths[c] |= static_cast<uint16_t>(1u << kKeywords[i].text.size());
  }
  return r;
}
constexpr bool keywords_fit_lengths() {
  for (const KeywordRow& row : kKeywords) {
    if (row.text.size() >= 16) return false;
  }
  return true;
}
static_assert(keywords_fit_lengths(),
              "keywords are shorter than the bits of FirstByteRanges::lengths");
constexpr FirstByteRanges kFirstByte = first_byte_ranges();

// Asked of nearly every identifier the parser meets: the few rows that
// share the word's first byte, compared by length first, then by a loop
// rather than through memcmp (keywords are a few characters long).
const KeywordRow* find(Str word) {
  if (word.empty() || word.size() >= 16) return nullptr;
  unsigned char first = static_cast<unsigned char>(word[0]);
  if ((kFirstByte.lengths[first] & (1u << word.size())) == 0) return nullptr;
  for (size_t i = kFirstByte.begin[first]; i < kFirstByte.end[first]; ++i) {
    Str k = kKeywords[i].text;
    if (k.size() != word.size()) continue;
    size_t j = 1;
    while (j < k.size() && k[j] == word[j]) ++j;
    if (j == k.size()) return &kKeywords[i];
  }
  return nullptr;
}

constexpr Str kPuncts[] = {
#define CM_PUNCT(Name, chars) chars,
#include "src/token/token_kind.def"
};

struct PunctTable {
  bool is_punct[256] = {};
};

constexpr PunctTable punct_table() {
  PunctTable t;
  for (Str p : kPuncts) {
    if (p.size() == 1) t.is_punct[static_cast<unsigned char>(p[0])] = true;
  }
  return t;
}
constexpr PunctTable kPunctTable = punct_table();

}  // namespace

bool is_punct_char(char c) { return kPunctTable.is_punct[static_cast<unsigned char>(c)]; }

size_t operator_length(Str text) {
  if (text.empty()) return 0;
  // Every operator of several characters is punctuation throughout.
  if (text.size() < 2 || !is_punct_char(text[1])) return 1;
  size_t longest = 1;
  for (Str op : kPuncts) {
    if (op.size() <= longest || op.size() > text.size() || op[0] != text[0]) continue;
    size_t j = 1;
    while (j < op.size() && op[j] == text[j]) ++j;
    if (j == op.size()) longest = op.size();
  }
  return longest;
}

Keyword keyword_of(Str word) {
  const KeywordRow* row = find(word);
  return row != nullptr ? row->keyword : Keyword::None;
}

uint16_t keyword_classes(Str word) {
  const KeywordRow* row = find(word);
  return row != nullptr ? row->classes : 0;
}

}  // namespace cm::token
