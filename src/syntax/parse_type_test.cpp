// Tests of the parsers for paths, types, bounds, generics, where clauses,
// attributes and visibilities: every row parses whole and prints back to
// the same tokens, spacing and spans included; structure is checked where
// the tokens alone do not show it.
#include "src/syntax/parse.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "src/syntax/parse_internal.h"
#include "src/syntax/print.h"
#include "src/testing/big_stack.h"
#include "src/testing/syntax_outline.h"
#include "src/testing/testing.h"

namespace cm::syntax {
namespace {

using testing::describe_error;
using testing::Lexed;
using testing::lex_for_test;
using token::TokenEntry;
using token::TokenSink;

// A plain function pointer cannot carry a bound argument, so a parser that needs more than a
// cursor and a depth gets a wrapper with exactly this signature, as parse_expr_path and
// parse_simple_path do for parse_path.
template <class T>
using ParseFn = Result<T> (*)(Cursor&, Depth&);

// Fixes the third argument of parse_path to PathStyle::Expr, where generic arguments need a `::`
// before them, so the function fits ParseFn<Path>.
Result<Path> parse_expr_path(Cursor& in, Depth& depth) {
  return parse_path(in, depth, PathStyle::Expr);
}
// The same binding for PathStyle::Simple, the style that takes no generic arguments: on `a::b<T>`
// it would leave `< T >` unread, which parse_all then reports as an error.
Result<Path> parse_simple_path(Cursor& in, Depth& depth) {
  return parse_path(in, depth, PathStyle::Simple);
}

// The qualified form as one node, printed the way a TypePath prints.
Result<Box<Type>> parse_expr_qpath(Cursor& in, Depth& depth) {
  // parse_qpath fills two separate places, the qself and the path after it, instead of returning a
  // node. Allocating the TypePath first gives it both fields to write into, and handing the result
  // back as Box<Type> lets the usual printed overload for types serve it.
  auto path = make_box<TypePath>();
  CM_TRY_STATUS(parse_qpath(in, depth, PathStyle::Expr, &path->qself, &path->path));
  return Box<Type>(std::move(path));
}

// The overloads give expect_round_trips and text one name for printing whatever node type they are
// instantiated with. A test on a new node type needs an overload here before it compiles. The
// boxed forms dereference first, so that to_tokens gets the node and not its box.
TokenStream printed(const Path& node) { return to_tokens(node); }
TokenStream printed(const Box<Type>& node) { return to_tokens(*node); }
TokenStream printed(const Box<TypeParamBound>& node) { return to_tokens(*node); }
TokenStream printed(const Punctuated<Box<TypeParamBound>>& node) { return to_tokens(node); }
TokenStream printed(const Visibility& node) { return to_tokens(node); }
TokenStream printed(const ReturnType& node) { return to_tokens(node); }
// Attribute lists, generics and where clauses have printers that append to a sink, so these three
// overloads own a TokenSink and return the finished stream.
TokenStream printed(const List<Attribute>& node) {
  TokenSink sink;
  print_attributes(node, sink);
  return sink.finish();
}
// Prints the parameter list and nothing of a where clause. That is enough here, because
// parse_generics stops before `where` and leaves where_clause unset.
TokenStream printed(const Generics& node) {
  TokenSink sink;
  print_generic_params(node, sink);
  return sink.finish();
}
TokenStream printed(const Optional<WhereClause>& node) {
  TokenSink sink;
  print_where_clause(node, sink);
  return sink.finish();
}

// Same entries: kinds, characters, spacing, delimiters, text and spans.
void expect_identical(const TokenStream& actual, const TokenStream& expected) {
  // The text comparison comes first and is not fatal, so a mismatch shows both streams in readable
  // form even when the count check below ends the function. That count check must stay fatal: the
  // loop indexes both buffers by the length of `actual`.
  EXPECT_EQ(token::to_string(actual), token::to_string(expected));
  ASSERT_EQ(actual.entry_count(), expected.entry_count());
  for (uint32_t i = 0; i < actual.entry_count(); ++i) {
    // A stream is a range inside a buffer and may start past entry 0, so the index is offset by
    // begin_index on each side. The visibility tests pass such slices, built from a shared buffer
    // and a pair of positions.
    const TokenEntry& a = actual.buffer().entries[actual.begin_index() + i];
    const TokenEntry& b = expected.buffer().entries[expected.begin_index() + i];
    // Text is compared for identifiers and literals alone; the other kinds are told apart by kind,
    // flags and character.
    bool has_text = a.kind == token::TokenKind::Ident || a.kind == token::TokenKind::Literal;
    bool same = a.kind == b.kind && a.flags == b.flags && a.ch == b.ch &&
                a.span.id() == b.span.id() &&
                (!has_text || actual.buffer().text_of(a) == expected.buffer().text_of(b));
    // A fatal assertion leaves just this helper, so the calling test or loop goes on to its next
    // row after a mismatch.
    ASSERT_TRUE(same) << "entries differ first at " << i;
  }
}

// Parses every row whole, checks that printing gives back its tokens, and
// that its outline is the one src/syntax/testdata/OUTLINES.outline holds.
template <class T>
void expect_round_trips(const char* outlines, ParseFn<T> parse,
                        std::initializer_list<const char*> rows) {
  // One OutlineFile collects all rows of a call, in the order they are listed, with the source
  // text handed over next to the node. Adding, removing or moving a row therefore changes what is
  // compared with the stored outline.
  testing::OutlineFile expected(outlines);
  for (const char* source : rows) {
    SCOPED_TRACE(source);
    Lexed lexed = lex_for_test(source);
    Result<T> node = parse_all(lexed.tokens, parse);
    // Fatal because the lines below dereference the node. It also ends the loop: rows after the
    // first one that fails to parse are neither checked nor added to the outline.
    ASSERT_TRUE(node.ok()) << describe_error(node.error(), lexed.map);
    expect_identical(printed(*node), lexed.tokens);
    expected.add_node(source, *node);
  }
}

// Takes the Lexed by reference and leaves it with the caller, who still needs its map to turn an
// error's span into a line and column and its tokens to compare with the printed result. Input
// left over after the node is an error, as it is in parse_all.
template <class T>
Result<T> parse_text(ParseFn<T> parse, Lexed& lexed) {
  return parse_all(lexed.tokens, parse);
}

// The result has spaces between tokens, so expected strings must be written that way: the path
// `a::Tr<U>` reads "a :: Tr < U >".
template <class N>
std::string text(const N& node) {
  return token::to_string(printed(node));
}

// A compact outline of a type: kinds with their children, paths by their
// text, bounds counted and listed.
std::string shape(const Type& ty);

// Shows the parentheses, the `?` and the path of a trait bound, but not its other modifiers or a
// `for<..>` binder. An invisible group around a bound is also stored in `paren`, so the spliced
// bound `$a::B` comes out as "(a :: B)", just like a written pair of parentheses.
std::string shape(const TypeParamBound& bound) {
  switch (bound.kind) {
    case TypeParamBoundKind::Trait: {
      const TraitBound& b = cast<TraitBound>(bound);
      std::string out = b.paren ? "(" : "";
      if (b.question) out += "?";
      out += token::to_string(to_tokens(b.path));
      return b.paren ? out + ")" : out;
    }
    case TypeParamBoundKind::Lifetime:
      // The identifier of a lifetime holds its name without the apostrophe, "a" for `'a`, so the
      // apostrophe is put back here.
      return "'" + std::string(cast<LifetimeBound>(bound).lifetime.ident.text);
    case TypeParamBoundKind::PreciseCapture:
      return "use<..>";
    case TypeParamBoundKind::Verbatim:
      return "Verbatim";
  }
  // Reached when `kind` matches none of the cases. The switch has no default label, which lets a
  // compiler that warns about unhandled enumerators point here when a kind is added.
  return "?";
}

// The separator goes in front of each bound but the first, so A and B give "A + B" and an empty
// list gives "". A trailing `+` in the source leaves no trace here; the round-trip tests are what
// cover it.
std::string shape_bounds(const Punctuated<Box<TypeParamBound>>& bounds) {
  std::string out;
  for (const auto& b : bounds) out += (out.empty() ? "" : " + ") + shape(*b);
  return out;
}

// Recursion follows element types and the bounds of objects and `impl`, and stops at paths, macros
// and bare functions. So `Box<A + 'a>` is just "Path", and `[&u8; 3]` is "Array(Ref(Path))" with
// its length left out.
std::string shape(const Type& ty) {
  switch (ty.kind) {
    case TypeKind::Array:
      return "Array(" + shape(*cast<TypeArray>(ty).elem) + ")";
    case TypeKind::BareFn:
      return "BareFn";
    case TypeKind::Group:
      return "Group(" + shape(*cast<TypeGroup>(ty).elem) + ")";
    case TypeKind::ImplTrait:
      return "Impl(" + shape_bounds(cast<TypeImplTrait>(ty).bounds) + ")";
    case TypeKind::Infer:
      return "Infer";
    case TypeKind::Macro:
      return "Macro";
    case TypeKind::Never:
      return "Never";
    case TypeKind::Paren:
      return "Paren(" + shape(*cast<TypeParen>(ty).elem) + ")";
    case TypeKind::Path:
      return cast<TypePath>(ty).qself ? "QPath" : "Path";
    case TypeKind::Ptr:
      return "Ptr(" + shape(*cast<TypePtr>(ty).elem) + ")";
    case TypeKind::Reference:
      return "Ref(" + shape(*cast<TypeReference>(ty).elem) + ")";
    case TypeKind::Slice:
      return "Slice(" + shape(*cast<TypeSlice>(ty).elem) + ")";
    case TypeKind::TraitObject: {
      const TypeTraitObject& t = cast<TypeTraitObject>(ty);
      // The missing `dyn` token is the one difference between the two spellings of a trait object:
      // `dyn A + B` gives "Dyn(A + B)", while `A + 'a` gives "Object(A + 'a)".
      return std::string(t.dyn_token ? "Dyn(" : "Object(") + shape_bounds(t.bounds) + ")";
    }
    case TypeKind::Tuple: {
      std::string out = "Tuple(";
      // A comma follows each element, which keeps a one-element tuple, "Tuple(Path,)", distinct
      // from "Paren(Path)". It stands for the element and not for a comma in the source, so `(A,
      // B)` and `(A, B,)` have the same shape.
      for (const auto& e : cast<TypeTuple>(ty).elems) out += shape(*e) + ",";
      return out + ")";
    }
    case TypeKind::Verbatim:
      return "Verbatim";
  }
  return "?";
}

// Tokens lexed from `parts` in order, each part that starts with `$` put
// into an invisible group without its `$`, as macro_rules! delivers a
// capture. All parts share `map`.
TokenStream spliced(token::SourceMap& map, std::initializer_list<std::string_view> parts) {
  TokenSink sink;
  int n = 0;
  for (std::string_view part : parts) {
    // A part that is a lone `$` is still grouped. It becomes an empty invisible group, which is
    // how the visibility test spells a capture that matched nothing.
    bool grouped = !part.empty() && part[0] == '$';
    if (grouped) part.remove_prefix(1);
    Result<TokenStream> tokens =
        token::lex_text(map, "part" + std::to_string(n++) + ".rs", part);
    // A function that returns a value cannot use the fatal assertions of googletest, so a lexing
    // failure is recorded here and an empty stream goes back to the caller.
    EXPECT_TRUE(tokens.ok()) << part;
    if (!tokens.ok()) return TokenStream();
    // The group borrows the span of its first token, which gives errors about the group a place in
    // the source. An empty group has no token to borrow from and gets a default span.
    if (grouped) sink.open(Delimiter::None, tokens->empty() ? Span() : (*tokens->begin()).span());
    sink.append(*tokens);
    if (grouped) sink.close();
  }
  return sink.finish();
}

// ---------------------------------------------------------------------------
// Paths

TEST(ParseTypePath, RoundTripsEachStyle) {
  // In type style the `::` before arguments is optional, so both `Vec<T>` and `Vec::<T>` appear
  // and must print back as they were written. Words such as `async`, `dyn` and `gen` pass as
  // segments, whereas the error table shows that `a::fn` is refused.
  expect_round_trips<Path>("type_paths", parse_type_path_only, {
      "a",
      "::std::vec::Vec<T>",
      "Vec::<T>",
      "self::a",
      "super::super::a",
      "crate::a::B",
      "Self::Item",
      "r#try::r#type",
      "async::await::dyn::gen::union",
      "HashMap<K, V, S>",
      "Fn(A, B) -> C",
      "FnMut()",
      "FnOnce(&'a u8,) -> Box<dyn Fn() -> u8>",
      "a::b<'a, T>::c<U>",
      // `::` before parentheses, which rustc takes in every path.
      "Fn::(u8) -> u8",
      "a::Fn::() -> u8",
  });
  // Each argument list here follows a `::`, since in this style a bare `<` would end the path and
  // parse_all would fail on the rest.
  expect_round_trips<Path>("type_expr_paths", parse_expr_path, {
      "f::<T>",
      "f::(u8)",
      "Vec::<u8>::new",
      "::a::b::<'a, 3, {N}>::c",
  });
  expect_round_trips<Path>("type_simple_paths", parse_simple_path, {"a", "::a::b", "rustfmt::skip", "crate"});
}

TEST(ParseTypePath, ExpressionPathsTakeArgumentsOnlyAfterColons) {
  // `a < b` is a comparison: the path stops before `<`.
  Lexed lexed = lex_for_test("a < b");
  // A cursor is driven by hand here because parse_all fails on leftover input, and the leftover is
  // what this test looks at.
  Cursor in(lexed.tokens);
  Depth depth;
  Result<Path> path = parse_path(in, depth, PathStyle::Expr);
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(text(*path), "a");
  EXPECT_TRUE(in.peek_punct('<'));
  // A simple path takes no arguments, and a `::` not followed by a segment
  // (a `use` tree's `::{` or `::*`) is left for the caller.
  struct Case {
    const char* source;
    const char* rest;
  };
  // The expected rests use the printed spacing: punctuation that touches further punctuation stays
  // joined, so `::*` has no inner space, but a space comes before the brace in ":: { c }".
  for (const Case& c : {Case{"a::b<T>", "< T >"}, Case{"a::b::{c}", ":: { c }"},
                        Case{"a::*", "::*"}}) {
    SCOPED_TRACE(c.source);
    Lexed l = lex_for_test(c.source);
    Cursor rest(l.tokens);
    Result<Path> p = parse_path(rest, depth, PathStyle::Simple);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(token::to_string(rest.rest()), c.rest);
  }
}

TEST(ParseTypePath, DollarCrateIsOneIdentifier) {
  // The compiler hands `$crate` over as one identifier; the lexer never
  // makes one, so the stream is built by hand.
  token::SourceMap map;
  Result<TokenStream> rest = token::lex_text(map, "rest.rs", "::a::B<T>");
  ASSERT_TRUE(rest.ok());
  TokenSink sink;
  sink.push_ident("$crate", Span());
  sink.append(*rest);
  TokenStream tokens = sink.finish();
  Result<Path> path = parse_all(tokens, parse_type_path_only);
  ASSERT_TRUE(path.ok()) << describe_error(path.error(), map);
  // The three segments are `$crate`, `a` and `B`. The `::` after `$crate` is an ordinary
  // separator, not a leading colon.
  EXPECT_EQ(path->segments.size(), 3u);
  EXPECT_EQ(path->segments[0].ident.text, "$crate");
  expect_identical(printed(*path), tokens);
}

TEST(ParseTypePath, QualifiedPathSplitsAtTheClosingAngle) {
  Lexed lexed = lex_for_test("<T as a::Tr<U>>::f::<V>");
  Result<Box<Type>> ty = parse_text<Box<Type>>(parse_expr_qpath, lexed);
  ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), lexed.map);
  const TypePath& path = cast<TypePath>(**ty);
  ASSERT_TRUE(path.qself);
  EXPECT_EQ(text(path.qself->ty), "T");
  ASSERT_TRUE(path.qself->as_token && path.qself->trait_path);
  EXPECT_EQ(text(*path.qself->trait_path), "a :: Tr < U >");
  // The `>>` is two tokens: the first closes `Tr<U>`, the second the qself.
  const auto& trait_args = *path.qself->trait_path->segments[1].arguments.angle_bracketed;
  // Joint records that another punctuation character follows directly, which is true of the first
  // half of `>>`. Printing depends on it to give the pair back unseparated.
  EXPECT_EQ(trait_args.gt.spacing, Spacing::Joint);
  // Neighbouring tokens have consecutive span ids here, so a difference of one shows that the
  // qself took the very next `>`, with none skipped and none used twice.
  EXPECT_EQ(path.qself->gt.span.id() - trait_args.gt.span.id(), 1u);
  // Whatever follows the closing angle belongs to the outer path: its leading colon is the `::`
  // after `>`, and `f` is its one segment. The trait path `a::Tr<U>` stays in the qself and is not
  // merged into these segments.
  ASSERT_TRUE(path.path.leading_colon);
  ASSERT_EQ(path.path.segments.size(), 1u);
  EXPECT_EQ(path.path.segments[0].ident.text, "f");
  ASSERT_TRUE(path.path.segments[0].arguments.angle_bracketed);
  // The expression style needs the `::` in `f::<V>`, and the node has to remember it, or printing
  // would give `f<V>`.
  EXPECT_TRUE(path.path.segments[0].arguments.angle_bracketed->colon2);
  expect_identical(printed(*ty), lexed.tokens);
}

