/*
 * Checks the lifetime rewrites on small pieces of Rust source. The table tests parse a text, run a
 * visitor or function over the tree, turn it back into tokens and compare these with the expected
 * source. The collector's table also compares its two lists of lifetimes, which the printed tree
 * alone would not show. Two more tests compare spans, written as line and column, since two token
 * streams can have equal texts and still point to different places.
 */
#include "src/lifetime/lifetime.h"

#include <gtest/gtest.h>

#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/testing/syntax_testing.h"

namespace cm::lifetime {
namespace {

// Joins the names with spaces and puts back the quote that `ident` does not hold, so two lifetimes
// read `'life0 'life1` and an empty list gives an empty string.
std::string names(const Vec<Lifetime>& lifetimes) {
  std::string out;
  for (const Lifetime& l : lifetimes) out += (out.empty() ? "'" : " '") + std::string(l.ident.text);
  return out;
}

// `generated` and `named` are written in the format of `names`, so order and duplicates count:
// `&'a S<'a>` expects `'a 'a`.
struct CollectCase {
  const char* signature;
  const char* rewritten;
  const char* generated;
  const char* named;
};

// The collector walks the receiver and each parameter's type, in order,
// as the signature rewrite does.
constexpr CollectCase kCollectCases[] = {
    {"fn f(&self)", "fn f(&'life0 self)", "'life0", ""},
    {"fn f(&'a self)", "fn f(&'a self)", "", "'a"},
    {"fn f(&'_ self)", "fn f(&'life0 self)", "'life0", ""},
    {"fn f(&mut self)", "fn f(&'life0 mut self)", "'life0", ""},
    {"fn f(self: &Self)", "fn f(self: &'life0 Self)", "'life0", ""},
    {"fn f(self)", "fn f(self)", "", ""},
    {"fn f(mut self)", "fn f(mut self)", "", ""},
    {"fn f(self: Box<Self>)", "fn f(self: Box<Self>)", "", ""},
    {"fn f(x: &&str)", "fn f(x: &'life0 &'life1 str)", "'life0 'life1", ""},
    {"fn f(x: S<'_, 'a, &T>)", "fn f(x: S<'life0, 'a, &'life1 T>)", "'life0 'life1", "'a"},
    {"fn f(x: &'a S<'a>)", "fn f(x: &'a S<'a>)", "", "'a 'a"},
    // `'_` in a bound of `dyn` or `impl` is the parameter's own lifetime too.
    {"fn f(x: Box<dyn Trait + '_>, y: impl Tr + 'a)", "fn f(x: Box<dyn Trait + 'life0>, y: impl Tr + 'a)",
     "'life0", "'a"},
    // Elided lifetimes of function types belong to them (they are
    // higher-ranked), as do those of `Fn(..)` sugar; named ones are recorded.
    {"fn f(x: fn(&u8) -> &u8)", "fn f(x: fn(&u8) -> &u8)", "", ""},
    {"fn f(x: &dyn Fn(&u8) -> bool, y: impl FnOnce(Box<dyn A + '_>, &'b u8))",
     "fn f(x: &'life0 dyn Fn(&u8) -> bool, y: impl FnOnce(Box<dyn A + '_>, &'b u8))", "'life0", "'b"},
    {"fn f(x: Box<dyn Fn(&str) -> &str + Send + '_>)",
     "fn f(x: Box<dyn Fn(&str) -> &str + Send + 'life0>)", "'life0", ""},
    // Array lengths are expressions, whose references are their own.
    {"fn f(x: [&u8; { let y: &u8 = &1; *y as usize }])",
     "fn f(x: [&'life0 u8; { let y: &u8 = &1; *y as usize }])", "'life0", ""},
    {"fn f(&self, y: &u8)", "fn f(&'life0 self, y: &'life1 u8)", "'life0 'life1", ""},
    {"fn f(x: [&u8; 2], y: &[&u8])", "fn f(x: [&'life0 u8; 2], y: &'life1 [&'life2 u8])",
     "'life0 'life1 'life2", ""},
    // A generated name never meets the user's.
    {"fn f(x: &'life0 u8, y: &u8, z: &'life2 u8, w: &u8)",
     "fn f(x: &'life0 u8, y: &'life1 u8, z: &'life2 u8, w: &'life3 u8)", "'life1 'life3", "'life0 'life2"},
    {"fn f(x: for<'a> fn(&'a u8))", "fn f(x: for<'a> fn(&'a u8))", "", "'a"},
};

TEST(CollectLifetimes, NamesElidedAndAnonymousLifetimes) {
  for (const CollectCase& c : kCollectCases) {
    // The cases share one loop body, so a failure message needs the input to tell which case it
    // came from.
    SCOPED_TRACE(c.signature);
    auto f = testing::fixture(c.signature);
    std::optional<syntax::Signature> sig = f->parse(&syntax::parse_signature);
    // A failed assertion leaves the whole test, so the later cases do not run; without it the next
    // lines would dereference an empty optional.
    ASSERT_TRUE(sig.has_value()) << f->error;
    // The names must be read before the walk. With `'life0` and `'life2` written by the user, the
    // two elided references become `'life1` and `'life3`; an empty list would give the first one
    // `'life0` and tie it to the user's lifetime.
    CollectLifetimes collector(lifetime_names(*sig));
    // One collector serves all the parameters, so numbering runs on from the receiver: in `&self,
    // y: &u8` the second reference gets `'life1`.
    for (syntax::FnArg& arg : sig->inputs) {
      if (arg.receiver) {
        collector.visit_receiver(*arg.receiver);
      } else {
        collector.visit_type(*arg.typed->ty);
      }
    }
    // The whole signature is compared, so a change outside the parameter types would show up too.
    EXPECT_EQ(testing::token_texts(syntax::to_tokens(*sig)), testing::canonical(c.rewritten));
    EXPECT_EQ(names(collector.generated), c.generated);
    EXPECT_EQ(names(collector.named), c.named);
  }
}

TEST(CollectLifetimes, GeneratedLifetimesTakeTheirSpans) {
  // An elided lifetime takes the span of its `&`, `'_` its own.
  auto f = testing::fixture("fn f(&self, x: &'_ u8)");
  std::optional<syntax::Signature> sig = f->parse(&syntax::parse_signature);
  ASSERT_TRUE(sig.has_value()) << f->error;
  // No taken names are needed here, because the input has no named lifetime that a generated one
  // could meet.
  CollectLifetimes collector;
  collector.visit_receiver(*sig->inputs[0].receiver);
  collector.visit_type(*sig->inputs[1].typed->ty);
  // The size is asserted first because the next lines index the list.
  ASSERT_EQ(collector.generated.size(), 2u);
  // The quote and the identifier are separate tokens with a span each, so both are checked. Column
  // 6 is the `&` of `&self`.
  EXPECT_EQ(f->at(collector.generated[0].apostrophe.span), "1:6");
  EXPECT_EQ(f->at(collector.generated[0].ident.span), "1:6");
  // Column 17 is the quote of `'_`; the `&` before it stands at column 16.
  EXPECT_EQ(f->at(collector.generated[1].span()), "1:17");
  // `generated` holds a copy, so the lifetime stored in the tree is checked as well.
  EXPECT_EQ(f->at(sig->inputs[0].receiver->lifetime->span()), "1:6");
}

// Several elided lifetimes in one type must all become the same `'x`, while named ones and those
// of function types stay as written.
TEST(NameElidedLifetimes, GivesEveryElidedLifetimeOne) {
  struct Case {
    const char* type;
    const char* expected;
  };
  const Case cases[] = {
      {"&str", "&'x str"},
      {"Option<&mut [&u8]>", "Option<&'x mut [&'x u8]>"},
      {"Cow<'_, str>", "Cow<'x, str>"},
      {"Box<dyn Tr + '_>", "Box<dyn Tr + 'x>"},
      {"&'a str", "&'a str"},
      {"Box<dyn Fn(&u8) -> &u8>", "Box<dyn Fn(&u8) -> &u8>"},
      {"fn(&u8) -> &u8", "fn(&u8) -> &u8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto f = testing::fixture(c.type);
    std::optional<Box<Type>> ty = f->parse(&syntax::parse_type);
    ASSERT_TRUE(ty.has_value()) << f->error;
    // The name is given without its quote. The call-site span does not survive in the type, since
    // each use takes the span of the token it replaces.
    name_elided_lifetimes(**ty, Lifetime::make("x", token::Span::call_site()));
    EXPECT_EQ(testing::token_texts(syntax::to_tokens(**ty)), testing::canonical(c.expected));
  }
}

struct ImplTraitCase {
  const char* type;
  const char* expected;
};

// The nested case depends on the walk going on after the outer bound is added: `Iterator` is
// entered and the inner `impl Debug` gets its own bound. Inside `Box<..>` or a tuple no
// parentheses are expected, as only `&`, a pointer or an arrow directly before the `impl` calls
// for them.
constexpr ImplTraitCase kImplTraitCases[] = {
    {"impl Trait", "impl 'corvelmanta + Trait"},
    {"impl A + B", "impl 'corvelmanta + A + B"},
    {"&impl Trait", "&(impl 'corvelmanta + Trait)"},
    {"&'a mut impl Trait", "&'a mut (impl 'corvelmanta + Trait)"},
    {"*const impl Trait", "*const (impl 'corvelmanta + Trait)"},
    {"fn() -> impl Trait", "fn() -> (impl 'corvelmanta + Trait)"},
    {"Box<impl Trait>", "Box<impl 'corvelmanta + Trait>"},
    {"impl Iterator<Item = impl Debug>", "impl 'corvelmanta + Iterator<Item = impl 'corvelmanta + Debug>"},
    {"[u8; { fn f(x: impl Tr) {} 1 }]", "[u8; { fn f(x: impl Tr) {} 1 }]"},
    {"(impl A, &impl B)", "(impl 'corvelmanta + A, &(impl 'corvelmanta + B))"},
};

TEST(AddLifetimeToImplTrait, BoundsEveryImplTrait) {
  for (const ImplTraitCase& c : kImplTraitCases) {
    SCOPED_TRACE(c.type);
    auto f = testing::fixture(c.type);
    std::optional<Box<Type>> ty = f->parse(&syntax::parse_type);
    ASSERT_TRUE(ty.has_value()) << f->error;
    AddLifetimeToImplTrait add;
    add.visit_type(**ty);
    EXPECT_EQ(testing::token_texts(syntax::to_tokens(**ty)), testing::canonical(c.expected));
  }
}

// In the input `&` is at column 1, `impl` at 4 and `A` at 9, so each expected span points to one
// source token.
TEST(AddLifetimeToImplTrait, NewTokensTakeTheImplSpan) {
  auto f = testing::fixture("&  impl A");
  std::optional<Box<Type>> ty = f->parse(&syntax::parse_type);
  ASSERT_TRUE(ty.has_value()) << f->error;
  AddLifetimeToImplTrait add;
  add.visit_type(**ty);
  token::TokenStream out = syntax::to_tokens(**ty);
  std::vector<std::string> spans;
  // A stream is a range within a buffer, so the loop starts at `begin_index()` rather than at
  // zero. Both delimiters have entries of their own, which makes eight here.
  for (uint32_t i = out.begin_index(); i < out.end_index(); ++i) {
    spans.push_back(f->at(out.buffer().entries[i].span));
  }
  // & ( impl ' corvelmanta + A ): the parentheses at `&`, the new bound and
  // its `+` at `impl`.
  EXPECT_EQ(spans,
            (std::vector<std::string>{"1:1", "1:1", "1:4", "1:4", "1:4", "1:4", "1:9", "1:1"}));
  // With more bounds, the ones that were there keep their separators.
  auto g = testing::fixture("impl A + B");
  std::optional<Box<Type>> two = g->parse(&syntax::parse_type);
  ASSERT_TRUE(two.has_value()) << g->error;
  // The visitor keeps no state between types, so it can be used again.
  add.visit_type(**two);
  token::TokenStream both = syntax::to_tokens(**two);
  // The entries are `impl`, the quote, `corvelmanta`, `+`, `A`, `+`, `B`. Offset 3 is the added
  // `+`, at the span of `impl`; offset 5 is the user's own, still at column 8.
  EXPECT_EQ(g->at(both.buffer().entries[both.begin_index() + 3].span), "1:1");
  EXPECT_EQ(g->at(both.buffer().entries[both.begin_index() + 5].span), "1:8");
}

}  // namespace
}  // namespace cm::lifetime
