// The attribute's arguments, on the annotated item and on one of its
// methods.
//
// On the item: nothing (every future is `Send`), `?Send` (none is), `Sync`
// (every future is `Send + Sync`) or `?Send if PREDICATE` (not `Send` where
// the cfg predicate holds, `Send` where it does not). Anything else is the
// one error "expected #[corvelmanta] or #[corvelmanta(?Send)]" at the call
// site, but for a malformed predicate, reported at its tokens, and for
// `?Send` with `Sync`, which contradict each other.
//
// On a method of the item, a marker `#[corvelmanta(..)]` takes the same
// arguments and `Send`, and decides for that method alone.
#ifndef CORVELMANTA_ARGS_ARGS_H_
#define CORVELMANTA_ARGS_ARGS_H_

#include "src/syntax/cursor.h"
#include "src/token/result.h"

namespace cm::args {

struct Args {
  bool not_send = false;  // `?Send`, and `?Send if ..` where the predicate holds
  bool sync = false;      // `Sync`
  // `?Send if PREDICATE`: the predicate's tokens, as written; empty
  // otherwise. `not_send` is then false: it is what holds elsewhere.
  token::TokenStream not_send_if;

  bool conditional() const { return !not_send_if.empty(); }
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

// The error of every argument stream but the accepted ones.
Error error();

// The whole argument stream of the item as Args.
Result<Args> parse_args(syntax::Cursor& input, syntax::Depth& depth);

// The whole argument stream of a method's marker, which may also be `Send`.
// Errors are at `marker`, the marker's tokens, unless they are the
// predicate's.
Result<Args> parse_marker_args(const token::TokenStream& tokens, token::Span marker_first,
                               token::Span marker_last);

// Checks that `tokens` are a cfg predicate (`name`, `name = "value"`,
// `all(..)`, `any(..)`, `not(..)`); the error is at the first token that is
// not one.
Status check_cfg_predicate(const token::TokenStream& tokens);

}  // namespace cm::args

#endif  // CORVELMANTA_ARGS_ARGS_H_
