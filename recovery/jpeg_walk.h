// A JPEG followed through its own structure from the start-of-image marker to the end of image:
// segments are passed over by their lengths (so the markers of an Exif thumbnail inside APP1 are
// never taken for the photograph's), and the entropy-coded data of each scan is read up to the
// marker that ends it, which may start the next segment of a progressive picture.
#pragma once

#include "recovery/structure_walk.h"

namespace recovery {

class JpegWalk {
 public:
  // The next bytes of the file, from its first byte on, in any pieces.
  WalkResult Feed(WalkBytes bytes);
  // The walk stands inside a segment's payload: what the bytes there hold is the picture's own.
  bool InsideSegment() const { return state_ == State::Payload && left_ > 0; }

 private:
  enum class State : std::uint8_t { StartFf, StartD8, Marker, Code, LengthHigh, LengthLow, Payload, Scan, ScanCode };
  // One byte outside a payload and the scan data; false when it cannot stand there.
  bool Take(std::uint8_t b);
  // A marker's code byte; false when it cannot stand there.
  bool TakeCode(std::uint8_t code, bool inScan);
  void EndSegment();

  State state_ = State::StartFf;
  std::uint8_t code_ = 0;
  std::uint32_t left_ = 0;
  bool scanSeen_ = false;
  bool ended_ = false;
};

// FF D8 FF, any fill bytes, then a marker that can open a picture: a table, a frame, an
// application segment, a comment or a restart interval. Two bytes FF D8 alone are any data.
bool StartsJpeg(WalkBytes bytes);

}  // namespace recovery
