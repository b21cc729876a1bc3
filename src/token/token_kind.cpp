#include "src/token/token_kind.h"

#include <cstddef>

namespace cm::token {
namespace {

struct KeywordRow {
  std::string_view text;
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

// Asked of nearly every identifier the parser meets: a binary search,
// comparing in a loop rather than through memcmp, after a test that turns
// most names away at once (a keyword is at most eight characters long and
// starts with a lower-case letter, `S` or `_`).
const KeywordRow* find(std::string_view word) {
  if (word.empty() || word.size() > 8) return nullptr;
  char first = word[0];
  if (!((first >= 'a' && first <= 'z') || first == 'S' || first == '_')) return nullptr;
  size_t lo = 0;
  size_t hi = kKeywordCount;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    std::string_view k = kKeywords[mid].text;
    size_t n = k.size() < word.size() ? k.size() : word.size();
    size_t i = 0;
    while (i < n && k[i] == word[i]) ++i;
    int c = i < n
                ? (static_cast<unsigned char>(k[i]) < static_cast<unsigned char>(word[i]) ? -1 : 1)
                : (k.size() == word.size() ? 0 : (k.size() < word.size() ? -1 : 1));
    if (c == 0) return &kKeywords[mid];
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

constexpr std::string_view kPuncts[] = {
#define CM_PUNCT(Name, chars) chars,
#include "src/token/token_kind.def"
};

struct PunctTable {
  bool is_punct[256] = {};
};

constexpr PunctTable punct_table() {
  PunctTable t;
  for (std::string_view p : kPuncts) {
    if (p.size() == 1) t.is_punct[static_cast<unsigned char>(p[0])] = true;
  }
  return t;
}
constexpr PunctTable kPunctTable = punct_table();

}  // namespace

bool is_punct_char(char c) { return kPunctTable.is_punct[static_cast<unsigned char>(c)]; }

size_t operator_length(std::string_view text) {
  if (text.empty()) return 0;
  size_t longest = 1;
  for (std::string_view op : kPuncts) {
    if (op.size() > longest && text.substr(0, op.size()) == op) longest = op.size();
  }
  return longest;
}

Keyword keyword_of(std::string_view word) {
  const KeywordRow* row = find(word);
  return row != nullptr ? row->keyword : Keyword::None;
}

uint16_t keyword_classes(std::string_view word) {
  const KeywordRow* row = find(word);
  return row != nullptr ? row->classes : 0;
}

}  // namespace cm::token
