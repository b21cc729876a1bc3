// Parsers for generic parameters, where clauses, higher-ranked lifetimes,
// attributes, visibilities, ABIs and macro invocations after their path.
// Paths, types and bounds are in parse_type.cpp.
#include "src/syntax/parse.h"

#include <utility>

#include "src/syntax/parse_internal.h"
#include "src/syntax/parse_type_internal.h"

namespace cm::syntax {

// ---------------------------------------------------------------------------
// Generics

namespace {

// Lifetime (`+` Lifetime)* `+`?, possibly empty: the bounds of `'a: 'b + 'c`.
Punctuated<Lifetime> parse_lifetime_bounds(Cursor& in) {
  Punctuated<Lifetime> bounds;
  while (peek_any_lifetime(in)) {
    bounds.push_value(bump_any_lifetime(in));
    if (!in.peek_punct('+')) break;
    bounds.push_punct(in.bump_punct());
  }
  return bounds;
}

// LifetimeParam: Lifetime (`:` LifetimeBounds)?
Result<Box<GenericParam>> parse_lifetime_param(Cursor& in, List<Attribute> attrs) {
  auto param = make_box<LifetimeParam>();
  param->attrs = std::move(attrs);
  param->lifetime = bump_any_lifetime(in);
  if (peek_single_colon(in)) {
    param->colon = in.bump_punct();
    param->bounds = parse_lifetime_bounds(in);
  }
  return Box<GenericParam>(std::move(param));
}

// TypeParam: IDENTIFIER (`:` TypeParamBounds?)? (`=` Type)?
Result<Box<GenericParam>> parse_type_param(Cursor& in, Depth& depth, List<Attribute> attrs) {
  auto param = make_box<TypeParam>();
  param->attrs = std::move(attrs);
  param->ident = in.bump_ident();
  if (peek_single_colon(in)) {
    param->colon = in.bump_punct();
    CM_TRY(param->bounds, parse_bounds_opt(in, depth));
  }
  if (in.peek_punct('=')) {
    param->eq = in.bump_punct();
    CM_TRY(param->default_type, parse_type(in, depth));
  }
  return Box<GenericParam>(std::move(param));
}

// ConstParam: `const` IDENTIFIER `:` Type (`=` (Block | IDENTIFIER | `-`? LiteralExpression))?
Result<Box<GenericParam>> parse_const_param(Cursor& in, Depth& depth,
                                            List<Attribute> attrs) {
  auto param = make_box<ConstParam>();
  param->attrs = std::move(attrs);
  param->const_token = in.bump_ident();
  if (!peek_name(in)) return expected_name(in);
  param->ident = in.bump_ident();
  if (!peek_single_colon(in)) return expected(in, "`:`");
  param->colon = in.bump_punct();
  CM_TRY(param->ty, parse_type(in, depth));
  if (in.peek_punct('=')) {
    param->eq = in.bump_punct();
    CM_TRY(param->default_value, parse_const_value(in, depth));
  }
  return Box<GenericParam>(std::move(param));
}

}  // namespace

// GenericParam: OuterAttribute* (LifetimeParam | TypeParam | ConstParam)
Result<Box<GenericParam>> parse_generic_param(Cursor& in, Depth& depth) {
  CM_TRY(List<Attribute> attrs, parse_outer_attributes(in, depth));
  if (peek_any_lifetime(in)) return parse_lifetime_param(in, std::move(attrs));
  if (in.peek_keyword("const")) return parse_const_param(in, depth, std::move(attrs));
  if (peek_name(in)) return parse_type_param(in, depth, std::move(attrs));
  if (in.peek_ident() && !in.peek_keyword("_")) return expected_name(in);
  Lookahead look(in);
  look.peek_lifetime();
  look.peek_keyword("const");
  look.peek_ident();
  return look.error();
}

// GenericParams: `<` `>` | `<` (GenericParam `,`)* GenericParam `,`? `>`
// Empty Generics when the next token is not `<`. The where clause is left
// for the caller.
Result<Generics> parse_generics(Cursor& in, Depth& depth) {
  Generics generics;
  if (!in.peek_punct('<')) return generics;
  generics.lt = in.bump_punct();
  while (!in.peek_punct('>')) {
    CM_TRY(Box<GenericParam> param, parse_generic_param(in, depth));
    generics.params.push_value(std::move(param));
    if (!in.peek_punct(',')) break;
    generics.params.push_punct(in.bump_punct());
  }
  if (!in.peek_punct('>')) return expected(in, "`>`");
  generics.gt = in.bump_punct();
  return generics;
}

// ForLifetimes: `for` GenericParams
// Nothing unless the cursor is at `for` followed by `<`.
Result<Optional<BoundLifetimes>> parse_bound_lifetimes(Cursor& in, Depth& depth) {
  if (!in.peek_keyword("for") || !in.peek_punct('<', 1)) {
    return Optional<BoundLifetimes>();
  }
  BoundLifetimes out;
  out.for_token = in.bump_ident();
  out.lt = in.bump_punct();
  while (!in.peek_punct('>')) {
    CM_TRY(Box<GenericParam> param, parse_generic_param(in, depth));
    out.lifetimes.push_value(std::move(param));
    if (!in.peek_punct(',')) break;
    out.lifetimes.push_punct(in.bump_punct());
  }
  if (!in.peek_punct('>')) return expected(in, "`>`");
  out.gt = in.bump_punct();
  return Optional<BoundLifetimes>(std::move(out));
}

// ---------------------------------------------------------------------------
// Where clauses

// WhereClauseItem: LifetimeWhereClauseItem | TypeBoundWhereClauseItem
// LifetimeWhereClauseItem: Lifetime `:` LifetimeBounds
// TypeBoundWhereClauseItem: ForLifetimes? Type `:` TypeParamBounds?
Result<Box<WherePredicate>> parse_where_predicate(Cursor& in, Depth& depth) {
  if (peek_any_lifetime(in)) {
    auto pred = make_box<PredicateLifetime>();
    pred->lifetime = bump_any_lifetime(in);
    if (!peek_single_colon(in)) return expected(in, "`:`");
    pred->colon = in.bump_punct();
    pred->bounds = parse_lifetime_bounds(in);
    return Box<WherePredicate>(std::move(pred));
  }
  auto pred = make_box<PredicateType>();
  CM_TRY(pred->lifetimes, parse_bound_lifetimes(in, depth));
  CM_TRY(pred->bounded_ty, parse_type(in, depth));
  if (!peek_single_colon(in)) return expected(in, "`:`");
  pred->colon = in.bump_punct();
  CM_TRY(pred->bounds, parse_bounds_opt(in, depth));
  return Box<WherePredicate>(std::move(pred));
}

// WhereClause: `where` (WhereClauseItem `,`)* WhereClauseItem?
// Nothing when the next token is not `where`. The predicates end before
// `{`, `;` or `=`, or at the end of the input.
Result<Optional<WhereClause>> parse_where_clause(Cursor& in, Depth& depth) {
  if (!in.peek_keyword("where")) return Optional<WhereClause>();
  WhereClause clause;
  clause.where_token = in.bump_ident();
  while (!in.at_end() && !in.peek_group(Delimiter::Brace) && !in.peek_punct(';') &&
         !in.peek_punct('=')) {
    CM_TRY(Box<WherePredicate> pred, parse_where_predicate(in, depth));
    clause.predicates.push_value(std::move(pred));
    if (!in.peek_punct(',')) break;
    clause.predicates.push_punct(in.bump_punct());
  }
  return Optional<WhereClause>(std::move(clause));
}

// ---------------------------------------------------------------------------
// Attributes

namespace {

// SimplePath AttrInput?, up to the end of `in` (the brackets, or the
// parentheses of `unsafe(...)`); `closer` names the delimiter for errors.
Status parse_meta(Cursor& in, Depth& depth, Attribute* attr, Str closer) {
  if (in.peek_group(Delimiter::None)) {
    // A `$m:meta` capture: the path and args are inside the group.
    Cursor content = in;
    attr->meta_group = in.bump_group(&content);
    CM_TRY_STATUS(parse_meta(content, depth, attr, closer));
    if (!in.at_end()) return expected(in, closer);
    return ok_status();
  }
  CM_TRY(attr->path, parse_path(in, depth, PathStyle::Simple));
  if (peek_delimited_group(in)) {
    Cursor content = in;
    attr->args.kind = AttrArgs::Kind::Delimited;
    attr->args.delim = in.bump_group(&content);
    attr->args.tokens = content.rest();
  } else if (in.peek_punct('=')) {
    attr->args.kind = AttrArgs::Kind::Eq;
    attr->args.eq = in.bump_punct();
    CM_TRY(attr->args.value, parse_expr(in, depth));
  }
  if (!in.at_end()) return expected(in, closer);
  return ok_status();
}

// Attr: SimplePath AttrInput? | `unsafe` `(` SimplePath AttrInput? `)`
// `content` is the inside of the brackets.
Status parse_attr_body(Cursor& content, Depth& depth, Attribute* attr) {
  if (content.peek_keyword("unsafe") && content.peek_group(Delimiter::Parenthesis, 1)) {
    attr->unsafe_token = content.bump_ident();
    Cursor inner = content;
    attr->unsafe_paren = content.bump_group(&inner);
    CM_TRY_STATUS(parse_meta(inner, depth, attr, "`)`"));
    if (!content.at_end()) return expected(content, "`]`");
    return ok_status();
  }
  return parse_meta(content, depth, attr, "`]`");
}

// `[` Attr `]` after `#` (and `!`).
Status parse_attr_brackets(Cursor& in, Depth& depth, Attribute* attr) {
  if (!in.peek_group(Delimiter::Bracket)) return expected(in, "`[`");
  Cursor content = in;
  attr->bracket = in.bump_group(&content);
  return parse_attr_body(content, depth, attr);
}

bool peek_outer_attribute(const Cursor& in) {
  return in.peek_punct('#') && in.peek_group(Delimiter::Bracket, 1);
}

bool peek_inner_attribute(const Cursor& in) {
  return in.peek_punct('#') && in.peek_punct('!', 1) && in.peek_group(Delimiter::Bracket, 2);
}

}  // namespace

// OuterAttribute: `#` `[` Attr `]`
Result<Attribute> parse_outer_attribute(Cursor& in, Depth& depth) {
  if (!in.peek_punct('#')) return expected(in, "`#`");
  Attribute attr;
  attr.pound = in.bump_punct();
  CM_TRY_STATUS(parse_attr_brackets(in, depth, &attr));
  return attr;
}

// OuterAttribute*
Result<List<Attribute>> parse_outer_attributes(Cursor& in, Depth& depth) {
  List<Attribute> attrs;
  while (peek_outer_attribute(in)) {
    CM_TRY(Attribute attr, parse_outer_attribute(in, depth));
    attrs.push_back(std::move(attr));
  }
  return attrs;
}

// InnerAttribute*: (`#` `!` `[` Attr `]`)*
Result<List<Attribute>> parse_inner_attributes(Cursor& in, Depth& depth) {
  List<Attribute> attrs;
  while (peek_inner_attribute(in)) {
    Attribute attr;
    attr.pound = in.bump_punct();
    attr.bang = in.bump_punct();
    CM_TRY_STATUS(parse_attr_brackets(in, depth, &attr));
    attrs.push_back(std::move(attr));
  }
  return attrs;
}

// ---------------------------------------------------------------------------
// Visibility

namespace {

// `pub` and, when the parenthesized group is a restriction, the group:
// exactly `crate`, `self` or `super`, or `in` SimplePath. Any other group
// after `pub` is not consumed (`pub (u8, u8)` is `pub` and a tuple type).
Result<Visibility> parse_pub(Cursor& in, Depth& depth) {
  Visibility vis;
  vis.kind = Visibility::Kind::Public;
  vis.pub_token = in.bump_ident();
  if (!in.peek_group(Delimiter::Parenthesis)) return vis;
  Cursor after = in;
  Cursor content = in;
  Delim paren = after.bump_group(&content);
  bool single_keyword = (content.peek_keyword("crate") || content.peek_keyword("self") ||
                         content.peek_keyword("super")) &&
                        content.peek_entry(1) == nullptr;
  if (single_keyword) {
    Path path;
    PathSegment segment;
    segment.ident = content.bump_ident();
    path.segments.push_value(std::move(segment));
    vis.path = std::move(path);
  } else if (content.peek_keyword("in")) {
    vis.in_token = content.bump_ident();
    CM_TRY(vis.path, parse_path(content, depth, PathStyle::Simple));
    if (!content.at_end()) return expected(content, "`)`");
  } else {
    return vis;
  }
  vis.kind = Visibility::Kind::Restricted;
  vis.paren = paren;
  in = after;
  return vis;
}

}  // namespace

// Visibility: `pub` | `pub` `(` `crate` `)` | `pub` `(` `self` `)`
//   | `pub` `(` `super` `)` | `pub` `(` `in` SimplePath `)`
// An invisible group that is empty or starts with `pub` is a `$vis:vis`
// capture; any other invisible group is left alone (kind Inherited).
Result<Visibility> parse_visibility(Cursor& in, Depth& depth) {
  if (in.peek_group(Delimiter::None)) {
    Cursor content = in;
    Cursor after = in;
    Delim group = after.bump_group(&content);
    if (!content.at_end() && !content.peek_keyword("pub")) return Visibility();
    Visibility vis;
    if (!content.at_end()) {
      CM_TRY(vis, parse_pub(content, depth));
      if (!content.at_end()) return content.error("unexpected token");
    }
    vis.group = group;
    in = after;
    return vis;
  }
  if (!in.peek_keyword("pub")) return Visibility();
  return parse_pub(in, depth);
}

// ---------------------------------------------------------------------------
// Macro invocations and ABIs

// MacroInvocation after its SimplePath: `!` DelimTokenTree
Result<Macro> parse_macro_after_path(Cursor& in, Depth&, Path path) {
  if (!in.peek_punct('!')) return expected(in, "`!`");
  Macro mac;
  mac.path = std::move(path);
  mac.bang = in.bump_punct();
  if (!peek_delimited_group(in)) {
    Lookahead look(in);
    look.peek_group(Delimiter::Parenthesis);
    look.peek_group(Delimiter::Bracket);
    look.peek_group(Delimiter::Brace);
    return look.error();
  }
  Cursor content = in;
  mac.delimiter = in.bump_group(&content);
  mac.tokens = content.rest();
  return mac;
}

// Abi: `extern` STRING_LITERAL?  (the string may come in an invisible
// group, from a `$abi:literal` capture; its delimiters are dropped)
Result<Abi> parse_abi(Cursor& in, Depth&) {
  if (!in.peek_keyword("extern")) return expected(in, "`extern`");
  Abi abi;
  abi.extern_token = in.bump_ident();
  if (!peek_string_literal(in)) return abi;
  abi.name = bump_any_literal(in);
  if (!abi.name->suffix().empty()) {
    return Error::user("suffixes on string literals are invalid", abi.name->span);
  }
  return abi;
}

}  // namespace cm::syntax
