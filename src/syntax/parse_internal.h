// Parser pieces shared between the node families' parsers; not part of the
// library's interface. Each declaration says which parser file defines it.
#ifndef CORVELMANTA_SYNTAX_PARSE_INTERNAL_H_
#define CORVELMANTA_SYNTAX_PARSE_INTERNAL_H_

#include "src/syntax/parse.h"
#include "src/token/base.h"

namespace cm::syntax {

// parse_type.cpp --------------------------------------------------------------

// A path that may be qualified: `<T as Trait>::rest`, `<T>::rest` or a plain
// path, in the given style. Sets `qself` for the qualified forms.
Status parse_qpath(Cursor& in, Depth& depth, PathStyle style, Optional<QSelf>* qself,
                   Path* path);
// The rest of a macro invocation once its path is read: `!` and a delimited
// token tree.
Result<Macro> parse_macro_after_path(Cursor& in, Depth& depth, Path path);
// `<...>` of generic arguments at the cursor (after `::` for a turbofish,
// which the caller has consumed into `colon2`).
Result<Box<AngleBracketedGenericArguments>> parse_angle_bracketed_generic_arguments(
    Cursor& in, Depth& depth, Optional<Op> colon2);
// `for<'a, ...>` when the cursor is at `for` followed by `<`; nothing otherwise.
Result<Optional<BoundLifetimes>> parse_bound_lifetimes(Cursor& in, Depth& depth);
// `extern` with an optional ABI string; the cursor is at `extern`.
Result<Abi> parse_abi(Cursor& in, Depth& depth);

// parse_item.cpp --------------------------------------------------------------

// Whether the tokens at the cursor (after any outer attributes) begin an
// item rather than a statement or expression: `fn`, `struct`, `use`,
// `pub`, `unsafe fn`, `macro_rules!`, `extern crate`, ... Used by the
// statement parser.
bool peek_item_start(const Cursor& in);
// An item whose outer attributes the caller has already read.
Result<Box<Item>> parse_item_after_attributes(Cursor& in, Depth& depth,
                                              List<Attribute> attrs);

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_PARSE_INTERNAL_H_
