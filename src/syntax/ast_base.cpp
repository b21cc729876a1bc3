#include "src/syntax/ast_base.h"

#include <cstring>

namespace cm::syntax {

void grow_list(void** data, uint32_t* capacity, uint32_t count, uint32_t needed, size_t size) {
  uint32_t grown = *capacity < 4 ? 4 : 2 * *capacity;
  if (grown < needed) grown = needed;
  token::Arena& arena = token::current_arena();
  // The last block of the arena grows where it stands; any other moves.
  if (*data != nullptr && arena.extend(*data, *capacity * size, grown * size)) {
    *capacity = grown;
    return;
  }
  void* block = arena.allocate(grown * size);
  if (count > 0) std::memcpy(block, *data, count * size);
  *data = block;
  *capacity = grown;
}

}  // namespace cm::syntax
