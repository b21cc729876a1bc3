// The item parser's items that hold no other items: structs, enums,
// unions, constants, statics, type aliases, `use` declarations, `extern
// crate` and `macro_rules!` (parse_item_internal.h).
#include <utility>

#include "src/syntax/parse.h"
#include "src/syntax/parse_internal.h"
#include "src/syntax/parse_item_internal.h"
#include "src/syntax/parse_type_internal.h"
#include "src/token/base.h"

namespace cm::syntax::item_internal {

namespace {

// StructFields: StructField (`,` StructField)* `,`?
// StructField: OuterAttribute* Visibility? `unsafe`? IDENTIFIER `:` Type (`=` Expression)?
// The cursor is at the braces.
Status parse_named_fields(Cursor& in, Depth& depth, Fields* fields) {
  // The copy only gives `content` a starting value. bump_group moves `in` past the whole group and
  // sets `content` to the tokens inside, so a field cannot read beyond the closing brace and the
  // caller resumes right after it.
  Cursor content = in;
  fields->kind = Fields::Kind::Named;
  fields->delim = in.bump_group(&content);
  // Values and commas are pushed strictly in turn. `{ a: u8, }` pushes one value and one comma and
  // then ends on the loop condition, while `{ a: u8 }` leaves by the break below. Empty braces
  // give a Named list with no fields.
  while (!content.at_end()) {
    Field field;
    CM_TRY(field.attrs, parse_outer_attributes(content, depth));
    CM_TRY(field.vis, parse_visibility(content, depth));
    // The word counts as a qualifier only when another identifier follows. In `unsafe: u8` it is
    // left in place for expect_name to judge as the field's name.
    if (content.peek_keyword("unsafe") && content.peek_ident(1)) {
      field.unsafe_token = content.bump_ident();
    }
    CM_TRY(field.ident, expect_name(content));
    CM_TRY(field.colon, expect_single_colon(content));
    CM_TRY(field.ty, parse_type(content, depth));
    // The default belongs to the field, so it has to be read before the comma is looked for.
    if (content.peek_punct('=')) {
      field.eq = content.bump_punct();
      CM_TRY(field.default_value, parse_expr(content, depth));
    }
    fields->fields.push_value(std::move(field));
    if (content.at_end()) break;
    CM_TRY(Punct comma, expect_punct(content, ','));
    fields->fields.push_punct(comma);
  }
  return ok_status();
}

// TupleFields: TupleField (`,` TupleField)* `,`?
// TupleField: OuterAttribute* Visibility? Type
// The cursor is at the parentheses.
Status parse_unnamed_fields(Cursor& in, Depth& depth, Fields* fields) {
  Cursor content = in;
  fields->kind = Fields::Kind::Unnamed;
  fields->delim = in.bump_group(&content);
  // The same alternation as for named fields: `(u8, u16)` gives two values and one comma, `(u8,)`
  // one of each. Empty parentheses still set the Unnamed kind, which keeps `struct A();` distinct
  // from `struct A;`.
  while (!content.at_end()) {
    Field field;
    CM_TRY(field.attrs, parse_outer_attributes(content, depth));
    CM_TRY(field.vis, parse_visibility(content, depth));
    CM_TRY(field.ty, parse_type(content, depth));
    fields->fields.push_value(std::move(field));
    if (content.at_end()) break;
    CM_TRY(Punct comma, expect_punct(content, ','));
    fields->fields.push_punct(comma);
  }
  return ok_status();
}

// EnumVariant: OuterAttribute* Visibility? IDENTIFIER
//     (EnumVariantTuple | EnumVariantStruct)? (`=` Expression)?
Result<Variant> parse_variant(Cursor& in, Depth& depth) {
  Variant variant;
  CM_TRY(variant.attrs, parse_outer_attributes(in, depth));
  CM_TRY(variant.vis, parse_visibility(in, depth));
  CM_TRY(variant.ident, expect_name(in));
  // With neither group, `fields` stays as it was default-constructed; that is how a plain variant
  // such as `A` is represented.
  if (in.peek_group(Delimiter::Brace)) {
    CM_TRY_STATUS(parse_named_fields(in, depth, &variant.fields));
  } else if (in.peek_group(Delimiter::Parenthesis)) {
    CM_TRY_STATUS(parse_unnamed_fields(in, depth, &variant.fields));
  }
  // This check stands outside the branches above, so a discriminant is accepted after any of the
  // three shapes: `A = 1`, `A(u8) = 1` and `A { x: u8 } = 1`.
  if (in.peek_punct('=')) {
    variant.eq = in.bump_punct();
    CM_TRY(variant.discriminant, parse_expr(in, depth));
  }
  return variant;
}

// UseTree: (SimplePath? `::`)? (`*` | `{` (UseTree (`,` UseTree)* `,`?)? `}`)
//   | SimplePath (`as` (IDENTIFIER | `_`))?
// The path segments are read in a loop and nested afterwards. The `::`
// before a whole declaration's tree is the declaration's, which its caller
// reads; one before a tree in a group (`use a::{::b}`, `in_group`) is the
// tree's.
Result<UseTree> parse_use_tree(Cursor& in, Depth& depth, bool in_group) {
  // Recursion happens only through nested groups, so this guard counts brace levels. Path segments
  // do not recurse here and need the separate check in the loop.
  CM_DEPTH_GUARD(depth, in);
  struct Segment {
    Ident ident;
    Op colon2;
  };
  Vec<Segment> segments;
  Optional<Op> leading_colon;
  // For a whole declaration parse_item_use has already taken the `::`. A second one would stay
  // unread here and fail the segment check in the loop.
  if (in_group && peek_path_sep(in, 0)) leading_colon = in.bump_op(2);
  UseTree tree;
  // Each turn reads either one segment with its `::` or the end of the tree. Only the `::` case
  // continues, so `*` and `{` are accepted just at the start or directly after a `::`.
  for (;;) {
    if (in.peek_punct('*')) {
      tree.kind = UseTree::Kind::Glob;
      tree.star = in.bump_punct();
      break;
    }
    if (in.peek_group(Delimiter::Brace)) {
      tree.kind = UseTree::Kind::Group;
      Cursor content = in;
      tree.brace = in.bump_group(&content);
      // `use a::{};` is valid and gives a group without items. Each item is a full tree of its
      // own, with its own leading `::`, path and rename.
      while (!content.at_end()) {
        CM_TRY(UseTree item, parse_use_tree(content, depth, true));
        tree.items.push_value(std::move(item));
        if (content.at_end()) break;
        CM_TRY(Punct comma, expect_punct(content, ','));
        tree.items.push_punct(comma);
      }
      break;
    }
    // This also catches a path that stops after its separator: in `use a::;` the second turn finds
    // `;` here and reports a missing name.
    if (!peek_path_segment(in)) return expected_name(in);
    Ident ident = in.bump_ident();
    if (peek_path_sep(in, 0)) {
      // Each segment nests the rest of the tree one level deeper, for the
      // printer and the visitor too.
      if (depth.level + segments.size() >= kMaxDepth) return depth_error(in);
      // The `::` is kept with the segment before it, because both end up in the same Path node.
      segments.push_back(Segment{std::move(ident), in.bump_op(2)});
      continue;
    }
    // Reached only when no `::` follows the identifier, so a rename can apply to the last segment
    // alone. `_` is allowed as the new name, as in `use a::T as _;`.
    if (in.peek_keyword("as")) {
      tree.kind = UseTree::Kind::Rename;
      tree.ident = std::move(ident);
      tree.as_token = in.bump_ident();
      CM_TRY(tree.rename, expect_name_or_underscore(in));
      break;
    }
    tree.kind = UseTree::Kind::Name;
    tree.ident = std::move(ident);
    break;
  }
  // Wraps the finished end of the tree from the inside out. For `a::b::c` the segments are a, b
  // and `tree` is the Name c; the first turn makes Path b over c, the second Path a over that.
  // Going from the front would reverse the path.
  while (!segments.empty()) {
    UseTree path;
    path.kind = UseTree::Kind::Path;
    path.ident = std::move(segments.back().ident);
    path.colon2 = segments.back().colon2;
    path.subtree = make_box<UseTree>(std::move(tree));
    tree = std::move(path);
    segments.pop_back();
  }
  // Set only after the nesting, so that it lands on the outermost node. Set earlier, it would move
  // into the innermost subtree together with the last name.
  tree.leading_colon = leading_colon;
  return tree;
}

}  // namespace

// ---------------------------------------------------------------------------
// Structs, enums, unions

// Struct: `struct` IDENTIFIER GenericParams? WhereClause? (`{` StructFields? `}` | `;`)
//   | `struct` IDENTIFIER GenericParams? `(` TupleFields? `)` WhereClause? `;`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_struct(Cursor& in, Depth& depth, ItemHead& head) {
  Box<ItemStruct> item = make_item<ItemStruct>(head);
  // The keyword is taken without a check here and in the other item parsers below: parse_item_in
  // has already peeked at it, and a new caller must do the same.
  item->struct_token = in.bump_ident();
  CM_TRY(item->ident, expect_name(in));
  CM_TRY(item->generics, parse_generics(in, depth));
  // A tuple struct has its where clause after the fields and must end in `;`. It is therefore
  // handled before the where clause of the other forms is read.
  if (in.peek_group(Delimiter::Parenthesis)) {
    CM_TRY_STATUS(parse_unnamed_fields(in, depth, &item->fields));
    CM_TRY(item->generics.where_clause, parse_where_clause(in, depth));
    CM_TRY(item->semi, expect_punct(in, ';'));
    return Box<Item>(std::move(item));
  }
  CM_TRY(item->generics.where_clause, parse_where_clause(in, depth));
  if (in.peek_group(Delimiter::Brace)) {
    CM_TRY_STATUS(parse_named_fields(in, depth, &item->fields));
    return Box<Item>(std::move(item));
  }
  if (in.peek_punct(';')) {
    item->semi = in.bump_punct();
    return Box<Item>(std::move(item));
  }
  // Once a where clause has been read, neither another one nor a tuple field list can follow, so
  // the message offers fewer choices.
  if (item->generics.where_clause) return in.error_expected("`{`", "`;`");
  return in.error_expected({"`where`", "`{`", "`(`", "`;`"});
}

