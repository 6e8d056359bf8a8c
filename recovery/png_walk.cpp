#include "recovery/png_walk.h"

#include "platform/win/layouts/byte_order.h"

#include <algorithm>
#include <cstring>

namespace recovery {

namespace {

constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;
constexpr std::uint64_t kCrcBytes = 4;

bool IsLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

}  // namespace

bool PngWalk::TakeHead() {
  const std::uint32_t length = win::ReadBe32(head_, 0);
  if (length > kLongestChunk || !std::all_of(head_.begin() + 4, head_.end(), IsLetter)) return false;
  last_ = std::memcmp(head_.data() + 4, "IEND", 4) == 0;
  left_ = std::uint64_t{length} + kCrcBytes;
  return true;
}

WalkResult PngWalk::Feed(WalkBytes bytes) {
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (left_ > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, n - i));
      i += take;
      left_ -= take;
      if (left_ == 0 && last_) return {WalkStep::Ended, static_cast<long>(i)};
      if (left_ == 0) headHeld_ = 0;
      continue;
    }
    const std::size_t at = i;
    head_[headHeld_++] = bytes[i++];
    if (headHeld_ == kHeadBytes && !TakeHead()) return {WalkStep::Broken, static_cast<long>(at)};
  }
  return {WalkStep::Going, static_cast<long>(n)};
}

}  // namespace recovery
