// The engine's side of one macro invocation: from the attribute's argument
// stream and the annotated item's stream to the stream that replaces the item.
//
// Called by the extern "C" entry (engine.cpp) with streams decoded from the
// adapter's records; knows nothing of the wire format.
#ifndef CORVELMANTA_ENTRY_ENTRY_H_
#define CORVELMANTA_ENTRY_ENTRY_H_

#include "src/token/result.h"
#include "src/token/span.h"
#include "src/token/token.h"

namespace cm::entry {

// The output tokens, or an error: Kind::User becomes compile-error tokens at
// the error's spans, Kind::Internal a failed macro with the error's message.
Result<token::TokenStream> expand_invocation(const token::TokenStream& args,
                                             const token::TokenStream& item, token::Host& host);

}  // namespace cm::entry

#endif  // CORVELMANTA_ENTRY_ENTRY_H_
