#include "recovery/structure_walk.h"

#include <algorithm>

namespace recovery {

bool IsUniformFill(WalkBytes bytes) {
  // A few equal bytes are any data's; a whole sector of them is not.
  constexpr std::size_t kSector = 512;
  if (bytes.size() < kSector || (bytes[0] != 0x00 && bytes[0] != 0xFF)) return false;
  return std::all_of(bytes.begin() + 1, bytes.end(), [first = bytes[0]](std::uint8_t b) { return b == first; });
}

}  // namespace recovery
