#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "src/testing/syntax_dump.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/syntax/visit.h"
#include "src/testing/big_stack.h"
#include "src/testing/syntax_outline.h"
#include "src/testing/testing.h"

namespace cm::syntax {
namespace {

using testing::describe_error;
using testing::lex_for_test;
using testing::Lexed;

// Printing gave back the parsed tokens: the same texts, spacing,
// delimiters and spans.
void expect_printed_as_lexed(const TokenStream& printed, const TokenStream& lexed) {
  EXPECT_EQ(token::to_string(printed), token::to_string(lexed));
  ASSERT_TRUE(token::same_tokens(printed, lexed));
  ASSERT_EQ(printed.entry_count(), lexed.entry_count());
  for (uint32_t i = 0; i < printed.entry_count(); ++i) {
    EXPECT_EQ(printed.buffer().entries[printed.begin_index() + i].span.id(),
              lexed.buffer().entries[lexed.begin_index() + i].span.id())
        << "span of token " << i;
  }
}

// The dump of `source` parsed whole as an expression, after checking that
// it prints back to its tokens; "error: MESSAGE @ line:column" when it does
// not parse.
// With `outlines`, its outline is added there.
std::string expr_dump(const std::string& source, testing::OutlineFile* outlines = nullptr) {
  Lexed lexed = lex_for_test(source);
  Result<Box<Expr>> e = parse_all(lexed.tokens, parse_expr);
  if (!e.ok()) return "error: " + describe_error(e.error(), lexed.map);
  expect_printed_as_lexed(to_tokens(**e), lexed.tokens);
  if (outlines != nullptr) outlines->add_node(source, **e);
  return dump(**e);
}

const char* stmt_kind(const Stmt& s) {
  switch (s.kind) {
    case StmtKind::Local:
      return "let";
    case StmtKind::Item:
      return "item";
    case StmtKind::Expr:
      return "expr";
    case StmtKind::Macro:
      return "mac";
    case StmtKind::Empty:
      return "empty";
  }
  return "?";
}

// The statements of `source` parsed as a block body, each as `kind:dump`,
// separated by " ;; ", after checking that they print back to the tokens.
std::string stmts_dump(const std::string& source, testing::OutlineFile* outlines = nullptr) {
  Lexed lexed = lex_for_test(source);
  Result<List<Box<Stmt>>> stmts = parse_all(lexed.tokens, parse_stmts);
  if (!stmts.ok()) return "error: " + describe_error(stmts.error(), lexed.map);
  if (outlines != nullptr) outlines->add_node(source, *stmts);
  TokenSink sink;
  std::string out;
  for (const Box<Stmt>& s : *stmts) {
    print(*s, sink);
    if (!out.empty()) out += " ;; ";
    out += std::string(stmt_kind(*s)) + ":" + dump(*s);
  }
  expect_printed_as_lexed(sink.finish(), lexed.tokens);
  return out;
}

struct Case {
  const char* source;
  const char* dump;
};

// Every expression form, and the token runs that are easy to get wrong.
constexpr Case kExprCases[] = {
    // Literals and paths. `true` and `false` are paths.
    {"1", "1"},
    {"1.5e3f64", "1.5e3f64"},
    {"\"s\" ", "\"s\""},
    {"b'x'", "b'x'"},
    {"c\"s\"", "c\"s\""},
    {"true", "true"},
    {"a::b::<T>::c", "a::b::< T >::c"},
    {"::std::mem::swap", "::std::mem::swap"},
    {"<Vec<T> as IntoIterator>::into_iter", "< Vec < T > as IntoIterator >::into_iter"},
    {"<T>::default()", "(< T >::default())"},
    {"Vec::()", "Vec::()"},
    {"Self::new()", "(Self::new())"},
    {"r#match", "r#match"},
    {"_", "_"},
    // Postfix chains.
    {"x.f::<T, U>(1, 2,)", "(x . f::< T, U >(1, 2))"},
    {"x.0", "(x . 0)"},
    {"x.0.1", "(x . 0.1)"},
    {"x.0.1.2", "((x . 0.1) . 2)"},
    {"1.0.0", "(1.0 . 0)"},
    // A tuple index that the lexer reads with the dot after it (`0.`) takes
    // the next member, whatever it is.
    {"s.0. len()", "((s . 0.) . len())"},
    {"s.0.\n  len()", "((s . 0.) . len())"},
    {"s.0. 1", "((s . 0.) . 1)"},
    {"s.0. 1. x", "(((s . 0.) . 1.) . x)"},
    {"s.0. await", "((s . 0.) . await)"},
    {"x.1e3", "(x . 1e3)"},
    // Suffixes rustc only warns of when a macro made them.
    {"x.0usize.1u32", "((x . 0usize) . 1u32)"},
    {"x.self.Self", "((x . self) . Self)"},
    {"x.await", "(x . await)"},
    {"x.r#await", "(x . r#await)"},
    {"f()?.g", "(((f()) ?) . g)"},
    {"(a.f)()", "((a . f)())"},
    {"x[1][2]", "((x[1])[2])"},
    {"a.b.c()", "((a . b) . c())"},
    // Prefix operators.
    {"-x", "(- x)"},
    {"!*x", "(! (* x))"},
    {"&mut x", "(&mut x)"},
    {"&&x", "(& (& x))"},
    {"&&mut x", "(& (&mut x))"},
    {"& &x", "(& (& x))"},
    {"&raw const x", "(&raw const x)"},
    {"&raw mut x.f", "(&raw mut (x . f))"},
    {"&raw", "(& raw)"},
    {"&raw.f", "(& (raw . f))"},
    {"-x?", "(- (x ?))"},
    // Binary operators from their runs of joint punctuation.
    {"a && b || c", "((a && b) || c)"},
    {"a & &b", "(a & (& b))"},
    {"a | |b| b", "(a | (|b| b))"},
    {"a<<b>>c", "((a << b) >> c)"},
    {"a <= b", "(a <= b)"},
    {"a >= b", "(a >= b)"},
    {"a != b", "(a != b)"},
    {"a < -b", "(a < (- b))"},
    {"x as u8 as i64", "((x as u8) as i64)"},
    {"x as u8 > y", "((x as u8) > y)"},
    {"&x as *const T", "((& x) as *const T)"},
    // Assignment, right-associative, and every compound operator.
    {"a = b = c", "(a = (b = c))"},
    {"a += b -= c", "(a += (b -= c))"},
    {"a *= 1", "(a *= 1)"},
    {"a /= 1", "(a /= 1)"},
    {"a %= 1", "(a %= 1)"},
    {"a ^= 1", "(a ^= 1)"},
    {"a &= 1", "(a &= 1)"},
    {"a |= 1", "(a |= 1)"},
    {"a <<= 1", "(a <<= 1)"},
    {"a >>= 1", "(a >>= 1)"},
    {"a = 1..2", "(a = (1 .. 2))"},
    {"(a, _) = t", "((a, _) = t)"},
    // Ranges.
    {"..", "(..)"},
    {"a..", "(a ..)"},
    {"..b", "(.. b)"},
    {"a..b", "(a .. b)"},
    {"..=b", "(..= b)"},
    {"a..=b", "(a ..= b)"},
    {"a || b..c || d", "((a || b) .. (c || d))"},
    {"&..", "(& (..))"},
    {"x[..]", "(x[(..)])"},
    {"f(a..)", "(f((a ..)))"},
    // Jumps.
    {"return", "(return)"},
    {"return x = 1", "(return (x = 1))"},
    {"break 'a", "(break 'a)"},
    {"break 'a x + 1", "(break 'a (x + 1))"},
    {"continue 'a", "(continue 'a)"},
    {"yield 1", "(yield 1)"},
    {"(return, break)", "((return), (break))"},
    // Closures.
    {"|| x", "(|| x)"},
    {"| | x", "(|| x)"},
    {"|x| x + 1", "(|x| (x + 1))"},
    {"|x: u8, (a, b): (u8, u8), #[a] _| -> u8 { x }",
     "(|x: u8, (a, b): (u8, u8), #[a] _| -> u8 { x })"},
    {"|a||b| a", "(|a| (|b| a))"},
    {"|| || || x", "(|| (|| (|| x)))"},
    {"move |x| x", "(move |x| x)"},
    {"async || 1", "(async || 1)"},
    {"async move |x| x", "(async move |x| x)"},
    {"static move || 1", "(static move || 1)"},
    {"for<'a> |x: &'a u8| -> &'a u8 { x }", "(for < 'a > |x: &'a u8| -> &'a u8 { x })"},
    {"|&x, [a, ..]| x", "(|(& x), [a, ..]| x)"},
    {"|| -> u8 { 1 }()", "((|| -> u8 { 1 })())"},
    {"|| -> u8 { 1 } + 1", "((|| -> u8 { 1 }) + 1)"},
    // Blocks and block-like expressions.
    {"{}", "{}"},
    {"{ #![allow(x)] a; b }", "{ #![allow(x)] a; b }"},
    {"'a: { break 'a 1 }", "'a: { (break 'a 1) }"},
    {"unsafe { f() }", "unsafe { (f()) }"},
    {"async { 1 }", "async { 1 }"},
    {"async move { x.await }", "async move { (x . await) }"},
    {"const { 1 + 1 }", "const { (1 + 1) }"},
    {"try { x? }", "try { (x ?) }"},
    {"if a { 1 } else if b { 2 } else { 3 }", "if a { 1 } else if b { 2 } else { 3 }"},
    {"if let Some(x) = y { x } else { 0 }", "if (let Some(x) = y) { x } else { 0 }"},
    {"loop { break }", "loop { (break) }"},
    {"'outer: loop { continue 'outer; }", "'outer: loop { (continue 'outer); }"},
    {"while i < 10 { i += 1 }", "while (i < 10) { (i += 1) }"},
    {"while let Some(x) = it.next() {}", "while (let Some(x) = (it . next())) {}"},
    {"'a: for (i, x) in v.iter().enumerate() {}",
     "'a: for (i, x) in ((v . iter()) . enumerate()) {}"},
    {"for A | B in x {}", "for (A | B) in x {}"},
    {"match x { #![a] }", "match x { #![a] }"},
    {"match x { A | B if c => 1, #[a] _ => {} }", "match x { (A | B) if c => 1, #[a] _ => {}, }"},
    {"match x { _ => {} - 1 => {} }", "match x { _ => {}, (- 1) => {}, }"},
    {"match x { _ => if a {} else {} 2 => 3, }", "match x { _ => if a {} else {}, 2 => 3, }"},
    {"match x { | A | B => 1 }", "match x { (| A | B) => 1, }"},
    {"match x { S { a } => a.f(), }", "match x { S { a } => (a . f()), }"},
    // Let chains: `let` binds its scrutinee tighter than `&&` and `||`.
    {"if let Some(x) = a && let Some(y) = b && x > y {}",
     "if (((let Some(x) = a) && (let Some(y) = b)) && (x > y)) {}"},
    {"if let A = a == b && c {}", "if ((let A = (a == b)) && c) {}"},
    {"if let A = a || b {}", "error: `||` operators are not supported in let chain conditions @ 1:14"},
    {"if let A | B = x {}", "if (let (A | B) = x) {}"},
    // Struct literals.
    {"S {}", "S {}"},
    {"S { a, b: 1, ..c }", "S { a, b: 1, ..c }"},
    {"S { a, .. }", "S { a, .. }"},
    {"S { 0: x, 1: y }", "S { 0: x, 1: y }"},
    {"S { #[cfg(x)] a: 1 }", "S { #[cfg(x)] a: 1 }"},
    {"a::S::<T> { a }", "a::S::< T > { a }"},
    {"<S as T>::A { a: 1 }", "< S as T >::A { a: 1 }"},
    {"S { a: S { b } }.a", "(S { a: S { b } } . a)"},
    // Tuples, arrays, parentheses.
    {"()", "()"},
    {"(a)", "a"},
    {"(a,)", "(a,)"},
    {"(a, b)", "(a, b)"},
    {"[]", "[]"},
    {"[a, b,]", "[a, b]"},
    {"[0u8; N * 2]", "[0u8; (N * 2)]"},
    // Macro invocations.
    {"m!()", "m!()"},
    {"vec![1, 2]", "vec![1, 2]"},
    {"a::m! { x }", "a::m!{x}"},
    {"m!(x).f()", "(m!(x) . f())"},
    {"m !(x)", "m!(x)"},
    // Attributes on expressions belong to the prefix expression.
    {"#[a] x", "#[a] x"},
    {"#[a] x + y", "(#[a] x + y)"},
    {"#[a] x.f()", "#[a] (x . f())"},
    {"x + #[a] y", "(x + #[a] y)"},
    {"#[a] #[b] -x", "#[a] #[b] (- x)"},
    // Unstable syntax kept whole; `box` expressions are gone from the language.
    {"box x", "error: `box` expressions have been removed from the language: use `Box::new` @ 1:1"},
    {"become f(x)", "(verbatim become f(x))"},
    {"gen move { yield 1; }", "(verbatim gen move {yield 1;})"},
    // Contextual keywords are identifiers where nothing else fits.
    {"async", "async"},
    {"try", "try"},
    {"union.x", "(union . x)"},
    {"gen {}", "gen {}"},
    {"dyn + raw", "(dyn + raw)"},
    {"try!(x)", "try!(x)"},
};

TEST(ParseExpr, PrintsBackAndDumpsEachForm) {
  testing::OutlineFile outlines("exprs");
  for (const Case& c : kExprCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(expr_dump(c.source, &outlines), c.dump);
  }
}

// Invisible groups (macro_rules! captures) hold an expression, or, when
// their tokens are no expression, stay tokens.
TEST(ParseExpr, InvisibleGroups) {
  // The lexer cannot make invisible groups; build them with a sink.
  Lexed inner = lex_for_test("a + b");
  TokenSink sink;
  sink.open(Delimiter::None, Span());
  sink.append(inner.tokens);
  sink.close();
  Lexed star = lex_for_test("* 2");
  sink.append(star.tokens);
  TokenStream tokens = sink.finish();
  Result<Box<Expr>> e = parse_all(tokens, parse_expr);
  ASSERT_TRUE(e.ok()) << e.error().message;
  EXPECT_EQ(dump(**e), "((group (a + b)) * 2)");
  expect_printed_as_lexed(to_tokens(**e), tokens);

  Lexed item = lex_for_test("fn f() {}");
  TokenSink stmts;
  stmts.open(Delimiter::None, Span());
  stmts.append(item.tokens);
  stmts.close();
  stmts.open(Delimiter::None, Span());
  stmts.append(lex_for_test("{}").tokens);
  stmts.close();
  stmts.append(lex_for_test("x").tokens);
  TokenStream body = stmts.finish();
  Result<List<Box<Stmt>>> s = parse_all(body, parse_stmts);
  ASSERT_TRUE(s.ok()) << s.error().message;
  ASSERT_EQ(s->size(), 3u);
  EXPECT_EQ(stmt_kind(*(*s)[0]), std::string("item"));
  EXPECT_EQ(dump(*(*s)[1]), "(group {})");
  EXPECT_EQ(dump(*(*s)[2]), "x");

  // `$s:stmt` captures: a `let` in a group is a whole statement.
  TokenSink lets;
  for (const char* text : {"let x = 1", "let y = 2"}) {
    lets.open(Delimiter::None, Span());
    lets.append(lex_for_test(text).tokens);
    lets.close();
  }
  TokenStream let_body = lets.finish();
  Result<List<Box<Stmt>>> l = parse_all(let_body, parse_stmts);
  ASSERT_TRUE(l.ok()) << l.error().message;
  ASSERT_EQ(l->size(), 2u);
  EXPECT_EQ(dump(*(*l)[0]), "(group (let x = 1))");
}

// Statement boundaries as rustc draws them: a block-like expression at the
// start of a statement ends it, unless `.` or `?` follows; a macro
// invocation in braces likewise; the last expression without `;` is the
// block's value.
constexpr Case kStmtCases[] = {
    {"if c {} - 1", "expr:if c {} ;; expr:(- 1)"},
    {"if c {} else {} - 1;", "expr:if c {} else {} ;; expr:(- 1);"},
    {"match x {} [1]", "expr:match x {} ;; expr:[1]"},
    {"match x {} (1)", "expr:match x {} ;; expr:1"},
    {"match x {}.unwrap();", "expr:(match x {} . unwrap());"},
    {"match x { _ => y }?;", "expr:(match x { _ => y, } ?);"},
    {"{ 1 }.to_string() + \"a\";", "expr:(({ 1 } . to_string()) + \"a\");"},
    {"{} *x = 1;", "expr:{} ;; expr:((* x) = 1);"},
    {"unsafe {} - 1", "expr:unsafe {} ;; expr:(- 1)"},
    {"const {} - 1", "expr:const {} ;; expr:(- 1)"},
    {"'a: {} - 1", "expr:'a: {} ;; expr:(- 1)"},
    {"loop {} x", "expr:loop {} ;; expr:x"},
    {"while c {} for x in y {} 'a: loop {}",
     "expr:while c {} ;; expr:for x in y {} ;; expr:'a: loop {}"},
    {"try {} - 1", "expr:try {} ;; expr:(- 1)"},
    {"if a {}; b", "expr:if a {}; ;; expr:b"},
    // An async block, a closure and a struct literal are no block-like
    // statements.
    {"async {} - 1;", "expr:(async {} - 1);"},
    {"|| {} - 1;", "expr:(|| ({} - 1));"},
    {"S {} - 1", "expr:(S {} - 1)"},
    // Outside the statement's first operand, block-like expressions are
    // operands like any other.
    {"x = if c { 1 } else { 2 } + 3;", "expr:(x = (if c { 1 } else { 2 } + 3));"},
    {"-{ 1 }[0];", "expr:(- ({ 1 }[0]));"},
    {"return {} - 1", "expr:(return ({} - 1))"},
    // Macro invocations.
    {"m!(a); m![b]; m!{c} - 1", "mac:m!(a); ;; mac:m![b]; ;; mac:m!{c} ;; expr:(- 1)"},
    {"m! {} m!()", "mac:m!{} ;; mac:m!()"},
    {"m!{}; x", "mac:m!{}; ;; expr:x"},
    {"m!(a).f(); m!{}.g()", "expr:(m!(a) . f()); ;; expr:(m!{} . g())"},
    {"m!{}?;", "expr:(m!{} ?);"},
    {"m![1][0]", "expr:(m![1][0])"},
    {"m!(1) + 1", "expr:(m!(1) + 1)"},
    {"a::b!(x);", "mac:a::b!(x);"},
    {"#[a] m!();", "mac:#[a] m!();"},
    {"macro_rules! m { () => {} }", "item:macro_rules! m {() => {}}"},
    // Let statements.
    {"let x;", "let:let x;"},
    {"let x: u8;", "let:let x: u8;"},
    {"let (a, b): (u8, u8) = t;", "let:let (a, b): (u8, u8) = t;"},
    {"let Some(x) = y else { return };", "let:let Some(x) = y else { (return) };"},
    {"let x = a else { panic!() };", "let:let x = a else { panic!() };"},
    {"let A | B = x;", "error: `let` bindings require top-level or-patterns in parentheses @ 1:5"},
    {"let | A = x;", "error: `let` bindings require top-level or-patterns in parentheses @ 1:5"},
    {"let (A | B) = x;", "let:let (A | B) = x;"},
    {"#[cfg(x)] let x = 1;", "let:#[cfg(x)] let x = 1;"},
    // Items, empty statements, attributes.
    {"fn f() {} struct S; x", "item:fn f() {} ;; item:struct S; ;; expr:x"},
    {"use a::b; impl S {} const X: u8 = 1;",
     "item:use a::b; ;; item:impl S {} ;; item:const X: u8 = 1;"},
    {"; ;", "empty:; ;; empty:;"},
    {"#[a] x + y;", "expr:(#[a] x + y);"},
    {"#[a] if c {} x", "expr:#[a] if c {} ;; expr:x"},
    {"x; y", "expr:x; ;; expr:y"},
    {"union U { a: u8 } union.f();", "item:union U {a: u8} ;; expr:(union . f());"},
    {"static || 1;", "expr:(static || 1);"},
    {"unsafe fn f() {} unsafe {}", "item:unsafe fn f() {} ;; expr:unsafe {}"},
    {"async fn f() {} async {}", "item:async fn f() {} ;; expr:async {}"},
    // The struct-literal restriction in the heads of `if`, `while`,
    // `match` and `for`, lifted by any delimiter.
    {"if x == S {} {}", "expr:if (x == S) {} ;; expr:{}"},
    {"match s {}", "expr:match s {}"},
    {"while S {} {}", "expr:while S {} ;; expr:{}"},
    {"for x in S {} {}", "expr:for x in S {} ;; expr:{}"},
    {"if (S {}) == x {}", "expr:if (S {} == x) {}"},
    {"match (S { a: 1 }) {}", "expr:match S { a: 1 } {}"},
    {"if f(S {}) {}", "expr:if (f(S {})) {}"},
    {"if [S {}] == x {}", "expr:if ([S {}] == x) {}"},
    {"if { S {} } == x {}", "expr:if ({ S {} } == x) {}"},
    {"if let S { a } = S { a } {}", "expr:if (let S { a } = S) { a } ;; expr:{}"},
    {"if x == S { a: 1 } {}", "error: expected `;` @ 1:14"},
    {"if || S {} {}", "expr:if (|| S) {} ;; expr:{}"},
    {"if match x { _ => S {} } {}", "expr:if match x { _ => S {}, } {}"},
    {"for x in 0.. {}", "expr:for x in (0 ..) {}"},
    {"while x.f(S {}) {}", "expr:while (x . f(S {})) {}"},
    // `return` and `break` values take struct literals again, as in rustc.
    {"if return S {} {}", "expr:if (return S {}) {}"},
    {"loop { if break {} }", "expr:loop { if (break) {} }"},
};

TEST(ParseStmts, BoundariesAndKinds) {
  testing::OutlineFile outlines("stmts");
  for (const Case& c : kStmtCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(stmts_dump(c.source, &outlines), c.dump);
  }
}

TEST(ParseBlock, ReadsInnerAttributesAndStatements) {
  Lexed lexed = lex_for_test("{ #![a] let x = 1; x }");
  Result<Block> b = parse_all(lexed.tokens, parse_block);
  ASSERT_TRUE(b.ok()) << b.error().message;
  EXPECT_EQ(dump(*b), "{ #![a] let x = 1; x }");
  ASSERT_EQ(b->stmts.size(), 2u);
  EXPECT_FALSE(cast<StmtExpr>(*b->stmts[1]).semi.has_value());
  expect_printed_as_lexed(to_tokens(*b), lexed.tokens);
}

// Errors: the message and where it points.
struct ErrorCase {
  const char* source;
  bool statements;  // parse with parse_stmts, else parse_expr
  const char* error;
};

constexpr ErrorCase kErrorCases[] = {
    // At the end of the input an error points at the call site (0:0).
    {"1 +", false, "unexpected end of input, expected expression @ 0:0"},
    {"1 + ;", false, "expected expression @ 1:5"},
    {"a < b < c", false, "comparison operators cannot be chained @ 1:7"},
    {"a == b != c", false, "comparison operators cannot be chained @ 1:8"},
    {"a < b + c > d", false, "comparison operators cannot be chained @ 1:11"},
    {"a..b..c", false, "unexpected token @ 1:5"},
    {"if x {} else", false, "unexpected end of input, expected `{` or `if` @ 0:0"},
    {"if x {} else y", false, "expected `{` or `if` @ 1:14"},
    {"if x y", false, "expected `{` @ 1:6"},
    {"match x { a => }", false, "unexpected end of input, expected expression @ 1:16"},
    {"match x { a }", false, "unexpected end of input, expected `=>` @ 1:13"},
    {"match x { a => 1 b => 2 }", false, "expected `,` @ 1:18"},
    {"match x { a => b c => d }", false, "expected `,` @ 1:18"},
    {"match x { _ => async {} 1 => 2 }", false, "expected `,` @ 1:25"},
    {"|x| ", false, "unexpected end of input, expected expression @ 0:0"},
    {"|x y| x", false, "expected `,` or `|` @ 1:4"},
    {"f(a b)", false, "expected `,` or `)` @ 1:5"},
    {"(a b)", false, "expected `,` or `)` @ 1:4"},
    {"[a b]", false, "expected `,` or `]` @ 1:4"},
    {"x[a b]", false, "expected `]` @ 1:5"},
    {"x.", false, "unexpected end of input, expected identifier @ 0:0"},
    {"x.f::(1)", false, "expected `<` @ 1:6"},
    // What rustc's parser refuses.
    {"x.0u8", false, "suffixes on a tuple index are invalid @ 1:3"},
    {"x.1e+3", false, "unexpected token: `1e+3` @ 1:3"},
    {"x.0.", false, "unexpected end of input, expected identifier @ 0:0"},
    {"x.0.?", false, "expected identifier @ 1:5"},
    {"x.fn", false, "expected identifier, found keyword `fn` @ 1:3"},
    {"x.box()", false, "expected identifier, found reserved keyword `box` @ 1:3"},
    {"S { fn: 1 }", false, "expected identifier, found keyword `fn` @ 1:5"},
    {"S { 0u8: 1 }", false, "suffixes on a tuple index are invalid @ 1:5"},
    {"true::a", false, "unexpected token @ 1:5"},
    {"a::true", false, "unexpected token @ 1:2"},
    {"..a = b", false, "unexpected `=` after a range @ 1:5"},
    {"a..b += c", false, "unexpected `+=` after a range @ 1:6"},
    {"x<-1", false, "unexpected token @ 1:2"},
    {"|| let x = 1", false, "expected expression, found `let` statement @ 1:4"},
    {"(let x = 1)", false, "expected expression, found `let` statement @ 1:2"},
    {"if !let x = 1 {}", false, "expected expression, found `let` statement @ 1:5"},
    {"if a || let x = 1 {}", false, "expected expression, found `let` statement @ 1:9"},
    {"if x == let y = 1 {}", false, "expected expression, found `let` statement @ 1:9"},
    {"if let x = a .. {}", false, "expected expression, found `let` statement @ 1:4"},
    {"if let x = a = b {}", false, "expected expression, found `let` statement @ 1:4"},
    {"if let x = 1 && b || c {}", false,
     "`||` operators are not supported in let chain conditions @ 1:19"},
    {"x.f::<T>", false, "unexpected end of input, expected `(` @ 0:0"},
    {"S { a b }", false, "expected `,` or `}` @ 1:7"},
    {"S { ..a, }", false, "expected `}` @ 1:8"},
    {"S { 0 }", false, "unexpected end of input, expected `:` @ 1:7"},
    {"'a: x", false, "expected one of: `while`, `for`, `loop`, `{` @ 1:5"},
    {"'a", false, "expected expression @ 1:1"},
    {"unsafe x", false, "expected `{` @ 1:8"},
    {"for x y {}", false, "expected `in` @ 1:7"},
    {"if let x + 1 {}", false, "expected `=` @ 1:10"},
    {"a..=", false, "unexpected end of input, expected expression @ 0:0"},
    {"fn", false, "expected expression @ 1:1"},
    {"let = 1;", true, "expected pattern @ 1:5"},
    {"let x = 1", true, "unexpected end of input, expected `;` @ 0:0"},
    {"let x = 1 y", true, "expected `;` @ 1:11"},
    {"x y", true, "expected `;` @ 1:3"},
    {"m!(a) b", true, "expected `;` @ 1:7"},
    {"#![a] x", true, "expected expression @ 1:1"},
    {"let x: = 1;", true, "expected type @ 1:8"},
};

TEST(ParseExpr, ReportsErrors) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.source);
    std::string got = c.statements ? stmts_dump(c.source) : expr_dump(c.source);
    EXPECT_EQ(got, std::string("error: ") + c.error);
  }
}

