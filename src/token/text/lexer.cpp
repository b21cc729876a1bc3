/*
 * Turns Rust source text into a flat buffer of token entries, and classifies a lone literal with
 * the same scanners. The text is checked as UTF-8 before decoding; then one loop dispatches on the
 * byte at the current offset, and helpers report where the token ends. Scanners and validators
 * work on byte offsets alone, while the push helpers create spans and write entries, so
 * classification needs neither a map nor a buffer. An open delimiter is written early and
 * completed when its partner is found. A failure is recorded as a byte range, returned as false
 * through the callers, and turned into an error at the top.
 */
#include "src/token/text/lexer.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/token/token_kind.h"

namespace cm::token {
namespace {

// Both ends are inclusive: in_table moves on only when the character is below lo or above hi.
struct CodePointRange {
  uint32_t lo;
  uint32_t hi;
};
// The range is inclusive at both ends and cls applies to the whole of it. A character in no range
// has class 0.
struct CombiningClassRange {
  uint32_t lo;
  uint32_t hi;
  uint8_t cls;
};
// A slice of kDecompositionData. decompose() copies it without expanding it again, so the slice
// must already hold the full decomposition.
struct Decomposition {
  uint32_t cp;
  uint16_t offset;
  uint8_t length;
};
// compose() searches these by first and then by second, so the table must be sorted by that pair.
struct Composition {
  uint32_t first;
  uint32_t second;
  uint32_t composite;
};

#include "src/token/text/xid_tables.inc"

template <size_t N>
bool in_table(const CodePointRange (&table)[N], uint32_t c) {
  // A binary search over the half-open index range from lo to hi. It needs the table sorted by
  // code point, with no ranges that overlap.
  size_t lo = 0;
  size_t hi = N;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (c < table[mid].lo) {
      hi = mid;
    } else if (c > table[mid].hi) {
      lo = mid + 1;
    } else {
      return true;
    }
  }
  return false;
}

// The end of the text as a character. It lies far above U+10FFFF, so it cannot be mistaken for a
// decoded one.
constexpr uint32_t kEof = 0xFFFFFFFFu;

bool is_ascii_digit(uint32_t c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(uint32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The caller must have checked is_hex_digit, since anything else falls into the last line. For
// example, `f` gives 102 - 97 + 10 = 15.
uint32_t hex_value(uint32_t c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool is_id_start(uint32_t c) {
  // ASCII is decided here without a table search; kEof is not below 0x80 and is excluded on the
  // next line.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  return c != kEof && in_table(kXidStart, c);
}

bool is_id_continue(uint32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || is_ascii_digit(c);
  }
  return c != kEof && in_table(kXidContinue, c);
}

// Pattern_White_Space, the compiler's whitespace.
bool is_whitespace(uint32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0x200E:
    case 0x200F:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

bool is_emoji(uint32_t c) { return c >= 0x80 && c != kEof && in_table(kEmoji, c); }

// The characters that are punctuation tokens, one per character (an
// apostrophe is the start of a lifetime or a character here, not one).
bool is_punct_char(int c) { return c != '\'' && c >= 0 && c < 128 && token::is_punct_char(static_cast<char>(c)); }

// Decodes the character at the start of `p` (valid UTF-8, at least one byte
// available) and stores its length.
uint32_t decode_utf8(const unsigned char* p, uint32_t* len) {
  unsigned char c = p[0];
  if (c < 0x80) {
    *len = 1;
    return c;
  }
  // Two bytes carry 5 and 6 bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
  if (c < 0xE0) {
    *len = 2;
    return (static_cast<uint32_t>(c & 0x1F) << 6) | (p[1] & 0x3F);
  }
  // Three bytes carry 4, 6 and 6 bits: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
  if (c < 0xF0) {
    *len = 3;
    return (static_cast<uint32_t>(c & 0x0F) << 12) | (static_cast<uint32_t>(p[1] & 0x3F) << 6) |
           (p[2] & 0x3F);
  }
  *len = 4;
  return (static_cast<uint32_t>(c & 0x07) << 18) | (static_cast<uint32_t>(p[1] & 0x3F) << 12) |
         (static_cast<uint32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
}

// The offset of the first byte that is not part of well-formed UTF-8 (no
// overlong forms, surrogates or values past U+10FFFF), or npos.
size_t find_invalid_utf8(std::string_view s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Tests the bound before the byte, so a sequence cut off by the end of the text is reported at
    // its lead byte.
    auto cont = [&](size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    // C0 and C1 could only begin overlong forms, so they are left to the last branch together with
    // stray continuation bytes and F5 to FF.
    if (c >= 0xC2 && c <= 0xDF) {
      if (!cont(1)) return i;
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(1) || !cont(2)) return i;
      unsigned char c1 = p[i + 1];
      // After E0, a second byte below A0 would encode something under U+0800, which has a shorter
      // form. After ED, A0 and above would encode the surrogates from U+D800.
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return i;
      i += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(1) || !cont(2) || !cont(3)) return i;
      unsigned char c1 = p[i + 1];
      // After F0, a second byte below 90 would encode something under U+10000; after F4, 90 and
      // above would pass U+10FFFF.
      if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return i;
      i += 4;
    } else {
      return i;
    }
  }
  return std::string_view::npos;
}

// The inverse of decode_utf8. It does no checks of its own, so the caller must pass a valid code
// point.
void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // For U+00E9 this writes C0 | 3 = C3, then 80 | 29 = A9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Unicode normalization form C, which the compiler applies to identifiers.
namespace nfc {

// Hangul syllables are computed, not looked up: a syllable is kSBase + (L * 21 + V) * 28 + T.
// kTBase is one below the first trailing consonant, so that T = 0 means there is none.
constexpr uint32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr uint32_t kLCount = 19, kVCount = 21, kTCount = 28;
// 21 * 28 = 588 syllables share a leading consonant, and 19 * 588 = 11172 exist in total.
constexpr uint32_t kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

uint8_t combining_class(uint32_t c) {
  // No character below U+0300 is a combining mark, so common text leaves before the search.
  if (c < 0x300) return 0;
  size_t lo = 0;
  size_t hi = sizeof kCombiningClass / sizeof kCombiningClass[0];
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (c < kCombiningClass[mid].lo) {
      hi = mid;
    } else if (c > kCombiningClass[mid].hi) {
      lo = mid + 1;
    } else {
      return kCombiningClass[mid].cls;
    }
  }
  return 0;
}

void decompose(uint32_t c, std::vector<uint32_t>& out) {
  if (c >= kSBase && c < kSBase + kSCount) {
    // U+AC01 has index 1, which gives U+1100, U+1161 and, as 1 % 28 is not 0, U+11A8.
    uint32_t index = c - kSBase;
    out.push_back(kLBase + index / kNCount);
    out.push_back(kVBase + (index % kNCount) / kTCount);
    if (index % kTCount != 0) out.push_back(kTBase + index % kTCount);
    return;
  }
  size_t lo = 0;
  size_t hi = sizeof kDecomposition / sizeof kDecomposition[0];
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (c < kDecomposition[mid].cp) {
      hi = mid;
    } else if (c > kDecomposition[mid].cp) {
      lo = mid + 1;
    } else {
      const Decomposition& d = kDecomposition[mid];
      out.insert(out.end(), kDecompositionData + d.offset, kDecompositionData + d.offset + d.length);
      return;
    }
  }
  // A character with no entry stands for itself.
  out.push_back(c);
}

// The primary composite of a pair, or 0.
uint32_t compose(uint32_t a, uint32_t b) {
  // A leading consonant and a vowel make a syllable without a trailing consonant: U+1100 and
  // U+1161 give U+AC00.
  if (a >= kLBase && a < kLBase + kLCount && b >= kVBase && b < kVBase + kVCount) {
    return kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
  }
  // A trailing consonant joins only a syllable that has none yet, which is what the remainder of 0
  // says. U+AC00 and U+11A8 give U+AC01. The bound on b is strict because kTBase itself is not a
  // consonant.
  if (a >= kSBase && a < kSBase + kSCount && (a - kSBase) % kTCount == 0 && b > kTBase &&
      b < kTBase + kTCount) {
    return a + (b - kTBase);
  }
  size_t lo = 0;
  size_t hi = sizeof kComposition / sizeof kComposition[0];
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    const Composition& p = kComposition[mid];
    // Pairs are compared first by a, then by b. Once this test fails a is at least p.first, so the
    // next branch may look at b without testing equality.
    if (a < p.first || (a == p.first && b < p.second)) {
      hi = mid;
    } else if (a > p.first || b > p.second) {
      lo = mid + 1;
    } else {
      return p.composite;
    }
  }
  return 0;
}

// The NFC form of `word` (valid UTF-8) in `out`; false, with `out`
// untouched, when the word is in NFC already.
bool normalize(std::string_view word, std::string* out) {
  // Below U+0300 every text is in NFC; such characters have lead bytes
  // below 0xCC.
  bool simple = true;
  for (char ch : word) {
    if (static_cast<unsigned char>(ch) >= 0xCC) {
      simple = false;
      break;
    }
  }
  if (simple) return false;
  std::vector<uint32_t> chars;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(word.data());
  for (size_t i = 0; i < word.size();) {
    uint32_t len;
    uint32_t c = decode_utf8(p + i, &len);
    // Characters are taken fully apart first, so that composed and decomposed spellings of a word
    // end up the same.
    decompose(c, chars);
    i += len;
  }
  // Canonical order: marks sorted by class between starters, stably.
  for (size_t i = 1; i < chars.size(); ++i) {
    // An insertion sort on the class. The strict comparison below keeps marks of equal class in
    // their order, and a starter, being class 0, is never above cls, so no mark crosses one.
    // Classes 230, 220 become 220, 230.
    uint8_t cls = combining_class(chars[i]);
    if (cls == 0) continue;
    size_t j = i;
    while (j > 0 && combining_class(chars[j - 1]) > cls) {
      std::swap(chars[j - 1], chars[j]);
      --j;
    }
  }
  // Composition, each mark with the last starter unless a mark of the same
  // or a higher class, or a starter, stands between them.
  size_t starter = 0;
  int last_class = chars.empty() ? 0 : combining_class(chars[0]);
  // 256 is above any class and is not 0, so the character after a leading mark cannot be composed
  // with it.
  if (last_class != 0) last_class = 256;
  // The result is packed into the front of the same vector. kept never passes i, so no character
  // is overwritten before it is read.
  size_t kept = chars.empty() ? 0 : 1;
  for (size_t i = 1; i < chars.size(); ++i) {
    uint32_t c = chars[i];
    int cls = combining_class(c);
    uint32_t composite = compose(chars[starter], c);
    // last_class is the class of the last character kept. At 0 that character is the starter
    // itself and nothing stands between. Otherwise c must have a higher class, which also stops a
    // later starter from composing across a mark.
    if (composite != 0 && (last_class < cls || last_class == 0)) {
      // last_class stays as it is, because c was absorbed and blocks nothing. The next mark can
      // then compose with the new character.
      chars[starter] = composite;
      continue;
    }
    // c is about to be stored at index kept, so that is where later marks must look for their
    // starter.
    if (cls == 0) starter = kept;
    last_class = cls;
    chars[kept++] = c;
  }
  chars.resize(kept);
  std::string result;
  result.reserve(word.size());
  for (uint32_t c : chars) append_utf8(result, c);
  // A word with characters above the quick limit may still be normalized; the caller then goes on
  // using the source text.
  if (result == word) return false;
  *out = std::move(result);
  return true;
}

}  // namespace nfc

