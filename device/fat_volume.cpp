#include "device/fat_volume.h"

#include "platform/win/layouts/byte_order.h"
#include "platform/win/layouts/fat_boot_sector_layout.h"

#include <algorithm>

namespace tarnlok {
namespace {

namespace bpb = win::bpb;

constexpr win::DWORD kDirectoryEntryBytes = 32;
constexpr win::DWORD kLargestCluster = 128;  // sectors

bool IsPowerOfTwo(win::DWORD value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

std::optional<BootParameters> ReadBootParameters(std::span<const win::BYTE> bootSector) {
  if (!win::FieldFits(bootSector.size(), bpb::kRootCluster, 4)) return std::nullopt;
  BootParameters parameters;
  parameters.bytesPerSector = win::ReadLe16(bootSector, bpb::kBytesPerSector);
  parameters.sectorsPerCluster = win::ReadU8(bootSector, bpb::kSectorsPerCluster);
  parameters.reservedSectors = win::ReadLe16(bootSector, bpb::kReservedSectors);
  parameters.fatCount = win::ReadU8(bootSector, bpb::kFatCount);
  parameters.rootEntries = win::ReadLe16(bootSector, bpb::kRootEntryCount);
  parameters.totalSectors16 = win::ReadLe16(bootSector, bpb::kTotalSectors16);
  parameters.fatSectors16 = win::ReadLe16(bootSector, bpb::kSectorsPerFat16);
  parameters.hiddenSectors = win::ReadLe32(bootSector, bpb::kHiddenSectors);
  parameters.totalSectors32 = win::ReadLe32(bootSector, bpb::kTotalSectors32);
  parameters.fatSectors32 = win::ReadLe32(bootSector, bpb::kSectorsPerFat32);
  parameters.rootCluster = win::ReadLe32(bootSector, bpb::kRootCluster);
  return parameters;
}

int FatBitsOfFileSystem(win::BYTE fileSystem) {
  switch (fileSystem) {
    case 1: return 12;
    case 2: return 16;
    case 3: return 32;
    default: return 0;
  }
}

int FatBitsOfClusterCount(win::ULONGLONG clusters) {
  if (clusters <= kMostFat12Clusters) return 12;
  return clusters <= kMostFat16Clusters ? 16 : 32;
}

win::DWORD MostClusters(int fatBits) {
  switch (fatBits) {
    case 12: return kMostFat12Clusters;
    case 16: return kMostFat16Clusters;
    default: return kMostFat32Clusters;
  }
}

win::DWORD RootDirectorySectors(win::DWORD rootEntries, win::DWORD bytesPerSector) {
  if (bytesPerSector == 0) return 0;
  return static_cast<win::DWORD>((win::ULONGLONG{rootEntries} * kDirectoryEntryBytes + bytesPerSector - 1) /
                                 bytesPerSector);
}

bool FatCountsUntrustworthy(win::DWORD rootEntries, win::DWORD bytesPerSector, win::DWORD fatCount) {
  constexpr win::DWORD kMostFats = 2;
  return bytesPerSector == 0 || win::ULONGLONG{rootEntries} * kDirectoryEntryBytes % bytesPerSector != 0 ||
         fatCount > kMostFats;
}

std::optional<FatVolume> ReadFatVolume(std::span<const win::BYTE> bootSector, int fatBits,
                                       win::DWORD expectedBytesPerSector) {
  const auto parameters = ReadBootParameters(bootSector);
  if (!parameters || (fatBits != 12 && fatBits != 16 && fatBits != 32)) return std::nullopt;
  FatVolume volume;
  volume.fatBits = fatBits;
  volume.bytesPerSector = parameters->bytesPerSector;
  volume.sectorsPerCluster = parameters->sectorsPerCluster;
  volume.reservedSectors = parameters->reservedSectors;
  volume.fatCount = parameters->fatCount;
  volume.rootEntries = fatBits == 32 ? 0 : parameters->rootEntries;
  volume.fatSectors = parameters->FatSectors(fatBits);
  volume.totalSectors = parameters->TotalSectors();
  if (volume.bytesPerSector != expectedBytesPerSector || !IsPowerOfTwo(volume.bytesPerSector) ||
      !IsPowerOfTwo(volume.sectorsPerCluster) || volume.sectorsPerCluster > kLargestCluster ||
      volume.reservedSectors == 0 || volume.fatCount == 0 || volume.fatSectors == 0 ||
      FatCountsUntrustworthy(volume.rootEntries, volume.bytesPerSector, volume.fatCount))
    return std::nullopt;
  volume.rootSectors = RootDirectorySectors(volume.rootEntries, volume.bytesPerSector);
  const win::ULONGLONG system =
      win::ULONGLONG{volume.reservedSectors} + win::ULONGLONG{volume.fatCount} * volume.fatSectors + volume.rootSectors;
  if (system >= volume.totalSectors) return std::nullopt;
  const win::ULONGLONG clusters = (volume.totalSectors - system) / volume.sectorsPerCluster;
  if (FatBitsOfClusterCount(clusters) != fatBits) return std::nullopt;
  // Clusters the FAT has no entry for cannot be used, whatever the sector count says.
  const win::ULONGLONG fatEntries = win::ULONGLONG{volume.fatSectors} * volume.bytesPerSector * 8 / fatBits;
  volume.clusterCount = static_cast<win::DWORD>(std::min(clusters, fatEntries > 2 ? fatEntries - 2 : 0));
  if (volume.clusterCount == 0) return std::nullopt;
  return volume;
}

win::ULONGLONG FatBytesFor(int fatBits, win::ULONGLONG entries) {
  switch (fatBits) {
    case 12: return (entries * 3 + 1) / 2;
    case 16: return entries * 2;
    default: return entries * 4;
  }
}

win::DWORD FatEntryOffset(int fatBits, win::DWORD cluster) {
  switch (fatBits) {
    case 12: return static_cast<win::DWORD>(win::ULONGLONG{cluster} * 3 / 2);
    case 16: return cluster * 2;
    default: return cluster * 4;
  }
}

win::DWORD ClusterOfFatEntryOffset(int fatBits, win::DWORD offset) {
  switch (fatBits) {
    case 12:  // an entry of one and a half bytes; rounding up recovers the odd clusters
      return static_cast<win::DWORD>((2 * win::ULONGLONG{offset} + 2) / 3);
    case 16: return offset / 2;
    default: return offset / 4;
  }
}

std::optional<win::DWORD> ReadFatEntry(std::span<const win::BYTE> fat, int fatBits, win::DWORD cluster) {
  const std::size_t at = FatEntryOffset(fatBits, cluster);
  if (fatBits == 32) return win::TryRead32(fat, at, win::Endian::Little);
  const auto word = win::TryRead16(fat, at, win::Endian::Little);
  if (!word || fatBits == 16) return word;
  // A FAT12 entry: the low 12 bits of its word for an even cluster, the high 12 for an odd one.
  return cluster % 2 == 0 ? (*word & 0xFFFu) : (*word >> 4u);
}

void WriteFatEntry(std::span<win::BYTE> fat, int fatBits, win::DWORD cluster, win::DWORD value) {
  const std::size_t at = FatEntryOffset(fatBits, cluster);
  if (fatBits == 32) return win::WriteLe32(fat, at, value);
  if (fatBits == 16) return win::WriteLe16(fat, at, static_cast<win::WORD>(value));
  const win::WORD word = win::ReadLe16(fat, at);
  const win::WORD entry = static_cast<win::WORD>(value & 0xFFFu);
  win::WriteLe16(
      fat, at, static_cast<win::WORD>(cluster % 2 == 0 ? (word & 0xF000u) | entry : (word & 0x000Fu) | (entry << 4u)));
}

bool IsMediaByte(win::DWORD media) {
  constexpr win::DWORD kLowestMediaByte = 0xF8;
  constexpr win::DWORD kRemovableMediaByte = 0xF0;
  return (media >= kLowestMediaByte && media <= 0xFF) || media == kRemovableMediaByte;
}

bool FatBeginsWithMediaEntry(std::span<const win::BYTE> fat, int fatBits) {
  const auto entry = ReadFatEntry(fat, fatBits, 0);
  if (!entry) return false;
  // FAT32's four high bits are reserved: formatters write them either way.
  const win::DWORD allOnes = fatBits == 32 ? 0x0FFFFFFFu : (1u << fatBits) - 1;
  const win::DWORD value = *entry & allOnes;
  return (value | 0xFFu) == allOnes && IsMediaByte(value & 0xFFu);
}

}  // namespace tarnlok
