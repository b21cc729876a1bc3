/*
 * Loads the list of accepted disagreements and looks up the one that covers a given disagreement.
 * The reader builds one entry at a time from `key: value` lines and compiles its patterns as it
 * goes; a blank line or the end of the file closes the entry, which is checked and appended to the
 * output. The lookup scans the entries in file order and takes the first whose conditions all
 * hold, so a narrow entry has to stand before a broad one to be the one reported.
 */
#include "tools/parse_diff/known.h"

#include <fstream>

#include "src/token/text/lexer.h"

namespace cm::parse_diff {
namespace {

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Checks a closed entry and moves it to `out`. The moved-from `entry` must be reset before it is
// used again, which the reader does at each blank line.
bool finish(KnownDifference& entry, bool has_ours, std::vector<KnownDifference>* out,
            std::string* error) {
  if (entry.reason.empty() || !has_ours || (!entry.message && !entry.text && !entry.line_regex)) {
    *error = "line " + std::to_string(entry.line) +
             ": an entry needs `reason`, `ours` and `message`, `line` or `text`";
    return false;
  }
  out->push_back(std::move(entry));
  return true;
}

}  // namespace

bool read_known_differences(const std::string& path, std::vector<KnownDifference>* out,
                            std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read `" + path + "`";
    return false;
  }
  std::string line;
  uint32_t number = 0;
  KnownDifference entry;
  bool open = false;
  bool has_ours = false;
  while (std::getline(in, line)) {
    ++number;
    std::string t = trimmed(line);
    // Tested before the blank-line case, so a comment inside an entry does not end it.
    if (!t.empty() && t[0] == '#') continue;
    if (t.empty()) {
      if (open && !finish(entry, has_ours, out, error)) return false;
      entry = KnownDifference();
      open = false;
      has_ours = false;
      continue;
    }
    // Only the first colon splits the line, so a pattern may contain colons: `message: a: b` has
    // the value `a: b`.
    size_t colon = t.find(':');
    if (colon == std::string::npos) {
      *error = "line " + std::to_string(number) + ": expected `key: value`";
      return false;
    }
    std::string key = t.substr(0, colon);
    std::string value = trimmed(t.substr(colon + 1));
    if (!open) {
      open = true;
      entry.line = number;
    }
    try {
      if (key == "reason") {
        entry.reason += (entry.reason.empty() ? "" : " ") + value;
      } else if (key == "ours") {
        if (value != "accepts" && value != "rejects") {
          *error = "line " + std::to_string(number) + ": `ours` is `accepts` or `rejects`";
          return false;
        }
        entry.ours_accepts = value == "accepts";
        has_ours = true;
      } else if (key == "message") {
        entry.message_pattern = value;
        entry.message.emplace(value);
      } else if (key == "line") {
        entry.line_pattern = value;
        entry.line_regex.emplace(value);
      } else if (key == "text") {
        entry.text_pattern = value;
        entry.text.emplace(value);
      } else if (key == "editions") {
        // Naming editions replaces the default mask of all of them. For `2015 2018`, `p` goes 0,
        // 5, 10 and the words are [0, 4) and [5, 9); the last one ends at the end of the value.
        entry.editions = 0;
        size_t p = 0;
        while (p < value.size()) {
          size_t q = value.find(' ', p);
          if (q == std::string::npos) q = value.size();
          std::optional<token::Edition> e = token::parse_edition(value.substr(p, q - p));
          if (!e) {
            *error = "line " + std::to_string(number) + ": unknown edition";
            return false;
          }
          entry.editions |= static_cast<uint8_t>(1u << static_cast<unsigned>(*e));
          p = q + 1;
        }
      } else {
        *error = "line " + std::to_string(number) + ": unknown key `" + key + "`";
        return false;
      }
    } catch (const std::regex_error& e) {
      *error = "line " + std::to_string(number) + ": bad regular expression: " + e.what();
      return false;
    }
  }
  // The last entry needs no blank line after it.
  if (open && !finish(entry, has_ours, out, error)) return false;
  return true;
}

namespace {

// Line `n` (1-based) of `text`; the last line for 0 or a line past the end.
std::string line_of(const std::string& text, uint32_t n) {
  std::vector<std::string> lines;
  size_t begin = 0;
  // `<=` gives even an empty text one line, so `lines.back()` below always exists. For `a\nb\n`
  // the lines are `a`, `b` and an empty one, which is dropped so that 0 means `b`.
  while (begin <= text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  if (n == 0 || n > lines.size()) return lines.back();
  return lines[n - 1];
}

}  // namespace

// A pattern that the entry lacks puts no condition on the match. The result points into `known`,
// so it is valid only while that vector stays unchanged.
const KnownDifference* find_known(const std::vector<KnownDifference>& known, bool ours_accepts,
                                  const std::string& message, uint32_t line,
                                  const std::string& text, token::Edition edition) {
  std::string at = line_of(text, line);
  for (const KnownDifference& k : known) {
    if (k.ours_accepts != ours_accepts) continue;
    if ((k.editions & (1u << static_cast<unsigned>(edition))) == 0) continue;
    if (k.message && !std::regex_search(message, *k.message)) continue;
    if (k.line_regex && !std::regex_search(at, *k.line_regex)) continue;
    if (k.text && !std::regex_search(text, *k.text)) continue;
    return &k;
  }
  return nullptr;
}

}  // namespace cm::parse_diff
