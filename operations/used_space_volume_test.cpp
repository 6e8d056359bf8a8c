// Used-space images laid back onto cards of the same size and onto larger ones, judged by
// fsck.fat and mcopy; crafted and truncated bodies refused by the checking walk.
#include "operations/used_space_volume.h"

#include "device/fat_volume.h"
#include "operations/fmb_image.h"
#include "operations/testing/fat_volumes.h"
#include "platform/win/layouts/byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnlok {
namespace {

using test_support::Bytes;
constexpr win::DWORD kSector = 512;

class CardSink : public SectorSink {
 public:
  explicit CardSink(Bytes& card) : card_(card) {}
  bool Write(win::DWORD firstSector, std::span<const win::BYTE> data) override {
    const std::size_t at = std::size_t{firstSector} * kSector;
    if (data.size() % kSector != 0 || at + data.size() > card_.size()) return false;
    std::copy(data.begin(), data.end(), card_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }

 private:
  Bytes& card_;
};

struct Source {
  int fatBits;
  win::DWORD sectors;
  win::DWORD start;
};

UsedSpaceImage ImageOf(const Source& source) {
  return UsedSpaceImage{static_cast<win::BYTE>(source.fatBits == 12   ? 1
                                               : source.fatBits == 16 ? 2
                                                                      : 3),
                        source.start != 0, source.start, kSector, 0};
}

Bytes CardOf(const Source& source) {
  return test_support::MakeFatCard(source.fatBits, source.sectors, source.start, source.sectors - source.start);
}

UsedSpaceOutcome Check(const Bytes& body, const UsedSpaceImage& image, win::DWORD cardSectors) {
  MemoryImageSource source(body);
  return RestoreUsedSpaceVolume(source, nullptr, image, cardSectors, {});
}

UsedSpaceOutcome Restore(const Bytes& body, const UsedSpaceImage& image, Bytes& card) {
  MemoryImageSource source(body);
  CardSink sink(card);
  return RestoreUsedSpaceVolume(source, &sink, image, static_cast<win::DWORD>(card.size() / kSector), {});
}

win::DWORD BootField32(const Bytes& card, win::DWORD start, std::size_t offset) {
  return win::ReadLe32(std::span(card).subspan(std::size_t{start} * kSector), offset);
}

// A card that held something else before: every stale byte the restore leaves shows.
Bytes UsedCard(win::DWORD sectors) { return Bytes(std::size_t{sectors} * kSector, 0xA7); }

void ExpectSoundVolumeWithTheFiles(const Bytes& card, win::DWORD start, const Bytes& original) {
  const auto fsck = test_support::CheckVolume(card, start);
  EXPECT_EQ(fsck.status, 0) << fsck.output;
  const auto files = test_support::VolumeFiles(card, start);
  EXPECT_EQ(files, test_support::VolumeFiles(original, start));
  EXPECT_GE(files.size(), 16u) << "the tree, less what a test deleted";
}

TEST(UsedSpaceVolume, OntoACardOfTheSameSizeTheVolumeComesBackByteForByte) {
  for (const Source source :
       {Source{12, 2880, 0}, Source{12, 32768, 63}, Source{16, 131072, 63}, Source{32, 139264, 2048}}) {
    SCOPED_TRACE(test_support::FatBitsByClusterCount(CardOf(source), source.start));
    const Bytes original = CardOf(source);
    Bytes card(original.size(), 0);
    ASSERT_EQ(Restore(test_support::UsedSpaceBodyOf(original, source.fatBits, source.start), ImageOf(source), card),
              UsedSpaceOutcome::kRestored);
    EXPECT_TRUE(card == original) << "FAT" << source.fatBits;
  }
}

TEST(UsedSpaceVolume, ACardLargerByLessThanAMegabyteKeepsTheVolumeAsItWas) {
  const Source source{16, 131072, 63};
  const Bytes original = CardOf(source);
  Bytes card = UsedCard(source.sectors + 1900);
  ASSERT_EQ(Restore(test_support::UsedSpaceBodyOf(original, 16, 63), ImageOf(source), card),
            UsedSpaceOutcome::kRestored);
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 63 * kSector + kSector, card.begin()))
      << "master boot record and boot sector untouched";
  ExpectSoundVolumeWithTheFiles(card, 63, original);
}

