#include "src/annotated/item.h"

#include <gtest/gtest.h>

#include "src/syntax/print.h"
#include "src/testing/syntax_testing.h"

namespace cm::annotated {
namespace {

struct AcceptCase {
  const char* source;
  Item::Kind kind;
  const char* printed;  // empty: the same tokens as the source
};

constexpr AcceptCase kAccepted[] = {
    {"trait T {}", Item::Kind::Trait, ""},
    {"pub trait T { fn f(&self); }", Item::Kind::Trait, ""},
    {"pub(crate) trait T {}", Item::Kind::Trait, ""},
    {"unsafe trait T {}", Item::Kind::Trait, ""},
    {"pub unsafe trait T {}", Item::Kind::Trait, ""},
    // `pub` sends the item to the trait parser, which takes `auto`.
    {"pub auto trait A {}", Item::Kind::Trait, ""},
    {"impl Tr for S {}", Item::Kind::Impl, ""},
    {"unsafe impl Tr for S {}", Item::Kind::Impl, ""},
    {"impl<T> Tr for S<T> where T: Clone {}", Item::Kind::Impl, ""},
    // Outer attributes and doc comments stay, in their order.
    {"/// Docs.\n#[a] #[b(c)] trait T {}", Item::Kind::Trait, ""},
    {"#[x] /** d */ impl Tr for S {}", Item::Kind::Impl, ""},
    // Inner attributes at the start of the braces stay, after the outer ones.
    {"trait T { #![allow(unreachable_code)] fn f(); }", Item::Kind::Trait, ""},
    {"#[a] impl Tr for S { #![b] #![c] const X: u8 = 1; }", Item::Kind::Impl, ""},
    // A body-less function in an impl block is kept as tokens.
    {"impl Tr for S { async fn f(&self); }", Item::Kind::Impl, ""},
};

TEST(ParseItem, AcceptsTraitsAndTraitImpls) {
  for (const AcceptCase& c : kAccepted) {
    SCOPED_TRACE(c.source);
    auto f = testing::fixture(c.source);
    std::optional<Item> item = f->parse(&parse_annotated_item);
    ASSERT_TRUE(item.has_value()) << f->error;
    EXPECT_EQ(item->kind, c.kind);
    token::TokenSink out;
    print(*item, out);
    std::string expected = *c.printed ? testing::canonical(c.printed) : testing::canonical(c.source);
    EXPECT_EQ(testing::token_texts(out.finish()), expected);
  }
}

TEST(ParseItem, BodylessImplFunctionIsVerbatim) {
  auto f = testing::fixture("impl Tr for S { #[inline] async fn f(&self); fn g() {} }");
  std::optional<Item> item = f->parse(&parse_annotated_item);
  ASSERT_TRUE(item.has_value()) << f->error;
  ASSERT_EQ(item->impl_item->items.size(), 2u);
  auto* verbatim = syntax::dyn_cast<syntax::ItemVerbatim>(item->impl_item->items[0].get());
  ASSERT_NE(verbatim, nullptr);
  EXPECT_EQ(testing::token_texts(verbatim->tokens), "# [ inline ] async fn f ( & self ) ;");
  EXPECT_EQ(item->impl_item->items[1]->kind, syntax::ItemKind::Fn);
}

// A visibility captured by macro_rules! as `$v:vis` comes in an invisible
// group, which may be empty; the dispatch looks through it.
TEST(ParseItem, LooksThroughAnInvisibleVisibility) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty group" : "pub");
    token::TokenSink in;
    token::Span s = token::Span::call_site();
    in.open(token::Delimiter::None, s);
    if (!empty) in.push_ident("pub", s);
    in.close();
    in.push_ident("trait", s);
    in.push_ident("T", s);
    in.open(token::Delimiter::Brace, s);
    in.close();
    token::TokenStream tokens = in.finish();
    Result<Item> item = syntax::parse_all(tokens, &parse_annotated_item);
    ASSERT_TRUE(item.ok()) << item.error().message;
    EXPECT_EQ(item->kind, Item::Kind::Trait);
    token::TokenSink out;
    print(*item, out);
    EXPECT_TRUE(token::same_tokens(out.finish(), tokens));
  }
}

struct RejectCase {
  const char* source;
  const char* error;
};

constexpr RejectCase kRejected[] = {
    {"impl S { async fn f(&self) {} }", "expected a trait impl @ call_site"},
    {"struct S;", "expected one of: `unsafe`, `pub`, `trait`, `impl` @ 1:1"},
    {"#[a]\nfn f() {}", "expected one of: `unsafe`, `pub`, `trait`, `impl` @ 2:1"},
    {"auto trait A {}", "expected one of: `unsafe`, `pub`, `trait`, `impl` @ 1:1"},
    {"default impl Tr for S {}", "expected one of: `unsafe`, `pub`, `trait`, `impl` @ 1:1"},
    {"unsafe fn f() {}", "expected one of: `pub`, `trait`, `impl` @ 1:8"},
    {"unsafe auto trait A {}", "expected one of: `pub`, `trait`, `impl` @ 1:8"},
    {"", "unexpected end of input, expected one of: `unsafe`, `pub`, `trait`, `impl` @ call_site"},
    {"#[a]", "unexpected end of input, expected one of: `unsafe`, `pub`, `trait`, `impl` @ call_site"},
    {"unsafe", "unexpected end of input, expected one of: `pub`, `trait`, `impl` @ call_site"},
    {"trait T {} struct S;", "unexpected token @ 1:12"},
};

TEST(ParseItem, RejectsWithTheMessageAtTheToken) {
  for (const RejectCase& c : kRejected) {
    SCOPED_TRACE(c.source);
    auto f = testing::fixture(c.source);
    std::optional<Item> item = f->parse(&parse_annotated_item);
    ASSERT_FALSE(item.has_value());
    EXPECT_EQ(f->error, c.error);
  }
}

TEST(ParseItem, TraitParserErrorsComeThrough) {
  // What the trait and impl parsers say is theirs; the message points at
  // the token where they stopped.
  for (const char* source : {"pub impl Tr for S {}", "trait T { fn f() }", "impl Tr for {}"}) {
    SCOPED_TRACE(source);
    auto f = testing::fixture(source);
    EXPECT_FALSE(f->parse(&parse_annotated_item).has_value());
    EXPECT_NE(f->error.find(" @ 1:"), std::string::npos) << f->error;
  }
}

}  // namespace
}  // namespace cm::annotated
