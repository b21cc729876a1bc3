// The annotated item: a trait definition or an impl block that implements
// a trait, parsed from the item stream the compiler hands the macro.
//
// The outer attributes are read first; the next token (after `unsafe`, the
// one after it) decides: `pub` or `trait` is a trait definition, `impl` an
// impl block, anything else the lookahead's "expected one of: ..." error.
// The item keeps the outer attributes read first and the inner attributes
// written at the start of its braces.
#ifndef CORVELMANTA_ANNOTATED_ITEM_H_
#define CORVELMANTA_ANNOTATED_ITEM_H_

#include "src/syntax/ast.h"
#include "src/syntax/cursor.h"
#include "src/token/token.h"

namespace cm::annotated {

struct Item {
  enum class Kind : uint8_t { Trait, Impl };
  Kind kind = Kind::Trait;
  syntax::Box<syntax::ItemTrait> trait_item;  // Kind::Trait
  syntax::Box<syntax::ItemImpl> impl_item;    // Kind::Impl; always names a trait
};

Result<Item> parse_annotated_item(syntax::Cursor& in, syntax::Depth& depth);

// The trait definition or impl block as tokens.
void print(const Item& item, token::TokenSink& out);

}  // namespace cm::annotated

#endif  // CORVELMANTA_ANNOTATED_ITEM_H_
