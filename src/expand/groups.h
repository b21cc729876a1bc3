// Invisible groups made explicit.
//
// A macro_rules! capture such as `$e:expr` reaches the macro as a group with
// no delimiters, which keeps `2 + 1` in `$e * x` together. The compiler does
// not keep that grouping for the tokens a procedural macro returns: it reads
// an invisible group there as if its tokens stood alone, so `$e * x` would
// become `2 + 1 * x`. Where the grouping matters (an expression that is not
// a primary or postfix expression, an or-pattern or a range pattern, a type
// with several bounds where a type without bounds is wanted: behind `&` or
// `*`, after a bare function's or `Fn(..)`'s `->`, after `as`), the group's
// delimiter becomes parentheses, at the group's own span. Nowhere else: the
// compiler's `unused_parens` would point at the user's capture.
#ifndef CORVELMANTA_EXPAND_GROUPS_H_
#define CORVELMANTA_EXPAND_GROUPS_H_

#include "src/annotated/item.h"

namespace cm::expand {

void parenthesize_invisible_groups(annotated::Item& item);

}  // namespace cm::expand

#endif  // CORVELMANTA_EXPAND_GROUPS_H_
