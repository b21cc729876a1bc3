/*
 * Checks that parsing and printing lose nothing: each file is lexed, parsed and printed back to
 * tokens, and the printed tokens are compared with the lexed ones. One difference is forgiven, a
 * where clause without predicates: its `where` is found in the tree by span id, filtered out of
 * the lexed tokens, and the comparison is run again. If the streams still differ, the message
 * shows a few tokens of each from the first difference on.
 */
#include "tools/expand/roundtrip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/syntax/visit.h"
#include "src/token/arena.h"
#include "src/token/result.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#include "src/token/token.h"
#include "tools/expand/files.h"

namespace cm::expand_tool {
namespace {

using token::Delimiter;
using token::Edition;
using token::SourceMap;
using token::TokenBuffer;
using token::TokenEntry;
using token::TokenKind;
using token::TokenSink;
using token::TokenStream;

constexpr char kUsageText[] =
    "usage: corvelmanta-expand --roundtrip [--edition 2015|2018|2021|2024] FILE...\n"
    "  --roundtrip  parse every FILE, print it back and compare the tokens\n"
    "  --edition    the edition the files are lexed in (default 2021)\n";

// How many tokens of context a difference shows.
constexpr uint32_t kContext = 8;

int usage_error(const std::string& why) {
  std::fprintf(stderr, "corvelmanta-expand: %s\n%s", why.c_str(), kUsageText);
  return kUsage;
}

// The `where` of every where clause without predicates, by span id: the
// printer writes nothing for such a clause.
class CollectEmptyWhereClauses final : public syntax::VisitorMut {
 public:
  std::unordered_set<uint32_t> spans;
  void visit_where_clause(syntax::WhereClause& clause) override {
    // The span id marks the token, not its text: a `where` with predicates reads the same but has
    // to stay in the stream.
    if (clause.predicates.empty()) spans.insert(clause.where_token.span.id());
    // The override takes the place of the default descent, so without this walk clauses nested in
    // the predicates would be missed.
    syntax::walk_where_clause(*this, clause);
  }
};

// `stream` without the identifiers whose span ids are in `drop`.
TokenStream without_idents(const TokenStream& stream, const std::unordered_set<uint32_t>& drop) {
  const TokenBuffer& buffer = stream.buffer();
  TokenSink sink;
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const TokenEntry& e = buffer.entries[i];
    // `flags` has a different meaning for each kind: raw for an identifier, joint for a
    // punctuation mark, the LitKind of a literal, the Delimiter of a group. Each case has to hand
    // it on, or the copy would differ from the original.
    switch (e.kind) {
      case TokenKind::Ident:
        if (drop.count(e.span.id()) == 0) sink.push_ident(buffer.text_of(e), e.span, e.flags != 0);
        break;
      case TokenKind::Punct:
        sink.push_punct(e.ch, e.flags != 0 ? token::Spacing::Joint : token::Spacing::Alone, e.span);
        break;
      case TokenKind::Literal:
        sink.push_literal(buffer.text_of(e), static_cast<token::LitKind>(e.flags), e.span);
        break;
      case TokenKind::Open:
        sink.open(static_cast<Delimiter>(e.flags), e.span);
        break;
      case TokenKind::Close:
        // No delimiter is passed, so opens and closes must stay paired; they do, because only
        // identifiers are dropped.
        sink.close(e.span);
        break;
    }
  }
  return sink.finish();
}

const char* delimiter_text(uint8_t flags, bool open) {
  switch (static_cast<Delimiter>(flags)) {
    case Delimiter::Parenthesis:
      return open ? "(" : ")";
    case Delimiter::Bracket:
      return open ? "[" : "]";
    case Delimiter::Brace:
      return open ? "{" : "}";
    case Delimiter::None:
      return open ? "<invisible>" : "</invisible>";
  }
  return "";
}

// One entry for a message: `fn`, `r#try`, `:`+ (a joint punctuation mark),
// `"a"`, `(`.
std::string describe_entry(const TokenBuffer& buffer, const TokenEntry& e) {
  switch (e.kind) {
    case TokenKind::Ident:
      return (e.flags != 0 ? "r#" : "") + std::string(buffer.text_of(e));
    case TokenKind::Literal:
      return std::string(buffer.text_of(e));
    case TokenKind::Punct:
      // The `+` makes a difference in spacing alone visible: `->` shows as `-+ >` when its first
      // mark is joint.
      return std::string(1, e.ch) + (e.flags != 0 ? "+" : "");
    case TokenKind::Open:
      return delimiter_text(e.flags, true);
    case TokenKind::Close:
      return delimiter_text(e.flags, false);
  }
  return std::string();
}

// The entries of `stream` from `index` (relative to its start) on, at most
// kContext of them, separated by spaces; "<end of file>" past the end.
std::string describe_from(const TokenStream& stream, uint32_t index) {
  std::string out;
  uint32_t end = stream.entry_count();
  for (uint32_t k = index; k < end && k < index + kContext; ++k) {
    if (!out.empty()) out += ' ';
    out += describe_entry(stream.buffer(), stream.buffer().entries[stream.begin_index() + k]);
  }
  // With 100 entries, index 95 shows the last five and then the end marker; index 92 shows exactly
  // eight and no marker, as 92 + 8 is not past 100.
  if (index + kContext > end) out += out.empty() ? "<end of file>" : " <end of file>";
  return out;
}

void print_error(const Error& error, const SourceMap& map, const std::string& file) {
  // A call-site span has no position in the file, so the path alone is given.
  std::string where = error.first.is_call_site() ? file : map.location(error.first);
  std::fprintf(stderr, "error: %s\n --> %s\n", error.message.c_str(), where.c_str());
}

// Lexes, parses, prints and compares one file, in an arena of its own.
int roundtrip_file(const std::string& path, Edition edition) {
  token::Arena arena;
  // Arena and scope are declared before the streams and the tree, so they are destroyed after
  // them.
  token::ArenaScope scope(arena);
  std::string text;
  if (!read_file(path, &text)) {
    std::fprintf(stderr, "error: couldn't read `%s`: %s\n", path.c_str(), std::strerror(errno));
    return kUnreadable;
  }
  SourceMap map;
  uint32_t file = map.add_file(path, std::move(text));
  Result<TokenStream> lexed = token::lex(map, file, edition);
  if (!lexed.ok()) {
    print_error(lexed.error(), map, path);
    return kFailed;
  }
  Result<syntax::File> parsed = syntax::parse_all<syntax::File>(
      *lexed, syntax::parse_file, token::Span::call_site(), 0, edition);
  if (!parsed.ok()) {
    print_error(parsed.error(), map, path);
    return kFailed;
  }
  TokenStream printed = syntax::to_tokens(*parsed);
  TokenStream expected = *lexed;
  token::TokenDifference diff{};
  // first_difference answers true when the streams differ, so the tree is searched only for a file
  // that did not match as it was.
  if (!token::first_difference(expected, printed, &diff)) return kOk;

  CollectEmptyWhereClauses empty_wheres;
  empty_wheres.visit_file(*parsed);
  if (!empty_wheres.spans.empty()) {
    // Only the lexed side is filtered, since the printed side has no such `where`. The new
    // comparison must follow at once: `diff` holds indexes into `expected`, and those found before
    // the filtering would point at the wrong entries.
    expected = without_idents(expected, empty_wheres.spans);
    if (!token::first_difference(expected, printed, &diff)) return kOk;
  }

  // The place is that of the first differing lexed token. When the lexed side has run out, say
  // a_index 10 of 10 entries, the extra printed token gives it, and failing both the path stands
  // alone. The indexes count from the start of each stream, hence the added begin_index.
  std::string where = path;
  if (diff.a_index < expected.entry_count()) {
    where = map.location(expected.buffer().entries[expected.begin_index() + diff.a_index].span);
  } else if (diff.b_index < printed.entry_count()) {
    where = map.location(printed.buffer().entries[printed.begin_index() + diff.b_index].span);
  }
  std::fprintf(stderr,
               "error: printing the parsed file gives other tokens\n --> %s\n"
               "  expected: %s\n  printed:  %s\n",
               where.c_str(), describe_from(expected, diff.a_index).c_str(),
               describe_from(printed, diff.b_index).c_str());
  return kFailed;
}

}  // namespace