// Errors inside a group point at its closing delimiter at the end.
TEST(ParseExpr, EndOfGroupErrorsPointAtTheClosingDelimiter) {
  EXPECT_EQ(expr_dump("f(1 +)"), "error: unexpected end of input, expected expression @ 1:6");
  EXPECT_EQ(stmts_dump("{ let x = 1 }"), "error: unexpected end of input, expected `;` @ 1:13");
}

// The precedence table, read by the parser. The same rows compiled by
// rustc are tests/precedence.rs.
struct PrecedenceRow {
  std::string expression;
  std::string reading;
};

std::vector<PrecedenceRow> precedence_rows() {
  std::vector<PrecedenceRow> rows;
  std::istringstream text(testing::read_file(CM_SOURCE_DIR "/src/syntax/testdata/precedence.txt"));
  std::string line;
  auto trim = [](std::string s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  while (std::getline(text, line)) {
    line = trim(line);
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    size_t sep = line.find(" @@ ");
    if (sep == std::string::npos) {
      ADD_FAILURE() << "a row without ` @@ `: " << line;
      continue;
    }
    rows.push_back({trim(line.substr(0, sep)), trim(line.substr(sep + 4))});
  }
  return rows;
}

TEST(ParseExpr, PrecedenceTable) {
  std::vector<PrecedenceRow> rows = precedence_rows();
  ASSERT_FALSE(rows.empty());
  for (const PrecedenceRow& row : rows) {
    SCOPED_TRACE(row.expression);
    EXPECT_EQ(expr_dump(row.expression), row.reading);
    // The reading is itself an expression with the same tree.
    EXPECT_EQ(expr_dump(row.reading), row.reading);
  }
}

// tests/precedence.rs is gen_precedence.py's rendering of the table.
TEST(ParseExpr, PrecedenceRustTestIsGenerated) {
  std::string expected =
      "// Generated from src/syntax/testdata/precedence.txt by\n"
      "// src/syntax/testdata/gen_precedence.py; do not edit.\n"
      "//\n"
      "// Every row is an expression and the fully parenthesized reading that the\n"
      "// engine's parser gives it. The compiler evaluates both: a reading that\n"
      "// groups differently from rustc's gives another value or does not compile.\n"
      "#![allow(unused_parens, unused_braces, unused_unsafe, unused_assignments, unused_labels)]\n"
      "#![allow(unused_must_use)]\n"
      "#![allow(clippy::all)]\n"
      "\n"
      "#[test]\n"
      "fn parenthesized_readings_evaluate_like_the_expressions() {\n";
  for (const PrecedenceRow& row : precedence_rows()) {
    expected += "    assert_eq!(" + row.expression + ", " + row.reading + ");\n";
  }
  expected += "}\n";
  EXPECT_EQ(testing::read_file(CM_SOURCE_DIR "/tests/precedence.rs"), expected)
      << "tests/precedence.rs is out of date: run python3 src/syntax/testdata/gen_precedence.py";
}

// Nesting: one level per nested parenthesis, prefix operator, block or
// closure; past kMaxDepth the parse fails at the token that crosses the
// limit instead of overflowing the stack.
std::string repeat(const std::string& s, uint32_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (uint32_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string depth_message() {
  return "nesting exceeds the limit of " + std::to_string(kMaxDepth) + " levels";
}

std::string parse_error_of(const std::string& source, bool statements) {
  Lexed lexed = lex_for_test(source);
  if (statements) {
    Result<List<Box<Stmt>>> s = parse_all(lexed.tokens, parse_stmts);
    return s.ok() ? "ok" : describe_error(s.error(), lexed.map);
  }
  Result<Box<Expr>> e = parse_all(lexed.tokens, parse_expr);
  return e.ok() ? "ok" : describe_error(e.error(), lexed.map);
}

// Each level of nesting takes one to two kilobytes of stack (more under
// the sanitizers), so these run on a stack the size of the one the adapter
// gives the engine for deep input.
constexpr size_t kEngineStack = size_t{256} << 20;

void nesting_limit();

TEST(ParseExpr, NestingLimit) {
  testing::run_with_big_stack(kEngineStack, [] { nesting_limit(); });
}

void nesting_limit() {
  const uint32_t n = kMaxDepth;
  const std::string at = " @ 1:";
  struct DepthCase {
    std::string under;     // nested just below the limit
    std::string over;      // one level more
    std::string position;  // where `over` fails
  };
  std::vector<DepthCase> cases = {
      // The outermost expression is level 1, each parenthesis one more.
      {repeat("(", n - 1) + "x" + repeat(")", n - 1), repeat("(", n) + "x" + repeat(")", n),
       std::to_string(n + 1)},
      {repeat("!", n - 1) + "x", repeat("!", n) + "x", std::to_string(n)},
      {repeat("&", n - 1) + "x", repeat("&", n) + "x", std::to_string(n)},
      {repeat("-", n - 1) + "x", repeat("-", n) + "x", std::to_string(n)},
      // `|| ` is three characters; each closure's body is a level.
      {repeat("|| ", n - 1) + "x", repeat("|| ", n) + "x", std::to_string(3 * n + 1)},
      {repeat("[", n - 1) + "x" + repeat("]", n - 1), repeat("[", n) + "x" + repeat("]", n),
       std::to_string(n + 1)},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.over.substr(0, 8));
    EXPECT_EQ(parse_error_of(c.under, false), "ok");
    EXPECT_EQ(parse_error_of(c.over, false), depth_message() + at + c.position);
  }
  // A block takes a level for the statement inside.
  EXPECT_EQ(parse_error_of(repeat("{", n - 1) + "x" + repeat("}", n - 1), false), "ok");
  EXPECT_EQ(parse_error_of(repeat("{", n) + "x" + repeat("}", n), false),
            depth_message() + at + std::to_string(n + 1));
  // Far past the limit the error is the same, at the same place.
  EXPECT_EQ(parse_error_of(repeat("(", 3 * n) + repeat(")", 3 * n), false),
            depth_message() + at + std::to_string(n + 1));
  EXPECT_EQ(parse_error_of(repeat("if x {", n) + repeat("}", n), true).substr(0, 30),
            depth_message().substr(0, 30));
}

// Long chains are loops: they parse without recursion however long they
// are. Printing, walking and freeing the left-deep trees they make recurse
// once per link, so these run on a big stack.
constexpr size_t kBigStack = size_t{1} << 30;
constexpr uint32_t kChain = 100000;

void expect_long_chain(const std::string& source, bool statements) {
  Lexed lexed = lex_for_test(source);
  if (statements) {
    Result<List<Box<Stmt>>> s = parse_all(lexed.tokens, parse_stmts);
    ASSERT_TRUE(s.ok()) << describe_error(s.error(), lexed.map);
    EXPECT_EQ(s->size(), kChain);
    return;
  }
  Result<Box<Expr>> e = parse_all(lexed.tokens, parse_expr);
  ASSERT_TRUE(e.ok()) << describe_error(e.error(), lexed.map);
  EXPECT_TRUE(token::same_tokens(to_tokens(**e), lexed.tokens));
  class CountCalls final : public VisitorMut {
   public:
    uint32_t calls = 0;
    void visit_expr_method_call(ExprMethodCall& node) override {
      ++calls;
      walk_expr_method_call(*this, node);
    }
  };
  CountCalls counter;
  counter.visit_expr(**e);
  if (source.rfind("x.f()", 0) == 0) {
    EXPECT_EQ(counter.calls, kChain);
  }
}

TEST(ParseExpr, LongChains) {
  testing::run_with_big_stack(kBigStack, [] {
    expect_long_chain("a" + repeat(" + a", kChain - 1), false);
    expect_long_chain("a" + repeat(" * b - c", kChain / 2), false);
    expect_long_chain("x" + repeat(".f()", kChain), false);
    expect_long_chain("x" + repeat("?.0[i]", kChain / 3), false);
    expect_long_chain("x" + repeat(" as u8", kChain), false);
    expect_long_chain("a" + repeat(" && b || c", kChain / 2), false);
    expect_long_chain("if a {}" + repeat(" else if a {}", kChain), false);
    expect_long_chain(repeat("f(); ", kChain), true);
    expect_long_chain(repeat("let x = 1; ", kChain), true);
  });
}

}  // namespace
}  // namespace cm::syntax
