#include "src/expand/lint.h"

#include <initializer_list>

namespace cm::expand {
namespace {

using token::Delimiter;
using token::Span;
using token::Spacing;

// `#[allow(clippy::a, clippy::b, ...)]`, every token at the call site: the
// attribute node the parser makes of those tokens, built directly.
syntax::Attribute allow_clippy(std::initializer_list<const char*> lints) {
  Span span = Span::call_site();
  token::TokenSink list;
  bool first = true;
  for (const char* lint : lints) {
    if (!first) list.push_punct(',', Spacing::Alone, span);
    first = false;
    list.push_ident("clippy", span);
    list.push_op("::", span);
    list.push_ident(lint, span);
  }
  syntax::Attribute attr;
  attr.pound = syntax::Punct{'#', Spacing::Alone, span};
  attr.bracket = syntax::Delim::make(Delimiter::Bracket, span);
  syntax::PathSegment segment;
  segment.ident = syntax::Ident{"allow", span, false};
  attr.path.segments.push_value(std::move(segment));
  attr.args.kind = syntax::AttrArgs::Kind::Delimited;
  attr.args.delim = syntax::Delim::make(Delimiter::Parenthesis, span);
  attr.args.tokens = list.finish();
  return attr;
}

}  // namespace

Result<syntax::Attribute> lint_suppress_with_body() {
  return allow_clippy({"async_yields_async", "diverging_sub_expression", "let_unit_value",
                       "no_effect_underscore_binding", "shadow_same", "type_complexity",
                       "type_repetition_in_bounds", "used_underscore_binding"});
}

Result<syntax::Attribute> lint_suppress_without_body() {
  return allow_clippy({"type_complexity", "type_repetition_in_bounds"});
}

}  // namespace cm::expand
