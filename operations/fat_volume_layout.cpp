#include "operations/fat_volume_layout.h"

#include "platform/win/layouts/byte_order.h"
#include "platform/win/layouts/fat_boot_sector_layout.h"

#include <algorithm>

namespace tarnlok {
namespace {

namespace bpb = win::bpb;

// The digit of "FAT12   " in the type text of a FAT12/16 boot sector.
constexpr std::size_t kTypeTextDigit = bpb::kExtendedFat16 + bpb::kExtFileSystemType + 4;

win::DWORD SectorsFor(win::ULONGLONG bytes, win::DWORD bytesPerSector) {
  return static_cast<win::DWORD>((bytes + bytesPerSector - 1) / bytesPerSector);
}

// The volume's fields laid over totalSectors as FAT type fatBits, with the smallest FAT (at
// least minimumFat sectors) that holds an entry for every cluster that FAT leaves room for.
FatVolume LayoutFor(const FatVolume& volume, int fatBits, win::DWORD totalSectors, win::DWORD minimumFat) {
  FatVolume layout = volume;
  layout.fatBits = fatBits;
  layout.totalSectors = totalSectors;
  win::DWORD fatSectors = std::max<win::DWORD>(minimumFat, 1);
  for (;;) {
    const win::ULONGLONG system =
        win::ULONGLONG{volume.reservedSectors} + win::ULONGLONG{volume.fatCount} * fatSectors + volume.rootSectors;
    const win::ULONGLONG clusters = system < totalSectors ? (totalSectors - system) / volume.sectorsPerCluster : 0;
    const win::DWORD needed = SectorsFor(FatBytesFor(fatBits, clusters + 2), volume.bytesPerSector);
    if (needed <= fatSectors) {
      layout.fatSectors = fatSectors;
      layout.clusterCount = static_cast<win::DWORD>(clusters);
      return layout;
    }
    // One sector at a time: jumping to what the first guess needed can overshoot the smallest
    // FAT, as a larger FAT leaves fewer clusters.
    ++fatSectors;
  }
}

// The largest volume of type fatBits with the volume's cluster size: exactly its type's most clusters.
FatVolume LargestLayout(const FatVolume& volume, int fatBits) {
  const win::DWORD clusters = MostClusters(fatBits);
  const win::DWORD fatSectors = SectorsFor(FatBytesFor(fatBits, win::ULONGLONG{clusters} + 2), volume.bytesPerSector);
  const win::ULONGLONG total = win::ULONGLONG{volume.reservedSectors} + win::ULONGLONG{volume.fatCount} * fatSectors +
                               volume.rootSectors + win::ULONGLONG{clusters} * volume.sectorsPerCluster;
  return LayoutFor(volume, fatBits, static_cast<win::DWORD>(std::min<win::ULONGLONG>(total, 0xFFFFFFFF)), fatSectors);
}

}  // namespace

FatVolume GrowFatLayout(const FatVolume& volume, win::DWORD newTotalSectors) {
  if (newTotalSectors <= volume.totalSectors) return volume;
  FatVolume grown = LayoutFor(volume, volume.fatBits, newTotalSectors, volume.fatSectors);
  if (grown.fatBits == 12 && grown.clusterCount > kMostFat12Clusters) {
    const FatVolume asFat16 = LayoutFor(volume, 16, newTotalSectors, volume.fatSectors);
    // A FAT16 FAT this large can leave fewer clusters than FAT16 may have: the volume then
    // stays FAT12 at that type's largest size.
    grown = asFat16.clusterCount > kMostFat12Clusters ? asFat16 : LargestLayout(volume, 12);
  }
  if (grown.clusterCount > MostClusters(grown.fatBits)) grown = LargestLayout(volume, grown.fatBits);
  return grown.totalSectors > volume.totalSectors ? grown : volume;
}

void ApplyLayoutToBootSector(const FatVolume& grown, std::span<win::BYTE> bootSector) {
  if (grown.fatBits == 32) {
    win::WriteLe16(bootSector, bpb::kTotalSectors16, 0);
    win::WriteLe32(bootSector, bpb::kTotalSectors32, grown.totalSectors);
    win::WriteLe32(bootSector, bpb::kSectorsPerFat32, grown.fatSectors);
    return;
  }
  const bool fitsSixteenBits = grown.totalSectors <= 0xFFFF;
  win::WriteLe16(bootSector, bpb::kTotalSectors16, fitsSixteenBits ? static_cast<win::WORD>(grown.totalSectors) : 0);
  win::WriteLe32(bootSector, bpb::kTotalSectors32, fitsSixteenBits ? 0 : grown.totalSectors);
  win::WriteLe16(bootSector, bpb::kSectorsPerFat16, static_cast<win::WORD>(grown.fatSectors));
  // "FAT12   " becomes "FAT16   "; the text is informative only, the cluster count decides.
  if (grown.fatBits == 16 && win::ReadU8(bootSector, kTypeTextDigit) == '2') {
    win::WriteU8(bootSector, kTypeTextDigit, '6');
  }
}

}  // namespace tarnlok
