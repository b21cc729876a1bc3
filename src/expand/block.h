// The body of an `async fn` rewritten so that it builds the function's
// future:
//
//   { self.g(x) }   becomes
//   { Box::pin(async move {
//       if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
//           return __ret;
//       }
//       let __self = self; let x = x;
//       let __ret: u8 = { __self.g(x) };
//       #[allow(unreachable_code)] __ret
//   }) }
//
// Every parameter is moved into the future (reference parameters are
// captured as they are), `self` is renamed `__self` where the function has a
// receiver, and the user's statements become the value of a `let` of the
// declared return type.
#ifndef CORVELMANTA_EXPAND_BLOCK_H_
#define CORVELMANTA_EXPAND_BLOCK_H_

#include "src/expand/context.h"
#include "src/syntax/ast.h"
#include "src/token/result.h"
#include "src/token/span.h"

namespace cm::expand {

// Rewrites `body` in place; reads `sig`, which must still be the signature
// the user wrote. Fails only with an internal error.
Status transform_block(Context context, syntax::Signature& sig, syntax::Block& body,
                       const token::Host& host);

}  // namespace cm::expand

#endif  // CORVELMANTA_EXPAND_BLOCK_H_
