#include "device/fat_volume.h"

#include "platform/win/layouts/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tarnlok {
namespace {

using Sector = std::array<win::BYTE, 512>;

// A FAT12/16 boot sector of 512-byte sectors, one reserved sector, two FATs and 512 root entries.
Sector BootSector(win::DWORD totalSectors, win::BYTE sectorsPerCluster, win::WORD fatSectors) {
  Sector boot{};
  win::WriteLe16(boot, 11, 512);
  boot[13] = sectorsPerCluster;
  win::WriteLe16(boot, 14, 1);
  boot[16] = 2;
  win::WriteLe16(boot, 17, 512);
  if (totalSectors <= 0xFFFF) {
    win::WriteLe16(boot, 19, static_cast<win::WORD>(totalSectors));
  } else {
    win::WriteLe32(boot, 32, totalSectors);
  }
  win::WriteLe16(boot, 22, fatSectors);
  return boot;
}

// 1 reserved + 2 x 20 FAT sectors + 32 root sectors = 73 sectors before the data.
Sector VolumeOfClusters(win::DWORD clusters) { return BootSector(73 + clusters, 1, 20); }

TEST(FatVolume, TheClusterCountDecidesTheType) {
  EXPECT_EQ(FatBitsOfClusterCount(4084), 12);
  EXPECT_EQ(FatBitsOfClusterCount(4085), 16);
  EXPECT_EQ(FatBitsOfClusterCount(65524), 16);
  EXPECT_EQ(FatBitsOfClusterCount(65525), 32);
  EXPECT_TRUE(ReadFatVolume(VolumeOfClusters(4084), 12, 512).has_value());
  EXPECT_FALSE(ReadFatVolume(VolumeOfClusters(4084), 16, 512).has_value()) << "FAT16 text on a FAT12 volume";
  EXPECT_TRUE(ReadFatVolume(VolumeOfClusters(4085), 16, 512).has_value());
  EXPECT_FALSE(ReadFatVolume(VolumeOfClusters(4085), 12, 512).has_value());
  Sector fat16 = BootSector(73 + 65524 * 4, 4, 20);
  EXPECT_TRUE(ReadFatVolume(fat16, 16, 512).has_value());
  fat16 = BootSector(73 + 65525 * 4, 4, 20);
  EXPECT_FALSE(ReadFatVolume(fat16, 16, 512).has_value());
}

TEST(FatVolume, ClustersLieBehindTheFatsAndTheRootDirectory) {
  const auto volume = ReadFatVolume(VolumeOfClusters(3000), 12, 512);
  ASSERT_TRUE(volume.has_value());
  EXPECT_EQ(volume->RootSector(), 41u);
  EXPECT_EQ(volume->ClusterSector(2), 73u);
  EXPECT_EQ(volume->ClusterSector(5), 76u);
  EXPECT_EQ(volume->LastCluster(), 3001u);
  EXPECT_EQ(RootDirectorySectors(224, 512), 14u);
  EXPECT_EQ(RootDirectorySectors(17, 512), 2u) << "a part-filled sector is a whole one";
}

TEST(FatVolume, FieldsThatDescribeNoVolumeAreRefused) {
  Sector boot = VolumeOfClusters(3000);
  EXPECT_FALSE(ReadFatVolume(boot, 12, 1024).has_value()) << "another sector size than the card's";
  win::WriteLe16(boot, 11, 0);
  EXPECT_FALSE(ReadFatVolume(boot, 12, 0).has_value());
  boot = VolumeOfClusters(3000);
  win::WriteLe16(boot, 19, 0);
  win::WriteLe32(boot, 32, 0xFFFFFFFF);
  EXPECT_FALSE(ReadFatVolume(boot, 12, 512).has_value()) << "far more clusters than FAT12 holds";
  boot = VolumeOfClusters(3000);
  boot[13] = 3;
  EXPECT_FALSE(ReadFatVolume(boot, 12, 512).has_value());
  // A FAT16 volume with room for a root directory of 4,096 sectors behind two FATs of 80.
  boot = BootSector(1 + 160 + 4096 + 20000, 1, 80);
  win::WriteLe16(boot, 17, 0xFFF0);
  EXPECT_TRUE(ReadFatVolume(boot, 16, 512).has_value()) << "a root directory of whole sectors";
  win::WriteLe16(boot, 17, 0xFFFF);
  EXPECT_FALSE(ReadFatVolume(boot, 16, 512).has_value()) << "a root directory that ends inside a sector";
  boot = VolumeOfClusters(3000);
  boot[16] = 3;
  EXPECT_FALSE(ReadFatVolume(boot, 12, 512).has_value()) << "more FATs than any formatter writes";
  boot = VolumeOfClusters(3000);
  EXPECT_FALSE(ReadFatVolume(std::span(boot).first(47), 12, 512).has_value()) << "a cut-off boot sector";
  EXPECT_FALSE(ReadBootParameters(std::span(boot).first(47)).has_value());
}

TEST(FatVolume, EntriesOfEachWidthRoundTrip) {
  // FAT12 entries take one and a half bytes: cluster 2 at 3, cluster 3 at 4, cluster 4 at 6.
  EXPECT_EQ(FatEntryOffset(12, 2), 3u);
  EXPECT_EQ(FatEntryOffset(12, 3), 4u);
  EXPECT_EQ(ClusterOfFatEntryOffset(12, 4), 3u);
  EXPECT_EQ(ClusterOfFatEntryOffset(12, 6), 4u);
  for (win::DWORD cluster = 2; cluster < 4085; ++cluster) {
    ASSERT_EQ(ClusterOfFatEntryOffset(12, FatEntryOffset(12, cluster)), cluster);
  }
  EXPECT_EQ(ClusterOfFatEntryOffset(16, 0x1FFFE), 0xFFFFu);
  EXPECT_EQ(ClusterOfFatEntryOffset(32, 0x400), 0x100u);

  std::vector<win::BYTE> fat(12, 0);
  WriteFatEntry(fat, 12, 2, 0xABC);
  WriteFatEntry(fat, 12, 3, 0x123);
  WriteFatEntry(fat, 12, 5, 0xFFF);
  EXPECT_EQ(fat[3], 0xBC);
  EXPECT_EQ(fat[4], 0x3A);
  EXPECT_EQ(fat[5], 0x12);
  EXPECT_EQ(ReadFatEntry(fat, 12, 2), 0xABCu);
  EXPECT_EQ(ReadFatEntry(fat, 12, 3), 0x123u);
  EXPECT_EQ(ReadFatEntry(fat, 12, 4), 0u);
  EXPECT_EQ(ReadFatEntry(fat, 12, 5), 0xFFFu);
  EXPECT_FALSE(ReadFatEntry(std::span(fat).first(11), 12, 7).has_value()) << "its second byte lies past the FAT";
  WriteFatEntry(fat, 16, 1, 0xFFF8);
  EXPECT_EQ(ReadFatEntry(fat, 16, 1), 0xFFF8u);
  WriteFatEntry(fat, 32, 2, 0x0FFFFFF7);
  EXPECT_EQ(ReadFatEntry(fat, 32, 2), 0x0FFFFFF7u);
  EXPECT_FALSE(ReadFatEntry(fat, 32, 3).has_value());
}

TEST(FatVolume, AFatBeginsWithTheMediaByteUnderAllOnes) {
  using Bytes = std::vector<win::BYTE>;
  EXPECT_TRUE(FatBeginsWithMediaEntry(Bytes{0xF8, 0xFF, 0xFF}, 12));
  EXPECT_TRUE(FatBeginsWithMediaEntry(Bytes{0xF0, 0xFF, 0xFF}, 12));
  EXPECT_TRUE(FatBeginsWithMediaEntry(Bytes{0xF8, 0xFF, 0xFF, 0xFF}, 16));
  EXPECT_TRUE(FatBeginsWithMediaEntry(Bytes{0xF8, 0xFF, 0xFF, 0x0F}, 32));
  EXPECT_TRUE(FatBeginsWithMediaEntry(Bytes{0xF8, 0xFF, 0xFF, 0xFF}, 32)) << "FAT32's reserved bits either way";
  // What a damaged boot sector's FAT position holds instead: zeros, a photograph's bytes.
  EXPECT_FALSE(FatBeginsWithMediaEntry(Bytes{0x00, 0x00, 0x00, 0x00}, 16));
  EXPECT_FALSE(FatBeginsWithMediaEntry(Bytes{0xFF, 0xD8, 0xFF, 0xE0}, 16));
  EXPECT_FALSE(FatBeginsWithMediaEntry(Bytes{0xF8, 0x7F, 0xFF, 0xFF}, 16));
  EXPECT_FALSE(FatBeginsWithMediaEntry(Bytes{0xF8, 0xF0, 0xFF}, 12));
  EXPECT_FALSE(FatBeginsWithMediaEntry(Bytes{0xF4, 0xFF, 0xFF, 0xFF}, 16)) << "no media byte";
  EXPECT_FALSE(FatBeginsWithMediaEntry(Bytes{0xF8}, 16)) << "the entry lies past the bytes";
}

}  // namespace
}  // namespace tarnlok
