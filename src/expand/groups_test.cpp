/*
 * Checks which invisible groups turn into parentheses by running small impl items through parse,
 * rewrite and print. Each item is written as text with « and » marking a group without delimiters,
 * since plain source text cannot spell one. A helper lexes that text and rebuilds the token stream
 * with real invisible groups in place of the marks. The test then parses the stream, rewrites the
 * item in place and compares the printed token texts with the expected ones.
 */
#include "src/expand/groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/syntax/cursor.h"
#include "src/testing/syntax_testing.h"

namespace cm::expand {
namespace {

// Lexes `text`, with « and » standing for an invisible group's delimiters.
token::TokenStream with_invisible_groups(const std::string& text) {
  // The marks become identifiers because the lexer can read those; the spaces around them keep a
  // mark from fusing with a neighbouring word. Each mark is two bytes in UTF-8, hence the step of
  // 2.
  std::string lexable;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "\xc2\xab") == 0) {
      lexable += " __open__ ";
      i += 2;
    } else if (text.compare(i, 2, "\xc2\xbb") == 0) {
      lexable += " __close__ ";
      i += 2;
    } else {
      lexable += text[i++];
    }
  }
  testing::Lexed lexed = testing::lex_for_test(lexable);
  token::TokenSink out;
  // Tokens are copied one by one, so `« 2 + 1 » * 3` ends up as a None group holding `2 + 1`,
  // followed by `* 3`. What `flags` means depends on the kind: the delimiter of an Open, the
  // spacing of a Punct, the kind of a literal.
  for (uint32_t i = lexed.tokens.begin_index(); i < lexed.tokens.end_index(); ++i) {
    const token::TokenEntry& e = lexed.tokens.buffer().entries[i];
    std::string_view text_of = lexed.tokens.buffer().text_of(e);
    if (e.kind == token::TokenKind::Ident && text_of == "__open__") {
      out.open(token::Delimiter::None, token::Span::call_site());
    } else if (e.kind == token::TokenKind::Ident && text_of == "__close__") {
      out.close();
    } else if (e.kind == token::TokenKind::Open) {
      out.open(static_cast<token::Delimiter>(e.flags), e.span);
    } else if (e.kind == token::TokenKind::Close) {
      out.close(e.span);
    } else if (e.kind == token::TokenKind::Ident) {
      out.push_ident(text_of, e.span, e.flags != 0);
    } else if (e.kind == token::TokenKind::Punct) {
      out.push_punct(e.ch, e.flags != 0 ? token::Spacing::Joint : token::Spacing::Alone, e.span);
    } else {
      out.push_literal(text_of, static_cast<token::LitKind>(e.flags), e.span);
    }
  }
  return out.finish();
}

// `item` is the marked source and `printed` the expected text, where a group left invisible shows
// as its bare tokens.
struct Case {
  const char* item;
  const char* printed;
};

TEST(ParenthesizeInvisibleGroups, WhereGroupingMatters) {
  const Case cases[] = {
      {"impl T for S { fn f() -> u8 { \xc2\xab 2 + 1 \xc2\xbb * 3 } }",
       "impl T for S { fn f() -> u8 { ( 2 + 1 ) * 3 } }"},
      {"impl T for S { fn f() -> u8 { \xc2\xab x.y \xc2\xbb * 3 } }",
       "impl T for S { fn f() -> u8 { x . y * 3 } }"},
      {"impl T for S { fn f(x: & \xc2\xab dyn A + B \xc2\xbb) {} }",
       "impl T for S { fn f ( x : & ( dyn A + B ) ) { } }"},
      {"impl T for S { fn f(x: & \xc2\xab u8 \xc2\xbb) {} }", "impl T for S { fn f ( x : & u8 ) { } }"},
      // Several bounds are ambiguous only where a type without bounds goes.
      {"impl T for S { fn f(x: \xc2\xab impl A + B \xc2\xbb, y: Box<\xc2\xab dyn A + B \xc2\xbb>) {} }",
       "impl T for S { fn f ( x : impl A + B , y : Box < dyn A + B > ) { } }"},
      {"impl T for S { fn f(x: *const \xc2\xab dyn A + B \xc2\xbb, y: fn() -> \xc2\xab impl A + B \xc2\xbb) {} }",
       "impl T for S { fn f ( x : * const ( dyn A + B ) , y : fn ( ) -> ( impl A + B ) ) { } }"},
      {"impl T for S { fn f(x: Box<dyn Fn() -> \xc2\xab dyn A + B \xc2\xbb + Send>) { x as \xc2\xab dyn A + B \xc2\xbb; } }",
       "impl T for S { fn f ( x : Box < dyn Fn ( ) -> ( dyn A + B ) + Send > ) { x as ( dyn A + B ) ; } }"},
      {"impl T for S { fn f() -> \xc2\xab impl A + B \xc2\xbb {} }",
       "impl T for S { fn f ( ) -> impl A + B { } }"},
      {"impl T for S { fn f() { match x { & \xc2\xab 1 | 2 \xc2\xbb => {} } } }",
       "impl T for S { fn f ( ) { match x { & ( 1 | 2 ) => { } } } }"},
      {"impl T for S { fn f() { if \xc2\xab let Some(x) = y \xc2\xbb {} } }",
       "impl T for S { fn f ( ) { if let Some ( x ) = y { } } }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    token::TokenStream tokens = with_invisible_groups(c.item);
    Result<annotated::Item> item = syntax::parse_all(tokens, &annotated::parse_annotated_item);
    // Ends the whole test on a parse error, because `*item` below needs a value; a mismatch in the
    // final comparison lets the remaining cases run.
    ASSERT_TRUE(item.ok()) << item.error().message;
    parenthesize_invisible_groups(*item);
    token::TokenSink out;
    annotated::print(*item, out);
    EXPECT_EQ(testing::token_texts(out.finish()), testing::canonical(c.printed));
  }
}

}  // namespace
}  // namespace cm::expand
