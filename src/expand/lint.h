// The lint attributes of rewritten functions: those that switch off Clippy
// lints, and the user's expectations made allowances.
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

// Every `#[expect(..)]` among `attrs`, outer or inner, bare or under
// `cfg_attr` (nested ones too), becomes `#[allow(..)]`. The rewrite moves a
// function's body into an async block of generated code and renames its
// receiver, so some lints that fire on the native function do not fire on
// the rewritten one (`needless_return`, `uninlined_format_args` on `self`)
// and some are already allowed by the rewrite's own attributes: an
// expectation of the user's would be reported unfulfilled where the native
// code fulfils it.
//
// `OfToolLints` takes only the expectations that name a tool's lint
// (`clippy::x`): for the binding that moves a parameter into the future,
// which the compiler's lints (`unused_variables`, `unused_mut`) see as they
// saw the parameter, and Clippy, which skips generated code, does not.
enum class Expectations { All, OfToolLints };
void expectations_as_allowances(syntax::List<syntax::Attribute>& attrs,
                                Expectations which = Expectations::All);

}  // namespace cm::expand

#endif  // CORVELMANTA_EXPAND_LINT_H_
