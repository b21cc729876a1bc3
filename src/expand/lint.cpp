#include "src/expand/lint.h"

#include "src/quote/quote.h"
#include "src/syntax/parse.h"

namespace cm::expand {

Result<syntax::Attribute> lint_suppress_with_body() {
  return quote::quote_parse(
      &syntax::parse_outer_attribute, token::Span::call_site(),
      "#[allow(clippy::async_yields_async, clippy::diverging_sub_expression, "
      "clippy::let_unit_value, clippy::no_effect_underscore_binding, clippy::shadow_same, "
      "clippy::type_complexity, clippy::type_repetition_in_bounds, "
      "clippy::used_underscore_binding)]");
}

Result<syntax::Attribute> lint_suppress_without_body() {
  return quote::quote_parse(&syntax::parse_outer_attribute, token::Span::call_site(),
                            "#[allow(clippy::type_complexity, clippy::type_repetition_in_bounds)]");
}

}  // namespace cm::expand
