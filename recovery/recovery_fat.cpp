#include "recovery/recovery_fat.h"

#include "device/fat_volume.h"
#include "platform/win/layouts/byte_order.h"
#include "platform/win/layouts/fat_boot_sector_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace recovery {

namespace {

namespace bpb = win::bpb;

FileSystem FindFileSystemText(std::span<const std::uint8_t> sector) {
  static constexpr std::pair<std::string_view, FileSystem> kTexts[] = {{"FAT12", FileSystem::Fat12},
                                                                       {"FAT16", FileSystem::Fat16},
                                                                       {"FAT32", FileSystem::Fat32},
                                                                       {"NTFS", FileSystem::Ntfs}};
  const std::string_view bytes(reinterpret_cast<const char*>(sector.data()), sector.size());
  for (std::size_t start = 0; start < 100 && start < bytes.size(); ++start) {
    // The text that begins at start, up to its NUL.
    const std::string_view text = bytes.substr(start, bytes.find('\0', start) - start);
    for (const auto& [name, system] : kTexts)
      if (text.find(name) != std::string_view::npos) return system;
  }
  return FileSystem::None;
}

}  // namespace

std::uint32_t BootFacts::RootDirectorySectors() const {
  return tarnlok::RootDirectorySectors(rootEntries, bytesPerSector);
}

std::uint64_t BootFacts::ClusterSector(std::uint32_t cluster) const {
  return firstDataSector + std::uint64_t{cluster - 2} * sectorsPerCluster;
}

namespace {

// Fields no formatter writes (a media byte no volume carries, a cluster that is no power of two, no FAT, a FAT without an entry
// for every cluster, a FAT32 root outside the volume) place the FAT, the root or the clusters
// among the files: such a volume is not walked, its whole card is scanned instead.
bool DescribesAWalkableVolume(const BootFacts& facts, std::uint32_t ownSectorsPerCluster) {
  if (!std::has_single_bit(ownSectorsPerCluster) || facts.sectorsPerFat == 0) return false;
  const int fatBits = tarnlok::FatBitsOfFileSystem(static_cast<std::uint8_t>(facts.fileSystem));
  const std::uint64_t fatBytes = std::uint64_t{facts.sectorsPerFat} * facts.bytesPerSector;
  if (tarnlok::FatBytesFor(fatBits, std::uint64_t{facts.clusterCount} + 2) > fatBytes) return false;
  return facts.fileSystem != FileSystem::Fat32 ||
         (facts.rootCluster >= 2 && facts.rootCluster < std::uint64_t{facts.clusterCount} + 2);
}

}  // namespace

BootFacts ReadBootSector(std::span<const std::uint8_t> sector, std::uint32_t volumeSectors, std::uint32_t unitBytes) {
  BootFacts facts;
  if (sector.size() < 512) return facts;
  facts.fileSystem = FindFileSystemText(sector);
  facts.bootSignature = win::ReadLe16(sector, bpb::kSignatureAt) == bpb::kSignature;
  if (facts.fileSystem == FileSystem::None || facts.fileSystem == FileSystem::Ntfs) return facts;
  const tarnlok::BootParameters parameters = *tarnlok::ReadBootParameters(sector);
  const std::uint32_t bps = parameters.bytesPerSector;
  const std::uint32_t logicalBytes = bps >= 512 && bps % 512 == 0 ? bps : 512;
  // Every count is taken in the card's own sectors, several of which make one logical sector of
  // a volume formatted with larger ones (1024 or 2048 bytes).
  const std::uint32_t scale = logicalBytes > unitBytes && logicalBytes % unitBytes == 0 ? logicalBytes / unitBytes : 1;
  facts.bytesPerSector = logicalBytes / scale;
  facts.sectorsPerCluster = parameters.sectorsPerCluster * scale;
  facts.reservedSectors = parameters.reservedSectors * scale;
  facts.numberOfFats = parameters.fatCount;
  facts.rootEntries = parameters.rootEntries;
  const bool fat32 = facts.fileSystem == FileSystem::Fat32;
  facts.sectorsPerFat = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{parameters.FatSectors(fat32 ? 32 : 16)} * scale, UINT32_MAX));
  facts.rootCluster = fat32 ? parameters.rootCluster : 0;
  const std::uint64_t total =
      std::uint64_t{parameters.totalSectors32 != 0 ? parameters.totalSectors32 : parameters.totalSectors16} * scale;
  // The boot sector's word is no larger than the card: every count taken from it (clusters, the
  // FAT copy, the walk's end) stays inside what the card holds.
  facts.totalSectors = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));
  if (total == 0 || (volumeSectors != 0 && total > volumeSectors)) facts.totalSectors = volumeSectors;
  if (fat32) facts.rootEntries = 0;
  const std::uint64_t firstData = std::uint64_t{facts.reservedSectors} +
                                  std::uint64_t{facts.numberOfFats} * facts.sectorsPerFat +
                                  std::uint64_t{tarnlok::RootDirectorySectors(facts.rootEntries, logicalBytes)} * scale;
  // Clusters are counted from where the data area begins, never from a base that includes the
  // sectors before the volume, and a geometry that leaves no data area (or counts no formatter
  // writes) counts none.
  if (facts.sectorsPerCluster == 0 || firstData >= facts.totalSectors ||
      tarnlok::FatCountsUntrustworthy(facts.rootEntries, logicalBytes, facts.numberOfFats)) {
    facts.clusterCount = 0;
    return facts;
  }
  facts.firstDataSector = static_cast<std::uint32_t>(firstData);
  facts.clusterCount = static_cast<std::uint32_t>((facts.totalSectors - firstData) / facts.sectorsPerCluster);
  if (!tarnlok::IsMediaByte(win::ReadU8(sector, bpb::kMedia)) ||
      !DescribesAWalkableVolume(facts, parameters.sectorsPerCluster))
    facts.clusterCount = 0;
  return facts;
}

FatTable::FatTable(FileSystem fileSystem, std::span<const std::uint8_t> fat, std::uint32_t clusterCount) {
  const int fatBits = fileSystem == FileSystem::Fat12 ? 12 : fileSystem == FileSystem::Fat16 ? 16 : 32;
  const std::size_t wanted = std::size_t{clusterCount} + 2;
  entries_.assign(wanted, 0);
  for (std::uint32_t c = 0; c < wanted; ++c) {
    const auto entry = tarnlok::ReadFatEntry(fat, fatBits, c);
    if (!entry) return;
    entries_[c] = fatBits == 32 ? *entry & 0x0FFFFFFF : *entry;
  }
}

}  // namespace recovery
