// Spans of text that the engine lexed itself, for the command-line tool and
// the tests: every span id indexes a table of byte ranges in named files.
//
// A SourceMap is the Host for such tokens. It can join two spans of the same
// file, and it can describe any span as file:line:column for messages and
// test expectations.
#ifndef CORVELMANTA_TOKEN_TEXT_SOURCE_MAP_H_
#define CORVELMANTA_TOKEN_TEXT_SOURCE_MAP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/token/span.h"

namespace cm::token {

// A position for people: 1-based line, 1-based column counted in Unicode
// scalar values, as the compiler prints them.
struct LineColumn {
  uint32_t line = 0;
  uint32_t column = 0;
};

class SourceMap final : public Host {
 public:
  // Adds a file and returns its index. The map keeps its own copy of the text.
  uint32_t add_file(std::string name, std::string text);
  const std::string& file_name(uint32_t file) const { return files_[file].name; }
  const std::string& file_text(uint32_t file) const { return files_[file].text; }

  // A new span over bytes [begin, end) of `file`.
  Span make_span(uint32_t file, uint32_t begin, uint32_t end);

  Optional<Span> join(Span first, Span last) const override;

  struct Range {
    uint32_t file;
    uint32_t begin;
    uint32_t end;
  };
  // The byte range behind a span (its mixed-site flag ignored), or nothing
  // for the call site.
  std::optional<Range> range(Span span) const;
  LineColumn start(Span span) const;
  LineColumn end(Span span) const;
  // "3:9-3:14": the start of the first character to the position just past
  // the last one, as the compiler's `3:9: 3:14`; with a trailing " mixed"
  // for a mixed-site span. The call site is "call_site" (" mixed" too when
  // flagged).
  std::string describe(Span span) const;
  // "file:3:9", or "call_site".
  std::string location(Span span) const;

 private:
  struct File {
    std::string name;
    std::string text;
    std::vector<uint32_t> line_starts;  // byte offset of every line
    // Offsets of the UTF-8 continuation bytes, so that a column is a count
    // of characters found in logarithmic time.
    std::vector<uint32_t> continuation_bytes;
    bool has_bom = false;  // the text starts with a byte order mark
  };
  LineColumn line_column(uint32_t file, uint32_t offset) const;

  std::vector<File> files_;
  // Spans are appended by make_span and by join; join is const to the
  // outside world, so the table is mutable.
  mutable std::vector<Range> spans_;
};

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_TEXT_SOURCE_MAP_H_
