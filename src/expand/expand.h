// The walk over the annotated item: every `async fn` of the trait or impl
// block gets its body and its signature rewritten and its attributes
// appended; everything else stays as it was parsed.
#ifndef CORVELMANTA_EXPAND_EXPAND_H_
#define CORVELMANTA_EXPAND_EXPAND_H_

#include "src/annotated/item.h"
#include "src/token/result.h"
#include "src/token/span.h"

namespace cm::expand {

// Rewrites `item` in place. Fails only with an internal error.
Status expand(annotated::Item& item, bool not_send, const token::Host& host);

}  // namespace cm::expand

#endif  // CORVELMANTA_EXPAND_EXPAND_H_
