// The expansion of every annotated item of src/expand/testdata/NAME.rs is
// compared with src/expand/testdata/NAME.expanded: the same text, with each
// item replaced by what the macro makes of it (formatted for reading) or by
// the error it reports. UPDATE_EXPECT=1 rewrites the expectations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/entry/entry.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/testing/golden.h"
#include "src/testing/testing.h"

namespace cm::expand {
namespace {

bool is_corvelmanta(const syntax::Attribute& attr) {
  return !attr.path.segments.empty() && attr.path.segments.back().ident.is("corvelmanta");
}

// The byte range of the tokens a node printed to.
struct Range {
  uint32_t begin;
  uint32_t end;
};

Range byte_range(const token::TokenStream& tokens, const token::SourceMap& map) {
  const token::TokenBuffer& b = tokens.buffer();
  std::optional<token::SourceMap::Range> first = map.range(b.entries[tokens.begin_index()].span);
  std::optional<token::SourceMap::Range> last = map.range(b.entries[tokens.end_index() - 1].span);
  return Range{first->begin, last->end};
}

std::string expand_file(const std::string& text) {
  testing::Lexed lexed = testing::lex_for_test(text);
  Result<syntax::File> file = syntax::parse_all(lexed.tokens, &syntax::parse_file);
  if (!file.ok()) return "parse error: " + testing::describe_error(file.error(), lexed.map) + "\n";
  std::string out;
  uint32_t written = 0;
  for (syntax::Box<syntax::Item>& item : file->items) {
    Range range = byte_range(syntax::to_tokens(*item), lexed.map);
    out.append(text, written, range.begin - written);
    written = range.end;
    // The attribute goes; its arguments and the rest of the item are the
    // macro's two inputs, as the compiler hands them over.
    syntax::List<syntax::Attribute>* attrs = nullptr;
    if (auto* trait_item = syntax::dyn_cast<syntax::ItemTrait>(item.get())) attrs = &trait_item->attrs;
    if (auto* impl_item = syntax::dyn_cast<syntax::ItemImpl>(item.get())) attrs = &impl_item->attrs;
    token::TokenStream args;
    bool annotated = false;
    for (size_t i = 0; attrs != nullptr && i < attrs->size(); ++i) {
      if (!is_corvelmanta((*attrs)[i])) continue;
      args = (*attrs)[i].args.tokens;
      attrs->erase(attrs->begin() + static_cast<std::ptrdiff_t>(i));
      annotated = true;
      break;
    }
    if (!annotated) {
      out.append(text, range.begin, range.end - range.begin);
      continue;
    }
    Result<token::TokenStream> expanded =
        entry::expand_invocation(args, syntax::to_tokens(*item), lexed.map);
    if (!expanded.ok()) {
      const Error& error = expanded.error();
      out += "error: " + (error.first.is_call_site() ? std::string(error.message) + " @ call_site"
                                                     : testing::describe_error(error, lexed.map));
      continue;
    }
    std::string formatted = testing::format_tokens(*expanded);
    if (!formatted.empty() && formatted.back() == '\n') formatted.pop_back();
    out += formatted;
  }
  out.append(text, written, std::string::npos);
  return out;
}

TEST(ExpandGolden, TestdataFiles) {
  std::vector<std::string> inputs =
      testing::files_with_suffix(CM_SOURCE_DIR "/src/expand/testdata", ".rs");
  ASSERT_FALSE(inputs.empty());
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    std::string expected = input.substr(0, input.size() - 3) + ".expanded";
    testing::expect_file(expected, expand_file(testing::read_file(input)));
  }
}

}  // namespace
}  // namespace cm::expand
