#include "tools/expand/expand_mode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

#include "src/entry/compile_error.h"
#include "src/entry/entry.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/token/source_map.h"

namespace cm::expand_tool {
namespace {

using syntax::Box;
using syntax::Item;
using token::Span;

constexpr int kOk = 0;
constexpr int kError = 1;

bool read_file(const std::string& path, std::string* out) {
  std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
  bool ok = std::ferror(f) == 0;
  if (f != stdin) std::fclose(f);
  return ok;
}

// `corvelmanta` or `corvelmanta::corvelmanta`, with or without a leading `::`.
bool is_our_attribute(const syntax::Attribute& attr) {
  if (attr.is_inner()) return false;
  const auto& segments = attr.path.segments;
  for (const syntax::PathSegment& s : segments) {
    if (!s.ident.is("corvelmanta") || !s.arguments.is_none()) return false;
  }
  return segments.size() == 1 || segments.size() == 2;
}

struct Expander {
  token::SourceMap& map;
  bool failed = false;

  void report(const Error& error, Span call_site) {
    Span at = error.first.is_call_site() ? call_site : error.first;
    std::fprintf(stderr, "error: %s\n --> %s\n", error.message.c_str(), map.location(at).c_str());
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
      report(out.error(), call_site);
      Error located = out.error();
      if (located.first.is_call_site()) located.first = call_site;
      if (located.last.is_call_site()) located.last = call_site;
      replacement->tokens = entry::compile_error_tokens(located);
    }
    item = std::move(replacement);
  }
};

std::string edition_text(token::Edition edition) {
  switch (edition) {
    case token::Edition::E2015:
      return "2015";
    case token::Edition::E2018:
      return "2018";
    case token::Edition::E2021:
      return "2021";
    case token::Edition::E2024:
      return "2024";
  }
  return "2021";
}

// `text` through rustfmt, or nothing when rustfmt is not there or fails.
std::optional<std::string> rustfmt(const std::string& text, token::Edition edition) {
  char path[] = "/tmp/corvelmanta-expand-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  close(fd);
  std::string command =
      "rustfmt --edition " + edition_text(edition) + " --emit stdout 2>/dev/null > " + path;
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
    return kError;
  }
  token::SourceMap map;
  uint32_t id = map.add_file(file == "-" ? "<stdin>" : file, std::move(text));
  Result<token::TokenStream> tokens = token::lex(map, id, edition);
  if (!tokens.ok()) {
    std::fprintf(stderr, "error: %s\n --> %s\n", tokens.error().message.c_str(),
                 map.location(tokens.error().first).c_str());
    return kError;
  }
  Result<syntax::File> parsed = syntax::parse_all(*tokens, &syntax::parse_file);
  if (!parsed.ok()) {
    std::fprintf(stderr, "error: %s\n --> %s\n", parsed.error().message.c_str(),
                 map.location(parsed.error().first).c_str());
    return kError;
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
  return expander.failed ? kError : kOk;
}

}  // namespace cm::expand_tool