TEST(ParseTypePath, QualifiedPathsRoundTrip) {
  // `<<T as A>::B as C<'a>>::D` tests both ends: its opening `<<` has to be read as two angles,
  // and its `>>` closes first the arguments of `C` and then the outer qself.
  expect_round_trips<Box<Type>>("type_qualified_paths", parse_type, {
      "<T as Trait>::Name",
      "<T>::Name",
      "<Vec<T> as IntoIterator>::Item",
      "<<T as A>::B as C<'a>>::D",
      "<T as ::a::Tr>::X::Y<Z>",
      "<[u8]>::Assoc",
  });
  expect_round_trips<Box<Type>>("type_qualified_expr_paths", parse_expr_qpath, {"<T>::f", "<T as Default>::default"});
}

// ---------------------------------------------------------------------------
// Generic arguments

GenericArgumentKind only_argument(const Box<Type>& ty) {
  // Precondition: `ty` is a path whose last segment has angle-bracketed arguments. Neither is
  // checked before the dereference, so each row given to this helper must have the form `A<..>`.
  const AngleBracketedGenericArguments& args =
      *cast<TypePath>(*ty).path.segments.back().arguments.angle_bracketed;
  EXPECT_EQ(args.args.size(), 1u);
  return args.args[0]->kind;
}

