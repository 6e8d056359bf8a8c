// The entries a sound FAT may hold, given one cluster at a time as a used-space image gives them.
#include "operations/fat_chain_check.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

TEST(FatChainCheck, ValuesNoFatOfThatWidthHoldsAreRefusedAsTheyCome) {
  struct Case {
    int fatBits;
    win::DWORD value;
    bool held;
  };
  // A volume whose last cluster is 100; cluster 10 is the one told.
  for (const Case c : {Case{12, 0xFF0, false},
                       {12, 0xFF6, false},
                       {12, 0xFF7, true},
                       {12, 0xFFF, true},
                       {16, 0x7FFF, false},
                       {16, 0xFFF0, false},
                       {16, 0xFFF6, false},
                       {16, 0xFFF7, true},
                       {16, 0xFFF8, true},
                       {32, 0x0FFFFFF0, false},
                       {32, 0x0FFFFFF8, true},
                       {32, 0xF0000011, true},
                       {32, 0xF0000001, false},
                       {16, 1, false},
                       {16, 10, false},
                       {16, 100, true},
                       {16, 101, false}}) {
    FatChainCheck check(c.fatBits, 100);
    EXPECT_EQ(check.Add(10, c.value), c.held) << "FAT" << c.fatBits << " value " << std::hex << c.value;
  }
}

TEST(FatChainCheck, EveryChainLeadsIntoAClusterInUseAndNoClusterIsLedIntoTwice) {
  FatChainCheck sound(16, 100);
  for (const auto& [cluster, value] :
       {std::pair<win::DWORD, win::DWORD>{2, 0xFFFF}, {3, 5}, {4, 0xFFF7}, {5, 6}, {6, 0xFFF8}}) {
    ASSERT_TRUE(sound.Add(cluster, value));
  }
  EXPECT_TRUE(sound.ChainsSound());
  EXPECT_EQ(sound.UsedClusters(), (std::vector<win::DWORD>{2, 3, 4, 5, 6}));

  FatChainCheck intoFree(16, 100);
  ASSERT_TRUE(intoFree.Add(3, 5));
  ASSERT_TRUE(intoFree.Add(6, 0xFFFF));
  EXPECT_FALSE(intoFree.ChainsSound()) << "cluster 5 has no entry";

  FatChainCheck crossed(16, 100);
  ASSERT_TRUE(crossed.Add(3, 5));
  ASSERT_TRUE(crossed.Add(4, 5));
  ASSERT_TRUE(crossed.Add(5, 0xFFFF));
  EXPECT_FALSE(crossed.ChainsSound()) << "clusters 3 and 4 both lead into 5";
}

TEST(FatChainCheck, AUsedClusterIsFoundAndItsChainFollowedToItsMark) {
  FatChainCheck fat32(32, 100);
  for (const auto& [cluster, value] :
       {std::pair<win::DWORD, win::DWORD>{2, 0xF0000009}, {9, 0x0FFFFFF8}, {40, 0x0FFFFFF7}}) {
    ASSERT_TRUE(fat32.Add(cluster, value));
  }
  EXPECT_EQ(fat32.IndexOf(2), 0u);
  EXPECT_EQ(fat32.IndexOf(40), 2u);
  EXPECT_FALSE(fat32.IndexOf(3));
  EXPECT_FALSE(fat32.IndexOf(101));
  EXPECT_EQ(fat32.NextOf(0), 9u) << "the reserved top bits are no part of the cluster";
  EXPECT_FALSE(fat32.NextOf(1)) << "end of chain";
  EXPECT_FALSE(fat32.NextOf(2)) << "bad cluster";

  FatChainCheck fat12(12, 100);
  ASSERT_TRUE(fat12.Add(5, 6));
  ASSERT_TRUE(fat12.Add(6, 0xFF8));
  EXPECT_EQ(fat12.NextOf(0), 6u);
  EXPECT_FALSE(fat12.NextOf(1));
}

}  // namespace
}  // namespace tarnlok
