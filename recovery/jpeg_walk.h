// A JPEG followed through its own structure from the start-of-image marker to the end of image:
// segments are passed over by their lengths (so the markers of an Exif thumbnail inside APP1 are
// never taken for the photograph's), and the entropy-coded data of each scan is read up to the
// marker that ends it, which may start the next segment of a progressive picture. A picture that
// announces further ones (an APP2 multi-picture segment, as cameras store a large preview) goes on
// through those stored right behind it.
#pragma once

#include "recovery/structure_walk.h"

namespace recovery {

class JpegWalk {
 public:
  // The next bytes of the file, from its first byte on, in any pieces.
  WalkResult Feed(WalkBytes bytes);
  // The walk stands inside a segment's payload: what the bytes there hold is the picture's own.
  bool InsideSegment() const { return state_ == State::Payload && left_ > 0; }
  // A multi-picture file's end was met: the bytes fed since then (0 or 1) unless another picture
  // follows. Meanwhile the file is whole up to that end.
  bool EndPending() const { return state_ == State::AfterEnd; }
  std::uint8_t BytesAfterEnd() const { return afterEnd_; }

 private:
  enum class State : std::uint8_t {
    StartFf,
    StartD8,
    Marker,
    Code,
    LengthHigh,
    LengthLow,
    Payload,
    Scan,
    ScanCode,
    AfterEnd
  };
  // One byte outside a payload and the scan data; false when it cannot stand there.
  bool Take(std::uint8_t b);
  // A marker's code byte; false when it cannot stand there.
  bool TakeCode(std::uint8_t code, bool inScan);
  void EndSegment();
  // Skips payload bytes from i on, noting a multi-picture segment; answers where it stopped.
  std::size_t TakePayload(WalkBytes bytes, std::size_t i);

  State state_ = State::StartFf;
  std::uint8_t code_ = 0;
  std::uint32_t left_ = 0;
  bool scanSeen_ = false;
  bool ended_ = false;
  std::uint8_t tagHeld_ = 0;  // bytes of an APP2 payload compared with the multi-picture tag
  bool tagMatches_ = false;
  bool multiPicture_ = false;
  std::uint8_t afterEnd_ = 0;
};

// FF D8 FF, any fill bytes, then a marker that can open a picture: a table, a frame, an
// application segment, a comment or a restart interval. Two bytes FF D8 alone are any data.
bool StartsJpeg(WalkBytes bytes);

}  // namespace recovery