TEST(ParseTypeGenericArguments, EachKindOfArgument) {
  struct Case {
    const char* source;
    GenericArgumentKind kind;
  };
  // The parser knows no names, which decides several rows. In `A<N>` and `A<N = M>` the name could
  // be a constant but is read as a type; a literal, a negated literal or a braced block is what
  // makes an argument constant. After a plain name, `=` gives a binding and `:` a constraint. A
  // lifetime is an argument by itself unless a `+` follows, as in `'a + Trait`, where it opens a
  // trait object.
  const Case kCases[] = {
      {"A<'a>", GenericArgumentKind::Lifetime},
      {"A<T>", GenericArgumentKind::Type},
      {"A<N>", GenericArgumentKind::Type},  // a bare name is a type argument
      {"A<3>", GenericArgumentKind::Const},
      {"A<-1>", GenericArgumentKind::Const},
      {"A<'c'>", GenericArgumentKind::Const},
      {"A<true>", GenericArgumentKind::Const},
      {"A<{ N + 1 }>", GenericArgumentKind::Const},
      {"A<Item = T>", GenericArgumentKind::AssocType},
      {"A<Item<'a> = &'a T>", GenericArgumentKind::AssocType},
      {"A<Item=Vec<u8>>", GenericArgumentKind::AssocType},
      {"A<N = M>", GenericArgumentKind::AssocType},
      {"A<N = 3>", GenericArgumentKind::AssocConst},
      {"A<N = -3>", GenericArgumentKind::AssocConst},
      {"A<N = { 1 + 2 }>", GenericArgumentKind::AssocConst},
      {"A<Item: Bound + 'a>", GenericArgumentKind::Constraint},
      {"A<Item<'a>: Bound>", GenericArgumentKind::Constraint},
      {"A<Item:>", GenericArgumentKind::Constraint},
      {"A<'a + Trait>", GenericArgumentKind::Type},  // a bare trait object
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Result<Box<Type>> ty = parse_text<Box<Type>>(parse_type, lexed);
    ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), lexed.map);
    EXPECT_EQ(only_argument(*ty), c.kind);
    expect_identical(printed(*ty), lexed.tokens);
  }
}

TEST(ParseTypeGenericArguments, GenericAssociatedTypeKeepsItsArguments) {
  Lexed lexed = lex_for_test("Tr<Item<'a, T> = &'a T>");
  Result<Box<Type>> ty = parse_text<Box<Type>>(parse_type, lexed);
  ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), lexed.map);
  const auto& args = *cast<TypePath>(**ty).path.segments[0].arguments.angle_bracketed;
  const AssocType& binding = cast<AssocType>(*args.args[0]);
  EXPECT_EQ(binding.ident.text, "Item");
  // The arguments between the name and the `=` hang on the binding itself, so `Item<'a, T> = &'a
  // T` has two entries here, while `ident` holds the bare name "Item".
  ASSERT_TRUE(binding.generics);
  EXPECT_EQ(binding.generics->args.size(), 2u);
  EXPECT_EQ(shape(*binding.ty), "Ref(Path)");
}

TEST(ParseTypeGenericArguments, ClosingAngleTakesOneHalfOfJointOperators) {
  // `>>`, `>=` and `>>=` close lists one `>` at a time, and keep their
  // spacing when printed.
  expect_round_trips<Box<Type>>("type_closing_angles", parse_type, {
      "Vec<Vec<T>>",
      "A<B<C<D>>>",
      "A<Item<'a>= u8>",
      "A<B<Item=C>>",
      "A<<T as Tr>::X>",
  });
  Lexed lexed = lex_for_test("Vec<u8>= x");
  Cursor in(lexed.tokens);
  Depth depth;
  // Called directly because the input goes on after the type. The `>` of `>=` closes the list, and
  // the `=` must still be there for a caller such as a type alias with a value.
  Result<Box<Type>> ty = parse_type(in, depth);
  ASSERT_TRUE(ty.ok());
  EXPECT_TRUE(in.peek_punct('='));
}

// ---------------------------------------------------------------------------
// Types