// All arguments are read before the first file is opened, so bad usage is reported without
// checking anything. The last --edition holds for every file, those named before it included.
int run_roundtrip(int argc, char** argv) {
  Edition edition = Edition::E2021;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--roundtrip") continue;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsageText, stdout);
      return kOk;
    }
    if (arg == "--edition" || arg.substr(0, 10) == "--edition=") {
      std::string_view value;
      if (arg == "--edition") {
        if (i + 1 >= argc) return usage_error("--edition needs a value");
        value = argv[++i];
      } else {
        // The prefix `--edition=` is 10 characters long, so `--edition=2018` leaves `2018`.
        value = arg.substr(10);
      }
      std::optional<Edition> parsed = token::parse_edition(value);
      if (!parsed) return usage_error("unknown edition `" + std::string(value) + "`");
      edition = *parsed;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option `" + std::string(arg) + "` for --roundtrip");
    } else {
      // A lone `-` also lands here, and read_file takes it as standard input.
      files.emplace_back(arg);
    }
  }
  if (files.empty()) return usage_error("no FILE given");
  int status = kOk;
  // A file that cannot be read decides the status over one that differs.
  for (const std::string& file : files) {
    // The loop goes on after a failure, so every file is reported: statuses 1, 2 and 0 give 2.
    // This relies on the order kOk < kFailed < kUnreadable.
    status = std::max(status, roundtrip_file(file, edition));
  }
  return status;
}

}  // namespace cm::expand_tool
