// Directories built slot by slot: the entries that must start in a used cluster, the slots that
// name none, and directories whose chains loop, nest without end or name clusters the volume
// does not have.
#include "operations/directory_start_check.h"

#include "platform/win/layouts/byte_order.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using Bytes = std::vector<win::BYTE>;
constexpr win::DWORD kClusterBytes = 128;  // four entries
constexpr win::BYTE kFile = 0x20;
constexpr win::BYTE kDirectory = 0x10;
constexpr win::BYTE kLabel = 0x08;
constexpr win::BYTE kLongName = 0x0F;

Bytes Entry(const std::string& name, win::BYTE attributes, win::DWORD firstCluster) {
  Bytes slot(32, ' ');
  std::copy(name.begin(), name.end(), slot.begin());
  std::fill(slot.begin() + 11, slot.end(), 0);
  win::WriteU8(slot, 11, attributes);
  win::WriteLe16(slot, 20, static_cast<win::WORD>(firstCluster >> 16));
  win::WriteLe16(slot, 26, static_cast<win::WORD>(firstCluster));
  return slot;
}

Bytes Entries(std::initializer_list<Bytes> slots, std::size_t size = kClusterBytes) {
  Bytes bytes;
  for (const Bytes& slot : slots) bytes.insert(bytes.end(), slot.begin(), slot.end());
  bytes.resize(size, 0);
  return bytes;
}

// A FAT16 or FAT32 volume of 100 clusters: the chains it gets and the clusters' data.
class Volume {
 public:
  explicit Volume(int fatBits) : chains_(fatBits, 100), fat32_(fatBits == 32) {}

  // Clusters in rising order, as the records come.
  void Use(win::DWORD cluster, win::DWORD value, Bytes data = Entries({})) {
    ASSERT_TRUE(chains_.Add(cluster, value));
    data_.push_back(std::move(data));
  }

  bool Sound(const Bytes& root, win::DWORD rootCluster = 0) {
    reads_ = 0;
    const StoredDirectories directories{chains_, fat32_, root, rootCluster, kClusterBytes};
    return EntriesStartInUsedClusters(directories, [this](std::size_t index, std::span<win::BYTE> bytes) {
      ++reads_;
      if (index >= data_.size() || data_[index].size() != bytes.size()) return false;
      std::copy(data_[index].begin(), data_[index].end(), bytes.begin());
      return true;
    });
  }
  int Reads() const { return reads_; }

 private:
  FatChainCheck chains_;
  bool fat32_;
  std::vector<Bytes> data_;
  int reads_ = 0;
};

constexpr win::DWORD kEnd16 = 0xFFFF;

TEST(DirectoryStartCheck, EveryFileAndDirectoryMustStartInAUsedCluster) {
  // Root: a file at 2, a folder at 3 whose second cluster 4 names a file at 5.
  const auto volume = [](bool withFile5) {
    Volume v(16);
    v.Use(2, kEnd16);
    v.Use(3, 4, Entries({Entry(".", kDirectory, 3), Entry("..", kDirectory, 0)}));
    v.Use(4, kEnd16, Entries({Entry("DEEP    TXT", kFile, 5)}));
    if (withFile5) v.Use(5, kEnd16);
    return v;
  };
  const Bytes root = Entries({Entry("FILE    TXT", kFile, 2), Entry("FOLDER", kDirectory, 3)}, 512);
  EXPECT_TRUE(volume(true).Sound(root));
  EXPECT_FALSE(volume(false).Sound(root)) << "a file in the folder's second cluster starts in a free cluster";

  Volume noFolder(16);
  noFolder.Use(2, kEnd16);
  EXPECT_FALSE(noFolder.Sound(root)) << "the folder starts in a free cluster";
  for (const win::DWORD outside : {1U, 101U, 0xFFFFU}) {
    Volume v(16);
    v.Use(2, kEnd16);
    EXPECT_FALSE(v.Sound(Entries({Entry("FILE    TXT", kFile, outside)}, 512))) << outside;
  }
}

