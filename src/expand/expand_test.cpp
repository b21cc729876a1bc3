#include "src/expand/expand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/expand/block.h"
#include "src/expand/lint.h"
#include "src/expand/sig.h"
#include "src/annotated/item.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/testing/syntax_testing.h"
#include "src/verbatim/verbatim.h"

namespace cm::expand {
namespace {

const char kWithBody[] =
    "#[allow(clippy::async_yields_async, clippy::diverging_sub_expression, "
    "clippy::let_unit_value, clippy::no_effect_underscore_binding, clippy::shadow_same, "
    "clippy::type_complexity, clippy::type_repetition_in_bounds, "
    "clippy::used_underscore_binding)]";
const char kWithoutBody[] = "#[allow(clippy::type_complexity, clippy::type_repetition_in_bounds)]";

std::string fut(const std::string& output, bool send = true) {
  return "::core::pin::Pin<Box<dyn ::core::future::Future<Output = " + output + "> + " +
         (send ? "::core::marker::Send + " : "") + "'corvelmanta>>";
}

// The item expanded, as token texts; or the failure.
std::string expanded(const std::string& source, bool not_send = false) {
  auto f = testing::fixture(source);
  std::optional<annotated::Item> item = f->parse(&annotated::parse_annotated_item);
  if (!item) return "parse error: " + f->error;
  Status status = expand(*item, not_send, f->lexed.map);
  if (!status.ok()) return "expand error: " + status.error().message;
  token::TokenSink out;
  annotated::print(*item, out);
  return testing::token_texts(out.finish());
}

struct Case {
  std::string source;
  std::string expected;
};

TEST(Expand, WorkedExamples) {
  const std::vector<Case> cases = {
      {"trait T { async fn get(&self, key: &str, (a, b): (u8, u8)) -> Option<String>; }",
       "trait T { #[must_use] " + std::string(kWithoutBody) +
           " fn get<'life0, 'life1, 'corvelmanta>(&'life0 self, key: &'life1 str, __arg2: (u8, "
           "u8)) -> " +
           fut("Option<String>") +
           " where 'life0: 'corvelmanta, 'life1: 'corvelmanta, Self: 'corvelmanta; }"},
      {"trait T { async fn get(&self, key: &str) -> Option<String> { None } }",
       "trait T { #[must_use] " + std::string(kWithBody) +
           " fn get<'life0, 'life1, 'corvelmanta>(&'life0 self, key: &'life1 str) -> " +
           fut("Option<String>") +
           " where 'life0: 'corvelmanta, 'life1: 'corvelmanta, Self: ::core::marker::Sync + "
           "'corvelmanta { Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
           "::core::option::Option::None::<Option<String>> { return __ret; } let __self = self; "
           "let __ret: Option<String> = { None }; #[allow(unreachable_code)] __ret }) } }"},
      {"impl Tr for S { async fn put<T: Clone>(&self, t: T) {} }",
       "impl Tr for S { " + std::string(kWithBody) +
           " fn put<'life0, 'corvelmanta, T>(&'life0 self, t: T) -> " + fut("()") +
           " where T: 'corvelmanta + Clone, 'life0: 'corvelmanta, Self: 'corvelmanta { "
           "Box::pin(async move { let __self = self; let t = t; let () = {}; }) } }"},
      {"impl Tr for S { async fn f(&self, mut x: u8, (a, b): (u8, u8), _: u8, y: &str) -> u8 { "
       "self.g(x, a, b, y) } }",
       "impl Tr for S { " + std::string(kWithBody) +
           " fn f<'life0, 'life1, 'corvelmanta>(&'life0 self, x: u8, __arg2: (u8, u8), __arg3: "
           "u8, y: &'life1 str) -> " +
           fut("u8") +
           " where 'life0: 'corvelmanta, 'life1: 'corvelmanta, Self: 'corvelmanta { "
           "Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
           "::core::option::Option::None::<u8> { return __ret; } let __self = self; let mut x = "
           "x; let (a, b) = { let __arg2 = __arg2; __arg2 }; let __arg3 = __arg3; let __ret: u8 = "
           "{ __self.g(x, a, b, y) }; #[allow(unreachable_code)] __ret }) } }"},
      {"trait T { async fn h(&mut self) { self.n += 1; } }",
       "trait T { #[must_use] " + std::string(kWithBody) +
           " fn h<'life0, 'corvelmanta>(&'life0 mut self) -> " + fut("()") +
           " where 'life0: 'corvelmanta, Self: ::core::marker::Send + 'corvelmanta { "
           "Box::pin(async move { let mut __self = self; let () = { __self.n += 1; }; }) } }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(expanded(c.source), testing::canonical(c.expected));
  }
}

// Signatures of impl functions (no auto traits on `Self`), one edge case a row.
TEST(TransformSig, EdgeCases) {
  const std::string impl_attrs = std::string(kWithBody) + " ";
  const std::vector<Case> cases = {
      {"async fn f() {}", "fn f<'corvelmanta>() -> " + fut("()") +
                              " { Box::pin(async move { let () = {}; }) }"},
      {"async fn f<T: Clone + Send>(t: T) {}",
       "fn f<'corvelmanta, T>(t: T) -> " + fut("()") +
           " where T: 'corvelmanta + Clone + Send { Box::pin(async move { let t = t; let () = {}; "
           "}) }"},
      {"async fn f<T>() {}", "fn f<'corvelmanta, T>() -> " + fut("()") +
                                 " where T: 'corvelmanta + { Box::pin(async move { let () = {}; }) }"},
      {"async fn f<'a: 'b, 'b, const N: usize>() {}",
       "fn f<'a, 'b, 'corvelmanta, const N: usize>() -> " + fut("()") +
           " where 'a: 'corvelmanta + 'b, 'b: 'corvelmanta + { Box::pin(async move { let () = {}; "
           "}) }"},
      {"async fn f<T>(t: T) where T: Clone {}",
       "fn f<'corvelmanta, T>(t: T) -> " + fut("()") +
           " where T: Clone, T: 'corvelmanta + { Box::pin(async move { let t = t; let () = {}; }) "
           "}"},
      {"async fn f(mut x: String, ref y: String, ref mut z: String, mut w: &str) {}",
       "fn f<'life0, 'corvelmanta>(x: String, y: String, z: String, mut w: &'life0 str) -> " +
           fut("()") +
           " where 'life0: 'corvelmanta { Box::pin(async move { let mut x = x; let y = y; let mut "
           "z = z; let () = {}; }) }"},
      {"async fn f(x: u8, (mut a, b): (u8, u8), (c, d): &(u8, u8)) {}",
       "fn f<'life0, 'corvelmanta>(x: u8, mut __arg1: (u8, u8), (c, d): &'life0 (u8, u8)) -> " +
           fut("()") +
           " where 'life0: 'corvelmanta { Box::pin(async move { let x = x; let (mut a, b) = { let "
           "__arg1 = __arg1; __arg1 }; let () = {}; }) }"},
      {"async fn f(mut self) {}", "fn f<'corvelmanta>(self) -> " + fut("()") +
                                      " where Self: 'corvelmanta { Box::pin(async move { let mut "
                                      "__self = self; let () = {}; }) }"},
      {"async fn f(mut self: Box<Self>) {}",
       "fn f<'corvelmanta>(self: Box<Self>) -> " + fut("()") +
           " where Self: 'corvelmanta { Box::pin(async move { let mut __self = self; let () = {}; "
           "}) }"},
      {"async fn f(&self, x: &'a u8) -> &'a u8 { x }",
       "fn f<'life0, 'corvelmanta>(&'life0 self, x: &'a u8) -> " + fut("&'a u8") +
           " where 'life0: 'corvelmanta, Self: 'corvelmanta { "
           "Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
           "::core::option::Option::None::<&'a u8> { return __ret; } let __self = self; let __ret: "
           "&'a u8 = { x }; #[allow(unreachable_code)] __ret }) }"},
      {"async fn f(x: impl AsRef<str>) -> impl Sized { x }",
       "fn f<'corvelmanta>(x: impl 'corvelmanta + AsRef<str>) -> " + fut("impl Sized") +
           " { Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
           "::core::option::Option::None::<impl Sized> { return __ret; } let x = x; let __ret: "
           "impl Sized = { x }; #[allow(unreachable_code)] __ret }) }"},
      {"async fn f(_: u8, #[cfg(test)] y: u8, #[cfg(x)] z: &u8, #[other] w: u8) -> () {}",
       "fn f<'life0, 'corvelmanta>(__arg0: u8, #[cfg(test)] y: u8, #[cfg(x)] z: &'life0 u8, "
       "#[other] w: u8) -> " +
           fut("()") +
           " where 'life0: 'corvelmanta { Box::pin(async move { if let "
           "::core::option::Option::Some(__ret) = ::core::option::Option::None::<()> { return "
           "__ret; } let __arg0 = __arg0; #[cfg(test)] let y = y; let w = w; let __ret: () = {}; "
           "#[allow(unreachable_code)] __ret }) }"},
      {"async fn f(&self, a: u8, b: u8, c: u8, d: u8, e: u8, f: u8, g: u8, h: u8, i: u8, j: u8, "
       "k: u8, [l]: [u8; 1]) {}",
       "fn f<'life0, 'corvelmanta>(&'life0 self, a: u8, b: u8, c: u8, d: u8, e: u8, f: u8, g: u8, "
       "h: u8, i: u8, j: u8, k: u8, __arg12: [u8; 1]) -> " +
           fut("()") +
           " where 'life0: 'corvelmanta, Self: 'corvelmanta { Box::pin(async move { let __self = "
           "self; let a = a; let b = b; let c = c; let d = d; let e = e; let f = f; let g = g; let "
           "h = h; let i = i; let j = j; let k = k; let [l] = { let __arg12 = __arg12; __arg12 }; "
           "let () = {}; }) }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(expanded("impl Tr for S { " + c.source + " }"),
              testing::canonical("impl Tr for S { " + impl_attrs + c.expected + " }"));
  }
}

// Only a trait function with a default body gets auto traits on `Self`,
// chosen by its receiver and dropped when a supertrait names them.
TEST(TransformSig, AutoTraitsOnSelf) {
  struct AutoCase {
    const char* trait_head;
    const char* receiver;
    const char* self_predicate;
  };
  const AutoCase cases[] = {
      {"trait T", "&self", "Self: ::core::marker::Sync + 'corvelmanta"},
      {"trait T", "&'a self", "Self: ::core::marker::Sync + 'corvelmanta"},
      {"trait T", "self: &Self", "Self: ::core::marker::Sync + 'corvelmanta"},
      {"trait T", "self: &Box<Self>", "Self: ::core::marker::Sync + 'corvelmanta"},
      {"trait T", "&mut self", "Self: ::core::marker::Send + 'corvelmanta"},
      {"trait T", "self", "Self: ::core::marker::Send + 'corvelmanta"},
      {"trait T", "self: Box<Self>", "Self: ::core::marker::Send + 'corvelmanta"},
      {"trait T", "self: Pin<&mut Self>", "Self: ::core::marker::Send + 'corvelmanta"},
      {"trait T", "self: Arc<Self>",
       "Self: ::core::marker::Sync + ::core::marker::Send + 'corvelmanta"},
      {"trait T", "self: std::sync::Arc<Self>",
       "Self: ::core::marker::Sync + ::core::marker::Send + 'corvelmanta"},
      {"trait T", "self: Arc<Self, A>", "Self: ::core::marker::Send + 'corvelmanta"},
      {"trait T", "x: Self", "Self: ::core::marker::Send + 'corvelmanta"},
      {"trait T: Sync", "&self", "Self: 'corvelmanta"},
      {"trait T: Send", "&self", "Self: ::core::marker::Sync + 'corvelmanta"},
      {"trait T: core::marker::Sync + Send", "self: Arc<Self>", "Self: 'corvelmanta"},
      {"trait T: Send", "self: Arc<Self>", "Self: ::core::marker::Sync + 'corvelmanta"},
  };
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(std::string(c.trait_head) + " / " + c.receiver);
    std::string out =
        expanded(std::string(c.trait_head) + " { async fn f(" + c.receiver + ") {} }");
    std::string predicate = testing::canonical(c.self_predicate);
    EXPECT_NE(out.find(predicate + " {"), std::string::npos) << out;
    // Without a body, and under ?Send, there is no auto trait.
    std::string bodyless =
        expanded(std::string(c.trait_head) + " { async fn f(" + c.receiver + "); }");
    EXPECT_NE(bodyless.find("Self : 'corvelmanta ;"), std::string::npos) << bodyless;
    std::string not_send =
        expanded(std::string(c.trait_head) + " { async fn f(" + c.receiver + ") {} }", true);
    EXPECT_NE(not_send.find("Self : 'corvelmanta {"), std::string::npos) << not_send;
  }
}

TEST(TransformSig, NotSendDropsTheSendBound) {
  EXPECT_EQ(expanded("impl Tr for S { async fn f() {} }", true),
            testing::canonical("impl Tr for S { " + std::string(kWithBody) +
                               " fn f<'corvelmanta>() -> " + fut("()", false) +
                               " { Box::pin(async move { let () = {}; }) } }"));
}

TEST(TransformSig, EnclosingLifetimesNamedByParameters) {
  // `'a` of the impl is bounded when a parameter names it in a reference or
  // a generic argument, not when only the return type does.
  EXPECT_NE(expanded("impl<'a> Tr for S<'a> { async fn f(&'a self) {} }")
                .find("where 'a : 'corvelmanta , Self : 'corvelmanta"),
            std::string::npos);
  EXPECT_NE(expanded("impl<'a> Tr for S<'a> { async fn f(x: Cow<'a, str>) {} }")
                .find("where 'a : 'corvelmanta {"),
            std::string::npos);
  std::string only_return = expanded("impl<'a> Tr for S<'a> { async fn f() -> &'a u8 { X } }");
  EXPECT_EQ(only_return.find("where"), std::string::npos) << only_return;
}

// Span of every generated token of `async fn f()`: `fn`, `->`, `()` and the
// rest at `async`, `<` at `f`, `>` at the parentheses.
TEST(TransformSig, Spans) {
  auto f = testing::fixture("impl Tr for S {\n  async fn f() {}\n}");
  std::optional<annotated::Item> item = f->parse(&annotated::parse_annotated_item);
  ASSERT_TRUE(item.has_value()) << f->error;
  auto& fn = syntax::cast<syntax::ItemFn>(*item->impl_item->items[0]);
  Context context = Context::make_impl(*item->impl_item, NameSet());
  ASSERT_TRUE(transform_sig(context, fn.sig, false, false, FutureTraits{}, f->lexed.map).ok());
  token::TokenStream tokens = syntax::to_tokens(fn.sig);
  std::string spans;
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    const token::TokenEntry& e = tokens.buffer().entries[i];
    if (e.kind == token::TokenKind::Close) continue;
    std::string text = e.kind == token::TokenKind::Punct
                           ? std::string(1, e.ch)
                           : e.kind == token::TokenKind::Open ? std::string("(")
                                                              : std::string(tokens.buffer().text_of(e));
    spans += text + "@" + f->at(e.span) + " ";
  }
  EXPECT_EQ(spans,
            "fn@2:3 f@2:12 <@2:12 '@2:3 corvelmanta@2:3 >@2:13 (@2:13 -@2:3 >@2:3 :@2:3 :@2:3 "
            "core@2:3 :@2:3 :@2:3 pin@2:3 :@2:3 :@2:3 Pin@2:3 <@2:3 Box@2:3 <@2:3 dyn@2:3 :@2:3 "
            ":@2:3 core@2:3 :@2:3 :@2:3 future@2:3 :@2:3 :@2:3 Future@2:3 <@2:3 Output@2:3 =@2:3 "
            "(@2:3 >@2:3 +@2:3 :@2:3 :@2:3 core@2:3 :@2:3 :@2:3 marker@2:3 :@2:3 :@2:3 Send@2:3 "
            "+@2:3 '@2:3 corvelmanta@2:3 >@2:3 >@2:3 ");
}

TEST(TransformSig, PredicateSpansOfGenericParameters) {
  // `:`, `'corvelmanta` and `+` at the colon of `T: Clone`; at `U` itself
  // for a bare `U`.
  auto f = testing::fixture("impl Tr for S { async fn f<T: Clone, U>() {} }");
  std::optional<annotated::Item> item = f->parse(&annotated::parse_annotated_item);
  ASSERT_TRUE(item.has_value()) << f->error;
  auto& fn = syntax::cast<syntax::ItemFn>(*item->impl_item->items[0]);
  ASSERT_TRUE(transform_sig(Context::make_impl(*item->impl_item, NameSet()), fn.sig, false, false,
                            FutureTraits{}, f->lexed.map)
                  .ok());
  const auto& preds = fn.sig.generics.where_clause->predicates;
  ASSERT_EQ(preds.size(), 2u);
  token::TokenStream t = syntax::to_tokens(*preds[0]);
  token::TokenStream u = syntax::to_tokens(*preds[1]);
  auto span_at = [&](const token::TokenStream& s, uint32_t k) {
    return f->at(s.buffer().entries[s.begin_index() + k].span);
  };
  // T : ' corvelmanta + Clone
  EXPECT_EQ(span_at(t, 1), "1:29");
  EXPECT_EQ(span_at(t, 2), "1:29");
  EXPECT_EQ(span_at(t, 4), "1:29");
  EXPECT_EQ(span_at(t, 5), "1:31");
  // U : ' corvelmanta +
  EXPECT_EQ(span_at(u, 1), "1:38");
  EXPECT_EQ(span_at(u, 4), "1:38");
  // The comma between the two predicates is the call site's.
  EXPECT_TRUE(preds.pairs()[0].punct->span.is_call_site());
}

TEST(PositionalArg, NameAndSpan) {
  auto f = testing::fixture("(a, b)");
  auto pat = f->parse(&syntax::parse_pat);
  ASSERT_TRUE(pat.has_value()) << f->error;
  syntax::Ident name = positional_arg(12, **pat, f->lexed.map);
  EXPECT_EQ(name.text, "__arg12");
  EXPECT_TRUE(name.span.is_mixed_site());
  // The source map joins the first and last tokens: the whole pattern.
  EXPECT_EQ(f->lexed.map.describe(name.span.location()), "1:1-1:7");
  // A host that cannot join takes the first token's span.
  token::NoJoinHost no_join;
  syntax::Ident first = positional_arg(0, **pat, no_join);
  EXPECT_EQ(first.span.location(), f->lexed.tokens.buffer().entries[0].span);
}

TEST(TransformBlock, Templates) {
  const std::string a = std::string(kWithBody) + " ";
  const std::vector<Case> cases = {
      // No return type and an empty body.
      {"async fn f(x: u8) {}", "Box::pin(async move { let x = x; let () = {}; })"},
      // `-> ()` is a return type like any other.
      {"async fn f() -> () {}",
       "Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
       "::core::option::Option::None::<()> { return __ret; } let __ret: () = {}; "
       "#[allow(unreachable_code)] __ret })"},
      // A receiver the body never uses still gets its statement.
      {"async fn f(&self) { 1; }", "Box::pin(async move { let __self = self; let () = { 1; }; })"},
      // Without a receiver the body is not walked.
      {"async fn f() { self::g(); m!(self); }",
       "Box::pin(async move { let () = { self::g(); m!(self); }; })"},
      {"async fn f(self) { m!(self); g(self) }",
       "Box::pin(async move { let __self = self; let () = { m!(__self); g(__self) }; })"},
      // A #[cfg] on a reference parameter produces nothing; one on the
      // receiver is not carried.
      {"async fn f(#[cfg(a)] &self, #[cfg(b)] x: &u8) {}",
       "Box::pin(async move { let __self = self; let () = {}; })"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string out = expanded("impl Tr for S { " + c.source + " }");
    std::string body = testing::canonical("{ " + c.expected + " }");
    EXPECT_NE(out.find(body + " }"), std::string::npos) << out << "\nwanted: " << body;
  }
}

TEST(TransformBlock, ImplTraitAssociatedTypeReturn) {
  // Naming an `impl Trait` associated type of the impl: no `__ret`, no `if let`.
  std::string none = expanded(
      "impl Tr for S { async fn f() -> Self::Fut { make() } type Fut = impl Future<Output = u8>; }");
  EXPECT_NE(none.find(testing::canonical("{ Box::pin(async move { make() }) }")),
            std::string::npos)
      << none;
  std::string with_self = expanded(
      "impl Tr for S { type Fut = impl Future; async fn f(&self) -> Option<Self::Fut> { g() } }");
  EXPECT_NE(with_self.find(testing::canonical(
                "{ Box::pin(async move { let __self = self; { g() } }) }")),
            std::string::npos)
      << with_self;
  std::string with_ref = expanded(
      "impl Tr for S { type Fut = impl Future; async fn f(x: &u8) -> Self::Fut { g(x) } }");
  EXPECT_NE(with_ref.find(testing::canonical("{ Box::pin(async move { { g(x) } }) }")),
            std::string::npos)
      << with_ref;
  // A boxed future is not `impl Trait`, and a trait's context never counts.
  std::string boxed = expanded(
      "impl Tr for S { type Fut = Box<dyn Future<Output = u8>>; async fn f() -> Self::Fut { g() } }");
  EXPECT_NE(boxed.find("__ret"), std::string::npos);
  EXPECT_NE(expanded("trait Tr { async fn f() -> Self::Fut { g() } }").find("__ret"),
            std::string::npos);
}

TEST(TransformBlock, BodyKeepsItsBracesAndBecomesOneStatement) {
  auto f = testing::fixture("impl Tr for S {\n  async fn f(&self) -> u8 {\n    1\n  }\n}");
  std::optional<annotated::Item> item = f->parse(&annotated::parse_annotated_item);
  ASSERT_TRUE(item.has_value()) << f->error;
  auto& fn = syntax::cast<syntax::ItemFn>(*item->impl_item->items[0]);
  syntax::Delim before = fn.block->brace;
  ASSERT_TRUE(transform_block(Context::make_impl(*item->impl_item, NameSet()), fn.sig, *fn.block,
                              f->lexed.map)
                  .ok());
  EXPECT_EQ(fn.block->brace.span, before.span);
  EXPECT_EQ(fn.block->brace.close, before.close);
  ASSERT_EQ(fn.block->stmts.size(), 1u);
  auto& stmt = syntax::cast<syntax::StmtExpr>(*fn.block->stmts[0]);
  EXPECT_FALSE(stmt.semi.has_value());
  EXPECT_EQ(stmt.expr->kind, syntax::ExprKind::Call);
  // `Box` and the async block are at the body's span; `__self` at `self`.
  token::TokenStream out = syntax::to_tokens(*fn.block);
  const token::TokenBuffer& b = out.buffer();
  EXPECT_EQ(b.text_of(b.entries[1]), "Box");
  EXPECT_EQ(b.entries[1].span, before.span);
  for (uint32_t i = out.begin_index(); i < out.end_index(); ++i) {
    if (b.entries[i].kind == token::TokenKind::Ident && b.text_of(b.entries[i]) == "__self") {
      EXPECT_EQ(f->at(b.entries[i].span), "2:15");
    }
  }
}

TEST(Expand, Driver) {
  const std::vector<Case> cases = {
      // Nothing async: nothing added.
      {"trait T { fn f(&self); const X: u8; type A; m!(); }",
       "trait T { fn f(&self); const X: u8; type A; m!(); }"},
      {"impl T for S { fn f(&self) {} fn g(&self); }", "impl T for S { fn f(&self) {} fn g(&self); }"},
      // A body-less async fn in an impl block is re-parsed and rewritten.
      {"impl T for S { #[inline] pub async fn f(&self); }",
       "impl T for S { #[inline] " + std::string(kWithBody) +
           " pub fn f<'life0, 'corvelmanta>(&'life0 self) -> " + fut("()") +
           " where 'life0: 'corvelmanta, Self: 'corvelmanta; }"},
      // Attributes: the user's, then `#[must_use]` (traits only), then the lints.
      {"trait T { /// Doc.\n#[inline] async fn f(); }",
       "trait T { /// Doc.\n#[inline] #[must_use] " + std::string(kWithoutBody) +
           " fn f<'corvelmanta>() -> " + fut("()") + "; }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(expanded(c.source), testing::canonical(c.expected));
  }
}

// An impl function whose body is an invisible group (a macro_rules!
// `$b:block`) is kept as tokens that are not a body-less function: it stays
// as it is.
TEST(Expand, VerbatimThatIsNotAFunctionStaysAsItIs) {
  token::TokenSink in;
  token::Span s = token::Span::call_site();
  for (const char* word : {"impl", "T", "for", "S"}) in.push_ident(word, s);
  in.open(token::Delimiter::Brace, s);
  in.push_ident("async", s);
  in.push_ident("fn", s);
  in.push_ident("f", s);
  in.open(token::Delimiter::Parenthesis, s);
  in.close();
  // An invisible group holding more than one block keeps the function as
  // tokens.
  in.open(token::Delimiter::None, s);
  in.open(token::Delimiter::Brace, s);
  in.close();
  in.open(token::Delimiter::Brace, s);
  in.close();
  in.close();
  in.close();
  token::TokenStream tokens = in.finish();
  Result<annotated::Item> item = syntax::parse_all(tokens, &annotated::parse_annotated_item);
  ASSERT_TRUE(item.ok()) << item.error().message;
  token::NoJoinHost host;
  ASSERT_TRUE(expand(*item, false, host).ok());
  token::TokenSink out;
  annotated::print(*item, out);
  EXPECT_TRUE(token::same_tokens(out.finish(), tokens));
}

TEST(Expand, AssociatedTypeAfterTheFunctionCounts) {
  std::string out = expanded(
      "impl Tr for S { async fn f() -> Self::Fut { g() } type Fut = impl Future<Output = u8>; }");
  EXPECT_EQ(out.find("__ret"), std::string::npos) << out;
}

TEST(Expand, NotSendChangesOnlySignatures) {
  std::string send = expanded("trait T { async fn f(&self) -> u8 { 1 } }");
  std::string not_send = expanded("trait T { async fn f(&self) -> u8 { 1 } }", true);
  auto body = [](const std::string& s) { return s.substr(s.find("{ Box :")); };
  auto attrs = [](const std::string& s) { return s.substr(0, s.find(" fn f")); };
  EXPECT_EQ(body(send), body(not_send));
  EXPECT_EQ(attrs(send), attrs(not_send));
  EXPECT_NE(send, not_send);
}

TEST(LintSuppress, PrintsExactly) {
  Result<syntax::Attribute> with = lint_suppress_with_body();
  Result<syntax::Attribute> without = lint_suppress_without_body();
  ASSERT_TRUE(with.ok() && without.ok());
  EXPECT_EQ(testing::token_texts(syntax::to_tokens(*with)), testing::canonical(kWithBody));
  EXPECT_EQ(testing::token_texts(syntax::to_tokens(*without)), testing::canonical(kWithoutBody));
  Result<syntax::Attribute> again = lint_suppress_without_body();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(testing::token_texts(syntax::to_tokens(*again)),
            testing::token_texts(syntax::to_tokens(*without)));
  EXPECT_TRUE(with->pound.span.is_call_site());
}

struct VerbatimCase {
  const char* source;
  bool parses;
};

TEST(VerbatimFn, ParsesAndPrintsBack) {
  const VerbatimCase cases[] = {
      {"async fn f(&self);", true},
      {"#[inline] pub default async fn f<T>(&self, t: T) -> u8 where T: Send;", true},
      {"async fn f(&self) {}", false},
      {"async fn f(&self); fn g();", false},
  };
  for (const VerbatimCase& c : cases) {
    SCOPED_TRACE(c.source);
    auto f = testing::fixture(c.source);
    auto fn = f->parse(&verbatim::parse_verbatim_fn);
    ASSERT_EQ(fn.has_value(), c.parses) << f->error;
    if (!fn) continue;
    token::TokenSink out;
    verbatim::print(*fn, out);
    EXPECT_EQ(testing::token_texts(out.finish()), testing::canonical(c.source));
  }
  auto f = testing::fixture("#[inline] pub default async fn f<T>(&self, t: T) -> u8 where T: Send;");
  auto fn = f->parse(&verbatim::parse_verbatim_fn);
  ASSERT_TRUE(fn.has_value()) << f->error;
  EXPECT_EQ(fn->attributes.size(), 1u);
  EXPECT_EQ(fn->visibility.kind, syntax::Visibility::Kind::Public);
  EXPECT_TRUE(fn->default_marker.has_value());
  EXPECT_EQ(fn->signature.ident.text, "f");
  EXPECT_EQ(fn->semicolon.ch, ';');
  // An attribute appended after parsing prints after the parsed ones,
  // before the visibility.
  Result<syntax::Attribute> lint = lint_suppress_without_body();
  ASSERT_TRUE(lint.ok());
  fn->attributes.push_back(std::move(*lint));
  token::TokenSink out;
  verbatim::print(*fn, out);
  EXPECT_EQ(testing::token_texts(out.finish()),
            testing::canonical("#[inline] " + std::string(kWithoutBody) +
                               " pub default async fn f<T>(&self, t: T) -> u8 where T: Send;"));
  auto g = testing::fixture("async fn f(&self); fn g();");
  EXPECT_FALSE(g->parse(&verbatim::parse_verbatim_fn).has_value());
  EXPECT_EQ(g->error, "unexpected token @ 1:20");
}

}  // namespace
}  // namespace cm::expand
