// The attribute's arguments: nothing, or `?Send`.
//
// `#[corvelmanta]` gives every generated future a `Send` bound;
// `#[corvelmanta(?Send)]` leaves it off. Anything else is the one error
// "expected #[corvelmanta] or #[corvelmanta(?Send)]" at the call site.
#ifndef CORVELMANTA_ARGS_ARGS_H_
#define CORVELMANTA_ARGS_ARGS_H_

#include "src/syntax/cursor.h"
#include "src/token/result.h"

namespace cm::args {

struct Args {
  bool not_send = false;
};

namespace kw {
// The identifier `Send` in the argument grammar.
struct Send {
  token::Span span;
};
// `Send`, or "expected `Send`" at the cursor.
Result<Send> parse_send(syntax::Cursor& input);
}  // namespace kw

// Reads an optional `?Send` and nothing after it.
Result<Args> try_parse(syntax::Cursor& input);

// The error of every argument stream but the two accepted ones.
Error error();

// The whole argument stream as Args: `try_parse`, and nothing may remain.
// Every failure, `try_parse`'s own included, becomes error().
Result<Args> parse_args(syntax::Cursor& input, syntax::Depth& depth);

}  // namespace cm::args

#endif  // CORVELMANTA_ARGS_ARGS_H_
