// A function without a body in an impl block, which the item parser keeps
// as raw tokens (`async fn f(&self);`), given the structure the expansion
// needs: attributes, visibility, `default`, signature, `;`.
#ifndef CORVELMANTA_VERBATIM_VERBATIM_H_
#define CORVELMANTA_VERBATIM_VERBATIM_H_

#include "src/syntax/ast.h"
#include "src/syntax/cursor.h"
#include "src/token/base.h"
#include "src/token/token.h"

namespace cm::verbatim {

struct VerbatimFn {
  syntax::List<syntax::Attribute> attributes;
  syntax::Visibility visibility;
  Optional<syntax::Ident> default_marker;
  syntax::Signature signature;
  syntax::Punct semicolon;
};

// Attributes, visibility, `default`, a signature and `;`, in that order.
// With parse_all, tokens after the `;` are "unexpected token".
Result<VerbatimFn> parse_verbatim_fn(syntax::Cursor& in, syntax::Depth& depth);

// Every part in field order, attributes added after parsing included.
void print(const VerbatimFn& fn, token::TokenSink& out);

}  // namespace cm::verbatim

#endif  // CORVELMANTA_VERBATIM_VERBATIM_H_