void append_hex(std::string& out, uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // A 32-bit value has at most 8 hex digits. They are produced from the lowest up and written out
  // in reverse, and the do loop gives zero one digit.
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out.push_back(buf[--n]);
}

// A character as the compiler quotes it in messages: printable ASCII as it
// is, anything else as char::escape_default writes it.
std::string escaped_char(uint32_t c) {
  std::string out;
  if (c >= 0x20 && c <= 0x7E) {
    out.push_back(static_cast<char>(c));
    return out;
  }
  switch (c) {
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\n': return "\\n";
    default: break;
  }
  out = "\\u{";
  append_hex(out, c);
  out.push_back('}');
  return out;
}

// Appends `text` escaped the way the compiler writes a doc comment as a
// string literal: every character through char::escape_debug.
void append_escape_debug(std::string& out, std::string_view text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    uint32_t len = 1;
    uint32_t c = decode_utf8(p + i, &len);
    i += len;
    // The continue statements belong to the while loop, so a character with a short form skips the
    // table test below the switch.
    switch (c) {
      case 0: out.append("\\0"); continue;
      case '\t': out.append("\\t"); continue;
      case '\r': out.append("\\r"); continue;
      case '\n': out.append("\\n"); continue;
      case '\\': out.append("\\\\"); continue;
      case '"': out.append("\\\""); continue;
      case '\'': out.append("\\'"); continue;
      default: break;
    }
    if (in_table(kGraphemeExtend, c) || in_table(kNonPrintable, c)) {
      out.append("\\u{");
      append_hex(out, c);
      out.push_back('}');
    } else {
      // i has already moved past the character, so its bytes begin at i - len.
      out.append(text.substr(i - len, len));
    }
  }
}

// Relies on the enumerators being declared from the oldest edition to the newest.
bool edition_at_least(Edition e, Edition min) {
  return static_cast<uint8_t>(e) >= static_cast<uint8_t>(min);
}

// What a quoted literal may hold, with the checks that go with it.
enum class Mode { Char, Byte, Str, ByteStr, CStr, RawStr, RawByteStr, RawCStr };

bool is_byte_mode(Mode m) {
  return m == Mode::Byte || m == Mode::ByteStr || m == Mode::RawByteStr;
}

// The byte range is half-open, from begin up to but not including end.
struct LexError {
  std::string message;
  size_t begin;
  size_t end;
};

// end is the offset just past the literal and its suffix. Both fields count only when the scanner
// returned true.
struct Scanned {
  size_t end = 0;
  LitKind kind = LitKind::Integer;
};

// One pass over the text of one file. Errors are byte ranges until run()
// turns the first one into spans; scanning stops at the first.
class Lexer {
 public:
  // Only a view of the text is kept, so the text must outlive the lexer.
  Lexer(std::string_view text, Edition edition) : t_(text), n_(text.size()), edition_(edition) {}

  Result<TokenStream> run(SourceMap& map, uint32_t file);
  // Runs without map_ or buf_. The scan and validate functions it reaches must therefore never
  // make a span or push an entry.
  std::optional<LitKind> classify();

 private:
  // The character at byte offset i, or kEof, and its length in bytes.
  uint32_t cp(size_t i, uint32_t* len) const {
    // A length of 0 means adding it does not advance, so loops must stop on kEof themselves.
    if (i >= n_) {
      *len = 0;
      return kEof;
    }
    unsigned char c = static_cast<unsigned char>(t_[i]);
    if (c < 0x80) {
      *len = 1;
      return c;
    }
    // Needs i at the start of a character in valid UTF-8, which run() and classify_literal()
    // establish before scanning.
    return decode_utf8(reinterpret_cast<const unsigned char*>(t_.data()) + i, len);
  }
  uint32_t cp(size_t i) const {
    uint32_t len;
    return cp(i, &len);
  }
  // The next character after the one at i.
  size_t next(size_t i) const {
    uint32_t len;
    cp(i, &len);
    // Moves on by one even at the end, so that a loop built on next() keeps advancing.
    return i + (len == 0 ? 1 : len);
  }
  // The -1 past the end equals no character, which lets callers look several bytes ahead without
  // testing bounds.
  int byte(size_t i) const { return i < n_ ? static_cast<unsigned char>(t_[i]) : -1; }