// Enumeration: `enum` IDENTIFIER GenericParams? WhereClause? `{` EnumVariants? `}`
// EnumVariants: EnumVariant (`,` EnumVariant)* `,`?
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_enum(Cursor& in, Depth& depth, ItemHead& head) {
  Box<ItemEnum> item = make_item<ItemEnum>(head);
  item->enum_token = in.bump_ident();
  CM_TRY(item->ident, expect_name(in));
  CM_TRY(item->generics, parse_generics(in, depth));
  CM_TRY(item->generics.where_clause, parse_where_clause(in, depth));
  if (!in.peek_group(Delimiter::Brace)) return in.error_expected("`{`");
  Cursor content = in;
  item->brace = in.bump_group(&content);
  while (!content.at_end()) {
    CM_TRY(Variant variant, parse_variant(content, depth));
    item->variants.push_value(std::move(variant));
    if (content.at_end()) break;
    CM_TRY(Punct comma, expect_punct(content, ','));
    item->variants.push_punct(comma);
  }
  return Box<Item>(std::move(item));
}

// Union: `union` IDENTIFIER GenericParams? WhereClause? `{` StructFields? `}`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_union(Cursor& in, Depth& depth, ItemHead& head) {
  Box<ItemUnion> item = make_item<ItemUnion>(head);
  item->union_token = in.bump_ident();
  CM_TRY(item->ident, expect_name(in));
  CM_TRY(item->generics, parse_generics(in, depth));
  CM_TRY(item->generics.where_clause, parse_where_clause(in, depth));
  // parse_named_fields takes the group without checking for it. Unlike a struct, a union has no
  // tuple or `;` form, so anything but braces is an error.
  if (!in.peek_group(Delimiter::Brace)) return in.error_expected("`{`");
  CM_TRY_STATUS(parse_named_fields(in, depth, &item->fields));
  return Box<Item>(std::move(item));
}

