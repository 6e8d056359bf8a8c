#include "operations/used_cluster_walk.h"

#include "device/fat_volume.h"
#include "device/file_system_type.h"

#include <algorithm>

namespace tarnlok {
namespace {

constexpr win::DWORD kHighestFat32Cluster = 0x0FFFFFFF;

}  // namespace

UsedClusterVolume UsedClusterVolumeOf(std::span<const win::BYTE, 512> bootSector, win::BYTE fileSystem,
                                      win::DWORD bytesPerSector) {
  // Without a layout the walk still ends at the highest cluster number FAT32 can hold, so that
  // an entry's offset never passes 32 bits, whatever size the card's FAT claims.
  UsedClusterVolume volume{fileSystem, bytesPerSector, 0, kHighestFat32Cluster};
  const int fatBits = FatBitsOfFileSystem(fileSystem);
  volume.fatSectors = ReadBootParameters(bootSector)->FatSectors(fatBits);
  if (const auto layout = ReadFatVolume(bootSector, fatBits, bytesPerSector))
    volume.lastCluster = layout->LastCluster();
  return volume;
}

std::size_t UsedClusterBufferBytes(const UsedClusterVolume& volume) {
  const std::size_t sectors = volume.fileSystem == kFat12 ? std::max<win::DWORD>(volume.fatSectors, 1) : 1;
  return sectors * volume.bytesPerSector;
}

bool WalkUsedClusters(const UsedClusterVolume& volume, std::span<win::BYTE> buffer, const FatSectorReader& read,
                      const UsedClusterVisit& visit) {
  const int fatBits = FatBitsOfFileSystem(volume.fileSystem);
  if (fatBits == 12) {
    if (!read(0, volume.fatSectors, buffer)) return false;
    for (win::DWORD cluster = 2; cluster <= volume.lastCluster; ++cluster) {
      const auto value = ReadFatEntry(buffer, 12, cluster);
      if (!value) break;
      if (*value != 0 && !visit(FatEntryOffset(12, cluster), *value)) return false;
    }
    return true;
  }
  const win::DWORD entriesPerSector = volume.bytesPerSector / (fatBits / 8);
  const auto sector = buffer.first(volume.bytesPerSector);
  for (win::DWORD index = 0;
       index < volume.fatSectors && win::ULONGLONG{index} * entriesPerSector <= volume.lastCluster; ++index) {
    std::fill(sector.begin(), sector.end(), 0);
    if (!read(index, 1, sector)) return false;
    // Entries 0 and 1 hold the media byte and flags, not clusters.
    for (win::DWORD entry = index == 0 ? 2 : 0; entry < entriesPerSector; ++entry) {
      const win::DWORD cluster = index * entriesPerSector + entry;
      if (cluster > volume.lastCluster) break;
      const win::DWORD value = *ReadFatEntry(sector, fatBits, entry);
      if (value != 0 && !visit(FatEntryOffset(fatBits, cluster), value)) return false;
    }
  }
  return true;
}

}  // namespace tarnlok
