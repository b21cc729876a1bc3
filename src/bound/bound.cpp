/*
 * Decides whether a supertrait list already names `Send` or `Sync`, and builds the path for either
 * in generated code. has_bound walks the list and asks names_bound about each trait bound, which
 * compares identifiers by text through the operator== defined here.
 */
#include "src/bound/bound.h"

#include "src/quote/quote.h"

namespace cm::bound {

using syntax::Box;
using syntax::Path;
using syntax::Punctuated;
using syntax::TraitBound;
using syntax::TypeParamBound;

const char* as_str(InferredBound bound) { return bound == InferredBound::Send ? "Send" : "Sync"; }

bool operator==(const token::Ident& ident, InferredBound bound) {
  return ident.text == as_str(bound);
}

token::TokenStream spanned_path(InferredBound bound, token::Span span) {
  return bound == InferredBound::Send ? quote::quote(span, "::core::marker::Send")
                                      : quote::quote(span, "::core::marker::Sync");
}

namespace {

// Matching is by spelling, with no name resolution: a bare `Send` counts only without a leading
// `::` or arguments, so `::Send` and `Send<T>` fail both forms, having one segment rather than
// three.
bool names_bound(const Path& path, InferredBound bound) {
  const auto& segments = path.segments;
  if (!path.leading_colon && segments.size() == 1 && segments[0].arguments.is_none()) {
    return segments[0].ident == bound;
  }
  // `std::marker::Send`, `::core::marker::Send`: the leading `::` and any
  // arguments do not matter in this form.
  return segments.size() == 3 &&
         (segments[0].ident.text == "std" || segments[0].ident.text == "core") &&
         segments[1].ident.text == "marker" && segments[2].ident == bound;
}

}  // namespace

bool has_bound(const Punctuated<Box<TypeParamBound>>& supertraits, InferredBound bound) {
  for (const Box<TypeParamBound>& b : supertraits) {
    const TraitBound* trait_bound = syntax::dyn_cast<TraitBound>(b.get());
    if (trait_bound != nullptr && names_bound(trait_bound->path, bound)) return true;
  }
  return false;
}

}  // namespace cm::bound
