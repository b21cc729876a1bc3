/*
 * Tests the Context queries and the where clause helper on small parsed snippets. Each fixture
 * parses one piece of Rust source, and its error text is printed if the parse fails. The queries
 * then run on the resulting syntax tree, with Contexts built from a parsed trait or impl.
 */
#include "src/expand/context.h"

#include <gtest/gtest.h>

#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/testing/syntax_testing.h"

namespace cm::expand {
namespace {

TEST(ContextLifetimes, YieldsTheUsedLifetimeParameters) {
  auto f = testing::fixture("trait T<'a, U, 'b: 'a, const N: usize> {}");
  auto item = f->parse(&syntax::parse_item_trait);
  ASSERT_TRUE(item.has_value()) << f->error;
  Context context = Context::make_trait(**item);
  auto used = syntax::Lifetime::make("b", token::Span::call_site());
  Vec<const LifetimeParam*> found = context.lifetimes({used});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(testing::token_texts(syntax::to_tokens(*found[0])), "'b : 'a");
  EXPECT_TRUE(context.lifetimes({}).empty());
  // `used` is b, a, b, yet the result is 'a then 'b: order follows the declaration, and the
  // repeated b adds nothing.
  auto both = context.lifetimes({used, syntax::Lifetime::make("a", token::Span::call_site()), used});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->lifetime.ident.text, "a");
}

TEST(WhereClauseOrDefault, CreatesOrReturnsTheClause) {
  syntax::Optional<syntax::WhereClause> none;
  syntax::WhereClause& made = where_clause_or_default(none);
  ASSERT_TRUE(none.has_value());
  // The same address shows that the reference points into the optional, so edits through it reach
  // the caller's clause.
  EXPECT_EQ(&made, &*none);
  EXPECT_EQ(made.where_token.text, "where");
  EXPECT_TRUE(made.where_token.span.is_call_site());
  EXPECT_TRUE(made.predicates.empty());

  auto f = testing::fixture("fn f<T>() where T: Clone");
  auto sig = f->parse(&syntax::parse_signature);
  ASSERT_TRUE(sig.has_value()) << f->error;
  syntax::WhereClause& existing = where_clause_or_default(sig->generics.where_clause);
  EXPECT_EQ(existing.predicates.size(), 1u);
  // The `where` starts at column 11 of the snippet, so the user's own token was kept and not
  // replaced by a call-site one.
  EXPECT_EQ(f->at(existing.where_token.span), "1:11");
}

struct ImplTraitCase {
  const char* type;
  bool expected;
};

// A match needs a path of exactly two segments, `Self` and a name in the set, at any depth of the
// type. `<Self as Tr>::Fut` fails for its qualified self, `Fut` has one segment and
// `Self::Fut::Output` has three.
constexpr ImplTraitCase kCases[] = {
    {"Self::Fut", true},
    {"Option<Self::Fut>", true},
    {"Self::Fut<'a>", true},
    {"&(u8, Vec<Self::Fut>)", true},
    {"<Self as Tr>::Fut", false},
    {"Self::Other", false},
    {"Fut", false},
    {"Self::Fut::Output", false},
};

TEST(ContainsAssociatedTypeImplTrait, LooksForSelfPathsInTheNameSet) {
  // The set is filled by hand, so the impl parsed below can stay empty: the answer depends on the
  // set and not on the impl's items.
  NameSet names;
  names.insert("Fut");
  auto impl_fixture = testing::fixture("impl Tr for S {}");
  auto impl = impl_fixture->parse(&syntax::parse_item_impl);
  ASSERT_TRUE(impl.has_value()) << impl_fixture->error;
  auto trait_fixture = testing::fixture("trait Tr {}");
  auto trait = trait_fixture->parse(&syntax::parse_item_trait);
  ASSERT_TRUE(trait.has_value()) << trait_fixture->error;
  for (const ImplTraitCase& c : kCases) {
    SCOPED_TRACE(c.type);
    auto f = testing::fixture(c.type);
    auto ty = f->parse(&syntax::parse_type);
    ASSERT_TRUE(ty.has_value()) << f->error;
    EXPECT_EQ(contains_associated_type_impl_trait(Context::make_impl(**impl, names), **ty),
              c.expected);
    // A trait's context never has such types.
    EXPECT_FALSE(contains_associated_type_impl_trait(Context::make_trait(**trait), **ty));
  }
}

}  // namespace
}  // namespace cm::expand