TEST(UsedSpaceVolume, Fat12GrownOntoALargerCardBecomesFat16WithItsPartition) {
  const Source source{12, 32768, 63};
  const Bytes original = CardOf(source);
  ASSERT_EQ(test_support::FatBitsByClusterCount(original, 63), 12);
  Bytes card = UsedCard(131072);
  ASSERT_EQ(Restore(test_support::UsedSpaceBodyOf(original, 12, 63), ImageOf(source), card),
            UsedSpaceOutcome::kRestored);
  EXPECT_EQ(test_support::FatBitsByClusterCount(card, 63), 16);
  EXPECT_EQ(card[0x1C2], 0x06);
  EXPECT_EQ(win::ReadLe32(card, 0x1CA), 131072u - 63);
  EXPECT_EQ(BootField32(card, 63, 32), 131072u - 63) << "32-bit total sectors";
  EXPECT_EQ(std::string(card.begin() + 63 * kSector + 54, card.begin() + 63 * kSector + 59), "FAT16");
  ExpectSoundVolumeWithTheFiles(card, 63, original);
}

TEST(UsedSpaceVolume, Fat16GrowsAsFarAsItsClusterSizeAllows) {
  const Source source{16, 131072, 63};
  const Bytes original = CardOf(source);
  Bytes card = UsedCard(524288);
  ASSERT_EQ(Restore(test_support::UsedSpaceBodyOf(original, 16, 63), ImageOf(source), card),
            UsedSpaceOutcome::kRestored);
  EXPECT_EQ(test_support::FatBitsByClusterCount(card, 63), 16);
  const win::DWORD total = BootField32(card, 63, 32);
  EXPECT_GT(total, 131072u - 63);
  EXPECT_EQ(win::ReadLe32(card, 0x1CA), total) << "the partition ends with the volume";
  ExpectSoundVolumeWithTheFiles(card, 63, original);
}

TEST(UsedSpaceVolume, Fat32GrownKeepsBackupBootSectorAndFreeCountTrue) {
  const Source source{32, 139264, 2048};
  const Bytes original = CardOf(source);
  Bytes card = UsedCard(300000);
  ASSERT_EQ(Restore(test_support::UsedSpaceBodyOf(original, 32, 2048), ImageOf(source), card),
            UsedSpaceOutcome::kRestored);
  EXPECT_EQ(BootField32(card, 2048, 32), 300000u - 2048);
  const auto boot = std::span(card).subspan(2048 * kSector, kSector);
  const win::WORD backup = win::ReadLe16(boot, 50);
  EXPECT_TRUE(std::equal(boot.begin(), boot.end(), card.begin() + (2048 + backup) * kSector));
  ExpectSoundVolumeWithTheFiles(card, 2048, original);
}

TEST(UsedSpaceVolume, Fat12BadClusterMarkStaysABadClusterOnFat16) {
  const Source source{12, 32768, 63};
  Bytes original = CardOf(source);
  // Mark the volume's last cluster bad in both FATs, as a scan would.
  const auto boot = std::span(original).subspan(63 * kSector, kSector);
  const win::DWORD fatSize = win::ReadLe16(boot, 22);
  const win::DWORD reserved = win::ReadLe16(boot, 14);
  const win::DWORD rootSectors = win::ReadLe16(boot, 17) * 32 / kSector;
  const win::DWORD cluster =
      1 + (win::ReadLe16(boot, 19) - reserved - 2 * fatSize - rootSectors) / win::ReadU8(boot, 13);
  for (win::DWORD copy = 0; copy < 2; ++copy) {
    const auto fat = std::span(original).subspan((63 + reserved + copy * fatSize) * kSector, fatSize * kSector);
    const std::size_t at = cluster * 3 / 2;
    const win::WORD pair = win::ReadLe16(fat, at);
    win::WriteLe16(fat, at,
                   static_cast<win::WORD>(cluster % 2 == 0 ? (pair & 0xF000) | 0xFF7 : (pair & 0x000F) | 0xFF70));
  }
  Bytes card = UsedCard(131072);
  ASSERT_EQ(Restore(test_support::UsedSpaceBodyOf(original, 12, 63), ImageOf(source), card),
            UsedSpaceOutcome::kRestored);
  const auto grownBoot = std::span(card).subspan(63 * kSector, kSector);
  const auto grownFat = std::span(card).subspan((63 + win::ReadLe16(grownBoot, 14)) * kSector);
  EXPECT_EQ(win::ReadLe16(grownFat, cluster * 2), 0xFFF7);
  ExpectSoundVolumeWithTheFiles(card, 63, original);
}