TEST(ParseType, RoundTripsEveryKind) {
  // Several rows differ just in a trailing separator, such as `(A, B)` and `(A, B,)` or `Box<dyn A
  // + B +>`. The nodes must remember whether it was there, as a lost or added token changes the
  // entry count that expect_identical compares.
  expect_round_trips<Box<Type>>("types", parse_type, {
      // paths, references, pointers
      "u8", "Vec<T>", "&'a mut T", "&&T", "&&mut &'a &mut T", "*const T", "*mut *const u8",
      "&'static str",
      // slices, arrays, tuples, parentheses
      "[T]", "[T; 4]", "[[u8; N]; { N + 1 }]", "[u8; size_of::<u64>() * 2]", "()", "(T,)",
      "(A, B)", "(A, B,)", "(T)", "((), ((),))",
      // never, inferred
      "!", "_", "fn() -> !",
      // bare functions
      "fn()", "fn(u8) -> u8", "unsafe fn()", "extern fn()", "extern \"C\" fn(*const u8, ...)",
      "for<'a> unsafe extern \"C\" fn(&'a u8, name: i32, ...) -> u8",
      "fn(_: u8, r#type: u8, #[cfg(x)] a: u8)",
      "unsafe extern \"C\" fn(#[a] x: u8, #[b] args: ...)",
      "fn(a::b, crate::X, self::Y, Self,)", "fn() -> fn() -> u8",
      // trait objects and impl Trait
      "dyn Trait", "dyn Trait + Send + 'a", "dyn for<'a> Fn(&'a u8) -> u8 + Send",
      "dyn 'a + Trait", "dyn ?Sized", "dyn (Trait) + Send", "dyn ::a::Tr", "Box<Trait + Send>",
      "&(Trait + 'a)", "&(dyn Trait + Send)", "Box<dyn A + B +>", "(Trait) + Send",
      "for<'a> Tr<'a> + Send", "?Sized + Tr", "impl Trait", "impl Trait + 'a",
      "impl Fn() -> u8 + Send", "impl Iterator<Item = impl Clone> + use<'a, T, Self>",
      "impl use<> + Sized", "impl async Fn() -> u8", "impl ~const Tr + const Tr",
      "impl ?Sized + !Send", "impl for<'a> Fn(&'a ())", "Box<impl>",
      // macros
      "m!()", "a::m![x, y]", "m! { a b }",
      // unstable forms kept as tokens
      "unsafe<'a> &'a u8", "Vec<unsafe<'a, 'b> fn(&'a u8, &'b u8)>", "impl [const] Destruct",
  });
}

TEST(ParseType, StructureWhereTokensDoNotShowIt) {
  struct Case {
    const char* source;
    const char* shape;
  };
  // Two rows turn on who owns a `+`. In `impl Fn() -> u8 + Send` the return type stops at `u8`, so
  // `Send` becomes a second bound of the `impl`. In `(A) + B` the parentheses first look like a
  // parenthesised type, and the `+` turns them into the first bound of an object. `dyn::a` is an
  // object whose bound is the path `::a`, unlike `dyn<T>`, which is a path named `dyn`.
  const Case kCases[] = {
      {"&&T", "Ref(Ref(Path))"},
      {"&dyn A", "Ref(Dyn(A))"},
      {"dyn A + B", "Dyn(A + B)"},
      {"&(dyn A + B)", "Ref(Paren(Dyn(A + B)))"},
      {"(A)", "Paren(Path)"},
      {"(A,)", "Tuple(Path,)"},
      {"(A) + B", "Object((A) + B)"},
      {"Box<A + 'a>", "Path"},
      {"A + 'a", "Object(A + 'a)"},
      {"impl Fn() -> u8 + Send", "Impl(Fn ( ) -> u8 + Send)"},
      {"*const [u8]", "Ptr(Slice(Path))"},
      {"[&u8; 3]", "Array(Ref(Path))"},
      // `dyn` is a name when no bound can follow it.
      {"dyn", "Path"},
      {"dyn<T>", "Path"},
      {"dyn::a", "Dyn(:: a)"},
      {"r#dyn", "Path"},
      {"unsafe<'a> &'a u8", "Verbatim"},
      {"impl [const] A + B", "Impl(Verbatim + B)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Result<Box<Type>> ty = parse_text<Box<Type>>(parse_type, lexed);
    ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), lexed.map);
    EXPECT_EQ(shape(**ty), c.shape);
  }
}

TEST(ParseType, ReferencesTakeTheFirstAmpersandOfAJointPair) {
  Lexed lexed = lex_for_test("&&T");
  Result<Box<Type>> ty = parse_text<Box<Type>>(parse_type, lexed);
  ASSERT_TRUE(ty.ok());
  const TypeReference& outer = cast<TypeReference>(**ty);
  // The outer reference owns the first `&`, marked Joint because the second touches it. The inner
  // one owns the second, marked Alone because `T` follows.
  EXPECT_EQ(outer.and_token.spacing, Spacing::Joint);
  EXPECT_EQ(cast<TypeReference>(*outer.elem).and_token.spacing, Spacing::Alone);
}

TEST(ParseType, NoBoundsLeavesThePlusAlone) {
  // The operand of `&`, `*const` and `as` takes one bound: rustc calls the
  // `+` ambiguous, and the caller reports the token left over.
  for (const char* source : {"dyn A + B", "impl A + B", "A + B", "fn() -> A + B", "(A) + B"}) {
    SCOPED_TRACE(source);
    Lexed lexed = lex_for_test(source);
    Cursor in(lexed.tokens);
    Depth depth;
    Result<Box<Type>> ty = parse_type_no_bounds(in, depth);
    ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), lexed.map);
    // Parsing succeeds and leaves the `+`; the refusal comes from whoever reads on. In `fn() -> A
    // + B` the return type obeys the same rule, so it ends after `A`.
    EXPECT_TRUE(in.peek_punct('+'));
  }
  Lexed lexed = lex_for_test("&dyn A + B");
  Result<Box<Type>> ty = parse_text<Box<Type>>(parse_type, lexed);
  ASSERT_FALSE(ty.ok());
  // parse_type reads `&dyn A` and returns, then parse_all finds input left. Column 8 is the `+`,
  // counted from 1: `&` is 1, `dyn` is 2 to 4, `A` is 6.
  EXPECT_EQ(describe_error(ty.error(), lexed.map), "unexpected token @ 1:8");
}

TEST(ParseType, BareFunctionParts) {
  Lexed lexed = lex_for_test("for<'a> unsafe extern \"C\" fn(&'a u8, name: i32, _: u8, ...) -> u8");
  Result<Box<Type>> ty = parse_text<Box<Type>>(parse_type, lexed);
  ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), lexed.map);
  const TypeBareFn& fn = cast<TypeBareFn>(**ty);
  EXPECT_TRUE(fn.lifetimes && fn.unsafe_token && fn.abi && fn.abi->name);
  // The variadic `...` is kept apart from the inputs, so four written arguments give three
  // entries. The comma before `...` still belongs to the list, which is why trailing_punct holds
  // below.
  ASSERT_EQ(fn.inputs.size(), 3u);
  // An argument without a name has no name value at all, whereas `_` is stored as a name with the
  // text "_". Printing needs the difference to tell `u8` from `_: u8`.
  EXPECT_FALSE(fn.inputs[0].name);
  EXPECT_EQ(fn.inputs[1].name->text, "name");
  EXPECT_EQ(fn.inputs[2].name->text, "_");
  ASSERT_TRUE(fn.variadic);
  EXPECT_FALSE(fn.variadic->name);
  EXPECT_TRUE(fn.inputs.trailing_punct());
  EXPECT_FALSE(fn.output.is_default());
}

TEST(ParseType, ReturnTypes) {
  // An empty source is valid and gives the default return type. Here the type may take a full
  // bound list, so `-> impl A + B` is read to its end, unlike the return type in `impl Fn() -> u8
  // + Send`, which stops before the `+`.
  expect_round_trips<ReturnType>("return_types", parse_return_type,
                                 {"", "-> u8", "-> impl A + B", "-> dyn A + 'a"});
}

// ---------------------------------------------------------------------------
// Bounds

