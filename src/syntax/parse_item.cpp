// The item parser: items of modules, blocks, traits, impl blocks and extern
// blocks, function signatures, and whole files.
//
// An item is its outer attributes, a visibility, and the rest, which one or
// two tokens of lookahead classify (`unsafe impl`, `unsafe fn`, `unsafe
// extern {`, ...). Where the item stands matters in one place only: a
// function without a body in an impl block is kept as an ItemVerbatim of all
// its tokens. Unstable items that the tree does not model (`macro` 2.0) are
// ItemVerbatim as well.
#include <utility>

#include "src/syntax/parse.h"
#include "src/syntax/parse_internal.h"
#include "src/syntax/parse_item_internal.h"
#include "src/syntax/parse_type_internal.h"
#include "src/syntax/print.h"
#include "src/token/base.h"
#include "src/token/token_kind.h"

namespace cm::syntax {
namespace {

using namespace item_internal;  // NOLINT: this file's own helpers

// Where an item stands.
enum class ItemContext : uint8_t { Module, Trait, Impl, Foreign };

// FunctionQualifiers `fn` from the n-th tree on:
// `const`? `async`? (`unsafe` | `safe`)? (`extern` Abi?)? `fn`
bool peek_fn_start(const Cursor& in, uint32_t n) {
  if (in.peek_keyword("const", n)) ++n;
  if (in.peek_keyword("async", n)) ++n;
  if (in.peek_keyword("unsafe", n) || in.peek_keyword("safe", n)) ++n;
  if (in.peek_keyword("extern", n)) {
    ++n;
    if (in.peek_literal(n) || in.peek_group(Delimiter::None, n)) ++n;
  }
  return in.peek_keyword("fn", n);
}

// `const`? `async`? `gen` FunctionQualifiers `fn` from the n-th tree on: an
// unstable generator function.
bool peek_gen_fn_start(const Cursor& in, uint32_t n) {
  if (in.peek_keyword("const", n)) ++n;
  if (in.peek_keyword("async", n)) ++n;
  return in.peek_keyword("gen", n) && peek_fn_start(in, n + 1);
}

// `unsafe`? `extern` Abi? `{` from the n-th tree on.
bool peek_foreign_mod(const Cursor& in, uint32_t n) {
  if (in.peek_keyword("unsafe", n)) ++n;
  if (!in.peek_keyword("extern", n)) return false;
  ++n;
  if (in.peek_literal(n) || in.peek_group(Delimiter::None, n)) ++n;
  return in.peek_group(Delimiter::Brace, n);
}

// `unsafe`? `auto`? `trait` from the n-th tree on.
bool peek_trait(const Cursor& in, uint32_t n) {
  if (in.peek_keyword("unsafe", n)) ++n;
  if (in.peek_keyword("auto", n)) ++n;
  return in.peek_keyword("trait", n);
}

// `const` before a trait or an impl block (unstable const traits).
bool peek_const_trait_or_impl(const Cursor& in) {
  if (!in.peek_keyword("const")) return false;
  uint32_t n = in.peek_keyword("unsafe", 1) ? 2 : 1;
  return in.peek_keyword("impl", n) || peek_trait(in, n);
}

// What may follow the `default` of specialization: a function, a constant,
// an associated type or an impl block.
bool peek_default_target(const Cursor& in, uint32_t n) {
  if (peek_fn_start(in, n)) return true;
  if (in.peek_keyword("const", n) || in.peek_keyword("type", n) || in.peek_keyword("impl", n)) {
    return true;
  }
  return in.peek_keyword("unsafe", n) && in.peek_keyword("impl", n + 1);
}

// `macro_rules` `!` IDENTIFIER at the cursor.
bool peek_macro_rules(const Cursor& in) {
  return in.peek_keyword("macro_rules") && in.peek_punct('!', 1) && in.peek_ident(2);
}

// An item kept as its tokens: everything from its first attribute to the
// cursor. When the caller read the attributes, they are printed back in
// front of the rest.
CM_ITEM_NOINLINE Box<Item> make_verbatim(const Cursor& in, const ItemHead& head) {
  Box<ItemVerbatim> item = make_box<ItemVerbatim>();
  if (head.attrs_begin || head.attrs.empty()) {
    item->tokens = in.consumed_since(head.attrs_begin ? *head.attrs_begin : head.begin);
  } else {
    TokenSink sink;
    print_attributes(head.attrs, sink);
    sink.append(in.consumed_since(head.begin));
    item->tokens = sink.finish();
  }
  return Box<Item>(std::move(item));
}

Result<Box<Item>> parse_item_in(Cursor& in, Depth& depth, ItemContext context, ItemHead head);

bool peek_const_trait_or_impl(const Cursor& in);
bool peek_foreign_mod(const Cursor& in, uint32_t n);
bool peek_trait(const Cursor& in, uint32_t n);
bool peek_macro_rules(const Cursor& in);

// An error at the cursor when the item there may not stand where it does,
// as in rustc: a trait or an impl block takes only functions, constants,
// types and macro invocations, an extern block functions, statics, types
// and macro invocations. Out of line: parse_item_in is on the stack once
// per level of nested items.
CM_ITEM_NOINLINE Status check_item_place(const Cursor& in, ItemContext context) {
  if (context == ItemContext::Module) return ok_status();
  const char* what = nullptr;
  if (peek_const_trait_or_impl(in) || in.peek_keyword("impl") ||
      (in.peek_keyword("unsafe") && in.peek_keyword("impl", 1))) {
    what = "implementation";
  } else if (in.peek_keyword("const") && in.peek_group(Delimiter::Brace, 1)) {
    what = "const block";
  } else if (in.peek_keyword("const") && context == ItemContext::Foreign) {
    return in.error("extern items cannot be `const`");
  } else if (in.peek_keyword("use")) {
    what = "`use` import";
  } else if (in.peek_keyword("struct")) {
    what = "struct";
  } else if (in.peek_keyword("enum")) {
    what = "enum";
  } else if (peek_trait(in, 0)) {
    what = "trait";
  } else if (in.peek_keyword("mod") || (in.peek_keyword("unsafe") && in.peek_keyword("mod", 1))) {
    what = "module";
  } else if (in.peek_keyword("extern") && in.peek_keyword("crate", 1)) {
    what = "extern crate";
  } else if (peek_foreign_mod(in, 0)) {
    what = "extern block";
  } else if (in.peek_keyword("union") && peek_plain_ident(in, 1)) {
    what = "union";
  } else if (peek_macro_rules(in) || (in.peek_keyword("macro") && in.peek_ident(1))) {
    what = "macro definition";
  } else if (context != ItemContext::Foreign &&
             (in.peek_keyword("static") ||
              ((in.peek_keyword("unsafe") || in.peek_keyword("safe")) &&
               in.peek_keyword("static", 1)))) {
    return in.error("associated `static` items are not allowed");
  }
  if (what == nullptr) return ok_status();
  return in.error(Text(what) + (context == ItemContext::Foreign
                                    ? " is not supported in `extern` blocks"
                                    : " is not supported in `trait`s or `impl`s"));
}

// OuterAttribute* Item, in a list of items that ends with the cursor.
Status parse_items(Cursor& in, Depth& depth, ItemContext context, List<Box<Item>>* items) {
  while (!in.at_end()) {
    ItemHead head;
    head.attrs_begin = in.position();
    CM_TRY(head.attrs, parse_outer_attributes(in, depth));
    CM_TRY(Box<Item> item, parse_item_in(in, depth, context, std::move(head)));
    items->push_back(std::move(item));
  }
  return ok_status();
}

// `{` InnerAttribute* Item* `}`: the body of a module, trait, impl block or
// extern block. The cursor is at the braces.
Status parse_item_body(Cursor& in, Depth& depth, ItemContext context, Delim* brace,
                       List<Attribute>* inner_attrs, List<Box<Item>>* items) {
  if (!in.peek_group(Delimiter::Brace)) return in.error_expected("`{`");
  Cursor content = in;
  *brace = in.bump_group(&content);
  CM_TRY(*inner_attrs, parse_inner_attributes(content, depth));
  return parse_items(content, depth, context, items);
}

// ---------------------------------------------------------------------------
// Functions

// Function: FunctionQualifiers `fn` IDENTIFIER GenericParams? `(` FunctionParameters? `)`
//     FunctionReturnType? WhereClause? (BlockExpression | `;`)
// In an impl block, a function without a body is an ItemVerbatim. A body
// may come in an invisible group (a macro_rules! `$b:block` capture); a
// group holding anything but one block makes the function an ItemVerbatim.
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_fn(Cursor& in, Depth& depth, ItemContext context,
                                                 ItemHead& head,
                                                 Optional<Ident> default_token) {
  CM_TRY(Signature sig, parse_signature_in(in, depth, context == ItemContext::Trait));
  Optional<Punct> semi;
  Optional<Delim> block_group;
  Cursor body = in;
  if (in.peek_punct(';')) {
    semi = in.bump_punct();
    if (context == ItemContext::Impl) return make_verbatim(in, head);
  } else if (in.peek_group(Delimiter::None)) {
    block_group = in.bump_group(&body);
    if (!body.peek_group(Delimiter::Brace) || body.peek_entry(1) != nullptr) {
      return make_verbatim(in, head);
    }
  } else if (!in.peek_group(Delimiter::Brace)) {
    return in.error_expected("`{`", "`;`");
  }
  Box<ItemFn> fn = make_item<ItemFn>(head);
  fn->default_token = std::move(default_token);
  fn->sig = std::move(sig);
  if (semi) {
    fn->semi = semi;
    return Box<Item>(std::move(fn));
  }
  fn->block_group = block_group;
  CM_TRY(Block block, parse_block(block_group ? body : in, depth));
  fn->block = make_box<Block>(std::move(block));
  return Box<Item>(std::move(fn));
}

// ---------------------------------------------------------------------------
// Traits and impl blocks

// Trait: `unsafe`? `auto`? `trait` IDENTIFIER GenericParams? (`:` TypeParamBounds?)?
//     WhereClause? `{` InnerAttribute* AssociatedItem* `}`
// TraitAlias: `trait` IDENTIFIER GenericParams? `=` TypeParamBounds? WhereClause? `;`
// A trait alias is taken only when `allow_alias` is set.
CM_ITEM_NOINLINE Result<Box<Item>> parse_trait_or_alias(Cursor& in, Depth& depth, ItemHead& head,
                                                        bool allow_alias) {
  Optional<Ident> unsafe_token;
  Optional<Ident> auto_token;
  if (in.peek_keyword("unsafe")) unsafe_token = in.bump_ident();
  if (in.peek_keyword("auto")) auto_token = in.bump_ident();
  CM_TRY(Ident trait_token, expect_keyword(in, "trait"));
  CM_TRY(Ident ident, expect_name(in));
  CM_TRY(Generics generics, parse_generics(in, depth));
  if (allow_alias && !unsafe_token && !auto_token && in.peek_punct('=')) {
    Box<ItemTraitAlias> alias = make_item<ItemTraitAlias>(head);
    alias->trait_token = std::move(trait_token);
    alias->ident = std::move(ident);
    alias->generics = std::move(generics);
    alias->eq = in.bump_punct();
    CM_TRY(alias->bounds, parse_optional_bounds(in, depth));
    CM_TRY(alias->generics.where_clause, parse_where_clause(in, depth));
    CM_TRY(alias->semi, expect_punct(in, ';'));
    return Box<Item>(std::move(alias));
  }
  Box<ItemTrait> item = make_item<ItemTrait>(head);
  item->unsafe_token = std::move(unsafe_token);
  item->auto_token = std::move(auto_token);
  item->trait_token = std::move(trait_token);
  item->ident = std::move(ident);
  item->generics = std::move(generics);
  if (peek_single_colon(in)) {
    item->colon = in.bump_punct();
    CM_TRY(item->supertraits, parse_optional_bounds(in, depth));
  }
  CM_TRY(item->generics.where_clause, parse_where_clause(in, depth));
  CM_TRY_STATUS(parse_item_body(in, depth, ItemContext::Trait, &item->brace, &item->inner_attrs,
                                &item->items));
  return Box<Item>(std::move(item));
}

// Whether the `<` after `impl` opens generic parameters rather than a
// qualified self type (`impl <T as Tr>::A {}`): `<>`, `<#`, `<'a`,
// `<const N`, or `<T` followed by `>`, `,`, `:` or `=`.
bool peek_impl_generics(const Cursor& in) {
  if (!in.peek_punct('<')) return false;
  if (in.peek_punct('>', 1) || in.peek_punct('#', 1) || peek_any_lifetime(in, 1)) return true;
  if (in.peek_keyword("const", 1) && in.peek_ident(2)) return true;
  if (!in.peek_ident(1)) return false;
  return in.peek_punct('>', 2) || in.peek_punct(',', 2) || in.peek_punct('=', 2) ||
         (in.peek_punct(':', 2) && !peek_path_sep(in, 2));
}

// The trait of a trait impl, from the type parsed before `for`: a path, or
// a path in an invisible group (a macro_rules! `$t:path` capture).
Status take_trait_path(Box<Type> ty, Span at, ItemImpl* item) {
  if (TypeGroup* group = dyn_cast<TypeGroup>(ty.get())) {
    if (TypePath* path = dyn_cast<TypePath>(group->elem.get()); path != nullptr && !path->qself) {
      item->trait_group = group->group;
      item->trait_path = std::move(path->path);
      return ok_status();
    }
  } else if (TypePath* path = dyn_cast<TypePath>(ty.get()); path != nullptr && !path->qself) {
    item->trait_path = std::move(path->path);
    return ok_status();
  }
  return Error::user(Lookahead::message({"trait path"}), at);
}

// Implementation: `default`? `unsafe`? `impl` GenericParams? `const`? `!`? TypePath `for` Type
//     WhereClause? `{` InnerAttribute* AssociatedItem* `}`
//   | `default`? `unsafe`? `impl` GenericParams? Type WhereClause? `{` ... `}`
CM_ITEM_NOINLINE Result<Box<ItemImpl>> parse_impl(Cursor& in, Depth& depth, ItemHead& head,
                                                  Optional<Ident> default_token) {
  Box<ItemImpl> item = make_item<ItemImpl>(head);
  item->default_token = std::move(default_token);
  if (in.peek_keyword("unsafe")) item->unsafe_token = in.bump_ident();
  CM_TRY(item->impl_token, expect_keyword(in, "impl"));
  if (peek_impl_generics(in)) {
    CM_TRY(item->generics, parse_generics(in, depth));
  }
  if (in.peek_keyword("const")) item->const_token = in.bump_ident();
  // `impl !Trait for T` is a negative impl; `impl ! {}` is an impl of the
  // never type.
  if (in.peek_punct('!')) {
    Cursor fork = in;
    Punct bang = fork.bump_punct();
    Span at = fork.span();
    Result<Box<Type>> trait_type = parse_type(fork, depth);
    if (trait_type.ok() && fork.peek_keyword("for")) {
      in = fork;
      item->negative = bang;
      CM_TRY_STATUS(take_trait_path(std::move(*trait_type), at, item.get()));
      item->for_token = in.bump_ident();
    }
  }
  if (!item->negative) {
    Span at = in.span();
    CM_TRY(Box<Type> first, parse_type(in, depth));
    if (in.peek_keyword("for")) {
      CM_TRY_STATUS(take_trait_path(std::move(first), at, item.get()));
      item->for_token = in.bump_ident();
    } else {
      item->self_ty = std::move(first);
    }
  }
  if (!item->self_ty) {
    CM_TRY(item->self_ty, parse_type(in, depth));
  }
  if (item->unsafe_token && !item->trait_path) {
    return Error::user("inherent impls cannot be unsafe", item->unsafe_token->span);
  }
  CM_TRY(item->generics.where_clause, parse_where_clause(in, depth));
  CM_TRY_STATUS(parse_item_body(in, depth, ItemContext::Impl, &item->brace, &item->inner_attrs,
                                &item->items));
  return item;
}

// ---------------------------------------------------------------------------
// Modules, extern crates and blocks, use declarations, macros

// Module: `unsafe`? `mod` IDENTIFIER (`;` | `{` InnerAttribute* Item* `}`)
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_mod(Cursor& in, Depth& depth, ItemHead& head) {
  Box<ItemMod> item = make_item<ItemMod>(head);
  if (in.peek_keyword("unsafe")) item->unsafe_token = in.bump_ident();
  item->mod_token = in.bump_ident();
  CM_TRY(item->ident, expect_name(in));
  if (in.peek_punct(';')) {
    item->semi = in.bump_punct();
    return Box<Item>(std::move(item));
  }
  if (!in.peek_group(Delimiter::Brace)) return in.error_expected("`;`", "`{`");
  item->brace.emplace();
  CM_TRY_STATUS(parse_item_body(in, depth, ItemContext::Module, &*item->brace, &item->inner_attrs,
                                &item->items));
  return Box<Item>(std::move(item));
}

// ExternBlock: `unsafe`? `extern` Abi? `{` InnerAttribute* ExternalItem* `}`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_foreign_mod(Cursor& in, Depth& depth,
                                                          ItemHead& head) {
  Box<ItemForeignMod> item = make_item<ItemForeignMod>(head);
  if (in.peek_keyword("unsafe")) item->unsafe_token = in.bump_ident();
  CM_TRY(item->abi, parse_abi(in, depth));
  CM_TRY_STATUS(parse_item_body(in, depth, ItemContext::Foreign, &item->brace, &item->inner_attrs,
                                &item->items));
  return Box<Item>(std::move(item));
}

// A macro_rules! `$vis:vis` capture at the cursor, an invisible group:
// whether it is one (and then `vis`, the cursor after it), or rather a
// whole `$i:item`.
CM_ITEM_NOINLINE bool parse_visibility_group(Cursor& in, Depth& depth, Visibility* vis) {
  Cursor fork = in;
  Result<Visibility> group = parse_visibility(fork, depth);
  if (!group.ok() || !group->group) return false;
  in = fork;
  *vis = std::move(*group);
  return true;
}

// MacroInvocationSemi: SimplePath `!` (`(` ... `)` `;` | `[` ... `]` `;` | `{` ... `}`)
// The path has been read.
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_macro(Cursor& in, Depth& depth, ItemHead& head,
                                                    Path path) {
  if (head.vis.kind != Visibility::Kind::Inherited) {
    return Error::user("can't qualify macro invocation with `pub`", head.vis.pub_token.span);
  }
  Box<ItemMacro> item = make_item<ItemMacro>(head);
  CM_TRY(item->mac, parse_macro_after_path(in, depth, std::move(path)));
  if (item->mac.delimiter.delimiter != Delimiter::Brace) {
    CM_TRY(item->semi, expect_punct(in, ';'));
  }
  return Box<Item>(std::move(item));
}

// An item macro invocation at the cursor, or "expected item" when the path
// there is not followed by `!`.
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_macro_or_error(Cursor& in, Depth& depth,
                                                             ItemHead& head) {
  Cursor fork = in;
  Result<Path> path = parse_path(fork, depth, PathStyle::Simple);
  if (!path.ok() && must_propagate(path.error())) return std::move(path).error();
  if (!path.ok() || !fork.peek_punct('!')) return in.error_expected("item");
  in = fork;
  return parse_item_macro(in, depth, head, std::move(*path));
}

// `macro` IDENTIFIER (`(` ... `)`)? `{` ... `}`, the unstable declarative
// macros 2.0, kept as tokens.
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_macro2(Cursor& in, ItemHead& head) {
  in.bump_ident();
  in.bump_ident();
  if (in.peek_group(Delimiter::Parenthesis)) in.skip_tree();
  if (!in.peek_group(Delimiter::Brace)) return in.error_expected("`{`");
  in.skip_tree();
  return make_verbatim(in, head);
}

// `const` Trait | `const` Implementation: unstable const traits, kept as
// tokens once they parse as a trait or an impl block.
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_const_trait_or_impl(Cursor& in, Depth& depth,
                                                                  ItemHead& head) {
  in.bump_ident();
  ItemHead inner;
  if (peek_trait(in, 0)) {
    CM_TRY_STATUS(parse_trait_or_alias(in, depth, inner, false));
  } else {
    CM_TRY_STATUS(parse_impl(in, depth, inner, nullopt));
  }
  return make_verbatim(in, head);
}

// `const` BlockExpression as an item (unstable const block items), kept as
// tokens.
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_const_block(Cursor& in, Depth& depth,
                                                          ItemHead& head) {
  in.bump_ident();
  CM_TRY_STATUS(parse_block(in, depth));
  return make_verbatim(in, head);
}

// `const`? `async`? `gen` FunctionQualifiers `fn` ... (BlockExpression | `;`):
// unstable generator functions, kept as tokens once they parse.
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_gen_fn(Cursor& in, Depth& depth, ItemHead& head) {
  if (in.peek_keyword("const")) in.bump_ident();
  if (in.peek_keyword("async")) in.bump_ident();
  in.bump_ident();
  CM_TRY_STATUS(parse_signature_in(in, depth, false));
  if (in.peek_punct(';')) {
    in.bump_punct();
  } else if (in.peek_group(Delimiter::Brace)) {
    CM_TRY_STATUS(parse_block(in, depth));
  } else {
    return in.error_expected("`{`", "`;`");
  }
  return make_verbatim(in, head);
}

// Item: OuterAttribute* (VisItem | MacroItem), from its visibility on; the
// caller has read the attributes into `head`.
Result<Box<Item>> parse_item_in(Cursor& in, Depth& depth, ItemContext context, ItemHead head) {
  CM_DEPTH_GUARD(depth, in);
  head.begin = in.position();
  if (in.peek_group(Delimiter::None)) {
    if (!parse_visibility_group(in, depth, &head.vis)) {
      in.skip_tree();
      return make_verbatim(in, head);
    }
  } else {
    CM_TRY(head.vis, parse_visibility(in, depth));
  }

  Optional<Ident> default_token;
  if (in.peek_keyword("default") && peek_default_target(in, 1)) default_token = in.bump_ident();

  if (peek_fn_start(in, 0)) {
    return parse_item_fn(in, depth, context, head, std::move(default_token));
  }
  // Before 2024 `gen` is a name, and `gen fn` no item.
  if (peek_gen_fn_start(in, 0) && !in.edition_before(Edition::E2024)) {
    return parse_item_gen_fn(in, depth, head);
  }
  CM_TRY_STATUS(check_item_place(in, context));
  if (peek_const_trait_or_impl(in)) return parse_item_const_trait_or_impl(in, depth, head);
  if (in.peek_keyword("const") && in.peek_group(Delimiter::Brace, 1)) {
    return parse_item_const_block(in, depth, head);
  }
  if (in.peek_keyword("const")) return parse_item_const(in, depth, head, std::move(default_token));
  if (in.peek_keyword("type")) return parse_item_type(in, depth, head, std::move(default_token));
  if (in.peek_keyword("impl") || (in.peek_keyword("unsafe") && in.peek_keyword("impl", 1))) {
    CM_TRY(Box<ItemImpl> item, parse_impl(in, depth, head, std::move(default_token)));
    return Box<Item>(std::move(item));
  }
  if (in.peek_keyword("use")) return parse_item_use(in, depth, head);
  if (in.peek_keyword("struct")) return parse_item_struct(in, depth, head);
  if (in.peek_keyword("enum")) return parse_item_enum(in, depth, head);
  if (peek_trait(in, 0)) return parse_trait_or_alias(in, depth, head, true);
  if (in.peek_keyword("mod") || (in.peek_keyword("unsafe") && in.peek_keyword("mod", 1))) {
    return parse_item_mod(in, depth, head);
  }
  if (in.peek_keyword("extern") && in.peek_keyword("crate", 1)) {
    return parse_item_extern_crate(in, head);
  }
  if (peek_foreign_mod(in, 0)) return parse_item_foreign_mod(in, depth, head);
  if (in.peek_keyword("static") ||
      ((in.peek_keyword("unsafe") || in.peek_keyword("safe")) && in.peek_keyword("static", 1))) {
    return parse_item_static(in, depth, head);
  }
  if (in.peek_keyword("union") && peek_plain_ident(in, 1)) return parse_item_union(in, depth, head);
  if (peek_macro_rules(in)) return parse_item_macro_rules(in, head);
  if (in.peek_keyword("macro") && in.peek_ident(1)) return parse_item_macro2(in, head);
  if (in.peek_ident() || peek_path_sep(in, 0)) return parse_item_macro_or_error(in, depth, head);
  return in.error_expected("item");
}

// The outer attributes and visibility of an item that must be of one kind.
Result<ItemHead> parse_item_head(Cursor& in, Depth& depth) {
  ItemHead head;
  head.attrs_begin = in.position();
  CM_TRY(head.attrs, parse_outer_attributes(in, depth));
  head.begin = in.position();
  CM_TRY(head.vis, parse_visibility(in, depth));
  return head;
}

}  // namespace

