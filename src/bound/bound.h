// The auto-trait bounds a generated future may put on `Self`: which two
// there are, whether a trait's supertraits already name one, and the path
// that names one in generated code.
#ifndef CORVELMANTA_BOUND_BOUND_H_
#define CORVELMANTA_BOUND_BOUND_H_

#include "src/syntax/ast.h"

namespace cm::bound {

enum class InferredBound : uint8_t { Send, Sync };

// "Send" or "Sync".
const char* as_str(InferredBound bound);

// An identifier equals a bound when its text is the bound's text.
bool operator==(const token::Ident& ident, InferredBound bound);

// `::core::marker::Send` (or `Sync`), every token at `span`.
token::TokenStream spanned_path(InferredBound bound, token::Span span);

// Whether the supertrait list of a trait names the bound's auto trait, as
// `Send`, or as `std::marker::Send` / `core::marker::Send` with or without a
// leading `::`. Lifetime bounds and bounds kept as tokens are skipped.
bool has_bound(const syntax::Punctuated<syntax::Box<syntax::TypeParamBound>>& supertraits,
               InferredBound bound);

}  // namespace cm::bound

#endif  // CORVELMANTA_BOUND_BOUND_H_
