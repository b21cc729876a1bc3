// A one-line notation for wire records, for the entry's unit tests.
//
// Words are separated by spaces. `(` `[` `{` `«` open a group and `)` `]`
// `}` `»` close one (« » is the invisible delimiter). A word starting with a
// letter or `_` is an identifier (`r#x` a raw one), a word holding a quote or
// starting with a digit is a literal, `'a` is a lifetime (a joint `'` and an
// identifier), and any other word is punctuation, one record a character,
// every one but the last joint. Literals cannot hold spaces.
//
// A word may end in a span, `@N` or `@cs` (the call site), followed by `c`
// (close bit), `m` (mixed-site bit) and `j` (joint punctuation), for example
// `)@2c` or `x@3m`. Words without one are numbered as the adapter numbers
// trees: each leaf and group the next id in pre-order, each close its
// group's id with the close bit. `dump` writes records in the notation with
// every span spelled out, a handed-back tree as `#N`, a group kept in slot N
// with `=N` after its opening delimiter's span (`{@cs=0`), and a copy of the
// group of slot N as `*N`.
#ifndef CORVELMANTA_TESTING_WIRE_NOTATION_H_
#define CORVELMANTA_TESTING_WIRE_NOTATION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/entry/wire.h"

namespace cm::testing::wire_notation {

struct Wire {
  std::vector<CmWireToken> tokens;
  std::string text;
  // The id the next unnumbered tree gets.
  uint32_t next_id = 0;

  CmWireStream view() const {
    return CmWireStream{tokens.data(), tokens.size(), text.data(), text.size()};
  }
  void push(uint8_t kind, uint8_t flags, uint32_t span, std::string_view body) {
    tokens.push_back(CmWireToken{kind, flags, 0, span, static_cast<uint32_t>(text.size()),
                                 static_cast<uint32_t>(body.size())});
    text.append(body);
  }
};

constexpr std::string_view kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";

inline bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Splits `word` into its body and its explicit span, if it has one.
inline bool split_span(std::string_view word, std::string_view* body, uint32_t* span, bool* joint) {
  size_t at = word.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == word.size()) return false;
  std::string_view rest = word.substr(at + 1);
  uint32_t id = 0;
  size_t i = 0;
  if (rest.substr(0, 2) == "cs") {
    id = CM_SPAN_CALL_SITE;
    i = 2;
  } else {
    if (rest[0] < '0' || rest[0] > '9') return false;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) id = id * 10 + (rest[i] - '0');
  }
  *joint = false;
  for (; i < rest.size(); ++i) {
    if (rest[i] == 'c') {
      id |= CM_SPAN_CLOSE_BIT;
    } else if (rest[i] == 'm') {
      id |= CM_SPAN_MIXED_SITE_BIT;
    } else if (rest[i] == 'j') {
      *joint = true;
    } else {
      return false;
    }
  }
  *body = word.substr(0, at);
  *span = id;
  return true;
}

inline int delimiter_of(std::string_view body, bool* is_open) {
  static constexpr std::string_view kOpen[] = {"(", "[", "{", "«"};
  static constexpr std::string_view kClose[] = {")", "]", "}", "»"};
  for (int d = 0; d < 4; ++d) {
    if (body == kOpen[d]) return *is_open = true, d;
    if (body == kClose[d]) return *is_open = false, d;
  }
  return -1;
}