TEST(ParseTypeBound, RoundTripsEachForm) {
  expect_round_trips<Box<TypeParamBound>>("bounds", parse_type_param_bound, {
      "'a", "Trait", "?Sized", "(Trait)", "(?Sized)", "for<'a> Fn(&'a u8)", "(for<'a> Tr<'a>)",
      "~const Trait", "const Trait", "async Fn()", "async FnOnce() -> u8", "!Trait",
      "use<'a, T>", "use<>", "::std::fmt::Debug", "Iterator<Item = u8>", "async",
  });
  // A `+` with nothing after it ends a list without error, as in `A +` and `'a + 'b +`, and must
  // come back when the list is printed.
  expect_round_trips<Punctuated<Box<TypeParamBound>>>("bound_lists", parse_type_param_bounds, {
      "A", "A + B", "A + 'a + ?Sized", "A +", "Fn() -> u8 + Send", "'a + 'b +",
  });
}

// ---------------------------------------------------------------------------
// Generics and where clauses

TEST(ParseTypeGenerics, RoundTripsParameterLists) {
  // An absent list and an empty one are different inputs: "" prints nothing, while `<>` must give
  // back both angles although it has no parameters. In the same way `'c:` and `T: ,` keep a colon
  // that no bound follows.
  expect_round_trips<Generics>("generics", parse_generics, {
      "",
      "<>",
      "<T>",
      "<'a: 'b + 'c, 'd, T: Bound + ?Sized = Default, const N: usize = 3>",
      "<'a, 'b: 'a, 'c:>",
      "<T: , U: 'a + Tr + , V = u8,>",
      "<#[may_dangle] 'a, #[cfg(x)] T, #[a] #[b] const N: u8>",
      "<const N: usize = { 1 + 2 }, const M: bool = true, const K: i32 = -1, const J: u8 = N>",
      "<T: Iterator<Item = Vec<u8>>>",
      "<F: for<'a> Fn(&'a u8) -> &'a u8>",
      "<T: ~const Tr + async Fn()>",
  });
}

TEST(ParseTypeGenerics, StopsBeforeTheWhereClause) {
  Lexed lexed = lex_for_test("<T> where T: A");
  Cursor in(lexed.tokens);
  Depth depth;
  Result<Generics> generics = parse_generics(in, depth);
  ASSERT_TRUE(generics.ok());
  // The where clause is left to the caller, who runs parse_where_clause when the cursor gets to
  // it. The field stays empty even though the keyword is the next token.
  EXPECT_FALSE(generics->where_clause);
  EXPECT_TRUE(in.peek_keyword("where"));
  // A param list may close with the first half of `>=` (`type X<T>= u8;`).
  Lexed joint = lex_for_test("<T>= u8");
  Cursor c(joint.tokens);
  ASSERT_TRUE(parse_generics(c, depth).ok());
  EXPECT_TRUE(c.peek_punct('='));
}

TEST(ParseTypeGenerics, ParameterKinds) {
  Lexed lexed = lex_for_test("<#[may_dangle] 'a: 'b, T: A = B, const N: usize = 3>");
  Result<Generics> generics = parse_text<Generics>(parse_generics, lexed);
  ASSERT_TRUE(generics.ok()) << describe_error(generics.error(), lexed.map);
  ASSERT_EQ(generics->params.size(), 3u);
  // The casts rely on the parameters keeping their source order: lifetime, type, constant. The
  // attribute belongs to the lifetime parameter alone.
  const LifetimeParam& lt = cast<LifetimeParam>(*generics->params[0]);
  EXPECT_EQ(lt.attrs.size(), 1u);
  EXPECT_EQ(lt.bounds.size(), 1u);
  const TypeParam& ty = cast<TypeParam>(*generics->params[1]);
  EXPECT_EQ(ty.bounds.size(), 1u);
  EXPECT_TRUE(ty.eq && ty.default_type);
  const ConstParam& cp = cast<ConstParam>(*generics->params[2]);
  EXPECT_EQ(cp.ident.text, "N");
  ASSERT_TRUE(cp.default_value);
  // The default of a constant parameter is stored as an expression node, so `3` shows up as a
  // literal expression and not as a type or raw tokens.
  EXPECT_EQ(cp.default_value->kind, ExprKind::Lit);
}

TEST(ParseTypeWhereClause, RoundTripsPredicates) {
  // Both the bounds of a predicate and the comma after the last predicate are optional: `where T:,
  // 'a:` has two predicates without any bounds, and the first row ends in a comma that has to
  // print back.
  expect_round_trips<Optional<WhereClause>>("where_clauses", parse_where_clause, {
      "where T: A + B, 'a: 'b + 'c, for<'a> F: Fn(&'a T), Vec<T>: Debug, <T as Tr>::X: Y,",
      "where T: 'a",
      "where T:, 'a:",
      "where for<'a> fn(&'a u8): Copy",
      "where [T; 3]: Sized, Self: Sized + 'static",
      "where T::Item: Display",
  });
}

