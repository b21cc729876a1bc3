// The item parser's shared pieces; not part of the library's interface.
// The items of a module are parsed by parse_item.cpp, which hands the kinds
// that hold no other items (structs, enums, unions, constants, statics,
// type aliases, `use` declarations, `extern crate`, `macro_rules!`) to
// parse_item_data.cpp and function signatures to parse_signature.cpp:
// units of a size that a many-core build compiles side by side.
#ifndef CORVELMANTA_SYNTAX_PARSE_ITEM_INTERNAL_H_
#define CORVELMANTA_SYNTAX_PARSE_ITEM_INTERNAL_H_

#include <cstdint>
#include <utility>

#include "src/syntax/parse.h"
#include "src/syntax/parse_internal.h"
#include "src/syntax/parse_type_internal.h"
#include "src/token/base.h"
#include "src/token/token_kind.h"

// Keeps a parser function out of its callers, so that the locals of the
// many item kinds do not enlarge the frame of every level of nested items.
#if defined(__GNUC__) || defined(__clang__)
#define CM_ITEM_NOINLINE __attribute__((noinline))
#else
#define CM_ITEM_NOINLINE
#endif

namespace cm::syntax::item_internal {

// The outer attributes and the visibility an item starts with.
struct ItemHead {
  List<Attribute> attrs;
  Visibility vis;
  // The position of the first attribute, when this parser read the
  // attributes from the same cursor; nothing when its caller read them.
  Optional<uint32_t> attrs_begin;
  // The position just after the attributes.
  uint32_t begin = 0;
};

// Strict and reserved keywords of every edition: what cannot be a name
// after a contextual keyword such as `union`.
inline bool is_item_keyword(Str word) { return token::is_keyword(word); }

// A non-raw identifier that is not a keyword, at the n-th tree ahead.
inline bool peek_plain_ident(const Cursor& in, uint32_t n) {
  const TokenEntry* e = in.peek_entry(n);
  if (e == nullptr || e->kind != TokenKind::Ident) return false;
  if (e->flags != 0) return true;
  return !is_item_keyword(in.stream().buffer().text_of(*e));
}

// `::` starting at the n-th tree ahead.
inline bool peek_path_sep(const Cursor& in, uint32_t n) {
  const TokenEntry* e = in.peek_entry(n);
  return e != nullptr && e->kind == TokenKind::Punct && e->ch == ':' && e->flags != 0 &&
         in.peek_punct(':', n + 1);
}

inline Result<Ident> expect_keyword(Cursor& in, Str word) {
  if (!in.peek_keyword(word)) return in.error_expected("`" + Text(word) + "`");
  return in.bump_ident();
}

inline Result<Punct> expect_punct(Cursor& in, char ch) {
  if (!in.peek_punct(ch)) return in.error_expected(Text("`") + ch + "`");
  return in.bump_punct();
}

// A `:` that is not the first of `::` (rustc reads `:::` as `::` and `:`).
inline Result<Punct> expect_single_colon(Cursor& in) {
  if (!peek_single_colon(in)) return in.error_expected("`:`");
  return in.bump_punct();
}

// A name: an identifier that is no keyword (a raw identifier is one).
inline Result<Ident> expect_name(Cursor& in) {
  if (!peek_name(in)) return expected_name(in);
  return in.bump_ident();
}

// A name or `_`, as after `const` and `as`.
inline Result<Ident> expect_name_or_underscore(Cursor& in) {
  if (in.peek_keyword("_")) return in.bump_ident();
  return expect_name(in);
}

template <class T>
Box<T> make_item(ItemHead& head) {
  Box<T> item = make_box<T>();
  item->attrs = std::move(head.attrs);
  item->vis = std::move(head.vis);
  return item;
}

// Bounds after a `:` that may be empty, as in `trait T: {}` or `type A: ;`.
Result<Punctuated<Box<TypeParamBound>>> parse_optional_bounds(Cursor& in, Depth& depth);

// The items that hold no other items, each with the cursor at its keyword
// and its head read (parse_item_data.cpp).
Result<Box<Item>> parse_item_struct(Cursor& in, Depth& depth, ItemHead& head);
Result<Box<Item>> parse_item_enum(Cursor& in, Depth& depth, ItemHead& head);
Result<Box<Item>> parse_item_union(Cursor& in, Depth& depth, ItemHead& head);
Result<Box<Item>> parse_item_const(Cursor& in, Depth& depth, ItemHead& head,
                                   Optional<Ident> default_token);
Result<Box<Item>> parse_item_static(Cursor& in, Depth& depth, ItemHead& head);
Result<Box<Item>> parse_item_type(Cursor& in, Depth& depth, ItemHead& head,
                                  Optional<Ident> default_token);
Result<Box<Item>> parse_item_extern_crate(Cursor& in, ItemHead& head);
Result<Box<Item>> parse_item_use(Cursor& in, Depth& depth, ItemHead& head);
Result<Box<Item>> parse_item_macro_rules(Cursor& in, ItemHead& head);

// FunctionQualifiers `fn` IDENTIFIER GenericParams? `(` FunctionParameters? `)`
//     FunctionReturnType? WhereClause?, bare types among the parameters when
// `in_trait` is set (parse_signature.cpp).
Result<Signature> parse_signature_in(Cursor& in, Depth& depth, bool in_trait);

}  // namespace cm::syntax::item_internal

#endif  // CORVELMANTA_SYNTAX_PARSE_ITEM_INTERNAL_H_
