// An Error as the tokens the compiler turns into a diagnostic:
// `::core::compile_error! { "MESSAGE" }`.
//
// Knows the token model and nothing of syntax or of the wire.
#ifndef CORVELMANTA_ENTRY_COMPILE_ERROR_H_
#define CORVELMANTA_ENTRY_COMPILE_ERROR_H_

#include "src/token/base.h"
#include "src/token/result.h"
#include "src/token/token.h"

namespace cm::entry {

// The path and the `!` take error.first, the braces and the string literal
// error.last, so that the compiler reports the message over that range. Any
// Kind is accepted; the caller decides which errors are the user's.
token::TokenStream compile_error_tokens(const Error& error);

// `text` as a Rust string literal: `"`, `\` and control characters escaped,
// everything else as it is.
Text string_literal(Str text);

}  // namespace cm::entry

#endif  // CORVELMANTA_ENTRY_COMPILE_ERROR_H_
