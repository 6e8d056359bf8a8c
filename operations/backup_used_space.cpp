// The used-space body of a backup image: the FAT volume's system area, then one cluster record
// and the cluster's data for every non-zero entry of the first FAT.
#include "device/card_reads.h"
#include "device/device_messages.h"
#include "device/device_state.h"
#include "device/fat_volume.h"
#include "operations/backup_run.h"
#include "operations/base_page.h"
#include "operations/used_cluster_walk.h"
#include "operations/used_space_volume.h"
#include "strings/program_strings.h"
#include "strings/string_ids.h"

#include <algorithm>
#include <new>

namespace tarnlok {
bool BackupRun::UsedSpaceTakenByRestore() {
  // The buffers hold 512-byte sectors; the header and the restore count in the card's.
  if (geometry_.bytesPerSector != volume_.bootSector.size()) return false;
  const FmbHeader header = Header(0);
  const UsedSpaceImage image{header.fileSystem, header.mbrFlag != 0, header.volumeStart, header.bytesPerSector,
                             header.usedSectors};
  const auto fat = StoredUsedSpaceVolume(image, volume_.sector0, volume_.ParameterSector(), geometry_.blocksOrSectors);
  if (fat) volume_.fat = *fat;
  return fat.has_value();
}

win::ULONGLONG BackupRun::SystemAreaBytes() const {
  const FatVolume& fat = volume_.fat;
  const win::DWORD bytesPerSector = geometry_.bytesPerSector;
  win::ULONGLONG sectors = 2;  // the first sector and the boot sector (or its block of zeros)
  if (volume_.sector0IsMbr != 0 && volume_.volumeStart > 1) sectors += volume_.volumeStart - 1;
  if (fat.reservedSectors > 1) sectors += fat.reservedSectors - 1;
  if (fat.fatBits == 12) sectors += fat.fatSectors;
  if (fat.fatBits != 32) sectors += StoredRootSectors(fat.rootEntries, bytesPerSector);
  return sectors * bytesPerSector;
}

bool BackupRun::BackupSystemSectors(win::DWORD first, win::DWORD count, bool countsUnits) {
  const win::DWORD bytesPerSector = geometry_.bytesPerSector;
  const auto sector = std::span(blockBuffer_).first(bytesPerSector);
  for (win::DWORD lba = first; lba < first + count; ++lba) {
    if (!BlockPoll()) return false;
    std::fill(sector.begin(), sector.end(), 0);
    PromptText = LoadProgramString(kStringReadFailed);
    if (!ReadCardSectors(card_.Handle(), *entry_, lba, 1, bytesPerSector, sector.data())) return false;
    if (countsUnits) {
      progress_.Show(static_cast<win::DWORD>(unitsDone_), unitsDone_);
      ++unitsDone_;
    }
    if (!Write(sector)) return false;
  }
  return true;
}

bool BackupRun::BackupUsedSpace() {
  const FatVolume& volume = volume_.fat;
  const win::DWORD bytesPerSector = geometry_.bytesPerSector;
  const bool mbr = volume_.sector0IsMbr != 0;
  const win::DWORD start = mbr ? volume_.volumeStart : 0;
  const win::DWORD rootSectors = volume.fatBits == 32 ? 0 : StoredRootSectors(volume.rootEntries, bytesPerSector);
  const win::ULONGLONG clusterBytes = win::ULONGLONG{volume.sectorsPerCluster} * bytesPerSector;
  const UsedClusterVolume walk{volume_.fileSystem, bytesPerSector, volume.fatSectors, volume.LastCluster()};

  win::ULONGLONG unitTotal = volume_.usedBytes / clusterBytes + rootSectors;
  if (volume.reservedSectors > 1) unitTotal += volume.reservedSectors;
  if (mbr && start > 0) unitTotal += start - 1;
  progress_.SetTotal(unitTotal);
  page_.SetDlgItemText(kTotalBlocksValue, BlockNumberText(static_cast<win::DWORD>(unitTotal)));

  std::vector<win::BYTE> fat;
  try {
    fat.assign(UsedClusterBufferBytes(walk), 0);
    clusterBuffer_.assign(clusterBytes, 0);
  } catch (const std::bad_alloc&) {
    ShowStringMessage(kStringNotEnoughMemory, ui::MB_ICONERROR);
    return false;
  }

  if (!Write(volume_.sector0)) return false;
  if (mbr && start > 1 && !BackupSystemSectors(1, start - 1, true)) return false;
  const std::array<win::BYTE, 512> zeros{};
  if (!Write(mbr ? std::span<const win::BYTE>(volume_.bootSector)
                 : std::span<const win::BYTE>(zeros).first(bytesPerSector))) {
    return false;
  }
  if (volume.reservedSectors > 1 && !BackupSystemSectors(start + 1, volume.reservedSectors - 1, true)) return false;
  const win::DWORD firstFat = start + volume.FirstFatSector();
  if (volume.fatBits == 12 && !BackupSystemSectors(firstFat, volume.fatSectors, false)) return false;
  if (rootSectors > 0 && !BackupSystemSectors(start + volume.RootSector(), rootSectors, true)) return false;

  const auto readFat = [&](win::DWORD first, win::DWORD count, std::span<win::BYTE> buffer) {
    PromptText = LoadProgramString(kStringReadFailed);
    return ReadCardSectors(card_.Handle(), *entry_, firstFat + first, count, bytesPerSector, buffer.data());
  };
  if (!WalkUsedClusters(walk, fat, readFat,
                        [this](win::DWORD offset, win::DWORD value) { return BackupCluster(offset, value); })) {
    return false;
  }
  progress_.Finish(static_cast<win::DWORD>(unitTotal));
  return true;
}

bool BackupRun::BackupCluster(win::DWORD entryOffset, win::DWORD entryValue) {
  if (!Write(WriteClusterRecord({entryOffset, entryValue}))) return false;
  if (!BlockPoll()) return false;
  const win::ULONGLONG total = progress_.Total();
  unitsDone_ = std::min(unitsDone_, total);
  progress_.Show(static_cast<win::DWORD>(unitsDone_), unitsDone_);
  ++unitsDone_;
  std::fill(clusterBuffer_.begin(), clusterBuffer_.end(), 0);
  const FatVolume& volume = volume_.fat;
  const win::DWORD bytesPerSector = geometry_.bytesPerSector;
  const win::DWORD start = volume_.sector0IsMbr != 0 ? volume_.volumeStart : 0;
  const win::DWORD lba = start + volume.ClusterSector(ClusterOfFatEntryOffset(volume.fatBits, entryOffset));
  PromptText = LoadProgramString(kStringReadFailed);
  const auto sectors = static_cast<win::DWORD>(clusterBuffer_.size() / bytesPerSector);
  if (!ReadCardSectors(card_.Handle(), *entry_, lba, sectors, bytesPerSector, clusterBuffer_.data())) return false;
  return Write(clusterBuffer_);
}

}  // namespace tarnlok
