// Parsers for paths, qualified paths and generic arguments (parse_type.cpp
// has the types they hold, and the token tests).
#include <utility>

#include "src/syntax/parse.h"
#include "src/syntax/parse_internal.h"
#include "src/syntax/parse_type_internal.h"
#include "src/token/token_kind.h"

namespace cm::syntax {

// ---------------------------------------------------------------------------
// Paths

namespace {

// A `<` that opens generic arguments: not the first half of `<=` (`x as u8
// <= y` compares).
bool peek_generic_open(const Cursor& in) { return in.peek_punct('<') && !in.peek_op("<="); }

Result<Box<ParenthesizedGenericArguments>> parse_parenthesized_generic_arguments(
    Cursor& in, Depth& depth, Optional<Op> colon2);

// The arguments of a path segment, when the style takes them here:
// expression paths only after `::` (`::<...>`, and `::(A, B) -> C`, which
// rustc's parser takes in every path and a later pass refuses but in the
// `Fn` traits); type paths also `<...>` and `(A, B) -> C` directly.
Status parse_path_arguments(Cursor& in, Depth& depth, PathStyle style, PathArguments* args) {
  if (peek_colon2(in) && in.peek_punct('<', 2)) {
    Op colon2 = in.bump_op(2);
    CM_TRY(args->angle_bracketed, parse_angle_bracketed_generic_arguments(in, depth, colon2));
  } else if (peek_colon2(in) && in.peek_group(Delimiter::Parenthesis, 2)) {
    Op colon2 = in.bump_op(2);
    CM_TRY(args->parenthesized, parse_parenthesized_generic_arguments(in, depth, colon2));
  } else if (style != PathStyle::Type) {
    return ok_status();
  } else if (peek_generic_open(in)) {
    CM_TRY(args->angle_bracketed, parse_angle_bracketed_generic_arguments(in, depth, nullopt));
  } else if (in.peek_group(Delimiter::Parenthesis)) {
    CM_TRY(args->parenthesized, parse_parenthesized_generic_arguments(in, depth, nullopt));
  }
  return ok_status();
}

// PathSegment: PathIdentSegment (`::`? GenericArgs)?
// Appended to `path` and filled in place. Simple paths take no arguments.
Status parse_path_segment(Cursor& in, Depth& depth, PathStyle style, Path* path) {
  if (!peek_path_segment(in)) return expected(in, "identifier");
  path->segments.push_value(PathSegment{in.bump_ident(), PathArguments()});
  if (style == PathStyle::Simple) return ok_status();
  return parse_path_arguments(in, depth, style, &path->segments.back().arguments);
}

// (`::` PathSegment)*, appended to `path`.
Status parse_more_path_segments(Cursor& in, Depth& depth, PathStyle style, Path* path) {
  while (peek_colon2(in) && peek_path_segment(in, 2)) {
    path->segments.push_punct(in.bump_op(2));
    CM_TRY_STATUS(parse_path_segment(in, depth, style, path));
  }
  return ok_status();
}

// PathSegment (`::` PathSegment)*
Status parse_path_segments(Cursor& in, Depth& depth, PathStyle style, Path* path) {
  CM_TRY_STATUS(parse_path_segment(in, depth, style, path));
  return parse_more_path_segments(in, depth, style, path);
}

Status parse_path_into(Cursor& in, Depth& depth, PathStyle style, Path* path);

// A path in an invisible group (a `$p:path` capture where a path is
// expected); its delimiters are dropped.
CM_NOINLINE Status parse_grouped_path(Cursor& in, Depth& depth, PathStyle style, Path* path) {
  CM_DEPTH_GUARD(depth, in);
  Cursor content = in;
  in.bump_group(&content);
  CM_TRY_STATUS(parse_path_into(content, depth, style, path));
  if (!content.at_end()) return content.error("unexpected token");
  return parse_more_path_segments(in, depth, style, path);
}

// SimplePath, PathInExpression, TypePath: `::`? PathSegment (`::` PathSegment)*
// into an empty `path`.
Status parse_path_into(Cursor& in, Depth& depth, PathStyle style, Path* path) {
  if (in.peek_group(Delimiter::None)) return parse_grouped_path(in, depth, style, path);
  if (peek_colon2(in)) path->leading_colon = in.bump_op(2);
  return parse_path_segments(in, depth, style, path);
}

Status parse_qualified_path(Cursor& in, Depth& depth, PathStyle style, Optional<QSelf>* qself,
                            Path* path);

}  // namespace

Result<Path> parse_path(Cursor& in, Depth& depth, PathStyle style) {
  Path path;
  CM_TRY_STATUS(parse_path_into(in, depth, style, &path));
  return path;
}

Result<Path> parse_type_path_only(Cursor& in, Depth& depth) {
  return parse_path(in, depth, PathStyle::Type);
}

Status parse_qpath(Cursor& in, Depth& depth, PathStyle style, Optional<QSelf>* qself, Path* path) {
  if (in.peek_punct('<')) return parse_qualified_path(in, depth, style, qself, path);
  *path = Path();
  return parse_path_into(in, depth, style, path);
}

namespace {

// QualifiedPathInExpression, QualifiedPathInType:
//     `<` Type (`as` TypePath)? `>` (`::` PathSegment)+
CM_NOINLINE Status parse_qualified_path(Cursor& in, Depth& depth, PathStyle style,
                                        Optional<QSelf>* qself, Path* path) {
  QSelf q;
  q.lt = in.bump_punct();
  CM_TRY(q.ty, parse_type(in, depth));
  if (in.peek_keyword("as")) {
    q.as_token = in.bump_ident();
    CM_TRY(q.trait_path, parse_path(in, depth, PathStyle::Type));
  }
  if (!in.peek_punct('>')) return expected(in, "`>`");
  q.gt = in.bump_punct();
  if (!peek_colon2(in)) return expected(in, "`::`");
  Path rest;
  rest.leading_colon = in.bump_op(2);
  CM_TRY_STATUS(parse_path_segments(in, depth, style, &rest));
  *qself = std::move(q);
  *path = std::move(rest);
  return ok_status();
}

}  // namespace

// ---------------------------------------------------------------------------
// Generic arguments

namespace {

// A type argument that names an associated item: one segment, no `::`,
// no `(...)` arguments (`Item`, `Item<'a>`).
bool is_assoc_name(const Type& ty) {
  const TypePath* path = dyn_cast<TypePath>(&ty);
  return path != nullptr && !path->qself && !path->path.leading_colon &&
         path->path.segments.size() == 1 && !path->path.segments[0].arguments.parenthesized;
}

// After a type argument: `= Type`, `= ConstValue` or `: Bounds` make it an
// associated type binding, an associated constant or a constraint.
Result<Box<GenericArgument>> finish_generic_argument(Cursor& in, Depth& depth, Box<Type> ty) {
  bool eq = in.peek_punct('=') && !in.peek_op("==");
  bool colon = peek_single_colon(in);
  if (!(eq || colon) || !is_assoc_name(*ty)) {
    auto arg = make_box<GenericArgumentType>();
    arg->ty = std::move(ty);
    return Box<GenericArgument>(std::move(arg));
  }
  PathSegment& segment = cast<TypePath>(*ty).path.segments[0];
  if (colon) {
    auto arg = make_box<Constraint>();
    arg->ident = std::move(segment.ident);
    arg->generics = std::move(segment.arguments.angle_bracketed);
    arg->colon = in.bump_punct();
    CM_TRY(arg->bounds, parse_bounds_opt(in, depth));
    return Box<GenericArgument>(std::move(arg));
  }
  Punct eq_token = in.bump_punct();
  if (peek_const_value(in)) {
    auto arg = make_box<AssocConst>();
    arg->ident = std::move(segment.ident);
    arg->generics = std::move(segment.arguments.angle_bracketed);
    arg->eq = eq_token;
    CM_TRY(arg->value, parse_const_value(in, depth));
    return Box<GenericArgument>(std::move(arg));
  }
  auto arg = make_box<AssocType>();
  arg->ident = std::move(segment.ident);
  arg->generics = std::move(segment.arguments.angle_bracketed);
  arg->eq = eq_token;
  CM_TRY(arg->ty, parse_type(in, depth));
  return Box<GenericArgument>(std::move(arg));
}

// A generic argument in an invisible group: a type capture (`$t:ty`), or
// else an expression capture (`$e:expr`, `$l:literal`) as a const argument.
CM_NOINLINE Result<Box<GenericArgument>> parse_grouped_generic_argument(Cursor& in, Depth& depth) {
  Cursor fork = in;
  Result<Box<Type>> ty = parse_type(fork, depth);
  if (ty.ok()) {
    in = fork;
    return finish_generic_argument(in, depth, std::move(*ty));
  }
  if (must_propagate(ty.error())) return std::move(ty).error();
  auto group = make_box<ExprGroup>();
  Cursor content = in;
  group->group = in.bump_group(&content);
  CM_TRY(group->expr, parse_expr(content, depth));
  if (!content.at_end()) return content.error("unexpected token");
  auto arg = make_box<GenericArgumentConst>();
  arg->expr = std::move(group);
  return Box<GenericArgument>(std::move(arg));
}

// GenericArg: Lifetime | Type | GenericArgsConst | GenericArgsBinding | GenericArgsBounds
Result<Box<GenericArgument>> parse_generic_argument(Cursor& in, Depth& depth) {
  if (peek_any_lifetime(in) && !in.peek_punct('+', any_lifetime_width(in, 0))) {
    auto arg = make_box<GenericArgumentLifetime>();
    arg->lifetime = bump_any_lifetime(in);
    return Box<GenericArgument>(std::move(arg));
  }
  if (peek_const_value(in)) {
    auto arg = make_box<GenericArgumentConst>();
    CM_TRY(arg->expr, parse_const_value(in, depth));
    return Box<GenericArgument>(std::move(arg));
  }
  if (in.peek_group(Delimiter::None)) return parse_grouped_generic_argument(in, depth);
  CM_TRY(Box<Type> ty, parse_type(in, depth));
  return finish_generic_argument(in, depth, std::move(ty));
}

// `(` (Type `,`)* Type? `)` (`->` TypeNoBounds)?, after `::` when
// `colon2` is set.
CM_NOINLINE Result<Box<ParenthesizedGenericArguments>> parse_parenthesized_generic_arguments(
    Cursor& in, Depth& depth, Optional<Op> colon2) {
  auto args = make_box<ParenthesizedGenericArguments>();
  args->colon2 = colon2;
  Cursor content = in;
  args->paren = in.bump_group(&content);
  while (!content.at_end()) {
    // rustc reads these as a function's parameters, of which none is `self`.
    if (content.peek_keyword("self") && !peek_colon2(content, 1)) {
      return content.error("unexpected `self` parameter in function");
    }
    CM_TRY(Box<Type> ty, parse_type(content, depth));
    args->inputs.push_value(std::move(ty));
    if (content.at_end()) break;
    if (!content.peek_punct(',')) return expected(content, "`,`", "`)`");
    args->inputs.push_punct(content.bump_punct());
  }
  CM_TRY(args->output, parse_return_type_impl(in, depth, false));
  return args;
}

}  // namespace

// GenericArgs: `<` (GenericArg `,`)* GenericArg? `>`
// A closing `>` that is the joint first half of `>>`, `>=` or `>>=` is
// taken alone; the rest stays for the caller.
Result<Box<AngleBracketedGenericArguments>> parse_angle_bracketed_generic_arguments(
    Cursor& in, Depth& depth, Optional<Op> colon2) {
  if (!in.peek_punct('<')) return expected(in, "`<`");
  auto args = make_box<AngleBracketedGenericArguments>();
  args->colon2 = colon2;
  args->lt = in.bump_punct();
  while (!in.peek_punct('>')) {
    CM_TRY(Box<GenericArgument> arg, parse_generic_argument(in, depth));
    args->args.push_value(std::move(arg));
    if (!in.peek_punct(',')) break;
    args->args.push_punct(in.bump_punct());
  }
  if (!in.peek_punct('>')) return expected(in, "`>`");
  args->gt = in.bump_punct();
  return args;
}

}  // namespace cm::syntax