TEST(UsedSpaceVolume, AFat32EntryWithItsReservedBitsSetDoesNotEndTheWalk) {
  const Source source{32, 139264, 2048};
  const Bytes original = CardOf(source);
  Bytes body = test_support::UsedSpaceBodyOf(original, 32, 2048);
  // The first record's value (the root directory's end mark) gets its top bits set.
  const std::size_t firstRecord = std::size_t{2048 + 1 + 31} * kSector;
  ASSERT_EQ(win::ReadLe32(body, firstRecord), 8u);
  win::WriteLe32(body, firstRecord + 4, win::ReadLe32(body, firstRecord + 4) | 0xF0000000);
  Bytes card(original.size(), 0);
  ASSERT_EQ(Restore(body, ImageOf(source), card), UsedSpaceOutcome::kRestored);
  ExpectSoundVolumeWithTheFiles(card, 2048, original);
}

TEST(UsedSpaceVolume, TruncatedBodiesAreRefusedWhereverTheyEnd) {
  const Source source{16, 131072, 63};
  const Bytes body = test_support::UsedSpaceBodyOf(CardOf(source), 16, 63);
  ASSERT_EQ(Check(body, ImageOf(source), source.sectors), UsedSpaceOutcome::kRestored);
  const std::size_t system = std::size_t{64 + 3} * kSector;  // inside the root directory
  for (const std::size_t length : {std::size_t{100}, std::size_t{30} * kSector, system, body.size() - 5000,
                                   body.size() - 1, body.size() - 2048 - 3}) {
    const Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(Check(cut, ImageOf(source), source.sectors), UsedSpaceOutcome::kTruncatedImage) << length;
  }
}

TEST(UsedSpaceVolume, CraftedBodiesAreRefused) {
  const Source source{16, 131072, 63};
  const Bytes card = CardOf(source);
  const Bytes body = test_support::UsedSpaceBodyOf(card, 16, 63);
  const std::size_t boot = std::size_t{63} * kSector;
  const win::DWORD rootSectors = win::ReadLe16(card, boot + 17) * 32 / kSector;
  const std::size_t firstRecord = boot + kSector * (win::ReadLe16(card, boot + 14) + rootSectors);
  const win::DWORD clusterBytes = card[boot + 13] * kSector;
  const std::size_t secondRecord = firstRecord + 8 + clusterBytes;
  ASSERT_EQ(win::ReadLe32(body, firstRecord), 4u) << "the first record is cluster 2's";
  const auto crafted = [&](auto change) {
    Bytes copy = body;
    change(copy);
    return Check(copy, ImageOf(source), source.sectors);
  };
  EXPECT_EQ(crafted([&](Bytes& b) { b[boot + 13] = 0; }), UsedSpaceOutcome::kInvalidImage) << "no cluster size";
  EXPECT_EQ(crafted([&](Bytes& b) { b[boot + 16] = 0; }), UsedSpaceOutcome::kInvalidImage) << "no FAT";
  EXPECT_EQ(crafted([&](Bytes& b) { win::WriteLe32(b, boot + 32, 0x7FFFFFFF); }), UsedSpaceOutcome::kInvalidImage)
      << "a volume larger than the card";
  EXPECT_EQ(crafted([&](Bytes& b) { win::WriteLe32(b, 0x1C6, 62); }), UsedSpaceOutcome::kInvalidImage)
      << "a partition elsewhere than the header says";
  EXPECT_EQ(crafted([&](Bytes& b) { win::WriteLe32(b, secondRecord, 4); }), UsedSpaceOutcome::kInvalidImage)
      << "records out of FAT order";
  EXPECT_EQ(crafted([&](Bytes& b) { win::WriteLe32(b, secondRecord, 7); }), UsedSpaceOutcome::kInvalidImage)
      << "an offset inside an entry";
  EXPECT_EQ(crafted([&](Bytes& b) { win::WriteLe32(b, secondRecord, 0x7FFFFFF0); }), UsedSpaceOutcome::kInvalidImage)
      << "an offset past the FAT";
  EXPECT_EQ(crafted([&](Bytes& b) { win::WriteLe32(b, secondRecord + 4, 0x10000); }), UsedSpaceOutcome::kInvalidImage)
      << "a FAT16 entry above 16 bits";
  UsedSpaceImage noMbr = ImageOf(source);
  noMbr.hasMbr = false;
  EXPECT_EQ(Check(body, noMbr, source.sectors), UsedSpaceOutcome::kInvalidImage);
  UsedSpaceImage otherKind = ImageOf(source);
  otherKind.fileSystem = 4;
  EXPECT_EQ(Check(body, otherKind, source.sectors), UsedSpaceOutcome::kInvalidImage);
  EXPECT_EQ(Check(body, ImageOf(source), source.sectors - 100), UsedSpaceOutcome::kInvalidImage) << "a smaller card";
}