TEST(ParseTypeWhereClause, EndsBeforeBodySemicolonOrEquals) {
  struct Case {
    const char* source;
    size_t predicates;
    const char* rest;
  };
  // A clause ends at the first token that cannot start or continue a predicate, and that token
  // stays in the input. The keyword alone is enough for a clause: `where {}` and `where` both give
  // one with zero predicates.
  const Case kCases[] = {
      {"where T: A {}", 1, "{ }"},     {"where T: A, U: B;", 2, ";"},
      {"where T: A = u8;", 1, "= u8 ;"}, {"where {}", 0, "{ }"},
      {"where", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Cursor in(lexed.tokens);
    Depth depth;
    // There are three outcomes to keep apart: an error, success without a clause because the input
    // does not start with `where`, and a clause, possibly empty. Hence an Optional inside a
    // Result, and two checks before the predicates are read.
    Result<Optional<WhereClause>> clause = parse_where_clause(in, depth);
    ASSERT_TRUE(clause.ok()) << describe_error(clause.error(), lexed.map);
    ASSERT_TRUE(clause->has_value());
    EXPECT_EQ((*clause)->predicates.size(), c.predicates);
    EXPECT_EQ(token::to_string(in.rest()), c.rest);
  }
  Lexed none = lex_for_test("{}");
  Cursor in(none.tokens);
  Depth depth;
  Result<Optional<WhereClause>> clause = parse_where_clause(in, depth);
  ASSERT_TRUE(clause.ok());
  EXPECT_FALSE(clause->has_value());
}

TEST(ParseTypeWhereClause, HigherRankedBinderBelongsToThePredicate) {
  Lexed lexed = lex_for_test("where for<'a> fn(&'a u8): Copy");
  Result<Optional<WhereClause>> clause =
      parse_text<Optional<WhereClause>>(parse_where_clause, lexed);
  ASSERT_TRUE(clause.ok()) << describe_error(clause.error(), lexed.map);
  const PredicateType& pred = cast<PredicateType>(*(*clause)->predicates[0]);
  // Both the predicate and the bare function type have a place for `for<'a>`, and either choice
  // would print the same tokens. The two checks pin the binder to the predicate, where it also
  // covers the bounds after the colon.
  EXPECT_TRUE(pred.lifetimes);
  EXPECT_FALSE(cast<TypeBareFn>(*pred.bounded_ty).lifetimes);
}

// ---------------------------------------------------------------------------
// Attributes and visibility

TEST(ParseTypeAttribute, RoundTripsEachForm) {
  // An empty source gives an empty list, not an error. The `unsafe(..)` rows check that the
  // wrapper and its parentheses are printed again although the node's path is the inner name.
  expect_round_trips<List<Attribute>>("attributes", parse_outer_attributes, {
      "",
      "#[inline]",
      "#[rustfmt::skip]",
      "#[derive(Debug, Clone)] #[cfg_attr(x, y)]",
      "#[a[1]] #[b{2}]",
      "#[doc = \"x\"]",
      "#[path = concat!(\"a\", \"b\")]",
      "#[unsafe(no_mangle)]",
      "#[unsafe(export_name = \"f\")]",
      "#[::a::b(c)]",
      "/// doc comment\n/** block */",
  });
  Lexed lexed = lex_for_test("#![allow(x)] #![doc = \"y\"] //! inner\n");
  Result<List<Attribute>> inner =
      parse_text<List<Attribute>>(parse_inner_attributes, lexed);
  ASSERT_TRUE(inner.ok()) << describe_error(inner.error(), lexed.map);
  // The doc comment `//! inner` counts as an attribute like the two bracketed ones, which makes
  // three.
  ASSERT_EQ(inner->size(), 3u);
  EXPECT_TRUE((*inner)[0].is_inner());
  expect_identical(printed(*inner), lexed.tokens);
}

TEST(ParseTypeAttribute, ArgumentKinds) {
  struct Case {
    const char* source;
    AttrArgs::Kind kind;
    const char* path;
  };
  // `#[unsafe(no_mangle)]` shows that `unsafe` is a wrapper and not the path: the path is
  // `no_mangle` and it has no arguments, instead of a path `unsafe` with delimited ones. A doc
  // comment gives the same path and kind as `#[doc = "x"]`.
  const Case kCases[] = {
      {"#[test]", AttrArgs::Kind::None, "test"},
      {"#[a::b(x y z)]", AttrArgs::Kind::Delimited, "a :: b"},
      {"#[doc = \"x\"]", AttrArgs::Kind::Eq, "doc"},
      {"#[unsafe(no_mangle)]", AttrArgs::Kind::None, "no_mangle"},
      {"/// x", AttrArgs::Kind::Eq, "doc"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Result<Attribute> attr = parse_text<Attribute>(parse_outer_attribute, lexed);
    ASSERT_TRUE(attr.ok()) << describe_error(attr.error(), lexed.map);
    EXPECT_EQ(attr->args.kind, c.kind);
    EXPECT_EQ(text(attr->path), c.path);
  }
}

TEST(ParseTypeAttribute, InnerAttributesAreNotOuter) {
  Lexed lexed = lex_for_test("#![a] #[b]");
  Cursor in(lexed.tokens);
  Depth depth;
  Result<List<Attribute>> outer = parse_outer_attributes(in, depth);
  ASSERT_TRUE(outer.ok());
  // Meeting an inner attribute is no error for the outer parser; it returns an empty list and
  // consumes nothing. The next call depends on that, since it starts from the same cursor and must
  // still find `#![a]`. It then stops before `#[b]` in turn.
  EXPECT_TRUE(outer->empty());
  Result<List<Attribute>> inner = parse_inner_attributes(in, depth);
  ASSERT_TRUE(inner.ok());
  EXPECT_EQ(inner->size(), 1u);
  EXPECT_TRUE(in.peek_punct('#'));
}

TEST(ParseTypeVisibility, RestrictedOnlyForItsOwnForms) {
  struct Case {
    const char* source;
    Visibility::Kind kind;
    const char* rest;  // what the visibility leaves, as printed tokens
  };
  // After `pub`, the content of the parentheses decides. `crate`, `self` or `super` alone, or `in`
  // with a path, make a restriction. Anything else belongs to what follows, so in `pub (crate::A)`
  // the `::` after `crate` makes it a type, and the parentheses stay unread.
  const Case kCases[] = {
      {"", Visibility::Kind::Inherited, ""},
      {"u8", Visibility::Kind::Inherited, "u8"},
      {"pub", Visibility::Kind::Public, ""},
      {"pub(crate)", Visibility::Kind::Restricted, ""},
      {"pub(self)", Visibility::Kind::Restricted, ""},
      {"pub(super) fn", Visibility::Kind::Restricted, "fn"},
      {"pub(in a::b)", Visibility::Kind::Restricted, ""},
      {"pub(in crate)", Visibility::Kind::Restricted, ""},
      // A tuple struct field: `pub` and then a type.
      {"pub (u8, u8)", Visibility::Kind::Public, "( u8 , u8 )"},
      {"pub (crate::A)", Visibility::Kind::Public, "( crate :: A )"},
      {"pub (A)", Visibility::Kind::Public, "( A )"},
      {"pub ()", Visibility::Kind::Public, "( )"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Cursor in(lexed.tokens);
    Depth depth;
    Result<Visibility> vis = parse_visibility(in, depth);
    ASSERT_TRUE(vis.ok()) << describe_error(vis.error(), lexed.map);
    EXPECT_EQ(vis->kind, c.kind);
    EXPECT_EQ(token::to_string(in.rest()), c.rest);
    // The expected stream is the part of the input between its start and the cursor, so what is
    // printed must be exactly what was consumed. For an inherited visibility both positions are
    // equal and the slice is empty.
    expect_identical(printed(*vis),
                     TokenStream(lexed.tokens.shared_buffer(), lexed.tokens.begin_index(),
                                 in.position()));
  }
}

// ---------------------------------------------------------------------------
// Invisible groups

TEST(ParseTypeInvisibleGroup, TypePositions) {
  struct Case {
    // An initializer_list does not own its elements. Brace lists written directly in the
    // initializer of kCases live as long as kCases itself, so rows should be written in place and
    // not returned from a helper.
    std::initializer_list<std::string_view> parts;
    const char* shape;
  };
  // In the first row the group holds the bounds together: `&` takes `dyn A + Send` whole, where
  // the same tokens without a group would leave the `+` over. In the third, the `+` after the
  // group makes the capture the first bound of an object instead of a Group type.
  const Case kCases[] = {
      {{"&", "$dyn A + Send"}, "Ref(Group(Dyn(A + Send)))"},
      {{"$Vec<u8>"}, "Group(Path)"},
      {{"$a::B", "+ Send"}, "Object((a :: B) + Send)"},
      {{"Box<", "$T", ">"}, "Path"},
      {{"*const", "$u8"}, "Ptr(Group(Path))"},
  };
  for (const Case& c : kCases) {
    token::SourceMap map;
    TokenStream tokens = spliced(map, c.parts);
    SCOPED_TRACE(token::to_string(tokens));
    Result<Box<Type>> ty = parse_all(tokens, parse_type);
    ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), map);
    EXPECT_EQ(shape(**ty), c.shape);
    expect_identical(printed(*ty), tokens);
  }
}

TEST(ParseTypeInvisibleGroup, GenericArgumentIsTypeOrConst) {
  token::SourceMap map;
  TokenStream tokens = spliced(map, {"A<", "$u8", ",", "$3", ",", "$N + 1", ">"});
  Result<Box<Type>> ty = parse_all(tokens, parse_type);
  ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), map);
  const auto& args = *cast<TypePath>(**ty).path.segments[0].arguments.angle_bracketed;
  ASSERT_EQ(args.args.size(), 3u);
  // What the group contains decides its kind: `u8` reads as a type, while `3` and `N + 1` are
  // constants. The identity check below shows that the invisible delimiters are kept in all three.
  EXPECT_EQ(args.args[0]->kind, GenericArgumentKind::Type);
  EXPECT_EQ(args.args[1]->kind, GenericArgumentKind::Const);
  EXPECT_EQ(args.args[2]->kind, GenericArgumentKind::Const);
  expect_identical(printed(*ty), tokens);
}

TEST(ParseTypeInvisibleGroup, LifetimesAndPathsWithoutAGroupNode) {
  // A `$l:lifetime` capture reads as its lifetime and a `$p:path` where a
  // bare path is expected as its path; the invisible delimiters are not
  // kept, so only the text prints back.
  token::SourceMap map;
  TokenStream tokens = spliced(map, {"&", "$'a", "A<", "$'b", ">"});
  Result<Box<Type>> ty = parse_all(tokens, parse_type);
  ASSERT_TRUE(ty.ok()) << describe_error(ty.error(), map);
  EXPECT_EQ(cast<TypeReference>(**ty).lifetime->ident.text, "a");
  EXPECT_EQ(token::to_string(printed(*ty)), token::to_string(tokens));

  TokenStream path_tokens = spliced(map, {"$a::b", "::c"});
  Result<Path> path = parse_all(path_tokens, parse_type_path_only);
  ASSERT_TRUE(path.ok()) << describe_error(path.error(), map);
  // The group supplies `a` and `b`, and the `::c` outside it extends the same path, so the result
  // is one flat list of three segments.
  EXPECT_EQ(path->segments.size(), 3u);
}

