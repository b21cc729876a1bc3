#include "tools/expand/expand_mode.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "src/entry/compile_error.h"
#include "src/entry/entry.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/syntax/visit.h"
#include "src/token/arena.h"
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

// Expands every item that carries the attribute, wherever an item may
// stand: in the file and its modules, in blocks (function bodies, `const _:
// () = { .. }`, closures, any expression), in traits, impls and extern
// blocks, at any depth. As the compiler does, an item is expanded before
// what is inside it: annotated items in the macro's output are expanded
// next. Errors are reported in the order the items come.
class Expander final : public syntax::VisitorMut {
 public:
  explicit Expander(token::SourceMap& map) : map_(map) {}
  bool failed() const { return failed_; }

  void visit_file(syntax::File& node) override { expand_items(node.items); }
  void visit_item_mod(syntax::ItemMod& node) override { walk_then_items(node, &syntax::walk_item_mod); }
  void visit_item_trait(syntax::ItemTrait& node) override {
    walk_then_items(node, &syntax::walk_item_trait);
  }
  void visit_item_impl(syntax::ItemImpl& node) override {
    walk_then_items(node, &syntax::walk_item_impl);
  }
  void visit_item_foreign_mod(syntax::ItemForeignMod& node) override {
    walk_then_items(node, &syntax::walk_item_foreign_mod);
  }
  void visit_block(syntax::Block& node) override {
    for (Box<syntax::Stmt>& stmt : node.stmts) {
      if (auto* item = syntax::dyn_cast<syntax::StmtItem>(stmt.get())) {
        expand_or_visit(item->item);
      } else {
        visit_stmt(*stmt);
      }
    }
  }

 private:
  // What comes before a node's items (attributes, generics, types, which
  // may hold blocks), then the items, in source order.
  template <class Node>
  void walk_then_items(Node& node, void (*walk)(syntax::VisitorMut&, Node&)) {
    syntax::List<Box<Item>> items = node.items;
    node.items = syntax::List<Box<Item>>();
    walk(*this, node);
    node.items = std::move(items);
    expand_items(node.items);
  }

  void expand_items(syntax::List<Box<Item>>& items) {
    for (Box<Item>& item : items) expand_or_visit(item);
  }

  // Replaces `item` by the macro's output when it carries the attribute;
  // looks inside it otherwise.
  void expand_or_visit(Box<Item>& item) {
    syntax::List<syntax::Attribute>& attrs = item->attrs;
    for (size_t i = 0; i < attrs.size(); ++i) {
      if (!is_our_attribute(attrs[i])) continue;
      syntax::Attribute attr = std::move(attrs[i]);
      attrs.erase(attrs.begin() + static_cast<std::ptrdiff_t>(i));
      expand(item, attr);
      return;
    }
    visit_item(*item);
  }

  void expand(Box<Item>& item, const syntax::Attribute& attr) {
    token::TokenStream args;
    if (attr.args.kind == syntax::AttrArgs::Kind::Delimited) args = attr.args.tokens;
    Result<token::TokenStream> out = run_macro(args, syntax::to_tokens(*item));
    auto replacement = syntax::make_box<syntax::ItemVerbatim>();
    if (out.ok()) {
      replacement->tokens = expand_output(*out);
    } else {
      report(out.error(), attr);
      // The compiler's call site is the attribute.
      Error located = out.error();
      if (located.first.is_call_site()) located.first = attr.pound.span;
      if (located.last.is_call_site()) located.last = attr.pound.span;
      replacement->tokens = entry::compile_error_tokens(located);
    }
    item = std::move(replacement);
  }

  // The macro as the compiler runs it: a failure of the engine's own (an
  // exception) is an internal error, as the compiler reports a panic.
  Result<token::TokenStream> run_macro(const token::TokenStream& args,
                                       const token::TokenStream& item) {
    try {
      return entry::expand_invocation(args, item, map_);
    } catch (const std::exception& e) {
      return Error::internal(std::string("corvelmanta: internal error: ") + e.what());
    }
  }

  // The output with the annotated items inside it expanded.
  token::TokenStream expand_output(const token::TokenStream& output) {
    Result<syntax::File> parsed = syntax::parse_all(output, &syntax::parse_file);
    if (!parsed.ok()) return output;
    visit_file(*parsed);
    return syntax::to_tokens(*parsed);
  }

  // An error that has no place of its own is the attribute's, from `#` to
  // `]`, as the compiler reports it.
  void report(const Error& error, const syntax::Attribute& attr) {
    Span first = error.first.is_call_site() ? attr.pound.span : error.first;
    Span last = error.last.is_call_site() ? attr.bracket.close : error.last;
    print_diagnostic(map_, error.message, first, last);
    failed_ = true;
  }

  token::SourceMap& map_;
  bool failed_ = false;
};

// `text` through rustfmt, or nothing when rustfmt is not there or fails,
// which is said on standard error.
std::optional<std::string> rustfmt(const std::string& text, token::Edition edition) {
  char path[] = "/tmp/corvelmanta-expand-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    std::fprintf(stderr, "warning: no temporary file for rustfmt (%s): the output is not formatted\n",
                 std::strerror(errno));
    return std::nullopt;
  }
  close(fd);
  std::string command = "rustfmt --edition " + std::string(token::edition_name(edition)) +
                        " --emit stdout 2>/dev/null > " + path;
  std::FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) {
    std::remove(path);
    std::fprintf(stderr, "warning: cannot run rustfmt: the output is not formatted\n");
    return std::nullopt;
  }
  // A shell that finds no rustfmt exits before reading: the write must
  // fail, not kill the tool with SIGPIPE.
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  std::fwrite(text.data(), 1, text.size(), pipe);
  int status = pclose(pipe);
  std::signal(SIGPIPE, previous == SIG_ERR ? SIG_DFL : previous);
  std::string formatted;
  bool read = read_file(path, &formatted);
  std::remove(path);
  // The shell answers 127 for a command it does not find.
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    std::fprintf(stderr,
                 "warning: rustfmt is not on the path: the output is not formatted\n");
    return std::nullopt;
  }
  if (status != 0 || !read || formatted.empty()) {
    std::fprintf(stderr, "warning: rustfmt failed on the output: it is not formatted\n");
    return std::nullopt;
  }
  return formatted;
}

}  // namespace

int run_expand(const std::string& file, token::Edition edition, bool no_fmt) {
  token::Arena arena;
  token::ArenaScope scope(arena);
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
  Expander expander(map);
  expander.visit_file(*parsed);
  std::string out = token::to_string(syntax::to_tokens(*parsed));
  out.push_back('\n');
  if (!no_fmt) {
    if (std::optional<std::string> formatted = rustfmt(out, edition)) out = *formatted;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return expander.failed() ? kFailed : kOk;
}

}  // namespace cm::expand_tool