// Records the largest read the walk asks for: the walk fills a buffer it sized from the header.
class SizingSource : public MemoryImageSource {
 public:
  using MemoryImageSource::MemoryImageSource;
  bool Read(std::span<win::BYTE> bytes) override {
    largest = std::max(largest, bytes.size());
    return MemoryImageSource::Read(bytes);
  }
  std::size_t largest = 0;
};

TEST(UsedSpaceVolume, AHeaderClaimingAHugeSystemAreaIsRefusedBeforeItsBuffersAreSized) {
  // A FAT12 boot sector of 4096-byte sectors and nothing more: its FAT of 65535 sectors, or its
  // reserved area of as many, would be 256 MB of memory. Clusters of 32 sectors keep it FAT12.
  constexpr win::DWORD kBytes = 4096;
  constexpr win::DWORD kCardSectors = 0x20000;
  const auto bootSector = [](win::WORD reserved, win::WORD fatSectors) {
    Bytes boot(kBytes, 0);
    win::WriteLe16(boot, 11, kBytes);
    win::WriteU8(boot, 13, 32);
    win::WriteLe16(boot, 14, reserved);
    win::WriteU8(boot, 16, 1);
    win::WriteLe16(boot, 17, 128);  // one whole sector of root entries
    win::WriteU8(boot, 21, 0xF8);
    win::WriteLe32(boot, 32, kCardSectors);
    win::WriteLe16(boot, 22, fatSectors);
    Bytes body = boot;
    body.resize(body.size() + kBytes, 0);  // the zero sector that follows a boot sector without MBR
    return body;
  };
  const UsedSpaceImage image{1, false, 0, kBytes, 0};
  for (const auto& [reserved, fatSectors] : {std::pair<win::WORD, win::WORD>{1, 0xFFFF}, {0xFFFF, 1}}) {
    const Bytes body = bootSector(reserved, fatSectors);
    SizingSource source(body);
    EXPECT_EQ(RestoreUsedSpaceVolume(source, nullptr, image, kCardSectors, {}), UsedSpaceOutcome::kTruncatedImage)
        << reserved << " " << fatSectors;
    EXPECT_LE(source.largest, body.size()) << reserved << " " << fatSectors;
  }
}

// Where the first cluster record of a used-space body lies: after the system area it stores.
std::size_t FirstRecordAt(const Bytes& card, int fatBits, win::DWORD start) {
  const auto boot = std::span(card).subspan(std::size_t{start} * kSector, kSector);
  std::size_t sectors = start == 0 ? 2 : start + 1;  // MBR and what follows it, or the block of zeros
  sectors += win::ReadLe16(boot, 14) - 1U;
  if (fatBits == 12) sectors += win::ReadLe16(boot, 22);
  if (fatBits != 32) sectors += StoredRootSectors(win::ReadLe16(boot, 17), kSector);
  return sectors * kSector;
}

TEST(UsedSpaceVolume, AHeaderKindTheClusterCountDeniesIsRefused) {
  for (const auto& [source, claimed] : {std::pair{Source{12, 2880, 0}, win::BYTE{2}},
                                        {Source{12, 32768, 63}, 2},
                                        {Source{16, 131072, 63}, 1},
                                        {Source{16, 131072, 63}, 3}}) {
    const Bytes body = test_support::UsedSpaceBodyOf(CardOf(source), source.fatBits, source.start);
    UsedSpaceImage image = ImageOf(source);
    ASSERT_EQ(Check(body, image, source.sectors), UsedSpaceOutcome::kRestored);
    image.fileSystem = claimed;
    EXPECT_EQ(Check(body, image, source.sectors), UsedSpaceOutcome::kInvalidImage)
        << "FAT" << source.fatBits << " stored as kind " << int{claimed};
  }
}

