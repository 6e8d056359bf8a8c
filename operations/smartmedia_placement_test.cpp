// Where a SmartMedia image's blocks go on the new card: only what the source's reader showed,
// the information block in the card's first good block, the others at their places where the
// card allows, never onto the card's own bad blocks, never across a zone.
#include "operations/smartmedia_placement.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

constexpr FlashBlock kInformation{FlashBlockRole::kSystem, 0};
constexpr FlashBlock kBad{FlashBlockRole::kBad, kUnusedLogicalBlock};
constexpr FlashBlock kFree{};
FlashBlock Carrying(win::WORD logical) { return {FlashBlockRole::kUsed, logical}; }

using Use = ImageBlockUse;

TEST(SmartMediaPlacement, OnlyTheFirstCopyOfALogicalBlockInItsZoneIsShown) {
  std::vector<FlashBlock> roles(1030, kFree);
  roles[0] = kBad;
  roles[1] = kInformation;
  roles[2] = Carrying(7);
  roles[3] = Carrying(8);
  roles[5] = Carrying(7);  // left behind by a write cut short
  roles[6] = kInformation;  // a second information block is kept where it is
  roles[1024] = Carrying(7);  // the next zone's own logical block 7
  roles[1026] = Carrying(7);
  const std::vector<Use> uses = ShownSmartMediaBlocks(roles);
  EXPECT_EQ(uses[0], Use::kSkipped);
  EXPECT_EQ(uses[1], Use::kInformation);
  EXPECT_EQ(uses[2], Use::kLogical);
  EXPECT_EQ(uses[3], Use::kLogical);
  EXPECT_EQ(uses[4], Use::kSkipped);
  EXPECT_EQ(uses[5], Use::kSkipped);
  EXPECT_EQ(uses[6], Use::kLogical);
  EXPECT_EQ(uses[1024], Use::kLogical);
  EXPECT_EQ(uses[1026], Use::kSkipped);
}

TEST(SmartMediaPlacement, ASoundCardTakesEveryBlockAtItsPlace) {
  const std::vector<Use> uses{Use::kSkipped, Use::kInformation, Use::kLogical, Use::kSkipped, Use::kLogical};
  const auto targets = PlaceSmartMediaBlocks(uses, BlockFlags(5, true));
  ASSERT_TRUE(targets);
  EXPECT_EQ(*targets, (std::vector<win::DWORD>{kNoBlock, 0, 2, kNoBlock, 4}));
}

TEST(SmartMediaPlacement, TheCardsOwnBadBlocksTakeNothing) {
  const std::vector<Use> uses{Use::kInformation, Use::kLogical, Use::kLogical,
                              Use::kSkipped,     Use::kLogical, Use::kSkipped};
  const BlockFlags good{false, true, false, true, true, true};
  const auto targets = PlaceSmartMediaBlocks(uses, good);
  ASSERT_TRUE(targets);
  // The information block in block 1, the first good one; block 1's data to the next good
  // block no one claims, block 2's (its block bad) likewise; block 4 keeps its place.
  EXPECT_EQ(*targets, (std::vector<win::DWORD>{1, 3, 5, kNoBlock, 4, kNoBlock}));
}

TEST(SmartMediaPlacement, ADisplacedBlockTakesAFreeBlockBeforeItWhenNoneFollows) {
  const std::vector<Use> uses{Use::kInformation, Use::kSkipped, Use::kLogical, Use::kLogical};
  const BlockFlags good{true, true, true, false};
  const auto targets = PlaceSmartMediaBlocks(uses, good);
  ASSERT_TRUE(targets);
  EXPECT_EQ(*targets, (std::vector<win::DWORD>{0, kNoBlock, 2, 1}));
}

TEST(SmartMediaPlacement, AZoneWithTooFewGoodBlocksTakesNothing) {
  std::vector<Use> uses(2048, Use::kSkipped);
  uses[0] = Use::kInformation;
  for (std::size_t block = 1; block < 1001; ++block) uses[block] = Use::kLogical;
  BlockFlags good(2048, true);
  for (std::size_t block = 1001; block < 1024; ++block) good[block] = false;
  EXPECT_TRUE(PlaceSmartMediaBlocks(uses, good)) << "1001 blocks, 1000 good ones in the zone and more beyond";
  good[7] = false;
  EXPECT_FALSE(PlaceSmartMediaBlocks(uses, good)) << "the next zone's blocks hold other logical blocks";
}

TEST(SmartMediaPlacement, TheNextFreeBlockStaysInItsZone) {
  BlockFlags good(2048, false);
  BlockFlags claimed(2048, false);
  good[1030] = true;
  EXPECT_EQ(NextFreeBlock(good, claimed, 1000), kNoBlock);
  EXPECT_EQ(NextFreeBlock(good, claimed, 2000), 1030u);
  claimed[1030] = true;
  EXPECT_EQ(NextFreeBlock(good, claimed, 1024), kNoBlock);
  EXPECT_EQ(NextFreeBlock(good, claimed, 4096), kNoBlock);
}

}  // namespace
}  // namespace tarnlok
