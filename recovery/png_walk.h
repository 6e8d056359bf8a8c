// A PNG followed through its chunks (length, type, data, CRC) from its signature to the end of
// its IEND chunk.
#pragma once

#include "recovery/structure_walk.h"

#include <array>

namespace recovery {

class PngWalk {
 public:
  // The next bytes of the file, from its first byte on, in any pieces.
  WalkResult Feed(WalkBytes bytes);
  // The walk stands inside a chunk's data: what the bytes there hold is the picture's own.
  bool InsideChunk() const { return headHeld_ == kHeadBytes && left_ > 0; }

 private:
  static constexpr std::size_t kHeadBytes = 8;
  // A chunk head complete in head_: false when it does not read as one.
  bool TakeHead();

  std::array<std::uint8_t, kHeadBytes> head_{};
  // The signature first, then the first chunk's head.
  std::size_t headHeld_ = kHeadBytes;
  std::uint64_t left_ = 8;
  bool last_ = false;  // the chunk in hand is IEND
};

}  // namespace recovery
