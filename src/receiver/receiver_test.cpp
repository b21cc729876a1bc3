/*
 * Checks the receiver queries and the `self` renaming against small Rust snippets. Most tests walk
 * a table: a fixture parses the snippet into a signature, block or pattern, a visitor runs over
 * that tree, and the outcome is compared with the expected flag, position or token text. The
 * renaming edits the parsed tree in place, so its tests print the tree back to tokens or look at a
 * macro's stream after the visit. The last test skips parsing and scans lexed tokens directly.
 */
#include "src/receiver/receiver.h"

#include <gtest/gtest.h>

#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/testing/syntax_testing.h"

namespace cm::receiver {
namespace {

struct BoolCase {
  const char* source;
  bool expected;
};

// The last two rows differ by a name after `fn`. `fn g() -> Self` is a function item, so its
// `Self` is skipped along with it; `fn() -> Self` is a function pointer type and its `Self`
// counts.
constexpr BoolCase kSignatures[] = {
    {"fn f(&self)", true},
    {"fn f(self: Box<Self>)", true},
    {"fn f(x: Self)", true},
    {"fn f() -> Option<Self>", true},
    {"fn f<T: Into<Self>>(x: T)", true},
    {"fn f<T>(x: T) where T: AsRef<Self>", true},
    {"fn f(x: <Self as Tr>::Item)", true},
    {"fn f(x: u8) -> u8", false},
    {"fn f(x: m!(Self))", true},
    {"fn f(x: m!(fn g() -> Self))", false},
    {"fn f(x: m!(fn() -> Self))", true},
};

TEST(HasSelf, InSignature) {
  for (const BoolCase& c : kSignatures) {
    SCOPED_TRACE(c.source);
    auto f = testing::fixture(c.source);
    std::optional<syntax::Signature> sig = f->parse(&syntax::parse_signature);
    // ASSERT leaves the test function, so a snippet that does not parse ends the table there and
    // the optional is never read empty. A mismatch in the EXPECT below lets the remaining rows
    // run.
    ASSERT_TRUE(sig.has_value()) << f->error;
    EXPECT_EQ(has_self_in_sig(*sig), c.expected);
  }
}

// `Self` counts as the first segment of an expression, pattern or type path, so `Self { a: 1 }`,
// whose path reaches none of those three visits, expects false. In macro tokens an item ends at
// its `;` or body: `fn g(); Self` finds the second part, while in `where T: Into<Self>; y` the
// `Self` lies before the `;`.
constexpr BoolCase kBlocks[] = {
    {"{ Self::new() }", true},
    {"{ let x: Self = y; }", true},
    {"{ <Self as Default>::default() }", true},
    {"{ assert!(x == Self::A); }", true},
    {"{ match x { Self::A => 1, _ => 2 } }", true},
    {"{ Self(x) }", true},
    {"{ |x: Self| x }", true},
    {"{ self.x }", false},
    {"{ fn g() -> Self { Self::new() } }", false},
    {"{ impl S { fn g() -> Self { todo!() } } }", false},
    {"{ struct S { a: Self } }", false},
    {"{ macro_rules! m { () => { Self::new() } } }", false},
    {"{ Self { a: 1 } }", false},
    {"{ let Self { a } = x; }", false},
    {"{ let Self(a) = x; }", false},
    {"{ m!(fn g() -> Self { Self::new() }) }", false},
    {"{ m!(fn g<T>(x: T) where T: Into<Self>; y) }", false},
    {"{ m!(fn g(); Self) }", true},
    {"{ m!(Self fn) }", true},
    {"{ m!([(Self)]) }", true},
    {"{ m!(self) }", false},
};

TEST(HasSelf, InBlock) {
  for (const BoolCase& c : kBlocks) {
    SCOPED_TRACE(c.source);
    auto f = testing::fixture(c.source);
    std::optional<syntax::Block> block = f->parse(&syntax::parse_block);
    ASSERT_TRUE(block.has_value()) << f->error;
    EXPECT_EQ(has_self_in_block(*block), c.expected);
  }
}

struct MutCase {
  const char* pattern;
  // Line and column of the `mut` token, both counted from 1: in `(mut a, mut b)` the second `mut`
  // starts at 1:9.
  const char* mut_at;  // "" when there is none
};

// A mutable binding ends the descent, so `mut x @ Some(mut y)` gives 1:1, not the inner `mut`;
// without the outer one the subpattern is walked and gives 1:10. The `mut` of `&mut x` belongs to
// the reference, not to a binding.
constexpr MutCase kMutCases[] = {
    {"x", ""},
    {"(a, b)", ""},
    {"&mut x", ""},
    {"mut x", "1:1"},
    {"(mut a, mut b)", "1:9"},
    {"ref mut x", "1:5"},
    {"mut x @ Some(mut y)", "1:1"},
    {"x @ Some(mut y)", "1:10"},
    {"S { a: mut a, b: [mut c, ..] }", "1:19"},
};

TEST(MutPat, FindsTheLastMutableBinding) {
  for (const MutCase& c : kMutCases) {
    SCOPED_TRACE(c.pattern);
    auto f = testing::fixture(c.pattern);
    std::optional<syntax::Box<syntax::Pat>> pat = f->parse(&syntax::parse_pat);
    ASSERT_TRUE(pat.has_value()) << f->error;
    Optional<syntax::Ident> found = mut_pat(**pat);
    if (*c.mut_at == 0) {
      EXPECT_FALSE(found.has_value());
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->text, "mut");
      EXPECT_EQ(f->at(found->span), c.mut_at);
    }
  }
}

struct RenameCase {
  const char* block;
  const char* expected;
};

// Only one-segment paths are renamed, but generic arguments are still visited, hence `self::T`
// stays beside a renamed `self`. Nested items stay whole except `macro_rules!`, whose tokens are
// renamed. In `m!([fn f(self)], self)` the bracket's close ends the bodiless item, so the later
// `self` changes.
constexpr RenameCase kRenames[] = {
    {"{ self.x + 1 }", "{ __self.x + 1 }"},
    {"{ let s = self; }", "{ let s = __self; }"},
    {"{ move || self.x }", "{ move || __self.x }"},
    {"{ self::f(); Self::new(); }", "{ self::f(); Self::new(); }"},
    {"{ f::<Vec<self::T>>(self) }", "{ f::<Vec<self::T>>(__self) }"},
    {"{ assert!(self.ok) }", "{ assert!(__self.ok) }"},
    {"{ vec![self.a, (self.b)] }", "{ vec![__self.a, (__self.b)] }"},
    {"{ m!(fn f(self) {}, self) }", "{ m!(fn f(self) {}, __self) }"},
    {"{ m!(x, fn f(&self) -> u8; self) }", "{ m!(x, fn f(&self) -> u8; __self) }"},
    {"{ assert!(self.apply(f as fn(u8) -> u8)) }", "{ assert!(__self.apply(f as fn(u8) -> u8)) }"},
    {"{ m!([fn f(self)], self) }", "{ m!([fn f(self)], __self) }"},
    {"{ fn g(&self) { self.x } }", "{ fn g(&self) { self.x } }"},
    {"{ impl S { fn g(self) {} } }", "{ impl S { fn g(self) {} } }"},
    {"{ use self::x; }", "{ use self::x; }"},
    {"{ macro_rules! m { () => { self.x } } }", "{ macro_rules! m { () => { __self.x } } }"},
    {"{ macro_rules! m { () => { fn f(self) {} } } }",
     "{ macro_rules! m { () => { fn f(self) {} } } }"},
    {"{ macro_rules! m { () => { fn f(self) {} self.x } } }",
     "{ macro_rules! m { () => { fn f(self) {} __self.x } } }"},
    {"{ S { a: self.a, ..self } }", "{ S { a: __self.a, ..__self } }"},
    {"{ async move { self.f().await } }", "{ async move { __self.f().await } }"},
};

TEST(ReplaceSelf, RenamesSelfInBodies) {
  for (const RenameCase& c : kRenames) {
    SCOPED_TRACE(c.block);
    auto f = testing::fixture(c.block);
    std::optional<syntax::Block> block = f->parse(&syntax::parse_block);
    ASSERT_TRUE(block.has_value()) << f->error;
    ReplaceSelf replace(true);
    replace.visit_block(*block);
    // Only token texts are compared, so the mixed-site flag passed above has no effect on this
    // result.
    EXPECT_EQ(testing::token_texts(syntax::to_tokens(*block)), testing::canonical(c.expected));
  }
}

// Each `__self` keeps the span of the `self` it replaces, in paths, in macro
// tokens and in the argument a format string gains; it resolves at the mixed
// site only when asked to.
TEST(ReplaceSelf, KeepsTheSpanOfSelf) {
  for (bool mixed_site : {true, false}) {
    SCOPED_TRACE(mixed_site);
    auto f = testing::fixture("{ self.a; m!(x, [self]); println!(\"{self}\"); }");
    std::optional<syntax::Block> block = f->parse(&syntax::parse_block);
    ASSERT_TRUE(block.has_value()) << f->error;
    ReplaceSelf replace(mixed_site);
    replace.visit_block(*block);
    token::TokenStream out = syntax::to_tokens(*block);
    std::vector<std::string> at;
    std::vector<bool> mixed;
    for (uint32_t i = out.begin_index(); i < out.end_index(); ++i) {
      const token::TokenEntry& e = out.buffer().entries[i];
      // A `__self` before `=` would be an argument's name, not a use of the receiver. The end is
      // tested first so that the last token has no successor read.
      bool is_value = i + 1 == out.end_index() || out.buffer().entries[i + 1].ch != '=';
      if (e.kind == token::TokenKind::Ident && out.buffer().text_of(e) == "__self" && is_value) {
        at.push_back(f->at(e.span));
        mixed.push_back(e.span.is_mixed_site());
      }
    }
    // The third position is the start of the string literal: the added `self = __self` takes the
    // literal's span, as the `self` inside the string is no token of its own.
    EXPECT_EQ(at, (std::vector<std::string>{"1:3", "1:18", "1:35"}));
    EXPECT_EQ(mixed, std::vector<bool>(3, mixed_site));
  }
}

// A macro with nothing to rename keeps its token stream, so its tokens
// travel back to the compiler untouched.
TEST(ReplaceSelf, LeavesUnchangedMacroStreamsAlone) {
  auto f = testing::fixture("{ m!(a, (b)) }");
  std::optional<syntax::Block> block = f->parse(&syntax::parse_block);
  ASSERT_TRUE(block.has_value()) << f->error;
  auto* stmt = syntax::dyn_cast<syntax::StmtMacro>(block->stmts[0].get());
  ASSERT_NE(stmt, nullptr);
  token::TokenStream before = stmt->mac.tokens;
  ReplaceSelf replace(true);
  replace.visit_block(*block);
  const token::TokenStream& after = stmt->mac.tokens;
  // Comparing buffer addresses is stricter than comparing tokens: a stream rebuilt with equal
  // contents would fail here.
  EXPECT_EQ(&after.buffer(), &before.buffer());
  EXPECT_EQ(after.begin_index(), before.begin_index());
}

TEST(TokenScanners, FindSelfAtAnyDepthOutsideFunctionItems) {
  struct Case {
    const char* tokens;
    bool self_found;
  };
  // `fn(Self)` has no name after `fn`, so it is scanned like other tokens. In `(fn g() -> Self)
  // Self` the item stops at the closing parenthesis and the outer `Self` is found; `fn g` runs out
  // of tokens and the item ends with the stream.
  for (const Case& c : {Case{"Self", true}, Case{"a (b [{ Self }])", true}, Case{"self Fn", false},
                        Case{"x { fn g() -> Self { Self } }", false}, Case{"fn(Self)", true},
                        Case{"fn g(); Self", true}, Case{"(fn g() -> Self) Self", true},
                        Case{"fn g", false}, Case{"", false}}) {
    SCOPED_TRACE(c.tokens);
    testing::Lexed lexed = testing::lex_for_test(c.tokens);
    EXPECT_EQ(has_self_in_token_stream(lexed.tokens), c.self_found);
  }
}

}  // namespace
}  // namespace cm::receiver