  // Returns false so that a caller can record an error and leave in one statement. A later call
  // does not replace the error already held.
  bool fail(std::string message, size_t begin, size_t end) {
    if (!error_) error_ = LexError{std::move(message), begin, end};
    return false;
  }

  size_t eat_id_continue(size_t i) const {
    for (;;) {
      uint32_t len;
      uint32_t c = cp(i, &len);
      // kEof does not continue an identifier, so the loop also ends at the end of the text.
      if (!is_id_continue(c)) return i;
      i += len;
    }
  }
  size_t eat_suffix(size_t i) const {
    uint32_t len;
    uint32_t c = cp(i, &len);
    // Without a suffix the result is i itself, so an empty suffix is no error.
    if (!is_id_start(c)) return i;
    return eat_id_continue(i + len);
  }
  // The suffix of a quoted literal from `i`, its end in `end`; `_` alone is
  // an error, as in rustc (a number's `_` is one of its digits).
  bool eat_quoted_suffix(size_t i, size_t* end) {
    *end = eat_suffix(i);
    // `"a"_` is refused, but `"a"_x` has a suffix of two characters and passes here.
    if (*end == i + 1 && byte(i) == '_') {
      return fail("underscore literal suffix is not allowed", i, i + 1);
    }
    return true;
  }

  size_t skip_shebang() const;
  bool lex_tokens();

  bool scan_number(size_t start, Scanned* out);
  bool scan_quoted(size_t start, size_t quote, Mode mode, Scanned* out);
  bool scan_raw(size_t start, size_t hashes, Mode mode, Scanned* out);
  bool validate_char(size_t start, size_t quote, size_t close, Mode mode);
  bool validate_string(size_t content, size_t close, Mode mode);
  bool validate_raw(size_t content, size_t close, Mode mode);
  bool scan_escape(size_t bs, size_t limit, Mode mode, size_t* end, uint32_t* value);
  // The literal with a letter prefix (`b'x'`, `r"x"`, `c"x"`, ...) that
  // starts at `start`, if one does; *is_literal says whether it does.
  bool scan_prefixed_literal(size_t start, bool* is_literal, Scanned* out);

  bool lex_ident_or_prefix(size_t start, size_t* end);
  bool lex_lifetime_or_char(size_t start, size_t* end);
  bool lex_line_comment(size_t start, size_t* end);
  bool lex_block_comment(size_t start, size_t* end);
  bool lex_hashes_2024(size_t start, size_t* end);
  void push_doc(size_t begin, size_t end, bool inner, std::string_view content);

  // Token output.
  Span span(size_t begin, size_t end) {
    // The casts lose nothing, because run() refuses texts of about 2^30 bytes before it lexes.
    return map_->make_span(file_, static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
  }
  // The meaning of a and b depends on the kind: offset and length in the text for identifiers and
  // literals, the index of the partner in a for delimiters, and 0 for punctuation.
  void push_entry(TokenKind kind, uint8_t flags, char ch, Span s, uint32_t a, uint32_t b) {
    buf_.filling().entries.push_back(TokenEntry{kind, flags, ch, 0, s, a, b});
  }
  uint32_t push_text(std::string_view text) {
    // Taken before the append, so it is where the new text begins.
    uint32_t offset = static_cast<uint32_t>(buf_->text.size());
    buf_.filling().text.append(text);
    return offset;
  }
  // The `ch` of an identifier entry whose text is at `offset`.
  char keyword_at(uint32_t offset, uint32_t length, bool raw) const {
    // Reads the word back from the buffer, so the lookup sees its normalized form and not the
    // source spelling.
    return ident_entry_keyword(std::string_view(buf_->text.data() + offset, length), raw);
  }
  // An identifier's text in NFC, as the compiler stores it.
  uint32_t push_word(std::string_view word, uint32_t* length) {
    // word may become a view of this string, so the string has to live until push_text has copied
    // it.
    std::string normalized;
    if (nfc::normalize(word, &normalized)) word = normalized;
    *length = static_cast<uint32_t>(word.size());
    return push_text(word);
  }
  void push_ident(size_t begin, size_t text_begin, size_t end, bool raw) {
    uint32_t length;
    // The word is stored first because keyword_at reads it from the buffer. For `r#foo` the text
    // begins after `r#` while the span covers the prefix too.
    uint32_t offset = push_word(t_.substr(text_begin, end - text_begin), &length);
    push_entry(TokenKind::Ident, raw ? 1 : 0, keyword_at(offset, length, raw), span(begin, end),
               offset, length);
  }
  // `'` and the identifier of a lifetime, both with the lifetime's span.
  void push_lifetime(size_t begin, size_t text_begin, size_t end, bool raw) {
    Span s = span(begin, end);
    // The flag 1 marks the apostrophe as joint, which ties it to the identifier pushed next.
    push_entry(TokenKind::Punct, 1, '\'', s, 0, 0);
    uint32_t length;
    uint32_t offset = push_word(t_.substr(text_begin, end - text_begin), &length);
    push_entry(TokenKind::Ident, raw ? 1 : 0, keyword_at(offset, length, raw), s, offset, length);
  }
  void push_punct(size_t at, char ch, bool joint) {
    push_entry(TokenKind::Punct, joint ? 1 : 0, ch, span(at, at + 1), 0, 0);
  }
  void push_literal(size_t begin, size_t end, LitKind kind);

  std::string_view t_;
  size_t n_;
  Edition edition_;
  // Set at most once, by fail().
  std::optional<LexError> error_;

  // map_, file_ and buf_ are set by run() and stay unset while classify() works.
  SourceMap* map_ = nullptr;
  uint32_t file_ = 0;
  BufferRef buf_;
  // Entry index and byte offset of every open delimiter, innermost last.
  std::vector<uint32_t> open_entries_;
  // Pushed and popped together with open_entries_, so equal positions describe the same delimiter.
  std::vector<size_t> open_offsets_;
};

void Lexer::push_literal(size_t begin, size_t end, LitKind kind) {
  std::string_view text = t_.substr(begin, end - begin);
  uint32_t offset = static_cast<uint32_t>(buf_->text.size());
  // The compiler reads a file with its CRLF line ends turned into LF, so a
  // literal that spans lines holds LF alone.
  if (text.find('\r') == std::string_view::npos) {
    buf_.filling().text.append(text);
  } else {
    // Only a CR right before an LF is dropped. The six bytes of `"a`, CR, LF, `b"` are stored as
    // five, while the span still covers all six in the source.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      buf_.filling().text.push_back(text[i]);
    }
  }
  // Measured on the stored text, which can be shorter than end - begin.
  uint32_t length = static_cast<uint32_t>(buf_->text.size() - offset);
  push_entry(TokenKind::Literal, static_cast<uint8_t>(kind), 0, span(begin, end), offset, length);
}