Result<Box<Item>> parse_item(Cursor& in, Depth& depth) {
  ItemHead head;
  head.attrs_begin = in.position();
  CM_TRY(head.attrs, parse_outer_attributes(in, depth));
  return parse_item_in(in, depth, ItemContext::Module, std::move(head));
}

Result<Box<Item>> parse_item_after_attributes(Cursor& in, Depth& depth,
                                              List<Attribute> attrs) {
  ItemHead head;
  head.attrs = std::move(attrs);
  return parse_item_in(in, depth, ItemContext::Module, std::move(head));
}

Result<Box<ItemTrait>> parse_item_trait(Cursor& in, Depth& depth) {
  CM_DEPTH_GUARD(depth, in);
  CM_TRY(ItemHead head, parse_item_head(in, depth));
  if (!peek_trait(in, 0)) return in.error_expected("`trait`");
  CM_TRY(Box<Item> item, parse_trait_or_alias(in, depth, head, false));
  return Box<ItemTrait>(static_cast<ItemTrait*>(item.get()));
}

Result<Box<ItemImpl>> parse_item_impl(Cursor& in, Depth& depth) {
  CM_DEPTH_GUARD(depth, in);
  CM_TRY(ItemHead head, parse_item_head(in, depth));
  Optional<Ident> default_token;
  if (in.peek_keyword("default") && (in.peek_keyword("impl", 1) || in.peek_keyword("unsafe", 1))) {
    default_token = in.bump_ident();
  }
  return parse_impl(in, depth, head, std::move(default_token));
}

