// One reading of a FAT volume for the backup, the restore and the recovery: the boot sector's
// fields, the FAT type its cluster count gives, the FAT entries of each width and where a
// cluster lies. They read the same volume the same way because they read it here.
#pragma once

#include "platform/win/system/types.h"

#include <optional>
#include <span>

namespace tarnlok {

// The FAT standard's limits: FAT12 holds fewer than 4085 clusters, FAT16 fewer than 65525.
constexpr win::DWORD kMostFat12Clusters = 4084;
constexpr win::DWORD kMostFat16Clusters = 65524;
constexpr win::DWORD kMostFat32Clusters = 0x0FFFFFF4;

// The boot sector's fields as written, none judged.
struct BootParameters {
  win::DWORD bytesPerSector = 0;
  win::DWORD sectorsPerCluster = 0;
  win::DWORD reservedSectors = 0;
  win::DWORD fatCount = 0;
  win::DWORD rootEntries = 0;
  win::DWORD totalSectors16 = 0;
  win::DWORD fatSectors16 = 0;
  win::DWORD hiddenSectors = 0;
  win::DWORD totalSectors32 = 0;
  win::DWORD fatSectors32 = 0;
  win::DWORD rootCluster = 0;

  // The 16-bit count, or the 32-bit one when the 16-bit field holds 0.
  win::DWORD TotalSectors() const { return totalSectors16 != 0 ? totalSectors16 : totalSectors32; }
  win::DWORD FatSectors(int fatBits) const { return fatBits == 32 ? fatSectors32 : fatSectors16; }
};

// Nothing when the bytes end before FAT32's parameter block does.
std::optional<BootParameters> ReadBootParameters(std::span<const win::BYTE> bootSector);

// 12, 16 or 32 for file-system codes 1 (FAT12), 2 (FAT16) and 3 (FAT32); 0 for any other.
int FatBitsOfFileSystem(win::BYTE fileSystem);
// The FAT type of a volume with this many data clusters: 12, 16 or 32.
int FatBitsOfClusterCount(win::ULONGLONG clusters);
win::DWORD MostClusters(int fatBits);

// Whole sectors that rootEntries 32-byte directory entries fill.
win::DWORD RootDirectorySectors(win::DWORD rootEntries, win::DWORD bytesPerSector);
// Boot sector counts no formatter writes, whose volume cannot be walked by them: a root directory
// that ends inside a sector, or more than two FATs (the data area either places would hold other
// files' bytes, as a damaged boot sector does).
bool FatCountsUntrustworthy(win::DWORD rootEntries, win::DWORD bytesPerSector, win::DWORD fatCount);

struct FatVolume {
  int fatBits = 0;  // 12, 16 or 32
  win::DWORD bytesPerSector = 0;
  win::DWORD sectorsPerCluster = 0;
  win::DWORD reservedSectors = 0;
  win::DWORD fatCount = 0;
  win::DWORD rootEntries = 0;
  win::DWORD rootSectors = 0;  // whole sectors the root entries need (0 on FAT32)
  win::DWORD fatSectors = 0;  // sectors of one FAT copy
  win::DWORD totalSectors = 0;
  win::DWORD clusterCount = 0;  // data clusters the FAT can address, numbered from 2

  win::DWORD FirstFatSector() const { return reservedSectors; }
  win::DWORD RootSector() const { return reservedSectors + fatCount * fatSectors; }
  win::DWORD FirstDataSector() const { return RootSector() + rootSectors; }
  // First sector of a data cluster (2 up to clusterCount + 1), counted from the volume's start.
  win::DWORD ClusterSector(win::DWORD cluster) const { return FirstDataSector() + (cluster - 2) * sectorsPerCluster; }
  win::DWORD LastCluster() const { return clusterCount + 1; }
};

// The volume a boot sector describes as FAT type fatBits (12, 16 or 32); nothing when its
// fields cannot describe one (zero or oversized cluster, no FAT, a system area as large as the
// volume, a sector size other than expectedBytesPerSector) or when its cluster count makes it
// a volume of another FAT type.
std::optional<FatVolume> ReadFatVolume(std::span<const win::BYTE> bootSector, int fatBits,
                                       win::DWORD expectedBytesPerSector);

// Bytes of a FAT of fatBits entries that holds the given number of entries.
win::ULONGLONG FatBytesFor(int fatBits, win::ULONGLONG entries);
// Byte offset of a cluster's entry in its FAT, and the cluster whose entry starts there (a
// FAT12 entry starts at the byte that holds its lowest bits).
win::DWORD FatEntryOffset(int fatBits, win::DWORD cluster);
win::DWORD ClusterOfFatEntryOffset(int fatBits, win::DWORD offset);
// A cluster's entry (FAT32's four reserved high bits included); nothing when it does not lie
// wholly inside fat.
std::optional<win::DWORD> ReadFatEntry(std::span<const win::BYTE> fat, int fatBits, win::DWORD cluster);
// Writes value's low fatBits bits as the cluster's entry, keeping a FAT12 neighbour's half
// byte; throws win::FieldOutsideRecord when the entry does not lie inside fat.
void WriteFatEntry(std::span<win::BYTE> fat, int fatBits, win::DWORD cluster, win::DWORD value);
// True for the media bytes FAT volumes carry (0xF0, 0xF8 to 0xFF); the file system's checkers
// refuse any other.
bool IsMediaByte(win::DWORD media);
// True when fat begins as every formatter begins a FAT: cluster 0's entry holds a media byte (0xF0,
// 0xF8 to 0xFF) under all-ones bits. A boot sector whose FATs both begin otherwise places its
// FATs, and so its data area, where the volume has none.
bool FatBeginsWithMediaEntry(std::span<const win::BYTE> fat, int fatBits);

}  // namespace tarnlok
