#include "src/entry/entry.h"

#include <utility>

#include "src/annotated/item.h"
#include "src/args/args.h"
#include "src/expand/expand.h"
#include "src/expand/groups.h"
#include "src/syntax/cursor.h"
#include "src/token/arena.h"
#include "src/token/base.h"

namespace cm::entry {
namespace {

Result<token::TokenStream> expand_in_arena(const token::TokenStream& args,
                                           const token::TokenStream& item, token::Host& host) {
  // The arguments first: when they are wrong the item is not looked at.
  CM_TRY(args::Args parsed_args, syntax::parse_all(args, &args::parse_args));
  CM_TRY(annotated::Item parsed_item, syntax::parse_all(item, &annotated::parse_annotated_item));
  CM_TRY_STATUS(expand::expand(parsed_item, parsed_args, host));
  expand::parenthesize_invisible_groups(parsed_item);
  token::TokenSink out;
  // A rewrite prints about twice the tokens it was given.
  out.reserve(2 * item.entry_count(), 2 * item.buffer().text.size());
  annotated::print(parsed_item, out);
  return out.finish();
}

}  // namespace

Result<token::TokenStream> expand_invocation(const token::TokenStream& args,
                                             const token::TokenStream& item, token::Host& host) {
  Optional<Error> failed;
  token::TokenStream output;
  {
    // Every node of this invocation, every name it makes and every error
    // lives in this arena and goes with it. The output stream owns its own
    // buffer; an error is copied out before the arena goes.
    token::Arena arena;
    token::ArenaScope scope(arena);
    Result<token::TokenStream> expanded = expand_in_arena(args, item, host);
    if (expanded.ok()) {
      output = *std::move(expanded);
    } else {
      failed = std::move(expanded).error();
    }
  }
  if (failed) return *std::move(failed);
  return output;
}

}  // namespace cm::entry