// File: InnerAttribute* Item*
Result<File> parse_file(Cursor& in, Depth& depth) {
  File file;
  CM_TRY(file.inner_attrs, parse_inner_attributes(in, depth));
  CM_TRY_STATUS(parse_items(in, depth, ItemContext::Module, &file.items));
  return file;
}

namespace {

// peek_item_start, looking into invisible groups at most `groups` levels
// deep.
bool peek_item_start_at(const Cursor& in, int groups) {
  if (in.peek_group(Delimiter::None)) {
    // An invisible group is a `$vis:vis` (possibly empty) or a `$i:item`.
    if (groups == 0) return false;
    Cursor content = in;
    Cursor after = in;
    after.bump_group(&content);
    if (content.at_end()) return peek_item_start_at(after, groups - 1);
    return content.peek_keyword("pub") || peek_item_start_at(content, groups - 1);
  }
  if (in.peek_keyword("pub") || in.peek_keyword("fn") || in.peek_keyword("struct") ||
      in.peek_keyword("enum") || in.peek_keyword("mod") || in.peek_keyword("use") ||
      in.peek_keyword("type") || in.peek_keyword("trait") || in.peek_keyword("impl") ||
      in.peek_keyword("extern")) {
    return true;
  }
  if (in.peek_keyword("const")) {
    // `const {` is a block, `const ||` and `const move ||` closures.
    if (in.peek_keyword("move", 1) || in.peek_keyword("static", 1)) return false;
    if (in.peek_keyword("async", 1)) return peek_fn_start(in, 0) || peek_gen_fn_start(in, 0);
    return in.peek_ident(1);
  }
  if (in.peek_keyword("unsafe")) return in.peek_ident(1);  // not `unsafe {`
  if (in.peek_keyword("async")) {
    return peek_fn_start(in, 0) || peek_gen_fn_start(in, 0);  // not `async {`, `async move`
  }
  if (in.peek_keyword("gen")) return peek_gen_fn_start(in, 0);
  if (in.peek_keyword("static")) {
    // `static ||`, `static move ||` are closures.
    return in.peek_ident(1) && !in.peek_keyword("move", 1) && !in.peek_keyword("async", 1);
  }
  // `default` and `safe` do not start items in a block, as in rustc.
  if (in.peek_keyword("auto")) return in.peek_keyword("trait", 1);
  if (in.peek_keyword("union")) return peek_plain_ident(in, 1);
  if (in.peek_keyword("macro_rules")) return peek_macro_rules(in);
  if (in.peek_keyword("macro")) return in.peek_ident(1);
  return false;
}

}  // namespace

bool peek_item_start(const Cursor& in) { return peek_item_start_at(in, 8); }

}  // namespace cm::syntax
