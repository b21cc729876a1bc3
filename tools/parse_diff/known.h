// The known differences between our parser and rustc's: the disagreements
// the differential test accepts, each with its reason.
//
// The file is a list of entries separated by blank lines; `#` starts a
// comment line. An entry:
//
//   reason: `final` on associated items is nightly-only syntax ...
//   ours: rejects
//   message: ^expected item$
//   line: \bfinal\b
//   editions: 2015 2018
//
// `ours` says which parser rejects: `rejects` when ours does and rustc's
// takes the text, `accepts` for the other way. `message` is searched for in
// the message of the parser that rejects, `line` in the line of the text
// where that parser stopped, `text` in the whole text (ECMAScript regular
// expressions); an entry has at least one of them. `editions` limits the
// entry to the editions named. Several lines of `reason` make one.
#ifndef CORVELMANTA_TOOLS_PARSE_DIFF_KNOWN_H_
#define CORVELMANTA_TOOLS_PARSE_DIFF_KNOWN_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "src/token/edition.h"

namespace cm::parse_diff {

struct KnownDifference {
  std::string reason;
  bool ours_accepts = false;
  std::string message_pattern;
  std::optional<std::regex> message;
  std::string line_pattern;
  std::optional<std::regex> line_regex;
  std::string text_pattern;
  std::optional<std::regex> text;
  uint8_t editions = 0xf;  // bit e for token::Edition e
  uint32_t line = 0;       // where the entry starts in the file
};

// False (and `error` set, with the line) when the file cannot be read or
// an entry is malformed.
bool read_known_differences(const std::string& path, std::vector<KnownDifference>* out,
                            std::string* error);

// The first entry that covers a disagreement, or null: `message` and
// `line` (1-based; 0 for the end of the text) are those of the parser that
// rejects.
const KnownDifference* find_known(const std::vector<KnownDifference>& known, bool ours_accepts,
                                  const std::string& message, uint32_t line,
                                  const std::string& text, token::Edition edition);

}  // namespace cm::parse_diff

#endif  // CORVELMANTA_TOOLS_PARSE_DIFF_KNOWN_H_