TEST(UsedSpaceVolume, ARecordListThatCannotDescribeTheVolumeIsRefused) {
  for (const Source source : {Source{12, 2880, 0}, Source{16, 131072, 63}, Source{32, 139264, 2048}}) {
    SCOPED_TRACE(source.fatBits);
    const Bytes body = test_support::UsedSpaceBodyOf(CardOf(source), source.fatBits, source.start);
    const std::size_t first = FirstRecordAt(CardOf(source), source.fatBits, source.start);
    const win::DWORD cluster = ClusterOfFatEntryOffset(source.fatBits, win::ReadLe32(body, first));
    ASSERT_EQ(cluster, 2u);
    const auto withFirstValue = [&](win::DWORD value) {
      Bytes changed = body;
      win::WriteLe32(changed, first + 4, value);
      return changed;
    };
    EXPECT_EQ(Check(withFirstValue(1), ImageOf(source), source.sectors), UsedSpaceOutcome::kInvalidImage)
        << "a chain into the reserved cluster 1";
    EXPECT_EQ(Check(withFirstValue(cluster), ImageOf(source), source.sectors), UsedSpaceOutcome::kInvalidImage)
        << "a chain into itself";
    for (const std::size_t zeroAt : {std::size_t{0}, std::size_t{4}}) {
      Bytes ended = body;
      std::fill_n(ended.begin() + static_cast<std::ptrdiff_t>(first + zeroAt), 4, 0);
      EXPECT_EQ(Check(ended, ImageOf(source), source.sectors), UsedSpaceOutcome::kInvalidImage)
          << "records behind a record of zeros";
      Bytes closed = body;
      closed.resize(body.size() + kClusterRecordSize, 0x5A);
      std::fill_n(closed.begin() + static_cast<std::ptrdiff_t>(body.size() + zeroAt), 4, 0);
      EXPECT_EQ(Check(closed, ImageOf(source), source.sectors), UsedSpaceOutcome::kRestored)
          << "a record of zeros that closes the list";
    }
  }
}

TEST(UsedSpaceVolume, AFailedWriteEndsTheRestore) {
  const Source source{12, 2880, 0};
  const Bytes body = test_support::UsedSpaceBodyOf(CardOf(source), 12, 0);
  Bytes tooSmall(30 * kSector, 0);  // ends inside the root directory
  MemoryImageSource image(body);
  CardSink sink(tooSmall);
  EXPECT_EQ(RestoreUsedSpaceVolume(image, &sink, ImageOf(source), 2880, {}), UsedSpaceOutcome::kWriteFailed);
}

// The records of a used-space body as the backup wrote them: where each lies, its cluster and value.
struct Record {
  std::size_t at;
  win::DWORD cluster;
  win::DWORD value;
};

class DamagedBody {
 public:
  explicit DamagedBody(const Source& source) : DamagedBody(source, CardOf(source)) {}
  DamagedBody(const Source& source, Bytes card)
      : source_(source),
        card_(std::move(card)),
        body_(test_support::UsedSpaceBodyOf(card_, source.fatBits, source.start)) {
    const auto boot = std::span(card_).subspan(std::size_t{source.start} * kSector, kSector);
    volume_ = *ReadFatVolume(boot, source.fatBits, kSector);
    clusterBytes_ = volume_.sectorsPerCluster * kSector;
    for (std::size_t at = FirstRecordAt(card_, source.fatBits, source.start); at + 8 <= body_.size();
         at += 8 + clusterBytes_) {
      records_.push_back(
          {at, ClusterOfFatEntryOffset(source.fatBits, win::ReadLe32(body_, at)), win::ReadLe32(body_, at + 4)});
    }
  }