// `#!` at the very start is a shebang line unless the first token after it
// (past whitespace and plain comments) is `[`, which makes it an inner
// attribute.
size_t Lexer::skip_shebang() const {
  size_t start = 0;
  // A byte order mark is stepped over, so a shebang may follow it and no token starts on it.
  if (n_ >= 3 && t_.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  if (t_.compare(start, 2, "#!") != 0) return start;
  size_t i = start + 2;
  for (;;) {
    uint32_t len;
    uint32_t c = cp(i, &len);
    if (is_whitespace(c)) {
      i += len;
    } else if (c == '/' && byte(i + 1) == '/' &&
               !((byte(i + 2) == '/' && byte(i + 3) != '/') || byte(i + 2) == '!')) {
      // Stops at the line end, which the next round skips as whitespace. A doc comment fails the
      // condition above and ends the search, so it counts as a first token other than `[`.
      size_t nl = t_.find('\n', i);
      i = nl == std::string_view::npos ? n_ : nl;
    } else if (c == '/' && byte(i + 1) == '*' &&
               !((byte(i + 2) == '*' && byte(i + 3) != '*' && byte(i + 3) != '/') ||
                 byte(i + 2) == '!')) {
      // Block comments nest. One left open runs j to the end of the text, where the search stops
      // and the line is taken for a shebang.
      int depth = 1;
      size_t j = i + 2;
      while (j < n_ && depth > 0) {
        if (t_[j] == '/' && byte(j + 1) == '*') {
          ++depth;
          j += 2;
        } else if (t_[j] == '*' && byte(j + 1) == '/') {
          --depth;
          j += 2;
        } else {
          ++j;
        }
      }
      i = j;
    } else {
      // `#![allow(x)]` returns start so that its `#` and `!` are lexed as tokens, while
      // `#!/bin/sh` falls through and loses its line.
      if (c == '[') return start;
      break;
    }
  }
  size_t nl = t_.find('\n', start);
  // The line end itself is left for the main loop, and offsets still count from the start of the
  // file.
  return nl == std::string_view::npos ? n_ : nl;
}

Result<TokenStream> Lexer::run(SourceMap& map, uint32_t file) {
  map_ = &map;
  file_ = file;
  // Every token takes at least one byte and one span id; span ids have 30
  // bits.
  if (n_ >= Span::kIndexMask - 0x100) {
    return Error::user("the file is too large: " + std::to_string(n_) + " bytes",
                       map.make_span(file, 0, 0));
  }
  // This must come before lexing, because decode_utf8 trusts its input. It comes after the size
  // test, because span() narrows offsets to 32 bits.
  size_t bad = find_invalid_utf8(t_);
  if (bad != std::string_view::npos) {
    return Error::user("couldn't read `" + map.file_name(file) +
                           "`: stream did not contain valid UTF-8",
                       span(bad, bad + 1));
  }
  buf_ = BufferRef::make();
  buf_.filling().entries.reserve(n_ / 4 + 16);
  buf_.filling().text.reserve(n_ / 2 + 16);
  if (!lex_tokens()) {
    // error_ is set here: each path that returns false has gone through fail().
    return Error::user(std::move(error_->message), span(error_->begin, error_->end));
  }
  // Read before buf_ is moved from on the next line.
  uint32_t count = static_cast<uint32_t>(buf_->entries.size());
  return TokenStream(std::move(buf_), 0, count);
}

bool Lexer::lex_tokens() {
  size_t i = skip_shebang();
  while (i < n_) {
    unsigned char c = static_cast<unsigned char>(t_[i]);
    // One byte is the default. Cases that take more set end, and cases that use continue move i
    // themselves.
    size_t end = i + 1;
    switch (c) {
      case ' ': case '\t': case '\n': case '\r': case '\v': case '\f':
        ++i;
        continue;
      case '(': case '[': case '{': {
        Delimiter d = c == '(' ? Delimiter::Parenthesis
                      : c == '[' ? Delimiter::Bracket : Delimiter::Brace;
        // An index is kept and not a pointer, because later pushes may move the entries.
        open_entries_.push_back(static_cast<uint32_t>(buf_->entries.size()));
        open_offsets_.push_back(i);
        // The group's span and its close index are known at its close.
        push_entry(TokenKind::Open, static_cast<uint8_t>(d), 0, Span(), 0, 0);
        break;
      }
      case ')': case ']': case '}': {
        Delimiter d = c == ')' ? Delimiter::Parenthesis
                      : c == ']' ? Delimiter::Bracket : Delimiter::Brace;
        std::string shown(1, static_cast<char>(c));
        if (open_entries_.empty()) {
          return fail("unexpected closing delimiter: `" + shown + "`", i, i + 1);
        }
        uint32_t open = open_entries_.back();
        // This reference must not be used after the Close entry is pushed, since the push may move
        // the storage; both writes through it come first.
        TokenEntry& opener = buf_.filling().entries[open];
        if (static_cast<Delimiter>(opener.flags) != d) {
          return fail("mismatched closing delimiter: `" + shown + "`", i, i + 1);
        }
        // The index that the Close entry is about to get. For `(a)` alone, the entries are 0, 1
        // and 2: the opener gets a = 2 and a span over 3 bytes, the Close entry gets a = 0 and a
        // span over its own byte.
        uint32_t close = static_cast<uint32_t>(buf_->entries.size());
        opener.span = span(open_offsets_.back(), i + 1);
        opener.a = close;
        push_entry(TokenKind::Close, static_cast<uint8_t>(d), 0, span(i, i + 1), open, 0);
        open_entries_.pop_back();
        open_offsets_.pop_back();
        break;
      }
      case '/':
        if (byte(i + 1) == '/') {
          // A doc comment pushes its tokens inside the call; a plain one pushes nothing. Either
          // way lexing resumes at end.
          if (!lex_line_comment(i, &end)) return false;
          i = end;
          continue;
        }
        if (byte(i + 1) == '*') {
          if (!lex_block_comment(i, &end)) return false;
          i = end;
          continue;
        }
        push_punct(i, '/', is_punct_char(byte(i + 1)) &&
                               !(byte(i + 1) == '/' && (byte(i + 2) == '/' || byte(i + 2) == '*')));
        break;
      case '\'':
        if (!lex_lifetime_or_char(i, &end)) return false;
        break;
      case '"': {
        Scanned s;
        // A plain string has no prefix, so the literal and its quote start at the same offset.
        if (!scan_quoted(i, i, Mode::Str, &s)) return false;
        push_literal(i, s.end, s.kind);
        end = s.end;
        break;
      }
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9': {
        Scanned s;
        if (!scan_number(i, &s)) return false;
        push_literal(i, s.end, s.kind);
        end = s.end;
        break;
      }
      default: {
        // Tested before general punctuation, which would otherwise accept the `#` as a token.
        if (c == '#' && edition_at_least(edition_, Edition::E2024) &&
            (byte(i + 1) == '#' || byte(i + 1) == '"')) {
          if (!lex_hashes_2024(i, &end)) return false;
          break;
        }
        if (is_punct_char(c)) {
          // A lifetime does not make the character before it joint, since this file's
          // is_punct_char leaves out the apostrophe.
          int after = byte(i + 1);
          // A following `//` or `/*` is a comment, not punctuation.
          bool joint = is_punct_char(after) &&
                       !(after == '/' && (byte(i + 2) == '/' || byte(i + 2) == '*'));
          push_punct(i, static_cast<char>(c), joint);
          break;
        }
        uint32_t len;
        // Only now is a whole character decoded; the cases above needed single bytes.
        uint32_t ch = cp(i, &len);
        if (is_id_start(ch)) {
          if (!lex_ident_or_prefix(i, &end)) return false;
          break;
        }
        // ASCII spaces were taken by the switch, so this is for the wider ones such as U+0085 and
        // U+2028, which are more than one byte long.
        if (is_whitespace(ch)) {
          i += len;
          continue;
        }
        if (is_emoji(ch)) {
          // Runs on over emoji, identifier characters and the joiner U+200D, so that the message
          // shows the whole sequence and not its first character.
          size_t j = i;
          for (;;) {
            uint32_t l2;
            uint32_t c2 = cp(j, &l2);
            if (!(is_id_continue(c2) || is_emoji(c2) || c2 == 0x200D)) break;
            j += l2;
          }
          std::string_view word = t_.substr(i, j - i);
          if (word == "\xF0\x9F\xA6\x80") {
            return fail("Ferris cannot be used as an identifier", i, j);
          }
          return fail("identifiers cannot contain emoji: `" + std::string(word) + "`", i, j);
        }
        return fail("unknown start of token: " + escaped_char(ch), i, i + len);
      }
    }
    i = end;
  }
  if (!open_entries_.empty()) {
    // The innermost open delimiter is the one reported: for `{ (` that is the `(`.
    size_t at = open_offsets_.back();
    return fail("this file contains an unclosed delimiter", at, at + 1);
  }
  return true;
}

