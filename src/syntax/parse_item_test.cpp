/*
 * Feeds short pieces of Rust source to the item parser and checks the trees, the printed tokens
 * and the error texts that come back. The usual path is lex_for_test to tokens, then parse_all
 * with one parser function, then a look at the fields of the result; tests that must leave input
 * unread, or only look ahead, use a Cursor of their own. Printing the tree with to_tokens and
 * comparing it with the input shows that no token was lost. An ASSERT on ok() comes before the
 * result is read, since a failed parse has no tree to look at. The helpers at the top and in the
 * middle write item kinds as a string, run code on a large stack and build token streams with
 * invisible groups.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "src/syntax/parse.h"
#include "src/syntax/parse_internal.h"
#include "src/syntax/print.h"
#include "src/testing/syntax_outline.h"
#include "src/testing/testing.h"

namespace cm::syntax {
namespace {

using testing::describe_error;
using testing::lex_for_test;
using testing::Lexed;

// `source` lexed and printed as token::to_string prints tokens.
std::string text_of(const char* source) { return token::to_string(lex_for_test(source).tokens); }

// The kind's enumerator, as node_kind.def lists it.
const char* kind_name(ItemKind kind) {
  // The cases come from including node_kind.def while CM_ITEM_KIND is defined as below, so a kind
  // added to that list gets its name here without an edit.
  switch (kind) {
// Only Kind is used: it makes the case label, and `#Kind` turns it into the text returned. Struct
// and hook are there because the list passes three arguments.
#define CM_ITEM_KIND(Kind, Struct, hook) \
  case ItemKind::Kind:                   \
    return #Kind;
#include "src/syntax/node_kind.def"
  }
  // Reached when the value matches none of the listed enumerators; the "?" then shows up in the
  // compared string and fails the test.
  return "?";
}

// The kinds of a list of items, and of the items of the bodies they have:
// "Impl{Fn Verbatim} Use".
std::string kinds(const List<Box<Item>>& items) {
  // A space goes in front of an item only when something was written before it, so an empty list
  // gives "" and a body without items gives "{}".
  std::string out;
  for (const Box<Item>& item : items) {
    if (!out.empty()) out += ' ';
    out += kind_name(item->kind);
    // Stays null for an item that has no body of items, and such an item prints its bare kind
    // name.
    const List<Box<Item>>* body = nullptr;
    if (const auto* i = dyn_cast<ItemImpl>(item.get())) body = &i->items;
    if (const auto* i = dyn_cast<ItemTrait>(item.get())) body = &i->items;
    if (const auto* i = dyn_cast<ItemForeignMod>(item.get())) body = &i->items;
    // The brace test separates `mod m;` from `mod m {}`: the first prints "Mod", the second
    // "Mod{}".
    if (const auto* i = dyn_cast<ItemMod>(item.get()); i != nullptr && i->brace) body = &i->items;
    // Recursion handles the nesting: `pub mod n { fn f() {} mod o {} }` gives "Mod{Fn Mod{}}",
    // with the inner module written by the second call.
    if (body != nullptr) out += "{" + kinds(*body) + "}";
  }
  return out;
}

struct ItemCase {
  const char* source;
  // In the format that kinds() writes: names with one space between them, and braces after an item
  // that has a body, even an empty one. The comparison is exact, so order and spacing count.
  const char* kinds;
};

// Each source parses as a file, prints back to the same tokens, and has
// the items (and body items) listed.
constexpr ItemCase kItemCases[] = {
    // use
    {"use a::{b, c::*, d as e, self};", "Use"},
    {"use ::a; use ::{a, b::c}; use {a, b};", "Use Use Use"},
    {"use a::{}; use a::b::c::d::*; use a as _; use self::a; use super::*;", "Use Use Use Use Use"},
    {"use a::{::b, c::{::d}}; use {::e};", "Use Use"},
    {"pub(crate) use a::b; pub(in crate::m) use a::{b::{c, d}, e};", "Use Use"},
    // modules and extern crates
    {"mod m; pub mod n { #![allow(dead_code)] fn f() {} mod o {} }", "Mod Mod{Fn Mod{}}"},
    {"unsafe mod m {}", "Mod{}"},
    {"extern crate a; extern crate a as b; extern crate self as x; pub extern crate c as _;",
     "ExternCrate ExternCrate ExternCrate ExternCrate"},
    // functions
    {"fn f() {} pub(crate) const async unsafe extern \"C\" fn g() {} extern fn h() {}", "Fn Fn Fn"},
    {"const fn f() -> u8 { 0 } async unsafe fn g() {} unsafe extern \"system\" fn h() {}",
     "Fn Fn Fn"},
    {"async fn f<'a, T: Clone>(x: &'a T) -> T where T: Send + 'a { x.clone() }", "Fn"},
    {"fn f(self) {} fn f(mut self) {} fn f(&self) {} fn f(&'a self) {}", "Fn Fn Fn Fn"},
    {"fn f(&mut self) {} fn f(&'a mut self) {} fn f(self: Box<Self>) {}", "Fn Fn Fn"},
    {"fn f(mut self: Pin<&mut Self>, x: u8,) {} fn f(#[cfg(x)] &self, #[cfg(y)] (a, b): (u8, u8)) "
     "{}",
     "Fn Fn"},
    {"fn f(self::A(x): self::A, _: u8, mut y: u8, &z: &u8) {} fn g(self) -> Self { self }",
     "Fn Fn"},
    {"fn g<T>() where T: Copy, {} fn h<T: Copy>() -> T where {}", "Fn Fn"},
    // extern blocks
    {"extern \"C\" { fn printf(f: *const u8, ...); fn g(x: u8, args: ...); fn h(...,); }",
     "ForeignMod{Fn Fn Fn}"},
    {"unsafe extern \"C\" { safe fn f(); unsafe fn g(); pub safe static X: u8; unsafe static Y: "
     "u8; "
     "static mut Z: u8; type T; m!(); n! {} }",
     "ForeignMod{Fn Fn Static Static Static Type Macro Macro}"},
    {"extern {} extern \"C\" { #![allow(x)] #[link_name = \"g\"] pub fn f(#[a] x: u8) -> u8; }",
     "ForeignMod{} ForeignMod{Fn}"},
    // structs, enums, unions
    {"struct S; struct S<T>(T) where T: Copy; struct S<T> where T: Copy { x: T }",
     "Struct Struct Struct"},
    {"pub struct S { pub a: u8, pub(crate) b: Vec<u8>, #[cfg(x)] c: u8, } struct S {} struct S();",
     "Struct Struct Struct"},
    {"struct S(pub u8, #[cfg(x)] pub(crate) u16,); struct S<T> where T: Copy; struct S<'a, T: 'a, "
     "const N: usize>(&'a [T; N]);",
     "Struct Struct Struct"},
    {"enum E { A, B(u8), C { x: u8 }, D = 1 + 2, #[cfg(x)] E, } enum F<T> where T: Copy { A(T) } "
     "enum G {}",
     "Enum Enum Enum"},
    {"enum E { pub A, pub(crate) B(u8) }", "Enum"},
    {"union U { a: u8, b: f32 } pub union U<T: Copy> where T: Sized { t: T, }", "Union Union"},
    // constants, statics, type aliases
    {"const X: u8 = 1; const _: () = (); pub static mut X: u8 = 0; static S: &str = \"a\";",
     "Const Const Static Static"},
    {"type A<T> where T: X = B<T>; type A = B where Self: Sized; pub type A<T> = Vec<T>;",
     "Type Type Type"},
    // traits and trait aliases
    {"pub unsafe trait T<A>: Send + Sync where A: Copy { #![allow(x)] fn f(&self); fn g() {} "
     "const C: u8; const D: u8 = 1; type Item: Clone = u8; type G<'a> where Self: 'a; m!(); n! {} "
     "async fn h(&self) -> u8; #[cfg(x)] unsafe fn i(self: Box<Self>) where Self: Sized; }",
     "Trait{Fn Fn Const Const Type Type Macro Macro Fn Fn}"},
    // 2015-edition trait functions may name parameter types only
    {"trait T { fn f(u8); fn g(&self, Vec<u8>) -> u8 { 0 } fn h(_: u8, &u8, ::a::B, [u8; 2]); }",
     "Trait{Fn Fn Fn}"},
    {"auto trait A {} unsafe auto trait B {} trait C: {} trait D<'a>: 'a + ?Sized {}",
     "Trait{} Trait{} Trait{} Trait{}"},
    {"trait A = B + C; trait A<T> = B<T> where T: Copy;", "TraitAlias TraitAlias"},
    // impl blocks
    {"impl S {} impl<T> Tr for S<T> where T: Copy { fn f(&self) {} const C: u8 = 1; type A = u8; "
     "m!(); }",
     "Impl{} Impl{Fn Const Type Macro}"},
    {"unsafe impl Send for S {} impl !Send for S {} impl<T> const Tr for S {} default impl<T> Tr "
     "for T {}",
     "Impl{} Impl{} Impl{} Impl{}"},
    {"impl Tr for S { default fn f() {} default type A = u8; default const C: u8 = 1; pub default "
     "unsafe fn g() {} }",
     "Impl{Fn Type Const Fn}"},
    {"impl<T> Tr for &T {} impl dyn Tr + Send {} impl<T: ?Sized> Fn(u8) -> u8 for Box<T> {} impl<> "
     "S {}",
     "Impl{} Impl{} Impl{} Impl{}"},
    {"impl <T as Tr>::A {} impl<'a, #[may_dangle] T> Drop for S<'a, T> { #![allow(x)] }",
     "Impl{} Impl{}"},
    // macros
    {"macro_rules! m { () => {} } macro_rules! m ( () => {} ); macro_rules! m [ () => {} ];",
     "Macro Macro Macro"},
    {"m! { } m!(x); path::m![x]; ::m!{} #[a] thread_local! { static X: u8 = 1; }",
     "Macro Macro Macro Macro Macro"},
    {"macro m($x:expr) { $x } pub macro n { () => {} }", "Verbatim Verbatim"},
    {"const trait T {} pub const unsafe trait U {} const impl T for S {} gen fn f() {} "
     "async gen fn g() {} impl S { gen fn h(); }",
     "Verbatim Verbatim Verbatim Verbatim Verbatim Impl{Verbatim}"},
    {"const { assert!(true) } #[a] const {}", "Verbatim Verbatim"},
    // contextual keywords as names
    {"fn union() {} fn default() {} fn auto() {} fn safe() {} struct macro_rules; fn gen() {}",
     "Fn Fn Fn Fn Struct Fn"},
    {"fn f() { union(); default!(); let union = 1; union::f(); }", "Fn"},
};

// Checks two things for a source: the kinds of its items, and that the tree prints the tokens it
// was read from. The kinds catch an item read as the wrong sort, which the printed text alone
// would not show, because a Verbatim item prints correctly too.
TEST(ItemParser, FilesPrintBackTheirTokens) {
  testing::OutlineFile outlines("items");
  for (const ItemCase& c : kItemCases) {
    // Puts the source into the message of a failing check, since the cases share the same lines of
    // code.
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Result<File> file = parse_all<File>(lexed.tokens, parse_file);
    ASSERT_TRUE(file.ok()) << describe_error(file.error(), lexed.map);
    EXPECT_EQ(kinds(file->items), c.kinds);
    outlines.add_node(c.source, *file);
    // The tree is compared through token text on both sides, not with c.source, so spacing and
    // line breaks in the source make no difference.
    std::string printed = token::to_string(to_tokens(*file));
    // A where clause without predicates prints nothing.
    std::string expected = token::to_string(lexed.tokens);
    // Cuts the six characters of " where" and leaves " { }": `fn h<T: Copy>() -> T where {}` is
    // expected back as if the clause were not there. Only the first match is cut, so a case may
    // hold at most one empty where clause in front of an empty body.
    if (size_t at = expected.find(" where { }"); at != std::string::npos) expected.erase(at, 6);
    EXPECT_EQ(printed, expected);
  }
}

// Calls parse_item on a cursor directly, because input is meant to be left over: the parser has to
// stop after the closing brace of `f`.
TEST(ItemParser, ParseItemReadsOneItem) {
  Lexed lexed = lex_for_test("#[inline] pub(crate) fn f() {} struct S;");
  Cursor in(lexed.tokens);
  Depth depth;
  Result<Box<Item>> item = parse_item(in, depth);
  ASSERT_TRUE(item.ok()) << describe_error(item.error(), lexed.map);
  EXPECT_EQ(token::to_string(to_tokens(**item)), text_of("#[inline] pub(crate) fn f() {}"));
  EXPECT_EQ((*item)->attrs.size(), 1u);
  // `pub(crate)` is Restricted; Public is the kind of a plain `pub`.
  EXPECT_EQ((*item)->vis.kind, Visibility::Kind::Restricted);
  // `struct S;` must still be waiting at the cursor.
  EXPECT_FALSE(in.at_end());
}

// Inner attributes belong to the file and outer ones to the item after them. The `//!` line counts
// as an attribute, which makes two for the file, while `#[cfg(x)]` ends up on the function.
TEST(ItemParser, InnerAttributesOfAFile) {
  Lexed lexed = lex_for_test("#![no_std]\n//! Docs.\n#[cfg(x)] fn f() {}");
  Result<File> file = parse_all<File>(lexed.tokens, parse_file);
  ASSERT_TRUE(file.ok()) << describe_error(file.error(), lexed.map);
  EXPECT_EQ(file->inner_attrs.size(), 2u);
  ASSERT_EQ(file->items.size(), 1u);
  EXPECT_EQ(file->items[0]->attrs.size(), 1u);
}

// A function without a body in an impl block is kept whole as tokens,
// attributes and visibility included.
TEST(ItemParser, BodilessImplFunctionIsVerbatim) {
  Lexed lexed = lex_for_test(
      "impl S { #[cfg(x)] #[doc = \"d\"] pub fn f(&self); async fn g(&self) -> u8; "
      "default fn h(); fn i(&self) {} }");
  Result<Box<ItemImpl>> item = parse_all<Box<ItemImpl>>(lexed.tokens, parse_item_impl);
  ASSERT_TRUE(item.ok()) << describe_error(item.error(), lexed.map);
  const List<Box<Item>>& items = (*item)->items;
  // The bodiless functions stay in the list at their own places, so the indices below follow the
  // source order.
  ASSERT_EQ(items.size(), 4u);
  const char* const kTokens[] = {
      "#[cfg(x)] #[doc = \"d\"] pub fn f(&self);",
      "async fn g(&self) -> u8;",
      "default fn h();",
  };
  // Covers the three functions that end in `;`. The fourth has a block and is checked after the
  // loop.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kTokens[i]);
    const auto* verbatim = dyn_cast<ItemVerbatim>(items[i].get());
    ASSERT_NE(verbatim, nullptr);
    EXPECT_EQ(token::to_string(verbatim->tokens), text_of(kTokens[i]));
    // The attributes are already among the item's tokens, so the attribute list must stay empty;
    // otherwise `#[cfg(x)]` would be held twice.
    EXPECT_TRUE(verbatim->attrs.empty());
  }
  // A body on the last function makes it an ordinary ItemFn, although its neighbours in the same
  // block are verbatim.
  EXPECT_TRUE(isa<ItemFn>(*items[3]));
}

// The statement parser reads the attributes itself; a verbatim item still
// holds them.
TEST(ItemParser, VerbatimItemAfterAttributesHoldsThem) {
  Lexed lexed = lex_for_test("#[a] #[b] macro m() {}");
  Cursor in(lexed.tokens);
  Depth depth;
  // Moves the cursor past `#[a] #[b]` before the item parser sees it, as a caller does that has to
  // read attributes before it knows what follows them.
  Result<List<Attribute>> attrs = parse_outer_attributes(in, depth);
  ASSERT_TRUE(attrs.ok());
  // The list is handed over here and must not be read from `attrs` afterwards. The item parser
  // starts at `macro`, so the attributes in the expected text below can come only from this
  // argument.
  Result<Box<Item>> item = parse_item_after_attributes(in, depth, std::move(*attrs));
  ASSERT_TRUE(item.ok()) << describe_error(item.error(), lexed.map);
  ASSERT_TRUE(isa<ItemVerbatim>(**item));
  EXPECT_EQ(token::to_string(cast<ItemVerbatim>(**item).tokens), text_of("#[a] #[b] macro m() {}"));
  EXPECT_TRUE(in.at_end());
}

// parse_item_trait is given the whole item, so it has to read the attribute, the visibility and
// the qualifiers itself before it reaches `trait`.
TEST(ItemParser, TraitFromItsAttributes) {
  Lexed lexed = lex_for_test(
      "#[x] pub unsafe auto trait T<'a>: Send where Self: 'a { fn f(&self); fn g() {} }");
  Result<Box<ItemTrait>> item = parse_all<Box<ItemTrait>>(lexed.tokens, parse_item_trait);
  ASSERT_TRUE(item.ok()) << describe_error(item.error(), lexed.map);
  const ItemTrait& t = **item;
  EXPECT_EQ(t.attrs.size(), 1u);
  EXPECT_EQ(t.vis.kind, Visibility::Kind::Public);
  // `t.colon` records that the `:` was written, apart from the bounds: `trait C: {}` has a colon
  // and no supertrait, and needs the token to print back.
  EXPECT_TRUE(t.unsafe_token && t.auto_token && t.colon);
  EXPECT_EQ(t.supertraits.size(), 1u);
  ASSERT_TRUE(t.generics.where_clause);
  EXPECT_EQ(t.generics.where_clause->predicates.size(), 1u);
  ASSERT_EQ(t.items.size(), 2u);
  const auto* f = dyn_cast<ItemFn>(t.items[0].get());
  ASSERT_NE(f, nullptr);
  // In a trait a function without a body is an ItemFn with `semi` set and no block, unlike in an
  // impl block, where it is kept as tokens.
  EXPECT_TRUE(f->semi && !f->block);
  EXPECT_EQ(token::to_string(to_tokens(t)), token::to_string(lexed.tokens));
}

TEST(ItemParser, ImplForms) {
  struct Case {
    const char* source;
    // The columns are in this order whatever the order in the source: `default unsafe impl<T> Tr
    // for T {}` starts with `default`, yet its row reads true for unsafe and then true for
    // default.
    bool is_unsafe, is_default, is_const, negative;
    const char* trait_path;  // "" for an inherent impl
    const char* self_ty;
  };
  const Case kCases[] = {
      {"impl<T> S<T> {}", false, false, false, false, "", "S<T>"},
      {"unsafe impl<T: Send> Send for S<T> {}", true, false, false, false, "Send", "S<T>"},
      {"impl !Sync for S {}", false, false, false, true, "Sync", "S"},
      {"default unsafe impl<T> Tr for T {}", true, true, false, false, "Tr", "T"},
      {"impl<T> const Tr<T> for S where T: Copy {}", false, false, true, false, "Tr<T>", "S"},
      {"impl ! {}", false, false, false, false, "", "!"},
      {"impl Tr for ! {}", false, false, false, false, "Tr", "!"},
      {"#[a] impl a::Fn(u8) -> u8 for dyn X + Send {}", false, false, false, false,
       "a::Fn(u8) -> u8", "dyn X + Send"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Result<Box<ItemImpl>> item = parse_all<Box<ItemImpl>>(lexed.tokens, parse_item_impl);
    ASSERT_TRUE(item.ok()) << describe_error(item.error(), lexed.map);
    const ItemImpl& i = **item;
    EXPECT_EQ(i.unsafe_token.has_value(), c.is_unsafe);
    EXPECT_EQ(i.default_token.has_value(), c.is_default);
    EXPECT_EQ(i.const_token.has_value(), c.is_const);
    // A `!` negates only when a trait follows it. `impl !Sync for S {}` sets `negative`; in `impl
    // ! {}` the `!` is the self type and `negative` stays empty.
    EXPECT_EQ(i.negative.has_value(), c.negative);
    // The trait path and `for` come together or not at all: what stands after `impl` is the self
    // type until a `for` shows that it was the trait.
    EXPECT_EQ(i.for_token.has_value(), i.trait_path.has_value());
    // The path is looked at only when there is one; an inherent impl gives "" here, to match the
    // "" in its row.
    EXPECT_EQ(i.trait_path ? token::to_string(to_tokens(*i.trait_path)) : "",
              text_of(c.trait_path));
    // Shows where the type ends: in `impl a::Fn(u8) -> u8 for dyn X + Send {}` the `+ Send`
    // belongs to the self type, and the `-> u8` to the trait path.
    EXPECT_EQ(token::to_string(to_tokens(*i.self_ty)), text_of(c.self_ty));
    EXPECT_EQ(token::to_string(to_tokens(i)), token::to_string(lexed.tokens));
  }
}

TEST(ItemParser, Receivers) {
  struct Case {
    const char* source;
    const char* receiver;  // the printed receiver
    // Filled in by the parser when the source has none, so code that reads a receiver's type need
    // not treat the shorthand forms apart: `&'a mut self` has the type `&'a mut Self`.
    const char* ty;        // its type, implied for the shorthand forms
    // False only for the rows that write a type after the colon; `&self:` has a colon and no type,
    // and still counts as shorthand.
    bool shorthand;
  };
  const Case kCases[] = {
      {"fn f(self)", "self", "Self", true},
      {"fn f(mut self)", "mut self", "Self", true},
      {"fn f(&self)", "&self", "&Self", true},
      {"fn f(&'a self, x: u8)", "&'a self", "&'a Self", true},
      {"fn f(&mut self)", "&mut self", "&mut Self", true},
      {"fn f(&'a mut self)", "&'a mut self", "&'a mut Self", true},
      {"fn f(self: Box<Self>)", "self: Box<Self>", "Box<Self>", false},
      {"fn f(mut self: Pin<&mut Self>)", "mut self: Pin<&mut Self>", "Pin<&mut Self>", false},
      {"fn f(#[cfg(x)] #[y] &self)", "#[cfg(x)] #[y] &self", "&Self", true},
      // rustc takes a `:` with no type after a shorthand with `&`.
      {"fn f(&self:)", "&self:", "&Self", true},
      {"fn f(&'a mut self:, x: u8)", "&'a mut self:", "&'a mut Self", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Result<Signature> sig = parse_all<Signature>(lexed.tokens, parse_signature);
    ASSERT_TRUE(sig.ok()) << describe_error(sig.error(), lexed.map);
    const Receiver* r = sig->receiver();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->is_shorthand(), c.shorthand);
    // Prints the parameter as written, with its attributes and without the implied type, so
    // `#[cfg(x)] #[y] &self` must not come back as `&self: &Self`.
    EXPECT_EQ(token::to_string(to_tokens(sig->inputs[0])), text_of(c.receiver));
    EXPECT_EQ(token::to_string(to_tokens(*r->ty)), text_of(c.ty));
    if (c.shorthand) {
      // Without `&` the implied type is the path `Self`. With `&` it is a type around that path,
      // so its kind must not be Path.
      EXPECT_EQ(r->ty->kind == TypeKind::Path, !r->and_token);
    }
  }
  // Not receivers: a pattern starting with `self::`, a second `self`-like
  // pattern, `&&self`.
  for (const char* source : {"fn f(self::A(x): self::A)", "fn f(x: u8, y: u8)"}) {
    SCOPED_TRACE(source);
    Lexed lexed = lex_for_test(source);
    Result<Signature> sig = parse_all<Signature>(lexed.tokens, parse_signature);
    ASSERT_TRUE(sig.ok()) << describe_error(sig.error(), lexed.map);
    // Both signatures are valid and must parse; they just have no receiver. In the first, the
    // `self` before `::` opens a path pattern, so looking at the word alone would be wrong.
    EXPECT_EQ(sig->receiver(), nullptr);
  }
}

// Inside a trait a parameter may be a type with no pattern. The choice is made for each parameter:
// here a receiver, a bare type and a named parameter stand in one list.
TEST(ItemParser, BareTypeParametersInTraits) {
  Lexed lexed = lex_for_test("trait T { fn f(&self, #[a] u8, x: u8); }");
  Result<Box<ItemTrait>> item = parse_all<Box<ItemTrait>>(lexed.tokens, parse_item_trait);
  ASSERT_TRUE(item.ok()) << describe_error(item.error(), lexed.map);
  const Signature& sig = cast<ItemFn>(*(*item)->items[0]).sig;
  ASSERT_EQ(sig.inputs.size(), 3u);
  const PatType& bare = *sig.inputs[1].typed;
  // A null pattern is the mark of a bare type, so code that walks the parameters has to test `pat`
  // before it uses it.
  EXPECT_EQ(bare.pat, nullptr);
  EXPECT_EQ(bare.attrs.size(), 1u);
  EXPECT_EQ(token::to_string(to_tokens(*bare.ty)), "u8");
  EXPECT_NE(sig.inputs[2].typed->pat, nullptr);
  // The bare type prints as plain `u8`; a made-up `_:` in front of it would break this comparison.
  EXPECT_EQ(token::to_string(to_tokens(**item)), token::to_string(lexed.tokens));
}

TEST(ItemParser, SignatureParts) {
  Lexed lexed = lex_for_test(
      "const async unsafe extern \"C\" fn f<T>(#[a] x: T, args: ...) -> u8 where T: Copy");
  Result<Signature> sig = parse_all<Signature>(lexed.tokens, parse_signature);
  ASSERT_TRUE(sig.ok()) << describe_error(sig.error(), lexed.map);
  EXPECT_TRUE(sig->const_token && sig->async_token && sig->unsafe_token && sig->abi);
  EXPECT_FALSE(sig->safe_token);
  // `args: ...` is not an input. It is held in `variadic`, which leaves `x: T` as the one entry
  // here.
  ASSERT_EQ(sig->inputs.size(), 1u);
  // The comma between `x: T` and `args: ...` is kept as the trailing punctuation of the inputs;
  // without it the signature could not print back.
  EXPECT_TRUE(sig->inputs.trailing_punct());
  ASSERT_TRUE(sig->variadic);
  EXPECT_TRUE(sig->variadic->pat && sig->variadic->colon);
  // `-> u8` was written, so the output is not the default one.
  EXPECT_FALSE(sig->output.is_default());
  ASSERT_TRUE(sig->generics.where_clause);
  EXPECT_EQ(token::to_string(to_tokens(*sig)), token::to_string(lexed.tokens));

  // `safe` is a qualifier of its own here, and `...` may stand without a name. There are then no
  // inputs at all, and the variadic part has no pattern.
  Lexed safe = lex_for_test("safe fn f(...)");
  Result<Signature> safe_sig = parse_all<Signature>(safe.tokens, parse_signature);
  ASSERT_TRUE(safe_sig.ok()) << describe_error(safe_sig.error(), safe.map);
  EXPECT_TRUE(safe_sig->safe_token);
  EXPECT_TRUE(safe_sig->inputs.empty());
  ASSERT_TRUE(safe_sig->variadic);
  EXPECT_FALSE(safe_sig->variadic->pat);
}

// A path in a `use` is a chain of trees: a Path node holds one name and, as its subtree, whatever
// follows the `::`. Here `a` leads to a group of four.
TEST(ItemParser, UseTreeShapes) {
  Lexed lexed = lex_for_test("use ::a::{b as c, d::*, self, {}};");
  Result<Box<Item>> item = parse_all<Box<Item>>(lexed.tokens, parse_item);
  ASSERT_TRUE(item.ok()) << describe_error(item.error(), lexed.map);
  const ItemUse& u = cast<ItemUse>(**item);
  // The first `::` is recorded on the item, not in the tree, so the tree itself starts at `a`.
  EXPECT_TRUE(u.leading_colon);
  ASSERT_EQ(u.tree.kind, UseTree::Kind::Path);
  EXPECT_EQ(u.tree.ident.text, "a");
  const UseTree& group = *u.tree.subtree;
  ASSERT_EQ(group.kind, UseTree::Kind::Group);
  ASSERT_EQ(group.items.size(), 4u);
  EXPECT_EQ(group.items[0].kind, UseTree::Kind::Rename);
  EXPECT_EQ(group.items[0].rename.text, "c");
  // `d::*` takes two nodes, a Path for `d` and a Glob below it, whereas `self` is a single Name
  // like any other last segment.
  EXPECT_EQ(group.items[1].kind, UseTree::Kind::Path);
  EXPECT_EQ(group.items[1].subtree->kind, UseTree::Kind::Glob);
  EXPECT_EQ(group.items[2].kind, UseTree::Kind::Name);
  EXPECT_EQ(group.items[3].kind, UseTree::Kind::Group);
  // `{}` inside a group is a group of its own with no entries; it is not dropped.
  EXPECT_TRUE(group.items[3].items.empty());
}

// The question is whether the tokens ahead start an item or something else a block may hold. Words
// such as `unsafe`, `const`, `async`, `static` and `union` start both, so the answer depends on
// what follows them: `const { 1 }` is an expression and `const X: u8 = 1;` an item.
TEST(ItemParser, PeekItemStart) {
  struct Case {
    const char* source;
    bool item;
  };
  const Case kCases[] = {
      {"unsafe { f() }", false},
      {"unsafe fn f() {}", true},
      {"unsafe impl Send for S {}", true},
      {"unsafe extern \"C\" {}", true},
      {"unsafe trait T {}", true},
      {"async { }", false},
      {"async move { }", false},
      {"async || {}", false},
      {"async fn f() {}", true},
      {"async unsafe fn f() {}", true},
      {"const { 1 }", false},
      {"const || {}", false},
      {"const X: u8 = 1;", true},
      {"const _: () = ();", true},
      {"const fn f() {}", true},
      {"const async fn f() {}", true},
      {"static || {}", false},
      {"static move || {}", false},
      {"static X: u8 = 1;", true},
      {"static mut X: u8 = 1;", true},
      {"extern crate a;", true},
      {"extern \"C\" fn f() {}", true},
      {"extern {}", true},
      {"union U { a: u8 }", true},
      {"union.f()", false},
      {"union as u8", false},
      {"union::f()", false},
      {"union = 1", false},
      {"auto trait A {}", true},
      {"auto + 1", false},
      // rustc takes neither `default` nor `safe` as an item in a block.
      {"default fn f() {}", false},
      {"default()", false},
      {"safe fn f();", false},
      {"safe + 1", false},
      {"macro_rules! m {}", true},
      {"macro_rules!()", false},
      {"m!()", false},
      {"a::b!{}", false},
      {"impl X {}", true},
      {"trait T {}", true},
      {"pub fn f() {}", true},
      {"pub(crate) struct S;", true},
      {"type A = u8;", true},
      {"use a::b;", true},
      {"mod m {}", true},
      {"enum E {}", true},
      {"fn f() {}", true},
      {"macro m() {}", true},
      {"gen fn f() {}", true},
      {"async gen fn f() {}", true},
      {"gen + 1", false},
      {"gen()", false},
      {"let x = 1;", false},
      {"x + 1", false},
      {"crate::f()", false},
      {"self.x", false},
      {"'a: loop {}", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    // No Depth is needed, because peeking parses nothing. For the empty source the cursor is at
    // its end from the start, and the answer must be false.
    Cursor in(lexed.tokens);
    EXPECT_EQ(peek_item_start(in), c.item);
  }
}

TEST(ItemParser, Errors) {
  struct Case {
    const char* source;
    // The message, then ` @ ` and line:column, both counted from 1. When input runs out inside
    // brackets the position is that of the closing one: `struct S { a }` lacks a `:` and reports
    // 1:14, the place of `}`. When it runs out outside all brackets, the position is 0:0.
    const char* error;
  };
  const Case kCases[] = {
      {"struct S", "unexpected end of input, expected one of: `where`, `{`, `(`, `;` @ 0:0"},
      {"struct S<T> where T: Copy", "unexpected end of input, expected `{` or `;` @ 0:0"},
      {"struct S(u8)", "unexpected end of input, expected `;` @ 0:0"},
      {"struct S { a }", "unexpected end of input, expected `:` @ 1:14"},
      {"struct S { a: u8 b: u8 }", "expected `,` @ 1:18"},
      {"fn f(x) {}", "unexpected end of input, expected `:` @ 1:7"},
      {"fn f()", "unexpected end of input, expected `{` or `;` @ 0:0"},
      {"fn f(..., x: u8) {}", "expected `)` @ 1:11"},
      {"impl S { fn f(u8) {} }", "unexpected end of input, expected `:` @ 1:17"},
      {"trait T { fn f(a b); }", "expected `:` @ 1:18"},
      {"trait T { async fn f(u8); }", "unexpected end of input, expected `:` @ 1:24"},
      {"fn (x: u8) {}", "expected identifier @ 1:4"},
      {"fn f -> u8 {}", "expected `(` @ 1:6"},
      {"impl Tr for {}", "expected type @ 1:13"},
      {"impl [u8] for S {}", "expected trait path @ 1:6"},
      {"impl S", "unexpected end of input, expected `{` @ 0:0"},
      {"trait T { fn f() }", "unexpected end of input, expected `{` or `;` @ 1:18"},
      {"trait T { fn f(); x }", "expected item @ 1:19"},
      {"enum E { A = }", "unexpected end of input, expected expression @ 1:14"},
      {"enum E { A B }", "expected `,` @ 1:12"},
      {"mod m", "unexpected end of input, expected `;` or `{` @ 0:0"},
      {"use a::;", "expected identifier @ 1:8"},
      {"use a::b", "unexpected end of input, expected `;` @ 0:0"},
      {"extern crate;", "expected identifier @ 1:13"},
      {"const X = 1;", "expected `:` @ 1:9"},
      {"static X: u8 = 1", "unexpected end of input, expected `;` @ 0:0"},
      {"m!(x)", "unexpected end of input, expected `;` @ 0:0"},
      {"macro_rules! m;", "expected one of: `(`, `[`, `{` @ 1:15"},
      {"pub", "unexpected end of input, expected item @ 0:0"},
      {"foo bar", "expected item @ 1:1"},
      {"unsafe { }", "expected item @ 1:1"},
      {"fn f() {} ;", "expected item @ 1:11"},
      // What rustc's parser refuses: keywords as names, qualifiers and items
      // out of their place, `::` where one `:` belongs.
      {"fn true() {}", "expected identifier, found keyword `true` @ 1:4"},
      {"struct S { fn: u8 }", "expected identifier, found keyword `fn` @ 1:12"},
      {"enum E { Self }", "expected identifier, found keyword `Self` @ 1:10"},
      {"use a::fn;", "expected identifier, found keyword `fn` @ 1:8"},
      {"use a::{b as fn};", "expected identifier, found keyword `fn` @ 1:14"},
      {"fn f<self>() {}", "expected identifier, found keyword `self` @ 1:6"},
      {"fn f<const fn: u8>() {}", "expected identifier, found keyword `fn` @ 1:12"},
      {"macro_rules! fn {}", "expected identifier, found keyword `fn` @ 1:14"},
      {"true!();", "expected item @ 1:1"},
      {"const mut: u8 = 1;", "expected identifier, found keyword `mut` @ 1:7"},
      {"pub m!();", "can't qualify macro invocation with `pub` @ 1:1"},
      {"pub(crate) macro_rules! m {}", "can't qualify macro_rules invocation with `pub` @ 1:1"},
      {"unsafe impl S {}", "inherent impls cannot be unsafe @ 1:1"},
      {"impl S { struct A; }", "struct is not supported in `trait`s or `impl`s @ 1:10"},
      {"trait T { impl S {} }", "implementation is not supported in `trait`s or `impl`s @ 1:11"},
      {"impl S { static X: u8 = 1; }", "associated `static` items are not allowed @ 1:10"},
      {"extern { const X: u8; }", "extern items cannot be `const` @ 1:10"},
      {"extern { use a; }", "`use` import is not supported in `extern` blocks @ 1:10"},
      {"extern \"C\"x {}", "suffixes on string literals are invalid @ 1:8"},
      {"fn f(x::: u8) {}", "expected `:` @ 1:7"},
      {"use ::::a;", "expected identifier @ 1:7"},
      {"struct S { a::: u8 }", "expected `:` @ 1:13"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Result<File> file = parse_all<File>(lexed.tokens, parse_file);
    // Has to come first: the error is there to read only when the parse failed.
    ASSERT_FALSE(file.ok());
    // Compares the whole text, position included, so a change to the wording of a message or to
    // the token it points at needs a change in the table.
    EXPECT_EQ(describe_error(file.error(), lexed.map), c.error);
  }
}

// Where the edition decides, a file read in an edition takes what that
// edition takes; read with the edition unknown (as the macro reads its
// caller's tokens) the parser takes the syntax of every edition.
TEST(ItemParser, EditionRules) {
  struct Case {
    token::Edition edition;
    const char* source;
    // The result when the parser is told the edition. The run without an edition has no column,
    // because it must succeed for every row.
    const char* in_edition;  // "ok", or the error
  };
  using token::Edition;
  const Case kCases[] = {
      {Edition::E2015, "trait T { fn f(u8); }", "ok"},
      {Edition::E2018, "trait T { fn f(u8); }", "unexpected end of input, expected `:` @ 1:18"},
      {Edition::E2015, "async fn f() {}", "`async fn` is not permitted in Rust 2015 @ 1:1"},
      {Edition::E2018, "async fn f() {}", "ok"},
      {Edition::E2015, "fn async() { let dyn = try; await.f(); }", "ok"},
      {Edition::E2015, "fn f() { async { let x = 1; }; }",
       "expected identifier, found keyword `let` @ 1:18"},
      {Edition::E2018, "fn async() {}", "expected identifier, found keyword `async` @ 1:4"},
      {Edition::E2018, "fn f() { let dyn = 1; }", "expected identifier, found keyword `dyn` @ 1:14"},
      {Edition::E2018, "fn f() { try; }", "expected identifier @ 1:10"},
      {Edition::E2018, "fn f() { x.try; }", "expected identifier, found reserved keyword `try` @ 1:12"},
      {Edition::E2015, "fn f() { x.await(); }", "ok"},
      {Edition::E2021, "fn f() { x.0usize; }", "suffixes on a tuple index are invalid @ 1:12"},
      {Edition::E2018, "fn f() { x.await(); }", "incorrect use of `await` @ 1:12"},
      {Edition::E2018, "fn f() { x.await(1); }", "ok"},
      {Edition::E2018, "type A = Box<dyn>;", "ok"},
      {Edition::E2018, "type A = Box<dyn dyn>;", "expected `>` @ 1:18"},
      {Edition::E2021, "fn f() { if let a = b && c {} }",
       "let chains are only allowed in Rust 2024 or later @ 1:13"},
      {Edition::E2021, "fn f() { while c && let a = b {} }",
       "let chains are only allowed in Rust 2024 or later @ 1:21"},
      {Edition::E2024, "fn f() { if let a = b && let c = d {} }", "ok"},
      {Edition::E2021, "gen fn f() {}", "expected item @ 1:1"},
      {Edition::E2024, "gen fn f() {}", "ok"},
      {Edition::E2021, "fn f() { let gen = x.gen(); }", "ok"},
      {Edition::E2024, "fn f() { let gen = 1; }", "expected identifier, found reserved keyword `gen` @ 1:14"},
      {Edition::E2024, "fn f() { gen {}; }", "ok"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    // The lexer is given the edition as well, and the same tokens then serve both parses below, so
    // a difference between them comes from the parser alone.
    Lexed lexed = lex_for_test(c.source, c.edition);
    // The edition is the last argument; the span and the 0 are written out only to reach it.
    Result<File> read = parse_all<File>(lexed.tokens, parse_file, Span::call_site(), 0, c.edition);
    // A success becomes "ok", so that both outcomes can be compared with one string.
    EXPECT_EQ(read.ok() ? std::string("ok") : describe_error(read.error(), lexed.map),
              c.in_edition);
    // Leaves the edition out. `async fn f() {}`, refused above for 2015, has to parse here, and so
    // does `trait T { fn f(u8); }`, refused for 2018.
    Result<File> unknown = parse_all<File>(lexed.tokens, parse_file);
    EXPECT_TRUE(unknown.ok()) << describe_error(unknown.error(), lexed.map);
  }
}

// A parser for one kind must refuse a neighbouring kind instead of returning it. `trait A = B;` is
// a good item for parse_file, but parse_item_trait promises an ItemTrait, so it stops at the `=`,
// column 9.
TEST(ItemParser, KindSpecificEntryPointsRejectOtherItems) {
  Lexed alias = lex_for_test("trait A = B;");
  Result<Box<ItemTrait>> t = parse_all<Box<ItemTrait>>(alias.tokens, parse_item_trait);
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(describe_error(t.error(), alias.map), "expected `{` @ 1:9");

  // Here the very first token is wrong, so the error names the missing keyword and points at 1:1.
  Lexed fn = lex_for_test("fn f() {}");
  Result<Box<ItemImpl>> i = parse_all<Box<ItemImpl>>(fn.tokens, parse_item_impl);
  ASSERT_FALSE(i.ok());
  EXPECT_EQ(describe_error(i.error(), fn.map), "expected `impl` @ 1:1");
}

// Runs `body` on a thread with a stack as big as the engine's own thread
// gets: an item level costs more stack than the 8 MiB of a test thread
// allows for kMaxDepth of them.
void run_on_big_stack(const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_t thread;
  // A failing ASSERT returns from the function it stands in, which is why this helper returns
  // void.
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  // 256 << 20 is 268,435,456 bytes, or 256 MiB. The size has to be set before the thread is
  // created, as it cannot be changed afterwards.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t{256} << 20), 0);
  // pthread_create takes a plain function pointer, and a lambda converts to one only if it
  // captures nothing. The body therefore travels through `arg`.
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // The cast is needed because the argument is a `void*`; the lambda casts back to a const
  // function, so nothing is modified through it.
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  // Waiting here keeps `body` alive while the thread uses it, since it is a reference to the
  // caller's object, and makes its checks part of the calling test.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Tokens of Rust text in which `$[...]` stands for an invisible group, as a
// macro_rules! capture (`$v:vis`, `$i:item`, `$t:path`, `$b:block`)
// delivers one: "impl $[a::Tr] for S {}".
TokenStream with_invisible_groups(const TokenStream& lexed) {
  const token::TokenBuffer& buffer = lexed.buffer();
  token::TokenSink sink;
  std::vector<bool> invisible;
  // Walks the flat list of entries, where a group is an Open and a Close with its content between
  // them, so nesting needs no recursion.
  for (uint32_t i = lexed.begin_index(); i < lexed.end_index(); ++i) {
    const token::TokenEntry& e = buffer.entries[i];
    // A marker is a `$` directly followed by an opening `[`. The index test comes before the entry
    // after `$` is read, so a `$` at the very end is copied as an ordinary token.
    bool marker = e.kind == token::TokenKind::Punct && e.ch == '$' && i + 1 < lexed.end_index() &&
                  buffer.entries[i + 1].kind == token::TokenKind::Open &&
                  buffer.entries[i + 1].flags == static_cast<uint8_t>(Delimiter::Bracket);
    if (marker) {
      // The increment steps onto the `[`, and the loop's own increment then steps past it, so
      // neither `$` nor `[` is copied. `impl $[a::Tr] for S {}` becomes `impl`, a group without
      // delimiters around `a::Tr`, and the rest unchanged.
      const token::TokenEntry& open = buffer.entries[++i];
      invisible.push_back(true);
      sink.open(Delimiter::None, open.span);
      continue;
    }
    // The meaning of `flags` depends on the kind: the delimiter of an Open, rawness of an
    // identifier, jointness of a punctuation character, the literal kind of a literal.
    switch (e.kind) {
      case token::TokenKind::Open:
        invisible.push_back(false);
        sink.open(static_cast<Delimiter>(e.flags), e.span);
        break;
      case token::TokenKind::Close:
        invisible.pop_back();
        // Takes no delimiter, so the `]` of a marker and an ordinary closing bracket go through
        // the same call.
        sink.close(e.span);
        break;
      case token::TokenKind::Ident:
        sink.push_ident(buffer.text_of(e), e.span, e.flags != 0);
        break;
      case token::TokenKind::Punct:
        // Jointness must survive the copy: peek_path_sep accepts `::` only if the first `:` has
        // its flag set, so `a::Tr` would stop being a path without it.
        sink.push_punct(e.ch, e.flags != 0 ? Spacing::Joint : Spacing::Alone, e.span);
        break;
      case token::TokenKind::Literal:
        sink.push_literal(buffer.text_of(e), static_cast<token::LitKind>(e.flags), e.span);
        break;
    }
  }
  return sink.finish();
}

// What a macro captured arrives wrapped in a group without delimiters. A wrapped visibility, path,
// type or block is read as that part of the item, while a wrapped whole item stays Verbatim. An
// empty group before an item stands for an empty visibility.
TEST(ItemParser, InvisibleGroups) {
  struct Case {
    const char* source;
    const char* kinds;
  };
  const Case kCases[] = {
      {"$[pub(crate)] fn f() {} $[] struct S; $[pub] mod m {}", "Fn Struct Mod{}"},
      {"$[fn f() {}] $[#[a] struct S;]", "Verbatim Verbatim"},
      {"impl $[a::Tr] for S {} impl $[Tr<u8>] for $[Vec<u8>] {}", "Impl{} Impl{}"},
      {"fn f() $[{ 1 }] impl S { async fn g(&self) $[{}] $[fn h() {}] }", "Fn Impl{Fn Verbatim}"},
      {"fn f() $[{} {}] fn g() $[] fn h() $[;]", "Verbatim Verbatim Verbatim"},
      {"trait T { $[pub] fn f(); }", "Trait{Fn}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    TokenStream tokens = with_invisible_groups(lexed.tokens);
    Result<File> file = parse_all<File>(tokens, parse_file);
    ASSERT_TRUE(file.ok()) << describe_error(file.error(), lexed.map);
    EXPECT_EQ(kinds(file->items), c.kinds);
    token::TokenDifference diff{};
    // Compares the streams and not their printed text. On failure it shows the index at which they
    // part, taken from the tree's side.
    EXPECT_FALSE(token::first_difference(to_tokens(*file), tokens, &diff)) << diff.a_index;
  }

  Lexed vis = lex_for_test("$[pub(crate)] fn f() {}");
  TokenStream vis_tokens = with_invisible_groups(vis.tokens);
  Result<File> file = parse_all<File>(vis_tokens, parse_file);
  ASSERT_TRUE(file.ok());
  // The group is remembered besides the visibility it holds, so the item can print it again; the
  // kind is the same as for a bare `pub(crate)`.
  EXPECT_TRUE(file->items[0]->vis.group);
  EXPECT_EQ(file->items[0]->vis.kind, Visibility::Kind::Restricted);

  Lexed body = lex_for_test("fn f() $[{ 1 }]");
  TokenStream body_tokens = with_invisible_groups(body.tokens);
  Result<File> body_file = parse_all<File>(body_tokens, parse_file);
  ASSERT_TRUE(body_file.ok()) << describe_error(body_file.error(), body.map);
  const ItemFn& fn = cast<ItemFn>(*body_file->items[0]);
  // The wrapped block is parsed like a plain one, with its single statement `1` inside, and the
  // group around it is kept separately.
  EXPECT_TRUE(fn.block_group);
  ASSERT_TRUE(fn.block);
  EXPECT_EQ(fn.block->stmts.size(), 1u);

  Lexed path = lex_for_test("impl $[a::Tr] for S {}");
  TokenStream path_tokens = with_invisible_groups(path.tokens);
  Result<Box<ItemImpl>> impl = parse_all<Box<ItemImpl>>(path_tokens, parse_item_impl);
  ASSERT_TRUE(impl.ok()) << describe_error(impl.error(), path.map);
  // The group is noted on the impl, and the path in it is read in full: `a::Tr` has two segments.
  EXPECT_TRUE((*impl)->trait_group);
  ASSERT_TRUE((*impl)->trait_path);
  EXPECT_EQ((*impl)->trait_path->segments.size(), 2u);

  struct PeekCase {
    const char* source;
    // An invisible group alone decides nothing. `$[] fn f() {}` is an item and `$[] x` is not, so
    // the peek must look at what follows the group, or inside it for `$[fn f() {}]`.
    bool item;
  };
  const PeekCase kPeekCases[] = {
      {"$[pub] fn f() {}", true}, {"$[] fn f() {}", true}, {"$[fn f() {}]", true},
      {"$[1 + 2] * 3", false},    {"$[] x", false},
  };
  for (const PeekCase& c : kPeekCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    TokenStream tokens = with_invisible_groups(lexed.tokens);
    Cursor in(tokens);
    EXPECT_EQ(peek_item_start(in), c.item);
  }
}

TEST(ItemParser, DeepNestingIsAnErrorNotACrash) {
  run_on_big_stack([] {
    const std::string limit_error =
        "nesting exceeds the limit of " + std::to_string(kMaxDepth) + " levels";
    // Well above the limit, so the test does not depend on exactly which level is refused.
    const uint32_t n = kMaxDepth + 1000;
    std::string modules;
    for (uint32_t i = 0; i < n; ++i) modules += "mod m { ";
    // Closes the modules again, so the brackets balance and depth is the one thing wrong with the
    // source.
    for (uint32_t i = 0; i < n; ++i) modules += "} ";
    Lexed lexed = lex_for_test(modules);
    Result<File> file = parse_all<File>(lexed.tokens, parse_file);
    ASSERT_FALSE(file.ok());
    // Only the message is compared, as the position would depend on where the limit is met.
    EXPECT_EQ(file.error().message, limit_error);

    // Nests without brackets: one more `::a` puts one more tree under the last, so a long path has
    // to count against the limit just as modules do.
    std::string path = "use a";
    for (uint32_t i = 0; i < n; ++i) path += "::a";
    path += ";";
    Lexed use = lex_for_test(path);
    Result<File> use_file = parse_all<File>(use.tokens, parse_file);
    ASSERT_FALSE(use_file.ok());
    EXPECT_EQ(use_file.error().message, limit_error);
  });
}

// Items side by side are not nesting. This runs on the normal test stack and must succeed, which
// it would not if an item cost a level of depth or a stack frame that stays until the end of the
// file.
TEST(ItemParser, ManyItemsAreALoop) {
  std::string source;
  for (int i = 0; i < 20000; ++i) source += "struct S; ";
  Lexed lexed = lex_for_test(source);
  Result<File> file = parse_all<File>(lexed.tokens, parse_file);
  ASSERT_TRUE(file.ok()) << describe_error(file.error(), lexed.map);
  EXPECT_EQ(file->items.size(), 20000u);
}

}  // namespace
}  // namespace cm::syntax