  UsedSpaceOutcome Check(const Bytes& body) const { return tarnlok::Check(body, ImageOf(source_), source_.sectors); }
  const Bytes& Body() const { return body_; }
  const Bytes& Card() const { return card_; }
  const FatVolume& Volume() const { return volume_; }
  std::size_t BootAt() const { return std::size_t{source_.start} * kSector; }
  // A record whose entry leads on to another cluster of its file.
  const Record& Chained() const {
    return *std::find_if(records_.begin(), records_.end(),
                         [this](const Record& r) { return r.value >= 2 && r.value <= volume_.LastCluster(); });
  }
  const Record& Last() const { return records_.back(); }
  const Record& Of(win::DWORD cluster) const {
    return *std::find_if(records_.begin(), records_.end(), [cluster](const Record& r) { return r.cluster == cluster; });
  }
  Bytes Without(const Record& record) const {
    Bytes cut = body_;
    const auto first = cut.begin() + static_cast<std::ptrdiff_t>(record.at);
    cut.erase(first, first + 8 + clusterBytes_);
    return cut;
  }
  // The records whose cluster no chain leads into: where each file and directory starts.
  std::vector<Record> ChainStarts() const {
    std::vector<Record> starts;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(starts), [this](const Record& r) {
      return std::none_of(records_.begin(), records_.end(), [&r](const Record& o) { return o.value == r.cluster; });
    });
    return starts;
  }
  // Without the record, and on FAT12 without the cluster's entry in the stored FAT too: the
  // chains stay sound, and only the directory entry that names the cluster is left to tell.
  Bytes Dropped(const Record& record) const {
    Bytes cut = Without(record);
    if (source_.fatBits == 12) WriteFatEntry(StoredFat12(cut), 12, record.cluster, 0);
    return cut;
  }
  // The card as a restore would lay it down without the record: its FAT entries cleared.
  Bytes CardWithout(const Record& record) const {
    Bytes card = card_;
    for (win::DWORD copy = 0; copy < volume_.fatCount; ++copy) {
      const std::size_t at = BootAt() + std::size_t{volume_.FirstFatSector() + copy * volume_.fatSectors} * kSector;
      WriteFatEntry(std::span(card).subspan(at, std::size_t{volume_.fatSectors} * kSector), source_.fatBits,
                    record.cluster, 0);
    }
    return card;
  }
  // The body whose FAT12 copy of the FAT gives cluster a new entry; the records stay as they were.
  Bytes WithStoredFat12Entry(win::DWORD cluster, win::DWORD value) const {
    Bytes changed = body_;
    WriteFatEntry(StoredFat12(changed), 12, cluster, value);
    return changed;
  }
  // The first cluster a root directory entry of that 11-byte name gives (FAT12 and FAT16).
  win::DWORD RootEntryCluster(const std::string& name) const {
    const std::size_t root =
        BootAt() + std::size_t{volume_.FirstFatSector() + volume_.fatCount * volume_.fatSectors} * kSector;
    for (std::size_t at = root; at < root + std::size_t{volume_.rootEntries} * 32; at += 32) {
      if (std::equal(name.begin(), name.end(), card_.begin() + static_cast<std::ptrdiff_t>(at)))
        return win::ReadLe16(card_, at + 26);
    }
    return 0;
  }
  Bytes WithValue(const Record& record, win::DWORD value) const {
    Bytes changed = body_;
    win::WriteLe32(changed, record.at + 4, value);
    return changed;
  }

 private:
  Source source_;
  Bytes card_;
  // A FAT12 body's copy of the FAT, after the boot sector, the sector of zeros (or the master
  // boot record's sectors) and the other reserved sectors.
  std::span<win::BYTE> StoredFat12(Bytes& body) const {
    const std::size_t sectors = (source_.start == 0 ? 1 : source_.start) + std::size_t{volume_.reservedSectors};
    return std::span(body).subspan(sectors * kSector, std::size_t{volume_.fatSectors} * kSector);
  }

  Bytes body_;
  FatVolume volume_;
  win::DWORD clusterBytes_ = 0;
  std::vector<Record> records_;
};

