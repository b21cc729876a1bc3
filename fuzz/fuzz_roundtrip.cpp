// Lex, parse a whole file, print, and check the printed tree:
//   - it is the tokens that were parsed (modulo the printer's two rules of
//     output form: an empty where clause prints nothing, lifetime parameters
//     print first);
//   - its text lexes back to the same tokens;
//   - it parses again, and printing that gives the same tokens (print,
//     parse, print is stable);
//   - a walk of the tree with the default visitor finishes.
// The same runs again on the tokens with every `$(...)` made an invisible
// group, as a macro_rules! capture would be, without the text checks
// (invisible delimiters have no text).
//
// A parse error is fine; so is the nesting error for input deeper than the
// parser's limit. The input runs on a big stack (see fuzz_support.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "fuzz/fuzz_support.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/syntax/visit.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#include "src/token/token.h"

namespace cm::fuzz {
namespace {

using token::TokenStream;

// What the printer writes differently from the parsed tokens: the `where`
// of clauses without predicates, and generic lists with a lifetime after
// another parameter.
class PrinterRules final : public syntax::VisitorMut {
 public:
  std::unordered_set<uint32_t> empty_where_spans;
  bool reorders_generics = false;

  void visit_where_clause(syntax::WhereClause& clause) override {
    if (clause.predicates.empty()) empty_where_spans.insert(clause.where_token.span.id());
    syntax::walk_where_clause(*this, clause);
  }
  void visit_generics(syntax::Generics& generics) override {
    bool seen_other = false;
    for (const auto& param : generics.params) {
      bool is_lifetime = param->kind == syntax::GenericParamKind::Lifetime;
      if (is_lifetime && seen_other) reorders_generics = true;
      if (!is_lifetime) seen_other = true;
    }
    syntax::walk_generics(*this, generics);
  }
};

// `stream` without the identifiers whose span ids are in `drop`.
TokenStream without_idents(const TokenStream& stream, const std::unordered_set<uint32_t>& drop) {
  const token::TokenBuffer& b = stream.buffer();
  token::TokenSink sink;
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const token::TokenEntry& e = b.entries[i];
    if (e.kind == token::TokenKind::Ident && drop.count(e.span.id()) != 0) continue;
    push_entry(sink, b, e);
  }
  return sink.finish();
}

Result<syntax::File> parse_file(const TokenStream& tokens) {
  return syntax::parse_all<syntax::File>(tokens, &syntax::parse_file);
}

void roundtrip(const TokenStream& lexed, bool check_text) {
  Result<syntax::File> parsed = parse_file(lexed);
  if (!parsed.ok()) {
    if (parsed.error().is_internal())
      fail("internal parse error: %s", parsed.error().message.c_str());
    return;
  }
  PrinterRules rules;
  rules.visit_file(*parsed);
  TokenStream printed = syntax::to_tokens(*parsed);

  if (!rules.reorders_generics) {
    TokenStream expected =
        rules.empty_where_spans.empty() ? lexed : without_idents(lexed, rules.empty_where_spans);
    token::TokenDifference diff{};
    if (token::first_difference(expected, printed, &diff)) {
      fail("printing the parsed file gives other tokens at entry %u (printed %u):\n%s\n---\n%s",
           diff.a_index, diff.b_index, token::to_string(expected).c_str(),
           token::to_string(printed).c_str());
    }
  }

  if (check_text) {
    std::string text = token::to_string(printed);
    token::SourceMap map;
    Result<TokenStream> relexed = token::lex_text(map, "printed.rs", text);
    if (!relexed.ok()) {
      fail("the printed file does not lex: %s\n%s", relexed.error().message.c_str(), text.c_str());
    }
    if (!token::same_tokens(printed, *relexed))
      fail("the printed file lexes differently:\n%s", text.c_str());
  }

  Result<syntax::File> reparsed = parse_file(printed);
  if (!reparsed.ok()) {
    fail("the printed file does not parse: %s\n%s", reparsed.error().message.c_str(),
         token::to_string(printed).c_str());
  }
  TokenStream reprinted = syntax::to_tokens(*reparsed);
  if (!token::same_tokens(printed, reprinted)) {
    fail("print, parse, print is not stable:\n%s\n---\n%s", token::to_string(printed).c_str(),
         token::to_string(reprinted).c_str());
  }
}

}  // namespace
}  // namespace cm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  cm::fuzz::run_on_big_stack([text] {
    cm::token::SourceMap map;
    cm::Result<cm::token::TokenStream> lexed = cm::token::lex_text(map, "fuzz.rs", text);
    if (!lexed.ok()) return;
    cm::fuzz::roundtrip(*lexed, /*check_text=*/true);
    bool changed = false;
    cm::token::TokenStream grouped = cm::fuzz::with_invisible_groups(*lexed, &changed);
    if (changed) cm::fuzz::roundtrip(grouped, /*check_text=*/false);
  });
  return 0;
}
