#include "tools/expand/expand_mode.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "src/entry/compile_error.h"
#include "src/entry/entry.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/token/text/source_map.h"
#include "tools/expand/files.h"

namespace cm::expand_tool {
namespace {

using syntax::Box;
using syntax::Item;
using token::Span;

// `corvelmanta` or `corvelmanta::corvelmanta`, with or without a leading `::`.
bool is_our_attribute(const syntax::Attribute& attr) {
  if (attr.is_inner()) return false;
  const auto& segments = attr.path.segments;
  for (const syntax::PathSegment& s : segments) {
    if (!s.ident.is("corvelmanta") || !s.arguments.is_none()) return false;
  }
  return segments.size() == 1 || segments.size() == 2;
}

// The columns the compiler gives the bytes [line_begin, at) of a line: one
// per character, four per tab (which it shows as four spaces).
size_t display_width(const std::string& text, size_t line_begin, size_t at) {
  size_t width = 0;
  for (size_t i = line_begin; i < at; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\t') {
      width += 4;
    } else if ((byte & 0xC0) != 0x80) {
      ++width;
    }
  }
  return width;
}

}  // namespace

void print_diagnostic(const token::SourceMap& map, const std::string& message, Span first,
                      Span last) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  std::optional<token::SourceMap::Range> begin = map.range(first);
  if (!begin) return;
  const std::string& text = map.file_text(begin->file);
  size_t start = std::min<size_t>(begin->begin, text.size());
  size_t line_begin = start == 0 ? std::string::npos : text.rfind('\n', start - 1);
  line_begin = line_begin == std::string::npos ? 0 : line_begin + 1;
  if (line_begin == 0 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    line_begin = std::min<size_t>(3, start);
  }
  size_t line_end = text.find('\n', start);
  if (line_end == std::string::npos) line_end = text.size();
  if (line_end > line_begin && text[line_end - 1] == '\r') --line_end;

  // The carets end where `last` ends, at the end of the line when that is
  // further on, and under `first` alone when `last` is not after it.
  size_t stop = begin->end;
  std::optional<token::SourceMap::Range> end = map.range(last);
  if (end && end->file == begin->file && end->end > start) stop = end->end;
  stop = std::min(stop, line_end);

  std::string line_number = std::to_string(map.start(first).line);
  std::string gutter(line_number.size(), ' ');
  std::string shown;
  for (size_t i = line_begin; i < line_end; ++i) {
    if (text[i] == '\t') {
      shown += "    ";
    } else {
      shown += text[i];
    }
  }
  size_t indent = display_width(text, line_begin, start);
  size_t carets = stop > start ? display_width(text, start, stop) : 1;
  std::fprintf(stderr, "%s--> %s\n%s |\n%s | %s\n%s | %s%s\n", gutter.c_str(),
               map.location(first).c_str(), gutter.c_str(), line_number.c_str(), shown.c_str(),
               gutter.c_str(), std::string(indent, ' ').c_str(),
               std::string(std::max<size_t>(carets, 1), '^').c_str());
}

namespace {

struct Expander {
  token::SourceMap& map;
  bool failed = false;

  // An error that has no place of its own is the attribute's, from `#` to
  // `]`, as the compiler reports it.
  void report(const Error& error, const syntax::Attribute& attr) {
    Span first = error.first.is_call_site() ? attr.pound.span : error.first;
    Span last = error.last.is_call_site() ? attr.bracket.close : error.last;
    print_diagnostic(map, error.message, first, last);
    failed = true;
  }

  // Replaces `item` by the macro's output when it carries the attribute;
  // looks inside inline modules otherwise.
  void visit(Box<Item>& item) {
    if (auto* mod = syntax::dyn_cast<syntax::ItemMod>(item.get())) {
      for (Box<Item>& inner : mod->items) visit(inner);
    }
    std::vector<syntax::Attribute>& attrs = item->attrs;
    for (size_t i = 0; i < attrs.size(); ++i) {
      if (!is_our_attribute(attrs[i])) continue;
      syntax::Attribute attr = std::move(attrs[i]);
      attrs.erase(attrs.begin() + static_cast<std::ptrdiff_t>(i));
      expand(item, attr);
      return;
    }
  }

  void expand(Box<Item>& item, const syntax::Attribute& attr) {
    token::TokenStream args;
    if (attr.args.kind == syntax::AttrArgs::Kind::Delimited) args = attr.args.tokens;
    token::TokenStream tokens = syntax::to_tokens(*item);
    // The compiler's call site is the attribute.
    Span call_site = attr.pound.span;
    Result<token::TokenStream> out = entry::expand_invocation(args, tokens, map);
    auto replacement = syntax::make_box<syntax::ItemVerbatim>();
    if (out.ok()) {
      replacement->tokens = *out;
    } else {
      report(out.error(), attr);
      Error located = out.error();
      if (located.first.is_call_site()) located.first = call_site;
      if (located.last.is_call_site()) located.last = call_site;
      replacement->tokens = entry::compile_error_tokens(located);
    }
    item = std::move(replacement);
  }
};

// `text` through rustfmt, or nothing when rustfmt is not there or fails.
std::optional<std::string> rustfmt(const std::string& text, token::Edition edition) {
  char path[] = "/tmp/corvelmanta-expand-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  close(fd);
  std::string command =
      "rustfmt --edition " + std::string(token::edition_name(edition)) + " --emit stdout 2>/dev/null > " + path;
  std::FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) {
    std::remove(path);
    return std::nullopt;
  }
  std::fwrite(text.data(), 1, text.size(), pipe);
  int status = pclose(pipe);
  std::string formatted;
  bool read = read_file(path, &formatted);
  std::remove(path);
  if (status != 0 || !read || formatted.empty()) return std::nullopt;
  return formatted;
}

}  // namespace

int run_expand(const std::string& file, token::Edition edition, bool no_fmt) {
  std::string text;
  if (!read_file(file, &text)) {
    std::fprintf(stderr, "error: couldn't read `%s`: %s\n", file.c_str(), std::strerror(errno));
    return kUnreadable;
  }
  token::SourceMap map;
  uint32_t id = map.add_file(file == "-" ? "<stdin>" : file, std::move(text));
  Result<token::TokenStream> tokens = token::lex(map, id, edition);
  if (!tokens.ok()) {
    print_diagnostic(map, tokens.error().message, tokens.error().first, tokens.error().last);
    return kFailed;
  }
  Result<syntax::File> parsed =
      syntax::parse_all(*tokens, &syntax::parse_file, Span::call_site(), 0, edition);
  if (!parsed.ok()) {
    print_diagnostic(map, parsed.error().message, parsed.error().first, parsed.error().last);
    return kFailed;
  }
  Expander expander{map};
  for (Box<Item>& item : parsed->items) expander.visit(item);
  std::string out = token::to_string(syntax::to_tokens(*parsed));
  out.push_back('\n');
  if (!no_fmt) {
    if (std::optional<std::string> formatted = rustfmt(out, edition)) out = *formatted;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return expander.failed ? kFailed : kOk;
}

}  // namespace cm::expand_tool