TEST(UsedSpaceVolume, ChainsNoSoundFatHoldsAreRefused) {
  for (const Source source : {Source{16, 131072, 63}, Source{32, 139264, 2048}}) {
    SCOPED_TRACE(source.fatBits);
    const DamagedBody damaged(source);
    ASSERT_EQ(damaged.Check(damaged.Body()), UsedSpaceOutcome::kRestored);
    const Record& chained = damaged.Chained();
    EXPECT_EQ(damaged.Check(damaged.Without(damaged.Of(chained.value))), UsedSpaceOutcome::kInvalidImage)
        << "a chain into a cluster whose record is gone";
    EXPECT_EQ(damaged.Check(damaged.WithValue(chained, damaged.Volume().LastCluster() + 1)),
              UsedSpaceOutcome::kInvalidImage)
        << "a chain past the last cluster";
    EXPECT_EQ(damaged.Check(damaged.WithValue(chained, source.fatBits == 16 ? 0xFFF0 : 0x0FFFFFF0)),
              UsedSpaceOutcome::kInvalidImage)
        << "a reserved value";
    const Record& other = damaged.Last();
    ASSERT_NE(other.cluster, chained.value);
    EXPECT_EQ(damaged.Check(damaged.WithValue(other, chained.value)), UsedSpaceOutcome::kInvalidImage)
        << "two chains into one cluster";
    EXPECT_EQ(damaged.Check(damaged.WithValue(chained, source.fatBits == 16 ? 0xFFF7 : 0x0FFFFFF7)),
              UsedSpaceOutcome::kRestored)
        << "a bad-cluster mark is no chain";
  }
}

TEST(UsedSpaceVolume, Fat32WithoutItsRootDirectoryIsRefused) {
  const DamagedBody damaged(Source{32, 139264, 2048});
  EXPECT_EQ(damaged.Check(damaged.Without(damaged.Of(2))), UsedSpaceOutcome::kInvalidImage);
}

TEST(UsedSpaceVolume, Fat12RecordsMustNameTheClustersItsFatUses) {
  const Source source{12, 2880, 0};
  const DamagedBody damaged(source);
  ASSERT_EQ(damaged.Check(damaged.Body()), UsedSpaceOutcome::kRestored);
  const Record& chained = damaged.Chained();
  EXPECT_EQ(damaged.Check(damaged.Without(damaged.Of(chained.value))), UsedSpaceOutcome::kInvalidImage)
      << "a cluster the FAT uses without its record";
  // The FAT copy itself: cluster 2's entry made a reserved value, then one past the last cluster.
  // Without a master boot record the body holds the boot sector, a sector of zeros, the other
  // reserved sectors, then the FAT.
  const std::size_t fatAt = (1 + std::size_t{damaged.Volume().reservedSectors}) * kSector;
  for (const win::DWORD value : {0xFF0U, damaged.Volume().LastCluster() + 1}) {
    Bytes changed = damaged.Body();
    std::span<win::BYTE> fat(changed.begin() + static_cast<std::ptrdiff_t>(fatAt),
                             damaged.Volume().fatSectors * kSector);
    WriteFatEntry(fat, 12, 2, value);
    EXPECT_EQ(damaged.Check(changed), UsedSpaceOutcome::kInvalidImage) << value;
  }
}

TEST(UsedSpaceVolume, AFileOrFolderWhoseFirstClusterHasNoRecordIsRefused) {
  for (const Source source : {Source{12, 2880, 0}, Source{16, 131072, 63}, Source{32, 139264, 2048}}) {
    SCOPED_TRACE(source.fatBits);
    const DamagedBody damaged(source);
    ASSERT_EQ(damaged.Check(damaged.Body()), UsedSpaceOutcome::kRestored);
    const win::DWORD rootCluster = source.fatBits == 32 ? BootField32(damaged.Card(), source.start, 44) : 0;
    std::vector<Record> starts = damaged.ChainStarts();
    std::erase_if(starts, [rootCluster](const Record& r) { return r.cluster == rootCluster; });
    // The 14 files of the tree that hold data, and its 3 folders.
    ASSERT_EQ(starts.size(), 17u);
    for (const Record& start : starts) {
      EXPECT_EQ(damaged.Check(damaged.Dropped(start)), UsedSpaceOutcome::kInvalidImage) << "cluster " << start.cluster;
    }
    // What the restore would have laid down is a volume fsck.fat refuses.
    const auto fsck = test_support::CheckVolume(damaged.CardWithout(starts.front()), source.start);
    EXPECT_NE(fsck.status, 0) << fsck.output;
  }
}

