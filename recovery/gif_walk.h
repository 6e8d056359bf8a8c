// A GIF followed through its own structure: the screen descriptor and its colour table, then
// extensions and images, each with its chain of sub-blocks, up to the trailer that ends it.
#pragma once

#include "recovery/structure_walk.h"

namespace recovery {

class GifWalk {
 public:
  // The next bytes of the file, from its first byte on, in any pieces.
  WalkResult Feed(WalkBytes bytes);
  // The walk stands inside a table or a sub-block: what the bytes there hold is the picture's own.
  bool InsideBlock() const { return state_ == State::Skip && left_ > 0; }

 private:
  enum class State : std::uint8_t { Skip, ScreenFlags, Introducer, Label, ImageFlags, CodeSize, BlockSize };
  // One byte of structure; false when it cannot stand there.
  bool Take(std::uint8_t b);
  void SkipThen(std::uint32_t count, State next);

  // The signature and the screen's width and height come first.
  State state_ = State::Skip;
  State next_ = State::ScreenFlags;
  std::uint32_t left_ = 10;
  bool imageSeen_ = false;
  bool ended_ = false;
};

}  // namespace recovery
