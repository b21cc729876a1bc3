/*
 * Moves an error into the current arena and returns its address.
 */
#include "src/token/result.h"

#include "src/token/arena.h"

namespace cm {

Error* hold_error(Error&& error) {
  return token::current_arena().make_finalized<Error>(std::move(error));
}

}  // namespace cm
