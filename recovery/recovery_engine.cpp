#include "recovery/recovery_engine.h"

#include "platform/win/files/files.h"
#include "recovery/carve_files.h"
#include "recovery/fs_copy.h"
#include "recovery/safe_names.h"
#include "recovery/visible_copy.h"

#include <new>
#include <vector>

namespace recovery {

namespace {

std::string WithBackslash(std::string folder) {
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

RecoveryEngine::RecoveryEngine(CarveState& state, SectorSource& source, RecoveryObserver& observer)
    : state_(state), source_(source), observer_(observer) {}

bool RecoveryEngine::Cancelled() {
  observer_.PumpMessages();
  if (!observer_.CancelRequested()) return false;
  lastEnd_ = RunEnd::Cancelled;
  return true;
}

UsedClusters RecoveryEngine::UsedClustersRoad(const CardFacts& card) const {
  if (!state_.settings.restoreAllFiles || card.rootListed) return UsedClusters::CopiedElsewhere;
  return !card.visibleRoot.empty() && VisibleRootLists(WithBackslash(card.visibleRoot)) ? UsedClusters::CopiedElsewhere
                                                                                        : UsedClusters::Scanned;
}

std::optional<std::vector<ScanRange>> RecoveryEngine::WalkAndCopy(const BootFacts& boot, std::uint64_t volumeStart,
                                                                  UsedClusters used) {
  const std::optional<FatTable> fat = WalkClusters(boot, volumeStart);
  if (!fat) return std::nullopt;
  UnusedClusters unused(boot, *fat, used);
  if (!deleted_.Empty() && !CopyFsRecoveredEntries(state_, deleted_, boot, volumeStart, unused)) {
    lastEnd_ = state_.recoveryStop ? RunEnd::DiskFull : RunEnd::Cancelled;
    return std::nullopt;
  }
  return unused.Runs(volumeStart);
}

void RecoveryEngine::WalkAndScan(const CardFacts& card, std::uint64_t volumeSectors, RunSummary& summary) {
  const bool walked = summary.boot.IsFat() && FatFound(summary.boot, card.volumeStart);
  std::vector<ScanRange> ranges;
  // The sectors before the volume's data area, when asked for: whatever the boot sector says,
  // files can lie there (a damaged one's system area, the space before the partition).
  const std::uint64_t dataStart = card.volumeStart + (walked ? summary.boot.firstDataSector : 0);
  if (state_.settings.scanFromSectorZero && dataStart > 0) ranges.push_back({0, dataStart});
  if (walked) {
    const auto unused = WalkAndCopy(summary.boot, card.volumeStart, UsedClustersRoad(card));
    if (!unused) return;
    ranges.insert(ranges.end(), unused->begin(), unused->end());
  } else {
    // No file system to walk: the whole medium is the unused part.
    ranges.push_back({card.volumeStart, volumeSectors});
  }
  std::erase_if(ranges, [](const ScanRange& range) { return range.count == 0; });
  if (ranges.empty()) return;
  summary.scanned = ranges;
  lastEnd_ = RawScan(ranges, card.sectorsPerRead);
}

RunSummary RecoveryEngine::Run(const RecoverySettings& settings, const CardFacts& card) {
  RunSummary summary;
  lastEnd_ = RunEnd::Completed;
  ignoreAllReadFailures_ = false;
  bytesScanned_ = 0;
  deleted_.Clear();
  // Nothing recovered may land on the card that is being recovered.
  if (card.driveLetter != 0 && PathIsOnDrive(settings.outputFolder, card.driveLetter)) {
    summary.end = RunEnd::OutputOnCard;
    return summary;
  }
  state_.BeginRun(settings, &observer_, &source_);
  std::string folder = state_.settings.outputFolder;
  folder.pop_back();
  if (folder.empty() || (!win::CreateDirectoryA(folder.c_str(), nullptr) &&
                         !(win::GetFileAttributesA(folder.c_str()) & win::FILE_ATTRIBUTE_DIRECTORY))) {
    summary.end = RunEnd::OutputFolderFailed;
    return summary;
  }

  std::vector<std::uint8_t> boot(source_.BytesPerSector());
  if (!source_.Read(card.volumeStart, boot)) {
    summary.end = RunEnd::BootSectorUnreadable;
    return summary;
  }
  const std::uint64_t available =
      source_.SectorCount() > card.volumeStart ? source_.SectorCount() - card.volumeStart : 0;
  const std::uint64_t volumeSectors = card.totalSectors != 0 ? std::min(card.totalSectors, available) : available;
  summary.boot = ReadBootSector(boot, static_cast<std::uint32_t>(std::min<std::uint64_t>(volumeSectors, UINT32_MAX)),
                                source_.BytesPerSector());

  try {
    WalkAndScan(card, volumeSectors, summary);
  } catch (const std::bad_alloc&) {
    // The run's buffers are sized by the card; one that cannot be had ends the run, told.
    lastEnd_ = RunEnd::OutOfMemory;
  }
  if (lastEnd_ == RunEnd::Completed && settings.restoreAllFiles && !card.visibleRoot.empty()) {
    observer_.OnCopyingFiles();
    CopyVisibleFiles(state_, WithBackslash(card.visibleRoot) + "*.*", state_.settings.outputFolder);
  }
  CloseCarvedFile(state_);
  summary.end = lastEnd_;
  summary.recoveredCount = state_.recoveredCount;
  summary.bytesScanned = bytesScanned_;
  return summary;
}

}  // namespace recovery