TEST(DirectoryStartCheck, SlotsThatNameNoClusterOfTheirOwnArePassedOver) {
  Volume v(16);
  v.Use(2, kEnd16, Entries({Entry(".", kDirectory, 2), Entry("..", kDirectory, 77)}));
  Bytes freed = Entry("GONE    JPG", kFile, 50);
  freed[0] = 0xE5;
  Bytes afterEnd = Entry("STALE   JPG", kFile, 51);
  afterEnd[0] = 0x00;
  Bytes kanji = Entry("XNAME   TXT", kFile, 2);
  kanji[0] = 0x05;  // a live name whose first byte is E5
  const Bytes root = Entries({Entry("LABEL", kLabel, 60), Entry("Long name", kLongName, 61), freed,
                              Entry("EMPTY   TXT", kFile, 0), Entry("FOLDER", kDirectory, 2), kanji, afterEnd},
                             512);
  EXPECT_TRUE(v.Sound(root));
  Bytes liveKanji = kanji;
  win::WriteLe16(liveKanji, 26, 70);
  EXPECT_FALSE(v.Sound(Entries({liveKanji}, 512))) << "an entry whose name begins with 05 is in use";
}

// A directory ends at its first never-used slot; a cluster that was not cleared when it became
// the directory's keeps older entries behind it, which no reader shows.
TEST(DirectoryStartCheck, StaleEntriesBehindTheEndOfADirectoryAreNotHeld) {
  Volume v(16);
  v.Use(2, kEnd16);
  const Bytes end(32, 0);
  EXPECT_TRUE(v.Sound(Entries({Entry("PHOTO   JPG", kFile, 2), end, Entry("OLDER   JPG", kFile, 90)}, 512)));
  EXPECT_FALSE(v.Sound(Entries({Entry("PHOTO   JPG", kFile, 2), Entry("OLDER   JPG", kFile, 90)}, 512)));
}

TEST(DirectoryStartCheck, Fat32ReadsTheRootChainAndTheHighHalfOfEachCluster) {
  const auto volume = [](win::DWORD fileCluster) {
    Volume v(32);
    v.Use(2, 3, Entries({Entry("FOLDER", kDirectory, 9)}));
    v.Use(3, 0x0FFFFFFF, Entries({Entry("FILE    TXT", kFile, fileCluster)}));
    v.Use(9, 0xFFFFFFFF);
    v.Use(10, 0x0FFFFFF8);
    return v;
  };
  EXPECT_TRUE(volume(10).Sound({}, 2));
  EXPECT_FALSE(volume(0x1000A).Sound({}, 2)) << "the high half names cluster 65546";
  EXPECT_FALSE(volume(10).Sound({}, 5)) << "a root directory in a free cluster";
  // FAT16 leaves the high half to other uses.
  Volume fat16(16);
  fat16.Use(10, kEnd16);
  EXPECT_TRUE(fat16.Sound(Entries({Entry("FILE    TXT", kFile, 0x1000A)}, 512)));
}

TEST(DirectoryStartCheck, LoopsAndEndlessNestingEndWhereTheWalkHasBeen) {
  // Clusters 2 and 3 chain into each other; 4 names itself as a sub-folder, and 3 names 2.
  Volume v(32);
  v.Use(2, 3, Entries({Entry("INNER", kDirectory, 4)}));
  v.Use(3, 2, Entries({Entry("AGAIN", kDirectory, 2), Entry("AGAIN2", kDirectory, 3)}));
  v.Use(4, 0x0FFFFFFF, Entries({Entry("SELF", kDirectory, 4), Entry("UP", kDirectory, 2)}));
  EXPECT_TRUE(v.Sound({}, 2));
  EXPECT_EQ(v.Reads(), 3) << "each cluster read once";
}

TEST(DirectoryStartCheck, AClusterThatCannotBeReadFailsTheCheck) {
  Volume v(16);
  v.Use(2, kEnd16, Bytes(kClusterBytes / 2, 0));
  EXPECT_FALSE(v.Sound(Entries({Entry("FOLDER", kDirectory, 2)}, 512)));
}

}  // namespace
}  // namespace tarnlok
