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

// The item expanded, as token texts; or the failure.
std::string expanded(const std::string& source, bool not_send = false) {
  auto f = testing::fixture(source);
  std::optional<annotated::Item> item = f->parse(&annotated::parse_annotated_item);
  if (!item) return "parse error: " + f->error;
  args::Args args;
  args.not_send = not_send;
  Status status = expand(*item, args, f->lexed.map);
  if (!status.ok()) return "expand error: " + status.error().message;
  token::TokenSink out;
  annotated::print(*item, out);
  return testing::token_texts(out.finish());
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

TEST(TransformSig, OutputLifetimesTakeTheSpanOfTheirReference) {
  auto f = testing::fixture("impl Tr for S { async fn f(&self) -> Option<&str> { None } }");
  std::optional<annotated::Item> item = f->parse(&annotated::parse_annotated_item);
  ASSERT_TRUE(item.has_value()) << f->error;
  auto& fn = syntax::cast<syntax::ItemFn>(*item->impl_item->items[0]);
  ASSERT_TRUE(transform_sig(Context::make_impl(*item->impl_item, NameSet()), fn.sig, true, false,
                            FutureTraits{}, f->lexed.map)
                  .ok());
  token::TokenStream out = syntax::to_tokens(*fn.sig.output.ty);
  const token::TokenBuffer& b = out.buffer();
  std::string named;
  for (uint32_t i = out.begin_index(); i + 1 < out.end_index(); ++i) {
    if (b.entries[i].kind == token::TokenKind::Punct && b.entries[i].ch == '\'' &&
        b.text_of(b.entries[i + 1]) == "life0") {
      named += f->at(b.entries[i].span) + " ";
    }
  }
  // `&'life0 str` at the `&` of `&str`.
  EXPECT_EQ(named, "1:45 ");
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
  // `Box` and the async block are at the body's span.
  token::TokenStream out = syntax::to_tokens(*fn.block);
  const token::TokenBuffer& b = out.buffer();
  EXPECT_EQ(b.text_of(b.entries[1]), "Box");
  EXPECT_EQ(b.entries[1].span, before.span);
}

// The receiver's `__self` is located at the `self` it stands for, and
// resolved at the mixed site only where the body names a `__self` of its
// own (in code or in macro tokens), which it must not meet. Elsewhere it is
// the user's `self` renamed, so that the compiler joins `self.x` into one
// span of the user's when it reports an error there.
TEST(TransformBlock, ReceiverIsHygienicOnlyWhereTheBodyNamesItsName) {
  struct Case {
    const char* body;
    bool mixed_site;
  };
  for (const Case& c :
       {Case{"self.0", false}, Case{"m!(self.0)", false},
        Case{"let __self = 1; self.0 + __self", true}, Case{"m!(__self); self.0", true}}) {
    SCOPED_TRACE(c.body);
    std::string text =
        std::string("impl Tr for S {\n  async fn f(&self) -> u8 { ") + c.body + " }\n}";
    auto f = testing::fixture(text);
    std::optional<annotated::Item> item = f->parse(&annotated::parse_annotated_item);
    ASSERT_TRUE(item.has_value()) << f->error;
    auto& fn = syntax::cast<syntax::ItemFn>(*item->impl_item->items[0]);
    ASSERT_TRUE(transform_block(Context::make_impl(*item->impl_item, NameSet()), fn.sig, *fn.block,
                                f->lexed.map)
                    .ok());
    token::TokenStream out = syntax::to_tokens(*fn.block);
    const token::TokenBuffer& b = out.buffer();
    // The binding at the receiver, and the use at the body's one `self`
    // (the body starts at column 29).
    std::string body = c.body;
    size_t self_at = body.find("self.");
    std::string use = "2:" + std::to_string(29 + self_at);
    std::vector<std::string> renamed;
    for (uint32_t i = out.begin_index(); i < out.end_index(); ++i) {
      const token::TokenEntry& e = b.entries[i];
      if (e.kind != token::TokenKind::Ident || b.text_of(e) != "__self") continue;
      std::string at = f->at(e.span);
      if (at == "2:15" || at == use) {
        EXPECT_EQ(e.span.is_mixed_site(), c.mixed_site) << at;
        renamed.push_back(at);
      }
    }
    EXPECT_EQ(renamed, (std::vector<std::string>{"2:15", use}));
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
  ASSERT_TRUE(expand(*item, args::Args{}, host).ok());
  token::TokenSink out;
  annotated::print(*item, out);
  EXPECT_TRUE(token::same_tokens(out.finish(), tokens));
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

// The user's `expect`s on a rewritten function, on its item and under
// `cfg_attr` become `allow`s, those of its parameters too, but on the
// bindings only those of Clippy's lints; other attributes, `expect` in a `cfg_attr`'s
// predicate or arguments and the expectations of an item with no `async fn`
// stay as written.
TEST(Expand, ExpectationsOfRewrittenCodeBecomeAllowances) {
  struct Case {
    const char* source;
    std::vector<const char*> attributes;  // in the expansion, in this order
    size_t expects_left;                  // `expect`s in the expansion
  };
  const Case cases[] = {
      {"#[expect(x)] trait T { #![expect(y)] #[expect(z, reason = \"r\")] async fn f(&self); }",
       {"#[allow(x)]", "#![allow(y)]", "#[allow(z, reason = \"r\")]", "#[must_use]"},
       0},
      {"trait T { #[cfg_attr(all(expect), expect(a), inline, cfg_attr(b, expect(c)), "
       "doc = \"expect\")] async fn f(&self); }",
       {"#[cfg_attr(all(expect), allow(a), inline, cfg_attr(b, allow(c)), doc = \"expect\")]"},
       2},
      {"impl T for S { #[expect(a)] #[r#expect(b)] #[lint::expect(c)] async fn f(&self) { "
       "#![expect(d)] } }",
       {"#[allow(a)]", "#[r#expect(b)]", "#[lint::expect(c)]", "#![allow(d)]"},
       2},
      {"impl T for S { #![expect(a)] #[expect(b)] async fn f(&self); }",
       {"#![allow(a)]", "#[allow(b)]"},
       0},
      // A parameter's: an allowance on the parameter, moved into the
      // future; on the binding, an expectation of a compiler lint still.
      {"impl T for S { async fn f(&self, #[expect(unused_mut)] mut a: u8, "
       "#[expect(clippy::x)] ref b: u8, #[cfg_attr(p, expect(unused), expect(clippy::y))] c: u8) "
       "{} }",
       {"#[allow(unused_mut)] a: u8", "#[allow(clippy::x)] b: u8",
        "#[cfg_attr(p, allow(unused), allow(clippy::y))] c: u8", "#[expect(unused_mut)] let mut a",
        "#[allow(clippy::x)] let ref b", "#[cfg_attr(p, expect(unused), allow(clippy::y))] let c"},
       2},
      {"#[expect(x)] trait T { #![expect(y)] #[expect(z)] fn f(&self); }",
       {"#[expect(x)]", "#![expect(y)]", "#[expect(z)]"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string out = expanded(c.source);
    size_t at = 0;
    for (const char* attribute : c.attributes) {
      at = out.find(testing::canonical(attribute), at);
      EXPECT_NE(at, std::string::npos) << attribute << " in " << out;
    }
    size_t expects = 0;
    for (size_t i = out.find("expect"); i != std::string::npos; i = out.find("expect", i + 1)) {
      ++expects;
    }
    EXPECT_EQ(expects, c.expects_left) << out;
  }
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