// Records for `notation`, numbering unnumbered trees from `first_id`.
inline Wire records(std::string_view notation, uint32_t first_id = 0) {
  Wire w;
  w.next_id = first_id;
  std::vector<uint32_t> open_ids;
  size_t pos = 0;
  while (pos < notation.size()) {
    if (notation[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = notation.find(' ', pos);
    if (end == std::string_view::npos) end = notation.size();
    std::string_view word = notation.substr(pos, end - pos);
    pos = end;

    std::string_view body = word;
    uint32_t span = 0;
    bool joint = false;
    bool numbered = split_span(word, &body, &span, &joint);
    auto next_span = [&]() { return numbered ? span : w.next_id++; };

    bool is_open = false;
    int delimiter = delimiter_of(body, &is_open);
    if (delimiter >= 0 && is_open) {
      uint32_t id = next_span();
      open_ids.push_back(id);
      w.push(CM_TOK_OPEN, static_cast<uint8_t>(delimiter), id, "");
    } else if (delimiter >= 0) {
      uint32_t id = open_ids.empty() ? 0 : open_ids.back() | CM_SPAN_CLOSE_BIT;
      if (!open_ids.empty()) open_ids.pop_back();
      w.push(CM_TOK_CLOSE, static_cast<uint8_t>(delimiter), numbered ? span : id, "");
    } else if (body.size() >= 3 && body.front() == '\'' && body.back() == '\'') {
      w.push(CM_TOK_LITERAL, 0, next_span(), body);
    } else if (body.find_first_not_of(kPunctChars) == std::string_view::npos) {
      for (size_t i = 0; i < body.size(); ++i) {
        bool is_joint = i + 1 < body.size() || joint;
        w.push(CM_TOK_PUNCT, is_joint ? CM_FLAG_JOINT : 0, next_span(), body.substr(i, 1));
      }
    } else if (body[0] == '\'' && is_ident_start(body[1])) {
      w.push(CM_TOK_PUNCT, CM_FLAG_JOINT, next_span(), "'");
      w.push(CM_TOK_IDENT, 0, next_span(), body.substr(1));
    } else if (body.find_first_of("\"'") != std::string_view::npos ||
               (body[0] >= '0' && body[0] <= '9') ||
               (body.size() > 1 && body[0] == '-' && body[1] >= '0' && body[1] <= '9')) {
      w.push(CM_TOK_LITERAL, 0, next_span(), body);
    } else {
      bool raw = body.substr(0, 2) == "r#";
      w.push(CM_TOK_IDENT, raw ? CM_FLAG_RAW : 0, next_span(), raw ? body.substr(2) : body);
    }
  }
  return w;
}

inline std::string span_text(uint32_t span) {
  std::string out = "@";
  uint32_t index = span & CM_SPAN_INDEX_MASK;
  out += index == CM_SPAN_CALL_SITE ? "cs" : std::to_string(index);
  if ((span & CM_SPAN_CLOSE_BIT) != 0) out += 'c';
  if ((span & CM_SPAN_MIXED_SITE_BIT) != 0) out += 'm';
  return out;
}

inline std::string dump(const CmWireStream& wire) {
  static constexpr const char* kOpen[] = {"(", "[", "{", "«"};
  static constexpr const char* kClose[] = {")", "]", "}", "»"};
  std::string out;
  for (size_t i = 0; i < wire.len; ++i) {
    const CmWireToken& t = wire.tokens[i];
    if (!out.empty()) out += ' ';
    std::string_view body(wire.text + t.text_offset, t.text_len);
    switch (t.kind) {
      case CM_TOK_INPUT_TREE:
        out += '#' + std::to_string(t.span);
        continue;
      case CM_TOK_OUTPUT_TREE:
        out += '*' + std::to_string(t.span);
        continue;
      case CM_TOK_OPEN:
        out +=
            (t.flags & ~(CM_DELIM_MASK | CM_FLAG_KEEP)) == 0 ? kOpen[t.flags & CM_DELIM_MASK] : "?";
        break;
      case CM_TOK_CLOSE:
        out += t.flags < 4 ? kClose[t.flags] : "?";
        break;
      case CM_TOK_IDENT:
        if ((t.flags & CM_FLAG_RAW) != 0) out += "r#";
        out += body;
        break;
      default:
        out += body;
        break;
    }
    out += span_text(t.span);
    if (t.kind == CM_TOK_PUNCT && (t.flags & CM_FLAG_JOINT) != 0) out += 'j';
    if (t.kind == CM_TOK_OPEN && (t.flags & CM_FLAG_KEEP) != 0) {
      out += '=' + std::to_string(t.text_offset);
    }
  }
  return out;
}

}  // namespace cm::testing::wire_notation

#endif  // CORVELMANTA_TESTING_WIRE_NOTATION_H_
