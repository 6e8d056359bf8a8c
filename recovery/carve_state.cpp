#include "recovery/carve_state.h"

#include "recovery/sector_source.h"

namespace recovery {

void CarveState::BeginRun(const RecoverySettings& runSettings, RecoveryObserver* runObserver, SectorSource* runSource) {
  output.Close();
  settings = runSettings;
  if (!settings.outputFolder.empty() && settings.outputFolder.back() != '\\' && settings.outputFolder.back() != '/')
    settings.outputFolder += '\\';
  observer = runObserver;
  source = runSource;
  recoveredCount = 0;
  filesOfType.fill(0);
  firstNumberOfType.fill(0);
  unwrittenOfType.fill(0);
  filesNotWritten = 0;
  unsavedSector = UINT64_MAX;
  recoveryStop = false;
  thumbnailCount = 0;
  carveEndLength = 0;
  currentSector = 0;
  openTypeMask = 0;
  openType = -1;
  carveFileOpen = false;
  StartFile(-1);
}

void CarveState::StartFile(int code) {
  openType = code;
  carveKeep = false;
  carveLength = 0;
  pendingTail = 0;
  insideZip = false;
  insideMpeg = false;
  oleOpen = false;
  previewGuard = false;
  rawContainerOpen = false;
  ownPictureSectors.clear();
  ownPicturesBefore = 0;
  orfHeaderMark = false;
  orfFile = false;
  jpegWalk = {};
  gifWalk = {};
  pngWalk = {};
  structureLost = false;
  oleClass = 0;
  carryLength = 0;
  carveEndLength = 0;
  tiffBigEndian = false;
  tiffIfdSeen = false;
  tiffEndSoFar = 0;
  tiffFirstUnit = 0;
  tiffThumbOffset = tiffThumbLength = tiffMakerNoteOffset = 0;
  makerNikon = makerKodak = makerProBack = makerSony = makerPentax = false;
  midiTracksLeft = midiChunkLength = midiBytesLeft = 0;
  atomBytesLeft = 0;
  movieHasData = movieHasIndex = movieAtomMet = false;
  rtfMarkerSeen = false;
  rtfTailCount = 0;
  rtfMarkerLength = 0;
  rtfMarkerEndCount = 0;
}

std::uint32_t CarveState::UnitBytes() const { return source ? source->BytesPerSector() : 512; }

void CarveState::NoteOwnPicture(std::uint64_t first, std::uint64_t offset) {
  // A bound on what a hostile directory can make the run hold.
  constexpr std::size_t kLimit = 1 << 16;
  const std::uint32_t unitBytes = UnitBytes();
  if (offset % unitBytes != 0 || ownPictureSectors.size() >= kLimit) return;
  ownPictureSectors.insert(first + offset / unitBytes);
}

bool CarveState::IsOwnPictureSector(std::uint64_t sector) const {
  return sector < ownPicturesBefore || ownPictureSectors.contains(sector);
}

}  // namespace recovery