TEST(UsedSpaceVolume, Fat12DirectoriesAreReadAlongTheStoredFatsChains) {
  const Source source{12, 2880, 0};
  const DamagedBody damaged(source);
  const win::DWORD folder = damaged.RootEntryCluster("DCIM       ");
  ASSERT_GE(folder, 2u);
  // The stored FAT, which the volume gets, leads on from the folder's only cluster into a file's
  // first cluster; its records still end the folder there. That cluster, read as the folder's,
  // first holds no entries, then one naming a file that starts in a free cluster.
  const Record& file = damaged.Of(damaged.RootEntryCluster("AUTPRINTMRK"));
  ASSERT_NE(file.cluster, folder);
  const win::DWORD freeCluster = damaged.Volume().LastCluster();
  ASSERT_NE(damaged.Last().cluster, freeCluster);
  Bytes body = damaged.WithStoredFat12Entry(folder, file.cluster);
  const std::size_t slot = file.at + kClusterRecordSize;
  std::fill_n(body.begin() + static_cast<std::ptrdiff_t>(slot), kSector, win::BYTE{0});
  ASSERT_EQ(damaged.Check(body), UsedSpaceOutcome::kRestored) << "its chains are sound";
  std::copy_n("LOST    JPG", 11, body.begin() + static_cast<std::ptrdiff_t>(slot));
  win::WriteLe16(body, slot + 26, static_cast<win::WORD>(freeCluster));
  EXPECT_EQ(damaged.Check(body), UsedSpaceOutcome::kInvalidImage);
}

TEST(UsedSpaceVolume, AFat12VolumeGrownToFat16IsHeldToItsDirectoriesToo) {
  const Source source{12, 32768, 63};
  const DamagedBody damaged(source);
  const auto checkOnto = [&](const Bytes& body) { return tarnlok::Check(body, ImageOf(source), 131072); };
  ASSERT_EQ(checkOnto(damaged.Body()), UsedSpaceOutcome::kRestored);
  // The stored FAT is dropped as the volume grows: the records alone make the chains.
  EXPECT_EQ(checkOnto(damaged.Without(damaged.ChainStarts().back())), UsedSpaceOutcome::kInvalidImage);
}

TEST(UsedSpaceVolume, DeletedEntriesLabelsAndEmptyFilesNameNoClusterToHold) {
  for (const Source source : {Source{12, 2880, 0}, Source{16, 131072, 63}, Source{32, 139264, 2048}}) {
    SCOPED_TRACE(source.fatBits);
    Bytes original = CardOf(source);
    // A deleted entry keeps its first cluster, which is free and so has no record.
    test_support::DeleteFromVolume(original, source.start, "DCIM/100KESTR/IMG_1003.JPG");
    test_support::DeleteFromVolume(original, source.start, "AUTPRINT.MRK");
    Bytes card = UsedCard(source.sectors);
    ASSERT_EQ(Restore(test_support::UsedSpaceBodyOf(original, source.fatBits, source.start), ImageOf(source), card),
              UsedSpaceOutcome::kRestored);
    ExpectSoundVolumeWithTheFiles(card, source.start, original);
  }
}

TEST(UsedSpaceVolume, BootSectorsTheFileSystemRefusesAreRefused) {
  for (const Source source : {Source{12, 2880, 0}, Source{16, 131072, 63}, Source{32, 139264, 2048}}) {
    SCOPED_TRACE(source.fatBits);
    const DamagedBody damaged(source);
    const std::size_t boot = damaged.BootAt();
    const auto withByte = [&](std::size_t at, win::BYTE value) {
      Bytes changed = damaged.Body();
      changed[boot + at] = value;
      return damaged.Check(changed);
    };
    EXPECT_EQ(withByte(21, 0x00), UsedSpaceOutcome::kInvalidImage) << "media byte 0";
    EXPECT_EQ(withByte(21, 0xF7), UsedSpaceOutcome::kInvalidImage) << "media byte F7";
    EXPECT_EQ(withByte(21, 0xF0), UsedSpaceOutcome::kRestored) << "media byte F0";
    Bytes smallFat = damaged.Body();
    const std::size_t fatSizeAt = boot + (source.fatBits == 32 ? 36 : 22);
    win::WriteLe16(smallFat, fatSizeAt, static_cast<win::WORD>(damaged.Volume().fatSectors / 2));
    EXPECT_EQ(damaged.Check(smallFat), UsedSpaceOutcome::kInvalidImage) << "a FAT too small for its clusters";
  }
}

}  // namespace
}  // namespace tarnlok
