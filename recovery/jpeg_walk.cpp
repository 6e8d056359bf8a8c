#include "recovery/jpeg_walk.h"

#include <algorithm>
#include <cstring>

namespace recovery {

namespace {

constexpr std::uint8_t kFill = 0xFF;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint8_t kMultiPictureTag[] = {'M', 'P', 'F', 0};

bool IsRestart(std::uint8_t code) { return code >= 0xD0 && code <= 0xD7; }
// Markers that stand alone: restarts and the temporary marker.
bool IsStandalone(std::uint8_t code) { return code == 0x01 || IsRestart(code); }
// Frames, tables, scans, application segments, extensions and comments carry a length.
bool HasLength(std::uint8_t code) {
  return code >= 0xC0 && !IsRestart(code) && code != 0xD8 && code != kEndOfImage && code != kFill;
}

bool CanOpenPicture(std::uint8_t code) {
  const bool frameOrTable = code >= 0xC0 && code <= 0xCF && code != 0xC8;
  const bool application = code >= 0xE0 && code <= 0xEF;
  return frameOrTable || application || code == 0xDB || code == 0xDD || code == 0xFE;
}

}  // namespace

void JpegWalk::EndSegment() {
  if (code_ == kStartOfScan) {
    scanSeen_ = true;
    state_ = State::Scan;
  } else {
    state_ = State::Marker;
  }
}

bool JpegWalk::TakeCode(std::uint8_t code, bool inScan) {
  if (code == kFill) return true;  // a fill byte: the marker follows
  if (IsStandalone(code)) {
    state_ = inScan ? State::Scan : State::Marker;
    return true;
  }
  if (code == kEndOfImage) {
    // An end before any scan closes no picture.
    ended_ = scanSeen_;
    return scanSeen_;
  }
  if (!HasLength(code)) return false;
  code_ = code;
  state_ = State::LengthHigh;
  return true;
}

bool JpegWalk::Take(std::uint8_t b) {
  bool reads = true;
  switch (state_) {
    case State::StartFf:
      reads = b == 0xFF;
      state_ = State::StartD8;
      break;
    case State::StartD8:
      reads = b == 0xD8;
      state_ = State::Marker;
      break;
    case State::Marker:
      reads = b == 0xFF;
      state_ = State::Code;
      break;
    case State::ScanCode:
      // A data byte FF (stuffed with 00) stays in the scan; so do restart markers (TakeCode).
      if (b == 0x00) {
        state_ = State::Scan;
        break;
      }
      reads = TakeCode(b, true);
      break;
    case State::Code: reads = TakeCode(b, false); break;
    case State::LengthHigh:
      left_ = std::uint32_t{b} << 8;
      state_ = State::LengthLow;
      break;
    case State::LengthLow:
      left_ |= b;
      // The length counts its own two bytes.
      reads = left_ >= 2;
      if (!reads) break;
      left_ -= 2;
      state_ = State::Payload;
      tagHeld_ = 0;
      tagMatches_ = code_ == kApp2;
      if (left_ == 0) EndSegment();
      break;
    case State::Payload:
    case State::Scan:
    case State::AfterEnd: break;
  }
  return reads;
}

std::size_t JpegWalk::TakePayload(WalkBytes bytes, std::size_t i) {
  while (tagMatches_ && tagHeld_ < sizeof kMultiPictureTag && left_ > 0 && i < bytes.size()) {
    tagMatches_ = bytes[i++] == kMultiPictureTag[tagHeld_++];
    --left_;
  }
  multiPicture_ = multiPicture_ || (tagMatches_ && tagHeld_ == sizeof kMultiPictureTag);
  const std::size_t take = std::min<std::size_t>(left_, bytes.size() - i);
  i += take;
  left_ -= static_cast<std::uint32_t>(take);
  if (left_ == 0) EndSegment();
  return i;
}

WalkResult JpegWalk::Feed(WalkBytes bytes) {
  const std::size_t n = bytes.size();
  const bool inScan = state_ == State::Scan || state_ == State::ScanCode;
  if (inScan && IsUniformFill(bytes)) return {WalkStep::Broken, 0};
  std::size_t i = 0;
  while (i < n) {
    if (state_ == State::Payload) {
      i = TakePayload(bytes, i);
      continue;
    }
    if (state_ == State::AfterEnd) {
      // The further pictures of a multi-picture file start right behind the first one's end.
      static constexpr std::uint8_t kStart[] = {0xFF, 0xD8};
      if (bytes[i] != kStart[afterEnd_]) return {WalkStep::Ended, static_cast<long>(i) - afterEnd_};
      ++i;
      if (++afterEnd_ == sizeof kStart) {
        scanSeen_ = false;
        state_ = State::Marker;
      }
      continue;
    }
    if (state_ == State::Scan) {
      const void* mark = std::memchr(bytes.data() + i, kFill, n - i);
      if (mark == nullptr) break;
      i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes.data()) + 1;
      state_ = State::ScanCode;
      continue;
    }
    const std::size_t at = i;
    if (!Take(bytes[i++])) return {WalkStep::Broken, static_cast<long>(at)};
    if (!ended_) continue;
    if (!multiPicture_) return {WalkStep::Ended, static_cast<long>(i)};
    ended_ = false;
    afterEnd_ = 0;
    state_ = State::AfterEnd;
  }
  return {WalkStep::Going, static_cast<long>(n)};
}

bool StartsJpeg(WalkBytes bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != kFill) return false;
  std::size_t at = 3;
  while (at < bytes.size() && bytes[at] == kFill) ++at;
  return at < bytes.size() && CanOpenPicture(bytes[at]);
}

}  // namespace recovery
