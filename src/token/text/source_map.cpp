/*
 * Keeps the texts of files and a table of byte ranges in them, and turns a span into a range and
 * then into lines and columns. add_file scans a text once and records its line starts and UTF-8
 * continuation bytes in ascending order, so that line_column needs only binary searches. make_span
 * and join append to the table, and the new entry's index becomes the span's id; range goes the
 * other way, for start, end, location and join. Both vectors only grow, so file indices and span
 * ids stay valid as long as the map does.
 */
#include "src/token/text/source_map.h"

#include <algorithm>

namespace cm::token {
namespace {

bool is_continuation_byte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

uint32_t SourceMap::add_file(std::string name, std::string text) {
  File f;
  f.name = std::move(name);
  f.text = std::move(text);
  f.line_starts.push_back(0);
  const std::string& t = f.text;
  for (size_t i = 0; i < t.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == '\n') {
      f.line_starts.push_back(static_cast<uint32_t>(i + 1));
    } else if (c >= 0x80 && is_continuation_byte(c)) {
      f.continuation_bytes.push_back(static_cast<uint32_t>(i));
    }
  }
  // A byte order mark is not part of the first line's columns, as for the
  // compiler, which drops it before lexing.
  f.has_bom = t.size() >= 3 && static_cast<unsigned char>(t[0]) == 0xEF &&
              static_cast<unsigned char>(t[1]) == 0xBB && static_cast<unsigned char>(t[2]) == 0xBF;
  files_.push_back(std::move(f));
  return static_cast<uint32_t>(files_.size() - 1);
}

Span SourceMap::make_span(uint32_t file, uint32_t begin, uint32_t end) {
  spans_.push_back(Range{file, begin, end});
  return Span::from_id(static_cast<uint32_t>(spans_.size() - 1));
}

std::optional<SourceMap::Range> SourceMap::range(Span span) const {
  if (span.is_call_site()) return std::nullopt;
  uint32_t id = span.location().id();
  if (id >= spans_.size()) return std::nullopt;
  return spans_[id];
}

Optional<Span> SourceMap::join(Span first, Span last) const {
  std::optional<Range> a = range(first);
  std::optional<Range> b = range(last);
  // Ranges in different files have no common cover, and a call site has no range at all.
  if (!a || !b || a->file != b->file) return nullopt;
  Range joined{a->file, std::min(a->begin, b->begin), std::max(a->end, b->end)};
  spans_.push_back(joined);
  return Span::from_id(static_cast<uint32_t>(spans_.size() - 1));
}

LineColumn SourceMap::line_column(uint32_t file, uint32_t offset) const {
  const File& f = files_[file];
  // The line is the last one starting at or before the offset.
  auto line_it = std::upper_bound(f.line_starts.begin(), f.line_starts.end(), offset);
  uint32_t line_index = static_cast<uint32_t>(line_it - f.line_starts.begin()) - 1;
  uint32_t line_start = f.line_starts[line_index];
  // Columns count characters: every byte but the continuation bytes of
  // multi-byte characters, which are counted once per line up front.
  auto from = std::lower_bound(f.continuation_bytes.begin(), f.continuation_bytes.end(), line_start);
  auto to = std::lower_bound(from, f.continuation_bytes.end(), offset);
  // For `y` at byte 7 of "\n\n  é y" the line starts at 2 and one continuation byte (5) lies
  // between, so the column is 7 - 2 - 1 + 1 = 5.
  uint32_t column = offset - line_start - static_cast<uint32_t>(to - from) + 1;
  // The mark's last two bytes are continuation bytes, so it has counted as one character. Offset 3
  // comes out as 3 - 0 - 2 + 1 = 2, and this makes it 1.
  if (line_index == 0 && f.has_bom && offset >= 3) --column;
  return LineColumn{line_index + 1, column};
}

LineColumn SourceMap::start(Span span) const {
  std::optional<Range> r = range(span);
  if (!r) return LineColumn{};
  return line_column(r->file, r->begin);
}

LineColumn SourceMap::end(Span span) const {
  std::optional<Range> r = range(span);
  if (!r) return LineColumn{};
  return line_column(r->file, r->end);
}

std::string SourceMap::describe(Span span) const {
  if (span.is_call_site()) return span.is_mixed_site() ? "call_site mixed" : "call_site";
  LineColumn a = start(span);
  LineColumn b = end(span);
  std::string out = std::to_string(a.line) + ":" + std::to_string(a.column) + "-" +
                    std::to_string(b.line) + ":" + std::to_string(b.column);
  if (span.is_mixed_site()) out += " mixed";
  return out;
}

std::string SourceMap::location(Span span) const {
  std::optional<Range> r = range(span);
  if (!r) return "call_site";
  LineColumn a = line_column(r->file, r->begin);
  return files_[r->file].name + ":" + std::to_string(a.line) + ":" + std::to_string(a.column);
}

}  // namespace cm::token