// `foo`, `r#foo`, and the literals with a letter prefix (`b'x'`, `b"x"`,
// `r"x"`, `br"x"`, `c"x"`, `cr"x"`). From edition 2021 on, an identifier
// directly followed by `#`, `"` or `'` is a reserved prefix and an error.
bool Lexer::lex_ident_or_prefix(size_t start, size_t* end) {
  bool is_literal = false;
  Scanned s;
  // Literals are tried first. Otherwise `b'x'` would be read as the identifier `b`, and refused as
  // an unknown prefix from edition 2021 on.
  if (!scan_prefixed_literal(start, &is_literal, &s)) return false;
  if (is_literal) {
    push_literal(start, s.end, s.kind);
    *end = s.end;
    return true;
  }
  // `r#"` cannot reach this point, as the raw string scanner has already taken it.
  if (t_[start] == 'r' && byte(start + 1) == '#' && is_id_start(cp(start + 2))) {
    size_t word = start + 2;
    // The first character is known to start an identifier, so it is stepped over and only the rest
    // is tested.
    size_t stop = eat_id_continue(next(word));
    std::string_view text = t_.substr(word, stop - word);
    if (token::cannot_be_raw(text)) {
      return fail("`" + std::string(text) + "` cannot be a raw identifier", start, stop);
    }
    push_ident(start, word, stop, true);
    *end = stop;
    return true;
  }
  size_t stop = eat_id_continue(next(start));
  uint32_t after = cp(stop);
  // An emoji in the middle of a word is reported together with the letters before it, so the range
  // begins at start.
  if (after == 0x200D || is_emoji(after)) {
    size_t j = stop;
    for (;;) {
      uint32_t len;
      uint32_t c = cp(j, &len);
      if (!(is_id_continue(c) || is_emoji(c) || c == 0x200D)) break;
      j += len;
    }
    return fail("identifiers cannot contain emoji: `" + std::string(t_.substr(start, j - start)) +
                    "`",
                start, j);
  }
  // `foo"x"` is refused here from 2021 on; in 2018 it is the identifier `foo` followed by a
  // string.
  if (edition_at_least(edition_, Edition::E2021) &&
      (after == '#' || after == '"' || after == '\'')) {
    return fail("prefix `" + std::string(t_.substr(start, stop - start)) + "` is unknown", start,
                stop);
  }
  push_ident(start, start, stop, false);
  *end = stop;
  return true;
}

bool Lexer::scan_prefixed_literal(size_t start, bool* is_literal, Scanned* out) {
  *is_literal = true;
  // Bytes past the end read as -1, so a one-letter text such as `r` matches no prefix.
  int c0 = byte(start);
  int c1 = byte(start + 1);
  int c2 = byte(start + 2);
  switch (c0) {
    case 'r':
      // `r#foo` is left for the raw identifier branch of the caller, while `r##"` and `r#"` go to
      // the raw string scanner.
      if (c1 == '"' || (c1 == '#' && !is_id_start(cp(start + 2)))) {
        return scan_raw(start, start + 1, Mode::RawStr, out);
      }
      break;
    case 'b':
      if (c1 == '\'') return scan_quoted(start, start + 1, Mode::Byte, out);
      if (c1 == '"') return scan_quoted(start, start + 1, Mode::ByteStr, out);
      // Unlike `r#`, this has no raw identifier to make room for: `br#x` goes to scan_raw and is
      // refused there.
      if (c1 == 'r' && (c2 == '"' || c2 == '#')) {
        return scan_raw(start, start + 2, Mode::RawByteStr, out);
      }
      break;
    case 'c':
      // Before 2021 `c` has no meaning as a prefix, so `c"x"` becomes an identifier and a string.
      if (!edition_at_least(edition_, Edition::E2021)) break;
      if (c1 == '"') return scan_quoted(start, start + 1, Mode::CStr, out);
      if (c1 == 'r' && (c2 == '"' || c2 == '#')) {
        return scan_raw(start, start + 2, Mode::RawCStr, out);
      }
      break;
    default:
      break;
  }
  *is_literal = false;
  // True says only that nothing failed; the caller learns from *is_literal that nothing was
  // scanned.
  return true;
}

// A lifetime (`'a`, `'r#a` from edition 2021 on) or a char literal (`'a'`,
// `'\''`). A lifetime is a joint `'` and an identifier, both with the span of
// the whole lifetime, as the compiler gives them.
bool Lexer::lex_lifetime_or_char(size_t start, size_t* end) {
  uint32_t len1;
  uint32_t first = cp(start + 1, &len1);
  uint32_t second = first == kEof ? kEof : cp(start + 1 + len1);
  // The character after the first decides: `'a'` has a quote there and is a char, `'a,` does not
  // and is a lifetime. Digits are let in so that `'1x` can get its own message further down.
  bool can_be_lifetime = second != '\'' && (is_id_start(first) || is_ascii_digit(first));
  if (!can_be_lifetime) {
    Scanned s;
    if (!scan_quoted(start, start, Mode::Char, &s)) return false;
    push_literal(start, s.end, s.kind);
    *end = s.end;
    return true;
  }
  if (first == 'r' && second == '#' && is_id_start(cp(start + 3)) &&
      edition_at_least(edition_, Edition::E2021)) {
    // Skips the apostrophe, the `r` and the `#`, one byte each.
    size_t word = start + 3;
    size_t stop = eat_id_continue(next(word));
    if (byte(stop) == '\'') {
      return fail("character literal may only contain one codepoint", start, stop + 1);
    }
    std::string_view text = t_.substr(word, stop - word);
    if (token::cannot_be_raw(text)) {
      return fail("`" + std::string(text) + "` cannot be a raw lifetime", start, stop);
    }
    push_lifetime(start, word, stop, true);
    *end = stop;
    return true;
  }
  bool starts_with_number = is_ascii_digit(first);
  size_t stop = eat_id_continue(start + 1 + len1);
  if (byte(stop) == '\'') {
    // `'ab'`: a char literal of more than one character.
    size_t close = stop;
    // With `'ab'` at offset 0, close is 3 but the first character ends at 2, so validate_char
    // refuses it for holding more than one.
    if (!validate_char(start, start, close, Mode::Char)) return false;
    size_t after;
    if (!eat_quoted_suffix(close + 1, &after)) return false;
    push_literal(start, after, LitKind::Char);
    *end = after;
    return true;
  }
  // A lifetime starting with a digit is kept out of this test so that it gets the message about
  // numbers instead.
  if (byte(stop) == '#' && !starts_with_number && edition_at_least(edition_, Edition::E2021)) {
    return fail("prefix `" + std::string(t_.substr(start, stop - start)) + "` is unknown", start,
                stop);
  }
  if (starts_with_number) return fail("lifetimes cannot start with a number", start, stop);
  // The identifier's text starts after the apostrophe, but both entries get the span of the whole
  // lifetime.
  push_lifetime(start, start + 1, stop, false);
  *end = stop;
  return true;
}

