#include "recovery/gif_walk.h"

#include <algorithm>

namespace recovery {

namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

// The colour table a descriptor's flags announce.
std::uint32_t TableBytes(std::uint8_t flags) { return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0; }

bool IsKnownExtension(std::uint8_t label) { return label == 0x01 || label == 0xF9 || label == 0xFE || label == 0xFF; }

}  // namespace

void GifWalk::SkipThen(std::uint32_t count, State next) {
  state_ = count == 0 ? next : State::Skip;
  next_ = next;
  left_ = count;
}

bool GifWalk::Take(std::uint8_t b) {
  switch (state_) {
    case State::ScreenFlags:
      // The background colour and aspect ratio, then the global table.
      SkipThen(2 + TableBytes(b), State::Introducer);
      return true;
    case State::Introducer:
      if (b == kExtension) state_ = State::Label;
      if (b == kImage) SkipThen(8, State::ImageFlags);
      // A trailer before any image ends no picture.
      ended_ = b == kTrailer && imageSeen_;
      return b == kExtension || b == kImage || ended_;
    case State::Label: state_ = State::BlockSize; return IsKnownExtension(b);
    case State::ImageFlags:
      imageSeen_ = true;
      SkipThen(TableBytes(b), State::CodeSize);
      return true;
    case State::CodeSize: state_ = State::BlockSize; return b >= 1 && b <= 11;
    case State::BlockSize: SkipThen(b, b == 0 ? State::Introducer : State::BlockSize); return true;
    case State::Skip: return true;
  }
  return false;
}

WalkResult GifWalk::Feed(WalkBytes bytes) {
  const std::size_t n = bytes.size();
  const bool inData = next_ == State::BlockSize && (state_ == State::Skip || state_ == State::BlockSize);
  if (inData && IsUniformFill(bytes)) return {WalkStep::Broken, 0};
  std::size_t i = 0;
  while (i < n) {
    if (state_ == State::Skip) {
      const std::size_t take = std::min<std::size_t>(left_, n - i);
      i += take;
      left_ -= static_cast<std::uint32_t>(take);
      if (left_ == 0) state_ = next_;
      continue;
    }
    const std::size_t at = i;
    if (!Take(bytes[i++])) return {WalkStep::Broken, static_cast<long>(at)};
    if (ended_) return {WalkStep::Ended, static_cast<long>(i)};
  }
  return {WalkStep::Going, static_cast<long>(n)};
}

}  // namespace recovery