TEST(ParseTypeInvisibleGroup, BoundPositions) {
  token::SourceMap map;
  TokenStream tokens = spliced(map, {"$a::Tr", "+", "$'a", "+", "$[u8]"});
  Result<Punctuated<Box<TypeParamBound>>> bounds = parse_all(tokens, parse_type_param_bounds);
  ASSERT_TRUE(bounds.ok()) << describe_error(bounds.error(), map);
  ASSERT_EQ(bounds->size(), 3u);
  const TraitBound& trait = cast<TraitBound>(*(*bounds)[0]);
  // `paren` serves written parentheses and invisible groups alike; its delimiter tells them apart.
  // Code that treats it as a visible pair must look at the delimiter first.
  ASSERT_TRUE(trait.paren);
  EXPECT_EQ(trait.paren->delimiter, Delimiter::None);
  EXPECT_EQ((*bounds)[1]->kind, TypeParamBoundKind::Lifetime);
  // Not a path: kept as tokens.
  EXPECT_EQ((*bounds)[2]->kind, TypeParamBoundKind::Verbatim);
  EXPECT_EQ(token::to_string(printed(*bounds)), token::to_string(tokens));
}

TEST(ParseTypeInvisibleGroup, VisibilityCapture) {
  struct Case {
    std::initializer_list<std::string_view> parts;
    Visibility::Kind kind;
    bool grouped;
  };
  // The first row is an empty capture: it means inherited, but its group is present in the input
  // and has to be consumed, or the caller would meet it in front of `fn`. In the last row the
  // group holds a type, so it is left for the field's type parser.
  const Case kCases[] = {
      {{"$", "fn"}, Visibility::Kind::Inherited, true},
      {{"$pub", "fn"}, Visibility::Kind::Public, true},
      {{"$pub(crate)", "fn"}, Visibility::Kind::Restricted, true},
      // A type capture in a tuple field is not a visibility.
      {{"$(u8, u8)"}, Visibility::Kind::Inherited, false},
  };
  for (const Case& c : kCases) {
    token::SourceMap map;
    TokenStream tokens = spliced(map, c.parts);
    SCOPED_TRACE(token::to_string(tokens));
    Cursor in(tokens);
    Depth depth;
    Result<Visibility> vis = parse_visibility(in, depth);
    ASSERT_TRUE(vis.ok()) << describe_error(vis.error(), map);
    EXPECT_EQ(vis->kind, c.kind);
    EXPECT_EQ(vis->group.has_value(), c.grouped);
    // The cursor moves exactly when a group was taken as the visibility. For the type capture it
    // must stay at the first token, and there is nothing to compare below.
    EXPECT_EQ(in.position() != tokens.begin_index(), c.grouped);
    if (c.grouped) expect_identical(printed(*vis), TokenStream(tokens.shared_buffer(),
                                                               tokens.begin_index(),
                                                               in.position()));
  }
}

TEST(ParseTypeInvisibleGroup, MetaCapture) {
  // `#[$m]`: the invisible group is inside the brackets, so the stream is
  // built by hand.
  token::SourceMap map;
  TokenSink sink;
  Result<TokenStream> pound = token::lex_text(map, "p.rs", "#");
  Result<TokenStream> meta = token::lex_text(map, "m.rs", "doc = \"x\"");
  ASSERT_TRUE(pound.ok() && meta.ok());
  sink.append(*pound);
  sink.open(Delimiter::Bracket, Span());
  // The groups nest as bracket outside and invisible inside, and the two close calls end them in
  // reverse order. The helper `spliced` cannot build this, as it groups whole top-level parts.
  sink.open(Delimiter::None, Span());
  sink.append(*meta);
  sink.close();
  sink.close();
  TokenStream attr_tokens = sink.finish();
  Result<Attribute> attr = parse_all(attr_tokens, parse_outer_attribute);
  ASSERT_TRUE(attr.ok()) << describe_error(attr.error(), map);
  // The group inside the brackets is recorded on the attribute, while path and arguments are read
  // straight through it, as if `doc = "x"` had been written there.
  EXPECT_TRUE(attr->meta_group);
  EXPECT_EQ(text(attr->path), "doc");
  EXPECT_EQ(attr->args.kind, AttrArgs::Kind::Eq);
}

// ---------------------------------------------------------------------------
// Errors

TEST(ParseTypeError, MessagesAndPositions) {
  struct Case {
    ParseFn<Box<Type>> parse;
    const char* source;
    const char* error;
  };
  // Positions at the end of input depend on the delimiters. Where the whole input runs out there
  // is no token to point at, and the error says 0:0, as for `Vec<T`, since `<` opens no delimiter.
  // Inside brackets it points at the closing one: `[u8; ]` fails at 1:6, the `]`. The message
  // "unexpected token" marks input left over after a complete type: `a::` stops after `a`, and
  // `impl 3` after an `impl` without bounds.
  const Case kCases[] = {
      {parse_type, "", "unexpected end of input, expected type @ 0:0"},
      {parse_type, "Vec<T", "unexpected end of input, expected `>` @ 0:0"},
      {parse_type, "Vec<T U>", "expected `>` @ 1:7"},
      {parse_type, "Vec<;>", "expected type @ 1:5"},
      {parse_type, "*u8", "expected `mut` or `const` @ 1:2"},
      {parse_type, "(A B)", "expected `,` or `)` @ 1:4"},
      {parse_type, "(A, B C)", "expected `,` or `)` @ 1:7"},
      {parse_type, "[u8 3]", "expected `;` or `]` @ 1:5"},
      {parse_type, "[u8; ]", "unexpected end of input, expected expression @ 1:6"},
      {parse_type, "<T as Tr>", "unexpected end of input, expected `::` @ 0:0"},
      {parse_type, "<T as Tr>::", "unexpected end of input, expected identifier @ 0:0"},
      {parse_type, "<T Tr>::X", "expected `>` @ 1:4"},
      {parse_type, "fn(u8 u8)", "expected `,` or `)` @ 1:7"},
      {parse_type, "fn(..., u8)", "expected `)` @ 1:9"},
      {parse_type, "unsafe u8", "expected `fn` @ 1:8"},
      {parse_type, "fn", "unexpected end of input, expected `(` @ 0:0"},
      {parse_type, "Fn(u8) ->", "unexpected end of input, expected type @ 0:0"},
      {parse_type, "impl 3", "unexpected token @ 1:6"},
      {parse_type, "impl use<3>", "expected lifetime or identifier @ 1:10"},
      {parse_type, "impl ?", "unexpected end of input, expected identifier @ 0:0"},
      {parse_type, "for u8", "expected type @ 1:1"},
      {parse_type, "where", "expected type @ 1:1"},
      {parse_type, "3", "expected type @ 1:1"},
      {parse_type, "{}", "expected type @ 1:1"},
      {parse_type, "&dyn A + B", "unexpected token @ 1:8"},
      {parse_type, "a::", "unexpected token @ 1:2"},
      {parse_type, "a::fn", "unexpected token @ 1:2"},
      {parse_type, "dyn (A B)", "expected `)` @ 1:8"},
      // What rustc's parser refuses: joined operators read as their parts,
      // a lifetime alone, keywords, `self` among the `Fn` sugar's inputs.
      {parse_type, "!= u8", "expected type @ 1:1"},
      {parse_type, "'a", "expected type, found lifetime @ 1:1"},
      {parse_type, "('_)", "expected type, found lifetime @ 1:2"},
      {parse_type, "true", "expected type @ 1:1"},
      {parse_type, "Fn::(self)", "unexpected `self` parameter in function @ 1:6"},
      {parse_type, "Fn(self)", "unexpected `self` parameter in function @ 1:4"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    Lexed lexed = lex_for_test(c.source);
    Result<Box<Type>> ty = parse_all(lexed.tokens, c.parse);
    ASSERT_FALSE(ty.ok());
    // Malformed source must be reported as an error of the input and not as an internal failure.
    EXPECT_FALSE(ty.error().is_internal());
    EXPECT_EQ(describe_error(ty.error(), lexed.map), c.error);
  }
}

TEST(ParseTypeError, OtherFamilies) {
  struct Case {
    const char* source;
    const char* error;
  };
  // The parsers return different node types, so one table with a ParseFn<T> field could not hold
  // them. The generic lambda is instantiated once for each parser type, and a fatal assertion
  // inside it ends that family's check alone.
  auto check = [](auto parse, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.source);
      Lexed lexed = lex_for_test(c.source);
      auto node = parse_all(lexed.tokens, parse);
      ASSERT_FALSE(node.ok());
      EXPECT_EQ(describe_error(node.error(), lexed.map), c.error);
    }
  };
  // A constant's default ends after one simple value, so in `<const N: u8 = x + 1>` the value is
  // `x` and the `+` at column 18 is where `>` was expected. `<T: 3>` asks for `>` and not for a
  // bound, because the bounds may be empty.
  check(parse_generics, {
      {"<3>", "expected one of: lifetime, `const`, identifier @ 1:2"},
      {"<T", "unexpected end of input, expected `>` @ 0:0"},
      {"<T U>", "expected `>` @ 1:4"},
      {"<const N>", "expected `:` @ 1:9"},
      {"<const N: u8 = x + 1>", "expected `>` @ 1:18"},
      {"<const 3: u8>", "expected identifier @ 1:8"},
      {"<T: 3>", "expected `>` @ 1:5"},
  });
  // A predicate needs its colon even when no bound follows. In the last row the clause is complete
  // after `A`, so the complaint about `B` comes from the whole-input check.
  check(parse_where_clause, {
      {"where T", "unexpected end of input, expected `:` @ 0:0"},
      {"where 'a", "unexpected end of input, expected `:` @ 0:0"},
      {"where T: A B", "unexpected token @ 1:12"},
  });
  // The first column shows how far parsing got: `#foo` fails right after the `#`, while `#[]` and
  // `#[a =]` run out inside the brackets and point at the closing `]`.
  check(parse_outer_attribute, {
      {"#foo", "expected `[` @ 1:2"},
      {"#[foo bar]", "expected `]` @ 1:7"},
      {"#[unsafe(a b)]", "expected `)` @ 1:12"},
      {"#[]", "unexpected end of input, expected identifier @ 1:3"},
      {"#[a =]", "unexpected end of input, expected expression @ 1:6"},
  });
  check(parse_visibility, {
      {"pub(in)", "unexpected end of input, expected identifier @ 1:7"},
      {"pub(in a b)", "expected `)` @ 1:10"},
  });
  // `~` starts a bound just as part of `~const`, so `~Tr` is refused at the `~` itself and not at
  // the name after it.
  check(parse_type_param_bound, {
      {"3", "expected bound @ 1:1"},
      {"(A B)", "expected `)` @ 1:4"},
      {"~Tr", "expected bound @ 1:1"},
  });
}

