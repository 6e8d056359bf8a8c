// "Recover All files" over a FAT volume: the files in the clusters the FAT holds in use come back
// once, through the copy of the files the drive letter shows when it lists the volume, and by the
// raw scan when nothing lists it.
#include "platform/win/files/paths.h"
#include "recovery/testing/engine_harness.h"
#include "recovery/testing/fat16_card.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace recovery::test_support {
namespace {

constexpr std::uint32_t kLiveCluster = 10;
constexpr std::uint32_t kDeletedCluster = 200;
constexpr std::uint32_t kTakenCluster = 206;  // a live file inside the deleted file's reach
constexpr std::uint32_t kDeletedReach = 16;  // clusters the deleted entry's size spans

std::uint32_t ClustersOf(const Bytes& bytes) { return static_cast<std::uint32_t>((bytes.size() + 511) / 512); }

// Gives a file its chain of neighbouring clusters in the FAT.
void Chain(Fat16Card& card, std::uint32_t first, std::uint32_t clusters) {
  for (std::uint32_t c = first; c + 1 < first + clusters; ++c) card.SetFat(c, static_cast<std::uint16_t>(c + 1));
  card.SetFat(first + clusters - 1, 0xFFFF);
}

struct RecoverAllCard {
  Bytes live;  // LIVE.BMP, in use
  Bytes taken;  // TAKEN.BMP, in use in the middle of the deleted file's clusters
  Bytes deleted;  // the deleted GONE.BMP's clusters as they are now
  Fat16Card card{4096, 1};
};

Bytes HandMadeBitmap(std::uint32_t seed) {
  const std::vector<SampleFile> samples = HandMadeSamples(seed);
  const auto found =
      std::find_if(samples.begin(), samples.end(), [](const SampleFile& file) { return file.extension == "BMP"; });
  return found->bytes;
}

RecoverAllCard MakeCard() {
  RecoverAllCard made;
  made.live = HandMadeBitmap(7);
  made.taken = HandMadeBitmap(8);
  Fat16Card& card = made.card;
  card.Put(kLiveCluster, made.live);
  Chain(card, kLiveCluster, ClustersOf(made.live));
  card.Put(kDeletedCluster, Filler(std::size_t{kDeletedReach} * 512, 9));
  card.Put(kTakenCluster, made.taken);
  Chain(card, kTakenCluster, ClustersOf(made.taken));
  const std::size_t at = card.ClusterOffset(kDeletedCluster);
  made.deleted.assign(card.image.begin() + static_cast<long>(at),
                      card.image.begin() + static_cast<long>(at + std::size_t{kDeletedReach} * 512));
  card.SetRootEntries({DirEntry("LIVE    BMP", 0x20, kLiveCluster, static_cast<std::uint32_t>(made.live.size())),
                       DirEntry("\xE5ONE    BMP", 0x20, kDeletedCluster, kDeletedReach * 512),
                       DirEntry("TAKEN   BMP", 0x20, kTakenCluster, static_cast<std::uint32_t>(made.taken.size()))});
  return made;
}

std::size_t CopiesOf(const Harness& harness, const Bytes& bytes) {
  const auto outputs = harness.Outputs();
  return static_cast<std::size_t>(
      std::count_if(outputs.begin(), outputs.end(), [&](const auto& output) { return output.second == bytes; }));
}

RecoverySettings RecoverAll(const Harness& harness) {
  RecoverySettings settings = harness.Settings();
  settings.restoreAllFiles = true;
  return settings;
}

TEST(RecoverAll, WithNoVolumeListedTheClustersInUseAreCarvedOnce) {
  const RecoverAllCard made = MakeCard();
  Harness harness("recover-all-unlisted");
  const RunSummary summary = harness.RunOver(made.card.image, RecoverAll(harness));
  ASSERT_EQ(summary.end, RunEnd::Completed);
  EXPECT_EQ(CopiesOf(harness, made.live), 1u);
  // The deleted entry's copy does not hide the live file that took its middle.
  EXPECT_EQ(CopiesOf(harness, made.taken), 1u);
  const auto outputs = harness.Outputs();
  ASSERT_TRUE(outputs.count("_ONE.BMP"));
  EXPECT_EQ(outputs.at("_ONE.BMP"), made.deleted);
  EXPECT_EQ(CopiesOf(harness, made.deleted), 1u);
}

TEST(RecoverAll, AVisibleRootThatDoesNotListLeavesTheClustersInUseToTheScan) {
  const RecoverAllCard made = MakeCard();
  Harness harness("recover-all-missing-root");
  CardFacts facts;
  facts.visibleRoot = win::WindowsPathOfHost(harness.folder / "no-such-volume");
  ASSERT_EQ(harness.RunOver(made.card.image, RecoverAll(harness), facts).end, RunEnd::Completed);
  EXPECT_EQ(CopiesOf(harness, made.live), 1u);
  EXPECT_EQ(CopiesOf(harness, made.taken), 1u);
}

TEST(RecoverAll, ListedFilesComeBackThroughTheVolumeOnly) {
  const RecoverAllCard made = MakeCard();
  Harness harness("recover-all-listed");
  const std::filesystem::path volume = harness.folder / "volume";
  std::filesystem::create_directories(volume);
  WriteFile((volume / "LIVE.BMP").string(), made.live);
  WriteFile((volume / "TAKEN.BMP").string(), made.taken);
  CardFacts facts;
  facts.visibleRoot = win::WindowsPathOfHost(volume);
  ASSERT_EQ(harness.RunOver(made.card.image, RecoverAll(harness), facts).end, RunEnd::Completed);
  const auto outputs = harness.Outputs();
  ASSERT_TRUE(outputs.count("LIVE.BMP"));
  EXPECT_EQ(CopiesOf(harness, made.live), 1u);
  EXPECT_EQ(CopiesOf(harness, made.taken), 1u);
}

TEST(RecoverAll, ARootTheCallerListedAndDeletedOnlyRunsLeaveTheClustersInUseAlone) {
  const RecoverAllCard made = MakeCard();
  Harness listed("recover-all-caller-listed");
  CardFacts facts;
  facts.rootListed = true;
  ASSERT_EQ(listed.RunOver(made.card.image, RecoverAll(listed), facts).end, RunEnd::Completed);
  EXPECT_EQ(CopiesOf(listed, made.live), 0u);
  EXPECT_EQ(CopiesOf(listed, made.taken), 0u);
  EXPECT_EQ(CopiesOf(listed, made.deleted), 1u);

  Harness deletedOnly("recover-deleted-only");
  ASSERT_EQ(deletedOnly.RunOver(made.card.image, deletedOnly.Settings()).end, RunEnd::Completed);
  EXPECT_EQ(CopiesOf(deletedOnly, made.live), 0u);
  EXPECT_EQ(CopiesOf(deletedOnly, made.taken), 0u);
  EXPECT_EQ(CopiesOf(deletedOnly, made.deleted), 1u);
}

}  // namespace
}  // namespace recovery::test_support
