#include "recovery/carve_files.h"
#include "recovery/carve_writers.h"
#include "recovery/unit_search.h"

#include <optional>

namespace recovery {

namespace {

constexpr std::uint32_t kPictureLimit = 10485760;
constexpr std::uint32_t kX3fMostEntries = 4096;

constexpr std::uint8_t kGifEnd[] = {0x00, 0x3B};
constexpr std::uint8_t kJpegEnd[] = {0xFF, 0xD9};

// Copies the unit and records the length up to the last end marker in it from position from on.
// The marker's two bytes also stand inside a GIF's compressed data or before an Exif thumbnail's
// end, so only the last one can be the picture's own end; cutting at an earlier one would lose
// its tail.
void CopyRecordingEnd(CarveState& state, Unit unit, long from) {
  const Marker marker = state.openType == kGif ? Marker(kGifEnd) : Marker(kJpegEnd);
  std::optional<std::uint32_t> last;
  for (auto at = FindAcross(state, unit, marker, from); at; at = FindAcross(state, unit, marker, *at + 1))
    last = static_cast<std::uint32_t>(static_cast<long>(state.carveLength) + *at + 2);
  if (last) {
    state.carveKeep = true;
    state.carveEndLength = *last;
  }
  WriteCarved(state, unit);
  state.carveLength += static_cast<std::uint32_t>(unit.size());
  KeepTail(state, unit);
}

// Bytes that no longer read as the picture: copied until the next header or the size limit.
void CopyLostPicture(CarveState& state, Unit unit) {
  if (state.carveLength >= kPictureLimit) {
    // No end marker before the limit: the file is kept as written.
    if (!state.carveKeep) state.carveEndLength = state.carveLength;
    state.carveKeep = true;
    CloseCarvedFile(state);
    return;
  }
  CopyRecordingEnd(state, unit, kFromStraddling);
}

WalkResult Walk(CarveState& state, Unit unit) {
  return state.openType == kGif ? state.gifWalk.Feed(unit) : state.jpegWalk.Feed(unit);
}

// The picture ends at position end of this unit; a negative end lies in the units written before.
void FinishPictureAt(CarveState& state, Unit unit, long end) {
  if (end >= 0) {
    WriteCarved(state, unit.first(static_cast<std::size_t>(end)));
  } else {
    const std::uint64_t back = static_cast<std::uint64_t>(-end);
    state.output.CutTo(state.output.Length() > back ? state.output.Length() - back : 0);
  }
  FinishCarvedFile(state, state.openType);
}

// While a multi-picture file waits to see whether another picture follows its end, it is whole up
// to that end: a header that closes it keeps it, cut there.
void KeepUpToPendingEnd(CarveState& state) {
  if (state.openType != kJpg || !state.jpegWalk.EndPending()) return;
  state.carveKeep = true;
  state.carveEndLength = state.carveLength - state.jpegWalk.BytesAfterEnd();
}

}  // namespace

void PictureWriter(CarveState& state, Unit unit) {
  if (state.structureLost) {
    CopyLostPicture(state, unit);
    return;
  }
  const WalkResult walk = Walk(state, unit);
  switch (walk.step) {
    case WalkStep::Ended: FinishPictureAt(state, unit, walk.at); return;
    case WalkStep::Going:
      WriteCarved(state, unit);
      state.carveLength += static_cast<std::uint32_t>(unit.size());
      KeepUpToPendingEnd(state);
      return;
    case WalkStep::Broken:
      // An end marker before this point lay inside the picture's segments: never its end.
      state.structureLost = true;
      CopyRecordingEnd(state, unit, static_cast<long>(walk.at));
      return;
  }
}

void X3fWriter(CarveState& state, Unit unit) {
  if (const auto at = FindAcross(state, unit, Bytes("SECd"), kFromStraddling, 12)) {
    std::uint32_t count = 0;
    for (int k = 3; k >= 0; --k) count = (count << 8) | *ByteAcross(state, unit, *at + 8 + k);
    // The directory header, its 12-byte entries and the directory pointer that closes the file.
    // A directory of more entries than any camera writes is not this file's end.
    if (count <= kX3fMostEntries) {
      EndFileAt(state, unit, static_cast<std::uint64_t>(*at + 16) + 12ull * count);
      return;
    }
  }
  WriteCarved(state, unit);
  KeepTail(state, unit);
}

}  // namespace recovery
