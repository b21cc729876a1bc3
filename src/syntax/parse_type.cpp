#include "src/syntax/parse.h"
#include "src/syntax/parse_internal.h"

namespace cm::syntax {

Result<std::vector<Attribute>> parse_outer_attributes(Cursor&, Depth&) {
  return Error::internal("parse_outer_attributes is not written yet");
}

Result<std::vector<Attribute>> parse_inner_attributes(Cursor&, Depth&) {
  return Error::internal("parse_inner_attributes is not written yet");
}

Result<Attribute> parse_outer_attribute(Cursor&, Depth&) {
  return Error::internal("parse_outer_attribute is not written yet");
}

Result<Visibility> parse_visibility(Cursor&, Depth&) {
  return Error::internal("parse_visibility is not written yet");
}

Result<Path> parse_path(Cursor&, Depth&, PathStyle) {
  return Error::internal("parse_path is not written yet");
}

Result<Path> parse_type_path_only(Cursor&, Depth&) {
  return Error::internal("parse_type_path_only is not written yet");
}

Result<Box<Type>> parse_type(Cursor&, Depth&) {
  return Error::internal("parse_type is not written yet");
}

Result<Box<Type>> parse_type_no_bounds(Cursor&, Depth&) {
  return Error::internal("parse_type_no_bounds is not written yet");
}

Result<Lifetime> parse_lifetime(Cursor&, Depth&) {
  return Error::internal("parse_lifetime is not written yet");
}

Result<Box<TypeParamBound>> parse_type_param_bound(Cursor&, Depth&) {
  return Error::internal("parse_type_param_bound is not written yet");
}

Result<Punctuated<Box<TypeParamBound>>> parse_type_param_bounds(Cursor&, Depth&) {
  return Error::internal("parse_type_param_bounds is not written yet");
}

Result<ReturnType> parse_return_type(Cursor&, Depth&) {
  return Error::internal("parse_return_type is not written yet");
}

Result<Generics> parse_generics(Cursor&, Depth&) {
  return Error::internal("parse_generics is not written yet");
}

Result<Box<GenericParam>> parse_generic_param(Cursor&, Depth&) {
  return Error::internal("parse_generic_param is not written yet");
}

Result<std::optional<WhereClause>> parse_where_clause(Cursor&, Depth&) {
  return Error::internal("parse_where_clause is not written yet");
}

Result<Box<WherePredicate>> parse_where_predicate(Cursor&, Depth&) {
  return Error::internal("parse_where_predicate is not written yet");
}

Status parse_qpath(Cursor&, Depth&, PathStyle, std::optional<QSelf>*, Path*) {
  return Error::internal("parse_qpath is not written yet");
}

Result<Macro> parse_macro_after_path(Cursor&, Depth&, Path) {
  return Error::internal("parse_macro_after_path is not written yet");
}

Result<Box<AngleBracketedGenericArguments>> parse_angle_bracketed_generic_arguments(
    Cursor&, Depth&, std::optional<Op>) {
  return Error::internal("parse_angle_bracketed_generic_arguments is not written yet");
}

Result<std::optional<BoundLifetimes>> parse_bound_lifetimes(Cursor&, Depth&) {
  return Error::internal("parse_bound_lifetimes is not written yet");
}

Result<Abi> parse_abi(Cursor&, Depth&) { return Error::internal("parse_abi is not written yet"); }

}  // namespace cm::syntax
