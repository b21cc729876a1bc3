#include "src/annotated/item.h"

#include "src/syntax/parse.h"
#include "src/syntax/print.h"

namespace cm::annotated {

Result<Item> parse_annotated_item(syntax::Cursor& in, syntax::Depth& depth) {
  CM_TRY(std::vector<syntax::Attribute> attrs, syntax::parse_outer_attributes(in, depth));

  // After `unsafe` the decision is made on the token that follows it, which
  // a fork looks at; the item itself is parsed from `unsafe` on. A
  // visibility captured by macro_rules! (`$v:vis`) arrives in an invisible
  // group, possibly empty: the decision looks through it.
  syntax::Cursor fork = in;
  while (fork.peek_group(token::Delimiter::None)) {
    syntax::Cursor inner = fork;
    syntax::Cursor after = fork;
    after.bump_group(&inner);
    fork = inner.at_end() ? after : inner;
  }
  syntax::Lookahead lookahead(fork);
  if (lookahead.peek_keyword("unsafe")) {
    fork.bump_ident();
    lookahead = syntax::Lookahead(fork);
  }

  // The parser read the inner attributes at the start of the braces
  // (`#![deny(..)]`) into their own list, which stays: they set the lint
  // levels of the whole item. The outer attributes replace the parser's own
  // outer list, which is empty since they were read first.
  Item item;
  if (lookahead.peek_keyword("pub") || lookahead.peek_keyword("trait")) {
    CM_TRY(item.trait_item, syntax::parse_item_trait(in, depth));
    item.kind = Item::Kind::Trait;
    item.trait_item->attrs = std::move(attrs);
    return item;
  }
  if (lookahead.peek_keyword("impl")) {
    CM_TRY(item.impl_item, syntax::parse_item_impl(in, depth));
    if (!item.impl_item->trait_path) {
      return Error::user("expected a trait impl", token::Span::call_site());
    }
    item.kind = Item::Kind::Impl;
    item.impl_item->attrs = std::move(attrs);
    return item;
  }
  return lookahead.error();
}

void print(const Item& item, token::TokenSink& out) {
  if (item.kind == Item::Kind::Trait) {
    syntax::print(*item.trait_item, out);
  } else {
    syntax::print(*item.impl_item, out);
  }
}

}  // namespace cm::annotated