// ---------------------------------------------------------------------------
// Constants, statics, type aliases

// ConstantItem: `const` (IDENTIFIER | `_`) GenericParams? `:` Type (`=` Expression)?
//     WhereClause? `;`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_const(Cursor& in, Depth& depth, ItemHead& head,
                                                    Optional<Ident> default_token) {
  Box<ItemConst> item = make_item<ItemConst>(head);
  item->default_token = std::move(default_token);
  item->const_token = in.bump_ident();
  CM_TRY(item->ident, expect_name_or_underscore(in));
  CM_TRY(item->generics, parse_generics(in, depth));
  CM_TRY(item->colon, expect_single_colon(in));
  CM_TRY(item->ty, parse_type(in, depth));
  // The value is optional in every place a constant may stand, since this function is not told the
  // context: `const N: usize;` parses in a module as well as in a trait.
  if (in.peek_punct('=')) {
    item->eq = in.bump_punct();
    CM_TRY(item->expr, parse_expr(in, depth));
  }
  // For a constant the where clause comes after the value, directly before the `;`, yet it is
  // stored with the generics as for other items.
  CM_TRY(item->generics.where_clause, parse_where_clause(in, depth));
  CM_TRY(item->semi, expect_punct(in, ';'));
  return Box<Item>(std::move(item));
}

