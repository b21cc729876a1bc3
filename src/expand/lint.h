// The attributes that switch off Clippy lints on rewritten functions.
#ifndef CORVELMANTA_EXPAND_LINT_H_
#define CORVELMANTA_EXPAND_LINT_H_

#include "src/syntax/ast.h"
#include "src/token/result.h"

namespace cm::expand {

// `#[allow(clippy::async_yields_async, ..., clippy::used_underscore_binding)]`
// (eight lints), for impl functions and trait functions with a body.
Result<syntax::Attribute> lint_suppress_with_body();
// `#[allow(clippy::type_complexity, clippy::type_repetition_in_bounds)]`,
// for trait functions without a body.
Result<syntax::Attribute> lint_suppress_without_body();

}  // namespace cm::expand

#endif  // CORVELMANTA_EXPAND_LINT_H_
