// What a walk along a file's own structure (JPEG segments, GIF blocks, PNG chunks) says of the
// bytes fed to it: the file goes on, ends in them, or they no longer read as that kind of file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace recovery {

using WalkBytes = std::span<const std::uint8_t>;

enum class WalkStep : std::uint8_t { Going, Ended, Broken };

struct WalkResult {
  WalkStep step = WalkStep::Going;
  // Ended: how many of the bytes fed belong to the file (negative: the file ended that many bytes
  // before them). Broken: the first byte that does not read.
  long at = 0;
};

// A unit of a sector or more, all 00 or all FF: a zeroed or erased stretch of the card, no file's compressed data.
bool IsUniformFill(WalkBytes bytes);

}  // namespace recovery