// StaticItem: ItemSafety? `static` `mut`? IDENTIFIER `:` Type (`=` Expression)? `;`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_static(Cursor& in, Depth& depth, ItemHead& head) {
  Box<ItemStatic> item = make_item<ItemStatic>(head);
  // The caller has seen `static` either at the cursor or right after `unsafe` or `safe`, so a
  // first token other than `static` is one of those two words.
  if (!in.peek_keyword("static")) item->safety = in.bump_ident();
  item->static_token = in.bump_ident();
  if (in.peek_keyword("mut")) item->mut_token = in.bump_ident();
  CM_TRY(item->ident, expect_name(in));
  CM_TRY(item->colon, expect_single_colon(in));
  CM_TRY(item->ty, parse_type(in, depth));
  if (in.peek_punct('=')) {
    item->eq = in.bump_punct();
    CM_TRY(item->expr, parse_expr(in, depth));
  }
  CM_TRY(item->semi, expect_punct(in, ';'));
  return Box<Item>(std::move(item));
}

// Bounds after a `:` that may be empty, as in `trait T: {}` or `type A: ;`.
Result<Punctuated<Box<TypeParamBound>>> parse_optional_bounds(Cursor& in, Depth& depth) {
  // These are the tokens with which the callers go on after the bounds: `{` for a trait, `=` for a
  // type alias, `where` and `;` for several. At the end of input the list is also empty, and the
  // caller's next expected token produces the error.
  if (in.at_end() || in.peek_keyword("where") || in.peek_group(Delimiter::Brace) ||
      in.peek_punct(';') || in.peek_punct('=')) {
    return Punctuated<Box<TypeParamBound>>();
  }
  return parse_type_param_bounds(in, depth);
}

