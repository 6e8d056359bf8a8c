// The cluster walk of a FAT volume: each data cluster is read and shown to the deleted-entry
// pass.
#include "device/fat_volume.h"
#include "recovery/recovery_engine.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace recovery {

namespace {

constexpr std::uint32_t kSectorsPerFatRead = 64;
constexpr std::uint32_t kFatCopiesLooked = 2;
constexpr std::uint32_t kSectorsPerWalkRead = 64;

}  // namespace

bool RecoveryEngine::FatFound(const BootFacts& boot, std::uint64_t volumeStart) {
  const int fatBits = tarnlok::FatBitsOfFileSystem(static_cast<std::uint8_t>(boot.fileSystem));
  std::vector<std::uint8_t> first(source_.BytesPerSector(), 0);
  for (std::uint32_t copy = 0; copy < std::min(boot.numberOfFats, kFatCopiesLooked); ++copy) {
    const std::uint64_t at = volumeStart + boot.reservedSectors + std::uint64_t{copy} * boot.sectorsPerFat;
    if (source_.Read(at, first) && tarnlok::FatBeginsWithMediaEntry(first, fatBits)) return true;
  }
  return false;
}

FatTable RecoveryEngine::ReadFat(const BootFacts& boot, std::uint64_t volumeStart) {
  // A FAT12/16 volume without its boot signature has no FAT worth trusting: every cluster counts
  // as free, so the whole data area can be scanned.
  if (boot.fileSystem != FileSystem::Fat32 && !boot.bootSignature) return {};
  const std::uint32_t bytesPerSector = source_.BytesPerSector();
  const std::uint64_t needed = boot.fileSystem == FileSystem::Fat12 ? (std::uint64_t{boot.clusterCount} + 2) * 3 / 2 + 1
                               : boot.fileSystem == FileSystem::Fat16 ? (std::uint64_t{boot.clusterCount} + 2) * 2
                                                                      : (std::uint64_t{boot.clusterCount} + 2) * 4;
  const std::uint64_t sectors =
      std::min<std::uint64_t>(boot.sectorsPerFat, (needed + bytesPerSector - 1) / bytesPerSector);
  std::vector<std::uint8_t> fat(static_cast<std::size_t>(sectors * bytesPerSector), 0);
  for (std::uint64_t done = 0; done < sectors; done += kSectorsPerFatRead) {
    const std::uint64_t count = std::min<std::uint64_t>(kSectorsPerFatRead, sectors - done);
    const std::span<std::uint8_t> part(fat.data() + done * bytesPerSector,
                                       static_cast<std::size_t>(count * bytesPerSector));
    ReadKeepingGoodSectors(volumeStart + boot.reservedSectors + done, part);
  }
  return FatTable(boot.fileSystem, fat, boot.clusterCount);
}

void RecoveryEngine::ScanRootDirectory(const BootFacts& boot, std::uint64_t volumeStart) {
  const std::uint32_t bytesPerSector = source_.BytesPerSector();
  std::uint64_t first = volumeStart + boot.reservedSectors + std::uint64_t{boot.numberOfFats} * boot.sectorsPerFat;
  std::uint64_t sectors = boot.RootDirectorySectors();
  if (boot.fileSystem == FileSystem::Fat32) {
    if (boot.rootCluster < 2 || boot.rootCluster >= boot.clusterCount + 2) return;
    first = volumeStart + boot.ClusterSector(boot.rootCluster);
    sectors = boot.sectorsPerCluster;
  }
  if (sectors == 0) return;
  std::vector<std::uint8_t> root(static_cast<std::size_t>(sectors * bytesPerSector), 0);
  if (!source_.Read(first, root)) return;
  if (HasDirectoryEntries(root) == 1) deleted_.ScanRootForDeletedEntries(root);
}

std::optional<FatTable> RecoveryEngine::WalkClusters(const BootFacts& boot, std::uint64_t volumeStart) {
  lastEnd_ = RunEnd::Completed;
  ScanRootDirectory(boot, volumeStart);
  FatTable fat = ReadFat(boot, volumeStart);
  observer_.Log(" Clusters \r\n--------- \r\n");
  // Clusters are read several at a time: one read each costs a small cluster more than its bytes.
  const std::uint32_t clusterBytes = boot.ClusterBytes();
  const std::uint32_t clustersPerRead = std::max<std::uint32_t>(1, kSectorsPerWalkRead / boot.sectorsPerCluster);
  std::vector<std::uint8_t> clusters(std::size_t{clustersPerRead} * clusterBytes, 0);
  std::uint64_t bytesSinceDisplay = 0;
  int lastPercent = -1;
  const std::uint32_t lastCluster = boot.clusterCount + 1;
  for (std::uint32_t first = 2; first <= lastCluster; first += clustersPerRead) {
    const std::uint32_t count = std::min(clustersPerRead, lastCluster + 1 - first);
    const int percent = static_cast<int>(std::uint64_t{first - 2} * 100 / boot.clusterCount);
    if (percent != lastPercent) observer_.OnProgress(lastPercent = percent);
    const std::uint64_t sector = volumeStart + boot.ClusterSector(first);
    observer_.OnSector(static_cast<std::uint32_t>(sector));
    if (Cancelled()) return std::nullopt;
    const std::span<std::uint8_t> read(clusters.data(), std::size_t{count} * clusterBytes);
    ReadKeepingGoodSectors(sector, read);
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t c = first + k;
      char line[32];
      std::snprintf(line, sizeof line, "%u \r\n", c);
      observer_.Log(line);
      const bool rootCluster = boot.fileSystem == FileSystem::Fat32 && c == boot.rootCluster;
      if (!rootCluster)
        deleted_.ScanDirectoryCluster(read.subspan(std::size_t{k} * clusterBytes, clusterBytes), fat.InUse(c));
    }
    bytesSinceDisplay += read.size();
    if (observer_.TimerSeconds() >= 5) {
      observer_.ShowThroughput(observer_.TimerSeconds(), bytesSinceDisplay);
      bytesSinceDisplay = 0;
    }
  }
  return fat;
}

}  // namespace recovery
