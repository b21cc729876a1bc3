// The walk over the annotated item: every `async fn` of the trait or impl
// block gets its body and its signature rewritten and its attributes
// appended; everything else stays as it was parsed.
//
// The item's arguments say what its futures are; a method's marker
// `#[corvelmanta(..)]` (also inside `#[cfg_attr(PREDICATE, ..)]`) says it for
// that method, and is removed. A method whose future depends on a cfg
// predicate is written once for each outcome, under `#[cfg(..)]`.
#ifndef CORVELMANTA_EXPAND_EXPAND_H_
#define CORVELMANTA_EXPAND_EXPAND_H_

#include "src/annotated/item.h"
#include "src/args/args.h"
#include "src/token/result.h"
#include "src/token/span.h"

namespace cm::expand {

// Rewrites `item` in place. Fails with a user error at a method's marker
// that is not one, and otherwise only with an internal error.
Status expand(annotated::Item& item, const args::Args& args, const token::Host& host);

}  // namespace cm::expand

#endif  // CORVELMANTA_EXPAND_EXPAND_H_