// A quoted literal whose opening quote is at `quote` (after any prefix).
bool Lexer::scan_quoted(size_t start, size_t quote, Mode mode, Scanned* out) {
  size_t i = quote + 1;
  size_t close = std::string_view::npos;
  if (mode == Mode::Char || mode == Mode::Byte) {
    // A single character right before a quote closes at once; otherwise the
    // literal runs to the next quote, stopping early at a `/` or at a line
    // end not followed by a quote (the literal is then unterminated).
    uint32_t len;
    uint32_t c = cp(i, &len);
    // This also closes `'''` at its third quote, so validate_char can say that the middle one must
    // be escaped. A backslash is excluded because the quote after it may be the escaped character.
    if (c != kEof && c != '\\' && byte(i + len) == '\'') {
      close = i + len;
    } else {
      for (;;) {
        int b = byte(i);
        if (b == '\'') {
          close = i;
          break;
        }
        if (b == '/' || b == -1 || (b == '\n' && byte(i + 1) != '\'')) break;
        if (b == '\\') {
          // Steps over the backslash and the character after it. In `'\''` at offset 0, i goes
          // from 1 to 3 and finds the closing quote there.
          i = next(i + 1);
        } else {
          i = next(i);
        }
      }
    }
    if (close == std::string_view::npos) {
      // Only the opening quote is marked, since where the literal was meant to end is unknown.
      return fail(mode == Mode::Char ? "unterminated character literal" : "unterminated byte constant",
                  quote, quote + 1);
    }
    if (!validate_char(start, quote, close, mode)) return false;
    out->kind = mode == Mode::Char ? LitKind::Char : LitKind::Byte;
  } else {
    for (;;) {
      int b = byte(i);
      if (b == -1) break;
      if (b == '"') {
        close = i;
        break;
      }
      // Only these two pairs matter for finding the end; other escapes cannot hide a quote.
      // Stepping by bytes is enough, because no byte of a longer UTF-8 character equals a quote or
      // a backslash.
      if (b == '\\' && (byte(i + 1) == '\\' || byte(i + 1) == '"')) {
        i += 2;
      } else {
        ++i;
      }
    }
    if (close == std::string_view::npos) {
      const char* message = mode == Mode::Str       ? "unterminated double quote string"
                            : mode == Mode::ByteStr ? "unterminated double quote byte string"
                                                    : "unterminated C string";
      return fail(message, quote, quote + 1);
    }
    // The content is checked in a second pass, once the closing quote is known and can serve as
    // the limit.
    if (!validate_string(quote + 1, close, mode)) return false;
    out->kind = mode == Mode::Str ? LitKind::Str
                : mode == Mode::ByteStr ? LitKind::ByteStr : LitKind::CStr;
  }
  return eat_quoted_suffix(close + 1, &out->end);
}

bool Lexer::validate_char(size_t start, size_t quote, size_t close, Mode mode) {
  size_t i = quote + 1;
  // For `''` the closing quote directly follows the opening one. The range reported is empty, at
  // the place where the character belongs.
  if (i == close) return fail("empty character literal", i, i);
  uint32_t len;
  uint32_t c = cp(i, &len);
  if (c == '\\') {
    size_t after;
    uint32_t value;
    if (!scan_escape(i, close, mode, &after, &value)) return false;
    i = after;
  } else if (c == '\n' || c == '\t' || c == '\'' || c == '\r') {
    // These may appear only as escapes. The message shows the character escaped, so a line end
    // does not break it.
    return fail("character constant must be escaped: `" + escaped_char(c) + "`", i, i + len);
  } else if (mode == Mode::Byte && c >= 0x80) {
    return fail("non-ASCII character in byte literal", i, i + len);
  } else {
    i += len;
  }
  // One character or escape has been consumed, so anything before the closing quote is too much.
  if (i != close) {
    return fail("character literal may only contain one codepoint", start, close + 1);
  }
  return true;
}

bool Lexer::validate_string(size_t content, size_t close, Mode mode) {
  size_t i = content;
  while (i < close) {
    unsigned char b = static_cast<unsigned char>(t_[i]);
    if (b == '\\') {
      int after = byte(i + 1);
      // With CRLF, the two bytes skipped are the backslash and the CR, and the loop then takes the
      // LF along with the rest of the whitespace.
      if (after == '\n' || (after == '\r' && byte(i + 2) == '\n')) {
        // A line continuation skips the line end and the ASCII whitespace
        // that follows it.
        i += 2;
        while (i < close && (t_[i] == ' ' || t_[i] == '\t' || t_[i] == '\n' || t_[i] == '\r')) ++i;
        continue;
      }
      size_t end;
      uint32_t value;
      if (!scan_escape(i, close, mode, &end, &value)) return false;
      i = end;
      continue;
    }
    if (b == '\r') {
      // A CR is accepted as half of a line end only. The LF is left for the next round, and
      // push_literal drops the CR when it stores the text.
      if (byte(i + 1) != '\n') {
        return fail("bare CR not allowed in string, use `\\r` instead", i, i + 1);
      }
      ++i;
      continue;
    }
    if (b >= 0x80) {
      // Byte strings hold ASCII alone; other strings keep the character, and next() steps over all
      // its bytes.
      if (mode == Mode::ByteStr) {
        uint32_t len;
        cp(i, &len);
        return fail("non-ASCII character in byte string literal", i, i + len);
      }
      i = next(i);
      continue;
    }
    if (b == 0 && mode == Mode::CStr) {
      return fail("null characters in C string literals are not supported", i, i + 1);
    }
    ++i;
  }
  return true;
}

// An escape at `bs` (a backslash) that must end before `limit`.
bool Lexer::scan_escape(size_t bs, size_t limit, Mode mode, size_t* end, uint32_t* value) {
  size_t i = bs + 1;
  // limit is the offset of the closing quote, so comparing with it keeps an escape from reading
  // beyond its literal.
  if (i >= limit) return fail("invalid trailing slash in literal", bs, i);
  uint32_t len;
  uint32_t c = cp(i, &len);
  i += len;
  switch (c) {
    case 'n': *value = '\n'; break;
    case 'r': *value = '\r'; break;
    case 't': *value = '\t'; break;
    case '\\': *value = '\\'; break;
    case '\'': *value = '\''; break;
    case '"': *value = '"'; break;
    case '0': *value = 0; break;
    case 'x': {
      uint32_t v = 0;
      // Exactly two digits are taken: `\x41` gives 4 * 16 + 1 = 65, and a third digit would be
      // ordinary content.
      for (int k = 0; k < 2; ++k) {
        if (i >= limit) return fail("numeric character escape is too short", bs, i);
        uint32_t l2;
        uint32_t h = cp(i, &l2);
        if (!is_hex_digit(h)) {
          return fail("invalid character in numeric character escape: `" + escaped_char(h) + "`",
                      i, i + l2);
        }
        v = v * 16 + hex_value(h);
        i += l2;
      }
      // In text the escape is limited to ASCII, so `"\x80"` is refused. Byte strings and C strings
      // take values up to 0xFF.
      if (v > 0x7F && (mode == Mode::Char || mode == Mode::Str)) {
        return fail("out of range hex escape", bs, i);
      }
      *value = v;
      break;
    }
    case 'u': {
      if (i >= limit || t_[i] != '{') return fail("incorrect unicode escape sequence", bs, i);
      ++i;
      if (i >= limit) return fail("unterminated unicode escape", bs, i);
      uint32_t l2;
      uint32_t h = cp(i, &l2);
      // An underscore may separate digits but not lead them; the loop below skips the later ones.
      if (h == '_') return fail("invalid start of unicode escape: `_`", i, i + l2);
      if (h == '}') return fail("empty unicode escape", bs, i + 1);
      if (!is_hex_digit(h)) {
        return fail("invalid character in unicode escape: `" + escaped_char(h) + "`", i, i + l2);
      }
      uint32_t v = hex_value(h);
      int digits = 1;
      i += l2;
      for (;;) {
        if (i >= limit) return fail("unterminated unicode escape", bs, i);
        h = cp(i, &l2);
        if (h == '_') {
          i += l2;
          continue;
        }
        if (h == '}') {
          i += l2;
          break;
        }
        if (!is_hex_digit(h)) {
          return fail("invalid character in unicode escape: `" + escaped_char(h) + "`", i, i + l2);
        }
        ++digits;
        // Past six digits the value is wrong anyway; it is reported at `}`.
        if (digits <= 6) v = v * 16 + hex_value(h);
        i += l2;
      }
      if (digits > 6) return fail("overlong unicode escape", bs, i);
      if (is_byte_mode(mode)) return fail("unicode escape in byte string", bs, i);
      // Surrogates and values above U+10FFFF are not characters.
      if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        return fail("invalid unicode character escape", bs, i);
      }
      *value = v;
      break;
    }
    default:
      // i is already past the character, so i - len marks it without the backslash.
      return fail("unknown character escape: `" + escaped_char(c) + "`", i - len, i);
  }
  if (*value == 0 && mode == Mode::CStr) {
    return fail("null characters in C string literals are not supported", bs, i);
  }
  *end = i;
  return true;
}

