#include "src/entry/entry.h"

#include "src/args/args.h"
#include "src/expand/expand.h"
#include "src/expand/groups.h"
#include "src/annotated/item.h"
#include "src/syntax/cursor.h"

namespace cm::entry {

Result<token::TokenStream> expand_invocation(const token::TokenStream& args,
                                             const token::TokenStream& item, token::Host& host) {
  // The arguments first: when they are wrong the item is not looked at.
  CM_TRY(args::Args parsed_args, syntax::parse_all(args, &args::parse_args));
  CM_TRY(annotated::Item parsed_item, syntax::parse_all(item, &annotated::parse_annotated_item));
  CM_TRY_STATUS(expand::expand(parsed_item, parsed_args, host));
  expand::parenthesize_invisible_groups(parsed_item);
  token::TokenSink out;
  annotated::print(parsed_item, out);
  return out.finish();
}

}  // namespace cm::entry
