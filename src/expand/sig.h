// The signature of an `async fn` rewritten into the signature of a plain
// `fn` returning a pinned, boxed future:
//
//   async fn get(&self, key: &str) -> Option<String>
//
// becomes
//
//   fn get<'life0, 'life1, 'corvelmanta>(&'life0 self, key: &'life1 str)
//       -> ::core::pin::Pin<Box<dyn ::core::future::Future<Output = Option<String>>
//              + ::core::marker::Send + 'corvelmanta>>
//   where 'life0: 'corvelmanta, 'life1: 'corvelmanta, Self: 'corvelmanta
//
// Most generated tokens carry the span of the removed `async`.
#ifndef CORVELMANTA_EXPAND_SIG_H_
#define CORVELMANTA_EXPAND_SIG_H_

#include <cstddef>

#include "src/expand/context.h"
#include "src/syntax/ast.h"
#include "src/token/result.h"
#include "src/token/span.h"

namespace cm::expand {

// The auto traits a method's future has: `Send` unless `?Send` was asked
// for, `Sync` when it was.
struct FutureTraits {
  bool send = true;
  bool sync = false;
};

// Rewrites `sig`, which must be `async`, in place. `has_self`: the future
// may hold the receiver or values of `Self`, which must then outlive it;
// `has_default`: it is a trait function with a body, whose future is `Send`
// (and `Sync`) only with bounds on `Self`. Fails only with an internal error
// (a generated fragment that does not parse).
Status transform_sig(Context context, syntax::Signature& sig, bool has_self, bool has_default,
                     FutureTraits traits, const token::Host& host);

// `__argN` for the parameter at `index` (the receiver counts), at the
// pattern's span (its first token's joined with its last's where the host
// can join them), resolving names at the mixed site.
syntax::Ident positional_arg(size_t index, const syntax::Pat& pattern, const token::Host& host);

}  // namespace cm::expand

#endif  // CORVELMANTA_EXPAND_SIG_H_