// A raw string whose run of `#` (possibly empty) starts at `hashes`.
bool Lexer::scan_raw(size_t start, size_t hashes, Mode mode, Scanned* out) {
  size_t i = hashes;
  while (byte(i) == '#') ++i;
  // The closing quote must be followed by at least this many `#`; for `r"x"` the count is 0 and
  // the first quote closes.
  size_t count = i - hashes;
  if (byte(i) != '"') {
    if (i >= n_) return fail("unterminated raw string", start, start + 1);
    uint32_t len;
    uint32_t c = cp(i, &len);
    return fail("found invalid character; only `#` is allowed in raw string delimitation: " +
                    escaped_char(c),
                i, i + len);
  }
  size_t content = i + 1;
  size_t close = std::string_view::npos;
  for (size_t j = content; j < n_;) {
    const void* q = std::memchr(t_.data() + j, '"', n_ - j);
    if (q == nullptr) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(q) - t_.data());
    // In `r##"a"#b"##` the quote at 5 has one `#` after it and is content, while the quote at 8
    // has two and closes. No more than count are taken, so an extra `#` stays outside the literal.
    size_t k = 0;
    while (k < count && byte(at + 1 + k) == '#') ++k;
    if (k == count) {
      close = at;
      break;
    }
    j = at + 1;
  }
  if (close == std::string_view::npos) return fail("unterminated raw string", start, start + 1);
  // Tested only after the end was found, so a string that never closes is reported as unterminated
  // whatever its count.
  if (count > 255) {
    return fail("too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, "
                "but found " + std::to_string(count),
                start, i);
  }
  if (!validate_raw(content, close, mode)) return false;
  out->kind = mode == Mode::RawStr ? LitKind::RawStr
              : mode == Mode::RawByteStr ? LitKind::RawByteStr : LitKind::RawCStr;
  // The suffix starts after the quote and its run of `#`, which in the example above is offset 8 +
  // 1 + 2 = 11.
  return eat_quoted_suffix(close + 1 + count, &out->end);
}

bool Lexer::validate_raw(size_t content, size_t close, Mode mode) {
  for (size_t i = content; i < close; ++i) {
    unsigned char b = static_cast<unsigned char>(t_[i]);
    if (b == '\r' && byte(i + 1) != '\n') return fail("bare CR not allowed in raw string", i, i + 1);
    // The first byte from 0x80 up is the lead byte of its character, because all bytes before it
    // were ASCII. Decoding at i is therefore sound.
    if (b >= 0x80 && mode == Mode::RawByteStr) {
      uint32_t len;
      cp(i, &len);
      return fail("non-ASCII character in raw byte string literal", i, i + len);
    }
    if (b == 0 && mode == Mode::RawCStr) {
      return fail("null characters in C string literals are not supported", i, i + 1);
    }
  }
  return true;
}

// Integers and floats: `1`, `0x1f`, `0o7`, `0b1`, `1_000u8`, `1.`, `1.5`,
// `1e3`, `1.5e-3f32`. A `.` belongs to the number only when what follows is
// neither another `.` nor an identifier start: `1..2` and `1.foo()` are an
// integer and punctuation, `x.0.1` holds the float `0.1`.
bool Lexer::scan_number(size_t start, Scanned* out) {
  // Each enumerator equals its radix, which the digit check below uses as a limit.
  enum class Base { Binary = 2, Octal = 8, Decimal = 10, Hexadecimal = 16 };
  Base base = Base::Decimal;
  size_t i = start + 1;
  // Tells whether there was a digit at all. Underscores are consumed but do not count, so `0b_`
  // has none.
  auto eat_decimal = [&]() {
    bool any = false;
    for (;;) {
      int b = byte(i);
      if (b == '_') {
        ++i;
      } else if (b >= '0' && b <= '9') {
        any = true;
        ++i;
      } else {
        return any;
      }
    }
  };
  auto eat_hex = [&]() {
    bool any = false;
    for (;;) {
      int b = byte(i);
      if (b == '_') {
        ++i;
      } else if (b >= 0 && is_hex_digit(static_cast<uint32_t>(b))) {
        any = true;
        ++i;
      } else {
        return any;
      }
    }
  };
  bool is_float = false;
  bool empty_int = false;
  bool empty_exponent = false;
  auto eat_exponent = [&]() {
    // At the `e`.
    ++i;
    if (byte(i) == '-' || byte(i) == '+') ++i;
    // `1e+` and `1e_` leave this true. The error waits until the suffix is known, so that it
    // covers the whole literal.
    empty_exponent = !eat_decimal();
  };
  bool done = false;
  if (t_[start] == '0') {
    int b = byte(i);
    if (b == 'b' || b == 'o') {
      base = b == 'b' ? Base::Binary : Base::Octal;
      ++i;
      // Reads 0 to 9 even for binary and octal, so that `0b12` stays one token and its bad digit
      // can be pointed at later.
      if (!eat_decimal()) {
        empty_int = true;
        done = true;
      }
    } else if (b == 'x') {
      base = Base::Hexadecimal;
      ++i;
      // `e` is a hex digit, so `0x1e3` is consumed whole as an integer and has no exponent.
      if (!eat_hex()) {
        empty_int = true;
        done = true;
      }
    } else if ((b >= '0' && b <= '9') || b == '_') {
      eat_decimal();
    } else if (b != '.' && b != 'e' && b != 'E') {
      // For `0u8` or a lone `0` no digits, fraction or exponent can follow, so only a suffix is
      // left to read.
      done = true;
    }
  } else {
    eat_decimal();
  }
  if (!done) {
    int b = byte(i);
    // `1.` at the end of a text is a float, but in `1.e3` the `e` starts an identifier and the
    // number ends before the dot.
    if (b == '.' && byte(i + 1) != '.' && !is_id_start(cp(i + 1))) {
      ++i;
      is_float = true;
      // An exponent after a dot needs a digit between them, so it is looked for only inside this
      // branch.
      if (is_ascii_digit(cp(i))) {
        eat_decimal();
        if (byte(i) == 'e' || byte(i) == 'E') eat_exponent();
      }
    } else if (b == 'e' || b == 'E') {
      is_float = true;
      eat_exponent();
    }
  }
  size_t suffix = i;
  // Set before the checks so that errors can cover the suffix too. For `1_000u8` at offset 0,
  // suffix is 5 and end is 7. The suffix's name is not checked, so `1foo` passes as an integer.
  out->end = eat_suffix(i);
  if (empty_int) return fail("no valid digits found for number", start, out->end);
  if (is_float) {
    if (empty_exponent) return fail("expected at least one digit in exponent", start, out->end);
    // `0b1e3` and `0x1.5` arrive here: they were read as floats although their base has none.
    if (base != Base::Decimal) {
      const char* name = base == Base::Binary ? "binary"
                         : base == Base::Octal ? "octal" : "hexadecimal";
      return fail(std::string(name) + " float literal is not supported", start, out->end);
    }
    out->kind = LitKind::Float;
    return true;
  }
  if (base == Base::Binary || base == Base::Octal) {
    uint32_t limit = static_cast<uint32_t>(base);
    // Starts past the two-byte base mark and stops before the suffix. In `0b12` the digit at
    // offset 3 has value 2, which is not below the limit of 2.
    for (size_t k = start + 2; k < suffix; ++k) {
      char d = t_[k];
      if (d != '_' && static_cast<uint32_t>(d - '0') >= limit) {
        return fail("invalid digit for a base " + std::to_string(limit) + " literal", k, k + 1);
      }
    }
  }
  std::string_view suffix_text = t_.substr(suffix, out->end - suffix);
  bool float_suffix = suffix_text == "f16" || suffix_text == "f32" || suffix_text == "f64" ||
                      suffix_text == "f128";
  // `1f32` is a float without a dot. In `0b1f32` the base keeps it an integer, and in `0x1f32` the
  // letters were digits, so no suffix is left.
  out->kind = base == Base::Decimal && float_suffix ? LitKind::Float : LitKind::Integer;
  return true;
}