TEST(ParseTypeError, MacroAfterPath) {
  Lexed lexed = lex_for_test("m! x");
  Cursor in(lexed.tokens);
  Depth depth;
  Result<Path> path = parse_path(in, depth, PathStyle::Simple);
  ASSERT_TRUE(path.ok());
  // The macro parser takes over a path that is already parsed and starts at the `!`, so the path
  // is moved in and must not be used afterwards. The error points at `x`, the token where a
  // delimiter should open.
  Result<Macro> mac = parse_macro_after_path(in, depth, std::move(*path));
  ASSERT_FALSE(mac.ok());
  EXPECT_EQ(describe_error(mac.error(), lexed.map),
            "expected one of: parentheses, square brackets, curly braces @ 1:4");
}

// ---------------------------------------------------------------------------
// Nesting and length

std::string repeat(std::string_view s, uint32_t n) {
  std::string out;
  // Reserving the exact final size avoids repeated growth for the long inputs below, where n is
  // 100000.
  out.reserve(s.size() * n);
  for (uint32_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ParseTypeNesting, DeepTypesStopAtTheLimit) {
  // On a stack as big as the engine's own thread has: sanitizer builds need
  // more than a test thread's 8 MiB for kMaxDepth levels.
  testing::run_with_big_stack(size_t{256} << 20, [] {
  struct Case {
    std::string open;
    std::string close;
  };
  // Each level of these is one type: N levels around `T` are N + 1 types.
  const Case kCases[] = {{"&", ""}, {"Vec<", ">"}, {"(", ")"}, {"[", "]"}, {"*const ", ""},
                         {"<", ">::X"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.open);
    // With kMaxDepth - 1 wrappers and the inner `T`, the input has exactly kMaxDepth levels, the
    // deepest that must still parse. The second input adds one wrapper and is the shallowest that
    // must fail, so the pair fixes the limit to the exact level.
    std::string under = repeat(c.open, kMaxDepth - 1) + "T" + repeat(c.close, kMaxDepth - 1);
    Lexed ok = lex_for_test(under);
    Result<Box<Type>> ty = parse_all(ok.tokens, parse_type);
    EXPECT_TRUE(ty.ok()) << describe_error(ty.error(), ok.map);

    std::string over = repeat(c.open, kMaxDepth) + "T" + repeat(c.close, kMaxDepth);
    Lexed deep = lex_for_test(over);
    Result<Box<Type>> err = parse_all(deep.tokens, parse_type);
    ASSERT_FALSE(err.ok());
    // The crossing token is the innermost `T`.
    uint32_t column = static_cast<uint32_t>(c.open.size() * kMaxDepth + 1);
    EXPECT_EQ(describe_error(err.error(), deep.map),
              "nesting exceeds the limit of " + std::to_string(kMaxDepth) + " levels @ 1:" +
                  std::to_string(column));
    // Callers can tell hitting the limit from a syntax error by this flag, without reading the
    // message.
    EXPECT_TRUE(err.error().is_limit());
  }
  });
}

TEST(ParseTypeNesting, LongChainsAreNotDeep) {
  // Segments, bounds and arguments side by side must not use up a level each. The length has to
  // stay well above kMaxDepth, or a parser that descended once per element would pass unnoticed.
  const uint32_t n = 100000;
  Lexed path = lex_for_test("a" + repeat("::a", n));
  Result<Path> p = parse_all(path.tokens, parse_type_path_only);
  ASSERT_TRUE(p.ok()) << describe_error(p.error(), path.map);
  // One leading `a` plus n repeats of `::a`, hence n + 1; the bounds below are counted the same
  // way.
  EXPECT_EQ(p->segments.size(), n + 1);

  Lexed bounds = lex_for_test("A" + repeat(" + A", n));
  Result<Punctuated<Box<TypeParamBound>>> b = parse_all(bounds.tokens, parse_type_param_bounds);
  ASSERT_TRUE(b.ok()) << describe_error(b.error(), bounds.map);
  EXPECT_EQ(b->size(), n + 1);

  // The repeated text leaves a comma before the closing `>`, so this also relies on a trailing
  // comma being accepted in an argument list.
  Lexed args = lex_for_test("A<" + repeat("T, ", n) + ">");
  ASSERT_TRUE(parse_all(args.tokens, parse_type).ok());
  // The same lifetime is repeated as a bound n times. The parser does not object to duplicates, so
  // the row tests nothing but length.
  Lexed object = lex_for_test("dyn A" + repeat(" + 'a", n));
  ASSERT_TRUE(parse_all(object.tokens, parse_type).ok());
}

}  // namespace
}  // namespace cm::syntax
