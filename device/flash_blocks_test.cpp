#include "device/flash_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

namespace tarnlok {
namespace {

// A SmartMedia redundant area of a good block whose two address copies hold word.
std::array<win::BYTE, 16> SmartMediaRedundant(win::WORD word) {
  std::array<win::BYTE, 16> redundant{};
  redundant.fill(0xFF);
  redundant[6] = redundant[11] = static_cast<win::BYTE>(word >> 8);
  redundant[7] = redundant[12] = static_cast<win::BYTE>(word);
  return redundant;
}

// The address field as a card writes it: 0001 0BBB BBBB BBBP, P making the ones even.
win::WORD AddressWord(win::WORD logical) {
  const auto bits = static_cast<win::WORD>(0x1000 | (logical << 1));
  return static_cast<win::WORD>(bits | (std::popcount(bits) % 2));
}

// Every logical address a zone holds comes back whole: one taken short would write a block
// of the image over another on restore and recover it under the wrong place.
TEST(FlashBlocks, EverySmartMediaLogicalAddressOfAZoneComesBackWhole) {
  for (win::WORD logical = 0; logical < 1000; ++logical) {
    const FlashBlock block = ClassifySmartMediaBlock(SmartMediaRedundant(AddressWord(logical)));
    ASSERT_EQ(block.role, FlashBlockRole::kUsed) << logical;
    ASSERT_EQ(block.logical, logical);
  }
}

TEST(FlashBlocks, SmartMediaBadSystemAndUnusedBlocks) {
  auto bad = SmartMediaRedundant(AddressWord(5));
  bad[5] = 0xF0;
  EXPECT_EQ(ClassifySmartMediaBlock(bad).role, FlashBlockRole::kBad);
  EXPECT_EQ(ClassifySmartMediaBlock(SmartMediaRedundant(0)).role, FlashBlockRole::kSystem);
  EXPECT_EQ(ClassifySmartMediaBlock(SmartMediaRedundant(0xFFFF)).role, FlashBlockRole::kUnused);
  auto disagreeing = SmartMediaRedundant(AddressWord(5));
  disagreeing[12] ^= 0x02;
  EXPECT_EQ(ClassifySmartMediaBlock(disagreeing).role, FlashBlockRole::kUnused) << "the copies differ";
  EXPECT_EQ(ClassifySmartMediaBlock(SmartMediaRedundant(0x000A)).role, FlashBlockRole::kUnused) << "no 0x1000 mark";
}

// Memory Stick extra data: overwrite flag, management flag, then the logical address high byte
// first.
TEST(FlashBlocks, MemoryStickFlagsAndLogicalAddress) {
  const std::array<win::BYTE, 4> used{0xF8, 0xFF, 0x01, 0xF2};
  EXPECT_EQ(ClassifyMemoryStickBlock(used).role, FlashBlockRole::kUsed);
  EXPECT_EQ(ClassifyMemoryStickBlock(used).logical, 0x01F2);
  const std::array<win::BYTE, 4> unused{0xF8, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ClassifyMemoryStickBlock(unused).role, FlashBlockRole::kUnused);
  const std::array<win::BYTE, 4> bad{0x78, 0xFF, 0x00, 0x10};
  EXPECT_EQ(ClassifyMemoryStickBlock(bad).role, FlashBlockRole::kBad);
  // Only bit 2 of the management flag tells a system block; the others say nothing of it.
  const std::array<win::BYTE, 4> system{0xF8, 0xFB, 0x00, 0x00};
  EXPECT_EQ(ClassifyMemoryStickBlock(system).role, FlashBlockRole::kSystem);
  const std::array<win::BYTE, 4> otherBitsClear{0xF8, 0x04, 0x00, 0x20};
  EXPECT_EQ(ClassifyMemoryStickBlock(otherBitsClear).role, FlashBlockRole::kUsed);
  EXPECT_EQ(ClassifyMemoryStickBlock(otherBitsClear).logical, 0x0020);
}

}  // namespace
}  // namespace tarnlok