bool Lexer::lex_line_comment(size_t start, size_t* end) {
  size_t nl = t_.find('\n', start);
  // The line end is not part of the comment and is skipped later as whitespace.
  size_t stop = nl == std::string_view::npos ? n_ : nl;
  *end = stop;
  // Exactly three slashes make a doc comment; `////` is plain. Past the end byte() gives -1, so
  // `///` closing a file is a doc comment with empty text.
  bool outer = byte(start + 2) == '/' && byte(start + 3) != '/';
  bool inner = byte(start + 2) == '!';
  if (!outer && !inner) return true;
  size_t content = start + 3;
  // Drops the CR of a CRLF line end. With no LF after it, at the end of the file, the CR stays in
  // the text and is refused just below.
  size_t content_end = stop > content && t_[stop - 1] == '\r' && stop < n_ ? stop - 1 : stop;
  std::string_view text = t_.substr(content, content_end - content);
  size_t cr = text.find('\r');
  if (cr != std::string_view::npos) {
    return fail("bare CR not allowed in doc-comment", content + cr, content + cr + 1);
  }
  push_doc(start, content_end, inner, text);
  return true;
}

bool Lexer::lex_block_comment(size_t start, size_t* end) {
  bool outer = byte(start + 2) == '*' && byte(start + 3) != '*' && byte(start + 3) != '/';
  bool inner = byte(start + 2) == '!';
  size_t depth = 1;
  size_t i = start + 2;
  while (i < n_) {
    char c = t_[i];
    if (c == '/' && byte(i + 1) == '*') {
      ++depth;
      i += 2;
    } else if (c == '*' && byte(i + 1) == '/') {
      i += 2;
      // i has already passed the closing pair, so after the break it is the end of the comment.
      if (--depth == 0) break;
    } else {
      ++i;
    }
  }
  if (depth != 0) {
    return fail(outer || inner ? "unterminated block doc-comment" : "unterminated block comment",
                start, start + 2);
  }
  *end = i;
  if (!outer && !inner) return true;
  size_t content = start + 3;
  std::string_view text = t_.substr(content, i - 2 - content);
  if (text.find('\r') == std::string_view::npos) {
    push_doc(start, i, inner, text);
    return true;
  }
  std::string normalized;
  normalized.reserve(text.size());
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r') {
      // The CR is dropped and the LF copied on the next round. Offsets in errors are counted in
      // the source text, not in this shortened copy.
      if (k + 1 < text.size() && text[k + 1] == '\n') continue;
      return fail("bare CR not allowed in block doc-comment", content + k, content + k + 1);
    }
    normalized.push_back(text[k]);
  }
  push_doc(start, i, inner, normalized);
  return true;
}

// A doc comment as the tokens of its attribute, `#[doc = "..."]` or
// `#![doc = "..."]`, all with the comment's span. The text is a plain string
// literal with every character escaped by char::escape_debug, as the
// compiler writes it.
void Lexer::push_doc(size_t begin, size_t end, bool inner, std::string_view content) {
  Span s = span(begin, end);
  push_entry(TokenKind::Punct, 0, '#', s, 0, 0);
  if (inner) push_entry(TokenKind::Punct, 0, '!', s, 0, 0);
  uint32_t open = static_cast<uint32_t>(buf_->entries.size());
  // The Close entry is known in advance: `doc`, `=`, the literal and then the bracket follow, so
  // it is at open + 4. Adding or removing a push below must change this number.
  push_entry(TokenKind::Open, static_cast<uint8_t>(Delimiter::Bracket), 0, s, open + 4, 0);
  uint32_t doc = push_text("doc");
  push_entry(TokenKind::Ident, 0, 0, s, doc, 3);
  push_entry(TokenKind::Punct, 0, '=', s, 0, 0);
  // Taken after `doc` was stored, so it marks where the literal's text begins.
  uint32_t offset = static_cast<uint32_t>(buf_->text.size());
  std::string escaped = "\"";
  append_escape_debug(escaped, content);
  escaped.push_back('"');
  buf_.filling().text.append(escaped);
  push_entry(TokenKind::Literal, static_cast<uint8_t>(LitKind::Str), 0, s, offset,
             static_cast<uint32_t>(buf_->text.size() - offset));
  push_entry(TokenKind::Close, static_cast<uint8_t>(Delimiter::Bracket), 0, s, open, 0);
}

// From edition 2024 on, `#` directly before `#` or `"` is reserved: `#"x"#`
// (a guarded string) and `##` are errors.
bool Lexer::lex_hashes_2024(size_t start, size_t* end) {
  size_t i = start;
  while (byte(i) == '#') ++i;
  if (byte(i) == '"') {
    Scanned s;
    // If the string itself is bad, its own error is the one reported.
    if (!scan_quoted(i, i, Mode::Str, &s)) return false;
    // Takes in as many closing `#` as there were opening ones: `##"a"###` leaves its last one
    // outside the range.
    size_t stop = s.end;
    while (stop < n_ && t_[stop] == '#' && stop - s.end < i - start) ++stop;
    return fail("invalid string literal", start, stop);
  }
  (void)end;
  // The caller saw `#` or `"` after the first `#`, and a quote was handled above, so there are at
  // least two to mark.
  return fail("reserved multi-hash token is forbidden", start, start + 2);
}

std::optional<LitKind> Lexer::classify() {
  if (n_ == 0) return std::nullopt;
  size_t start = 0;
  Scanned s;
  bool ok = false;
  int c = byte(0);
  // A minus sign is accepted only in front of a number: `-1` is scanned from offset 1, but `-"x"`
  // matches nothing.
  if (c == '-' && n_ > 1 && is_ascii_digit(cp(1))) {
    start = 1;
    c = byte(1);
  }
  if (c >= '0' && c <= '9') {
    ok = scan_number(start, &s);
  } else if (start == 0 && c == '"') {
    ok = scan_quoted(0, 0, Mode::Str, &s);
  } else if (start == 0 && c == '\'') {
    ok = scan_quoted(0, 0, Mode::Char, &s);
  } else if (start == 0) {
    bool is_literal = false;
    // A plain word such as `foo` scans without an error but is no literal, hence both conditions.
    ok = scan_prefixed_literal(0, &is_literal, &s) && is_literal;
  }
  // The literal must fill the text. `1 + 2` ends its scan at 1 and is refused, and so is a
  // trailing space.
  if (!ok || s.end != n_) return std::nullopt;
  return s.kind;
}

}  // namespace

// Only these exact spellings match; there is no trimming.
std::optional<Edition> parse_edition(std::string_view text) {
  if (text == "2015") return Edition::E2015;
  if (text == "2018") return Edition::E2018;
  if (text == "2021") return Edition::E2021;
  if (text == "2024") return Edition::E2024;
  return std::nullopt;
}

Result<TokenStream> lex(SourceMap& map, uint32_t file, Edition edition) {
  // The lexer holds a view of the map's text, so that text has to stay in place while run() adds
  // spans to the same map.
  Lexer lexer(map.file_text(file), edition);
  return lexer.run(map, file);
}

Result<TokenStream> lex_text(SourceMap& map, std::string_view name, std::string_view text,
                             Edition edition) {
  // The map is given strings of its own, so the caller's views need not outlive this call.
  uint32_t file = map.add_file(std::string(name), std::string(text));
  return lex(map, file, edition);
}

std::optional<LitKind> classify_literal(std::string_view text) {
  // run(), which normally makes this check, is not called here, and the scanners decode without
  // checking.
  if (find_invalid_utf8(text) != std::string_view::npos) return std::nullopt;
  // Edition 2021 is the first in which scan_prefixed_literal accepts `c"x"` and `cr"x"`.
  Lexer lexer(text, Edition::E2021);
  return lexer.classify();
}

}  // namespace cm::token