// TypeAlias: `type` IDENTIFIER GenericParams? (`:` TypeParamBounds)? WhereClause?
//     (`=` Type WhereClause?)? `;`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_type(Cursor& in, Depth& depth, ItemHead& head,
                                                   Optional<Ident> default_token) {
  Box<ItemType> item = make_item<ItemType>(head);
  item->default_token = std::move(default_token);
  item->type_token = in.bump_ident();
  CM_TRY(item->ident, expect_name(in));
  CM_TRY(item->generics, parse_generics(in, depth));
  if (peek_single_colon(in)) {
    item->colon = in.bump_punct();
    CM_TRY(item->bounds, parse_optional_bounds(in, depth));
  }
  // A type alias can have a where clause on either side of its type. The first goes into the
  // generics and the second into `where_after`, so both can be present and each keeps its
  // position.
  CM_TRY(item->generics.where_clause, parse_where_clause(in, depth));
  // The type itself may be missing, as in the associated type `type Item: Clone;`.
  if (in.peek_punct('=')) {
    item->eq = in.bump_punct();
    CM_TRY(item->ty, parse_type(in, depth));
    CM_TRY(item->where_after, parse_where_clause(in, depth));
  }
  CM_TRY(item->semi, expect_punct(in, ';'));
  return Box<Item>(std::move(item));
}

// ---------------------------------------------------------------------------
// `extern crate`, `use` and `macro_rules!`

// ExternCrate: `extern` `crate` (IDENTIFIER | `self`) (`as` (IDENTIFIER | `_`))? `;`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_extern_crate(Cursor& in, ItemHead& head) {
  Box<ItemExternCrate> item = make_item<ItemExternCrate>(head);
  item->extern_token = in.bump_ident();
  item->crate_token = in.bump_ident();
  // `self` is taken directly instead of through expect_name. The rename stays optional in both
  // cases.
  if (in.peek_keyword("self")) {
    item->ident = in.bump_ident();
  } else {
    CM_TRY(item->ident, expect_name(in));
  }
  if (in.peek_keyword("as")) {
    item->as_token = in.bump_ident();
    CM_TRY(item->rename, expect_name_or_underscore(in));
  }
  CM_TRY(item->semi, expect_punct(in, ';'));
  return Box<Item>(std::move(item));
}

// UseDeclaration: `use` UseTree `;`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_use(Cursor& in, Depth& depth, ItemHead& head) {
  Box<ItemUse> item = make_item<ItemUse>(head);
  item->use_token = in.bump_ident();
  // The `::` of `use ::a::b;` is stored on the item, and passing false below keeps the tree from
  // claiming one too.
  if (peek_path_sep(in, 0)) item->leading_colon = in.bump_op(2);
  CM_TRY(item->tree, parse_use_tree(in, depth, false));
  CM_TRY(item->semi, expect_punct(in, ';'));
  return Box<Item>(std::move(item));
}

// MacroRulesDefinition: `macro_rules` `!` IDENTIFIER MacroRulesDef
// MacroRulesDef: `(` ... `)` `;` | `[` ... `]` `;` | `{` ... `}`
CM_ITEM_NOINLINE Result<Box<Item>> parse_item_macro_rules(Cursor& in, ItemHead& head) {
  if (head.vis.kind != Visibility::Kind::Inherited) {
    return Error::user("can't qualify macro_rules invocation with `pub`", head.vis.pub_token.span);
  }
  Box<ItemMacro> item = make_item<ItemMacro>(head);
  // The definition is stored as an ordinary ItemMacro whose path is the single segment
  // `macro_rules`. What sets it apart from an invocation read by parse_item_macro is that `ident`
  // is filled in.
  item->mac.path.segments.push_value(PathSegment{in.bump_ident(), PathArguments{}});
  item->mac.bang = in.bump_punct();
  CM_TRY(item->ident, expect_name(in));
  // An invisible group has no delimiters of its own in the source, so it is excluded explicitly
  // from the accepted groups.
  if (!in.peek_any_group() || in.peek_group(Delimiter::None)) {
    return in.error_expected({"`(`", "`[`", "`{`"});
  }
  Cursor content = in;
  item->mac.delimiter = in.bump_group(&content);
  // The rules are kept as raw tokens and are not parsed here.
  item->mac.tokens = content.rest();
  // Only the `(` and `[` forms need the `;`. After braces the item is complete, and a `;` there is
  // left unread.
  if (item->mac.delimiter.delimiter != Delimiter::Brace) {
    CM_TRY(item->semi, expect_punct(in, ';'));
  }
  return Box<Item>(std::move(item));
}

}  // namespace cm::syntax::item_internal
