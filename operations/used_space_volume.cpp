#include "operations/used_space_volume.h"

#include "device/file_system_type.h"
#include "operations/directory_start_check.h"
#include "operations/fat_chain_check.h"
#include "operations/fat_volume_layout.h"
#include "operations/fmb_image.h"
#include "platform/win/layouts/byte_order.h"
#include "platform/win/layouts/fat_boot_sector_layout.h"
#include "platform/win/layouts/fat_directory_entry_layout.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarnlok {
namespace {

// A card grows the volume only when it has more than this many bytes beyond the stored volume.
constexpr win::DWORD kGrowthMarginBytes = 1000000;

// First partition entry of the master boot record.
constexpr std::size_t kPartitionType = win::partition_table::EntryOffset(0) + win::partition_table::kType;
constexpr std::size_t kPartitionStart = win::partition_table::EntryOffset(0) + win::partition_table::kFirstSector;
constexpr std::size_t kPartitionLength = win::partition_table::EntryOffset(0) + win::partition_table::kSectorCount;
constexpr win::BYTE kPartitionFat12 = 0x01;
constexpr win::BYTE kPartitionFat16Small = 0x04;
constexpr win::BYTE kPartitionFat16 = 0x06;

namespace bpb = win::bpb;
namespace fs_info = win::fs_info;

constexpr win::DWORD kCopyChunkSectors = 64;

// FAT12 marks (reserved, bad and end of chain, 0xFF0 up) keep their meaning as FAT16 marks.
win::DWORD Fat12ToFat16Entry(win::DWORD value) { return value >= 0xFF0 ? (value | 0xF000) : value; }

bool PartitionStartsAt(std::span<const win::BYTE> mbr, win::DWORD volumeStart) {
  return win::TryRead32(mbr, kPartitionStart, win::Endian::Little) == volumeStart;
}

bool IsFatPartitionType(win::BYTE type) {
  return type == kPartitionFat12 || type == kPartitionFat16Small || type == kPartitionFat16;
}

// What the file system's own checkers refuse in a boot sector that still describes a volume: a
// media byte no FAT volume has (0xF0, 0xF8 to 0xFF), or a FAT with no entry for some clusters.
bool BootSectorSound(const FatVolume& volume, std::span<const win::BYTE> boot) {
  const win::BYTE media = win::ReadU8(boot, bpb::kMedia);
  const win::DWORD clusters = (volume.totalSectors - volume.FirstDataSector()) / volume.sectorsPerCluster;
  return tarnlok::IsMediaByte(media) && clusters <= volume.clusterCount;
}

class UsedSpaceWalk {
 public:
  UsedSpaceWalk(ImageSource& source, SectorSink* sink, const UsedSpaceImage& image, win::DWORD cardSectors,
                const UsedSpaceProgress& progress)
      : source_(source), sink_(sink), image_(image), cardSectors_(cardSectors), progress_(progress) {}

  UsedSpaceOutcome Run();

 private:
  UsedSpaceOutcome ReadSystemStart(std::vector<win::BYTE>& mbr, std::vector<win::BYTE>& boot);
  UsedSpaceOutcome WriteReservedArea(const std::vector<win::BYTE>& boot);
  UsedSpaceOutcome WriteFat12Copies();
  UsedSpaceOutcome WriteClusters();
  // The chains the volume gets: the records' own on FAT16 and FAT32, the stored FAT's on FAT12,
  // whose records must then name exactly the clusters that FAT uses.
  bool ChainsSound(FatChainCheck& records);
  // The chains the volume gets, once found sound, reach every file and directory its
  // directories name: the directories are read back from where the image holds them.
  bool DirectoriesSound(const FatChainCheck& records);
  // Fills bytes from the given place of the body, counted from where the walk began.
  bool ReadBodyAt(win::ULONGLONG at, std::span<win::BYTE> bytes);
  win::ULONGLONG BodyPosition() const { return bodyBytes_ - source_.Remaining(); }
  UsedSpaceOutcome WriteFsInfo();
  void GrowPartition(std::vector<win::BYTE>& mbr) const;

  bool Read(std::span<win::BYTE> bytes) { return source_.Read(bytes); }
  // The header's sizes are the image's word only: a buffer is sized from them once the image
  // is known to hold that many bytes, so a crafted image cannot ask for more memory than it has.
  bool Holds(win::ULONGLONG sectors) const { return source_.Remaining() / bytesPerSector_ >= sectors; }
  bool Write(win::DWORD volumeSector, std::span<const win::BYTE> data) {
    return sink_ == nullptr || sink_->Write(image_.volumeStart + volumeSector, data);
  }
  UsedSpaceOutcome CopySectors(win::DWORD cardSector, win::DWORD count);
  UsedSpaceOutcome ZeroSectors(win::DWORD volumeSector, win::DWORD count);
  void Advance(win::DWORD units) {
    done_ += units;
    if (progress_) progress_(done_, total_);
  }

  ImageSource& source_;
  SectorSink* sink_;
  UsedSpaceImage image_;
  win::DWORD cardSectors_;
  const UsedSpaceProgress& progress_;
  win::DWORD bytesPerSector_ = 0;
  win::ULONGLONG bodyBytes_ = 0;  // from where the walk began to the image's end
  win::ULONGLONG rootAt_ = 0;  // where the body holds FAT12 and FAT16's root directory
  win::ULONGLONG recordsAt_ = 0;  // where the body's first cluster record lies
  FatVolume stored_;
  FatVolume volume_;
  bool grown_ = false;
  std::vector<win::BYTE> reserved_;
  win::DWORD usedClusters_ = 0;
  std::optional<FatChainCheck> fat12Chains_;
  win::DWORD done_ = 0;
  win::DWORD total_ = 0;
};

// Rebuilds FAT16 and FAT32 FATs one sector at a time; entries come in rising order.
class FatRebuild {
 public:
  FatRebuild(const FatVolume& volume, win::BYTE media,
             std::function<bool(win::DWORD, std::span<const win::BYTE>)> write)
      : volume_(volume), sector_(volume.bytesPerSector, 0), write_(std::move(write)) {
    const bool fat32 = volume.fatBits == 32;
    Put(0, fat32 ? 0x0FFFFF00U | media : 0xFF00U | media);
    Put(1, fat32 ? 0x0FFFFFFFU : 0xFFFFU);
  }

  bool Put(win::DWORD cluster, win::DWORD value) {
    const win::DWORD perSector = volume_.bytesPerSector / (volume_.fatBits / 8);
    if (cluster / perSector != index_) {
      if (!Flush()) return false;
      std::fill(sector_.begin(), sector_.end(), 0);
      index_ = cluster / perSector;
    }
    WriteFatEntry(sector_, volume_.fatBits, cluster % perSector, value);
    return true;
  }

  // Writes the sector in hand into every FAT copy.
  bool Flush() {
    for (win::DWORD copy = 0; copy < volume_.fatCount; ++copy) {
      if (!write_(volume_.FirstFatSector() + copy * volume_.fatSectors + index_, sector_)) return false;
    }
    return true;
  }

 private:
  const FatVolume& volume_;
  std::vector<win::BYTE> sector_;
  win::DWORD index_ = 0;
  std::function<bool(win::DWORD, std::span<const win::BYTE>)> write_;
};

UsedSpaceOutcome UsedSpaceWalk::CopySectors(win::DWORD cardSector, win::DWORD count) {
  if (sink_ == nullptr) {
    return source_.Skip(win::ULONGLONG{count} * bytesPerSector_) ? UsedSpaceOutcome::kRestored
                                                                 : UsedSpaceOutcome::kTruncatedImage;
  }
  std::vector<win::BYTE> chunk(std::size_t{kCopyChunkSectors} * bytesPerSector_);
  for (win::DWORD done = 0; done < count;) {
    const win::DWORD sectors = std::min(kCopyChunkSectors, count - done);
    const auto part = std::span(chunk).first(std::size_t{sectors} * bytesPerSector_);
    if (!Read(part)) return UsedSpaceOutcome::kTruncatedImage;
    if (!sink_->Write(cardSector + done, part)) return UsedSpaceOutcome::kWriteFailed;
    done += sectors;
    Advance(sectors);
  }
  return UsedSpaceOutcome::kRestored;
}

UsedSpaceOutcome UsedSpaceWalk::ZeroSectors(win::DWORD volumeSector, win::DWORD count) {
  const std::vector<win::BYTE> zeros(std::size_t{kCopyChunkSectors} * bytesPerSector_, 0);
  for (win::DWORD done = 0; done < count;) {
    const win::DWORD sectors = std::min(kCopyChunkSectors, count - done);
    if (!Write(volumeSector + done, std::span(zeros).first(std::size_t{sectors} * bytesPerSector_)))
      return UsedSpaceOutcome::kWriteFailed;
    done += sectors;
    Advance(sectors);
  }
  return UsedSpaceOutcome::kRestored;
}

UsedSpaceOutcome UsedSpaceWalk::ReadSystemStart(std::vector<win::BYTE>& mbr, std::vector<win::BYTE>& boot) {
  if (image_.hasMbr) {
    if (!Read(mbr)) return UsedSpaceOutcome::kTruncatedImage;
    if (!PartitionStartsAt(mbr, image_.volumeStart)) return UsedSpaceOutcome::kInvalidImage;
    // The sectors between the master boot record and the volume go back as they were.
    if (const auto outcome = CopySectors(1, image_.volumeStart - 1); outcome != UsedSpaceOutcome::kRestored)
      return outcome;
    if (!Read(boot)) return UsedSpaceOutcome::kTruncatedImage;
    return UsedSpaceOutcome::kRestored;
  }
  // Without a master boot record the boot sector is followed by one sector of zeros.
  if (!Read(boot) || !source_.Skip(bytesPerSector_)) return UsedSpaceOutcome::kTruncatedImage;
  return UsedSpaceOutcome::kRestored;
}

void UsedSpaceWalk::GrowPartition(std::vector<win::BYTE>& mbr) const {
  win::WriteLe32(mbr, kPartitionLength, volume_.totalSectors);
  if (!IsFatPartitionType(win::ReadU8(mbr, kPartitionType))) return;
  const win::BYTE type = volume_.fatBits == 12            ? kPartitionFat12
                         : volume_.totalSectors <= 0xFFFF ? kPartitionFat16Small
                                                          : kPartitionFat16;
  win::WriteU8(mbr, kPartitionType, type);
}

UsedSpaceOutcome UsedSpaceWalk::WriteReservedArea(const std::vector<win::BYTE>& boot) {
  if (!Holds(volume_.reservedSectors - 1)) return UsedSpaceOutcome::kTruncatedImage;
  reserved_.assign(std::size_t{volume_.reservedSectors} * bytesPerSector_, 0);
  std::copy(boot.begin(), boot.end(), reserved_.begin());
  if (!Read(std::span(reserved_).subspan(bytesPerSector_))) return UsedSpaceOutcome::kTruncatedImage;
  if (volume_.fatBits == 32) {
    const win::DWORD backup = win::ReadLe16(boot, bpb::kBackupBootSector);
    if (backup != 0 && backup < volume_.reservedSectors) {
      std::copy(boot.begin(), boot.end(), reserved_.begin() + std::size_t{backup} * bytesPerSector_);
    }
  }
  if (!Write(0, reserved_)) return UsedSpaceOutcome::kWriteFailed;
  Advance(volume_.reservedSectors);
  return UsedSpaceOutcome::kRestored;
}

UsedSpaceOutcome UsedSpaceWalk::WriteFat12Copies() {
  if (!Holds(stored_.fatSectors)) return UsedSpaceOutcome::kTruncatedImage;
  std::vector<win::BYTE> fat(std::size_t{stored_.fatSectors} * bytesPerSector_, 0);
  if (!Read(fat)) return UsedSpaceOutcome::kTruncatedImage;
  fat12Chains_.emplace(12, stored_.LastCluster());
  for (win::DWORD cluster = 2; cluster <= stored_.LastCluster(); ++cluster) {
    const win::DWORD value = ReadFatEntry(fat, 12, cluster).value_or(0);
    if (value != 0 && !fat12Chains_->Add(cluster, value)) return UsedSpaceOutcome::kInvalidImage;
  }
  // Entries past the stored volume's last cluster name clusters the grown volume really has.
  for (win::DWORD cluster = stored_.LastCluster() + 1; grown_ && ReadFatEntry(fat, 12, cluster); ++cluster) {
    WriteFatEntry(fat, 12, cluster, 0);
  }
  fat.resize(std::size_t{volume_.fatSectors} * bytesPerSector_, 0);
  for (win::DWORD copy = 0; copy < volume_.fatCount; ++copy) {
    if (!Write(volume_.FirstFatSector() + copy * volume_.fatSectors, fat)) return UsedSpaceOutcome::kWriteFailed;
  }
  return UsedSpaceOutcome::kRestored;
}

UsedSpaceOutcome UsedSpaceWalk::WriteClusters() {
  const int storedBits = stored_.fatBits;
  const bool rebuild = volume_.fatBits != 12;
  FatRebuild fat(volume_, win::ReadU8(reserved_, bpb::kMedia),
                 [this](win::DWORD sector, std::span<const win::BYTE> data) { return Write(sector, data); });
  const win::ULONGLONG storedFatBytes = win::ULONGLONG{stored_.fatSectors} * bytesPerSector_;
  const win::DWORD clusterBytes = stored_.sectorsPerCluster * bytesPerSector_;
  std::vector<win::BYTE> data(clusterBytes);
  FatChainCheck records(storedBits, stored_.LastCluster());
  win::DWORD lastOffset = 0;
  recordsAt_ = BodyPosition();
  for (;;) {
    if (source_.Remaining() == 0) break;
    ClusterRecordBytes bytes{};
    if (!Read(bytes)) return UsedSpaceOutcome::kTruncatedImage;
    const auto [offset, value] = *ReadClusterRecord(bytes);
    // A record of zeros ends the list: records behind it would be left off the volume.
    if (offset == 0 || value == 0) {
      if (source_.Remaining() != 0) return UsedSpaceOutcome::kInvalidImage;
      break;
    }
    // Records come in FAT order, each at the first byte of a whole entry of the stored FAT.
    const win::DWORD cluster = ClusterOfFatEntryOffset(storedBits, offset);
    const bool wholeEntry = FatEntryOffset(storedBits, cluster) == offset;
    const win::ULONGLONG entryEnd = offset + win::ULONGLONG{storedBits == 12 ? 2U : storedBits / 8U};
    if (offset <= lastOffset || !wholeEntry || cluster < 2 || entryEnd > storedFatBytes) {
      return UsedSpaceOutcome::kInvalidImage;
    }
    if ((storedBits == 12 && value > 0xFFF) || (storedBits == 16 && value > 0xFFFF)) {
      return UsedSpaceOutcome::kInvalidImage;
    }
    lastOffset = offset;
    // An entry past the last cluster has no cluster on the volume: its data is passed over.
    if (cluster > stored_.LastCluster()) {
      if (!source_.Skip(clusterBytes)) return UsedSpaceOutcome::kTruncatedImage;
      continue;
    }
    if (!records.Add(cluster, value)) return UsedSpaceOutcome::kInvalidImage;
    if (sink_ == nullptr) {
      if (!source_.Skip(clusterBytes)) return UsedSpaceOutcome::kTruncatedImage;
    } else {
      if (!Read(data)) return UsedSpaceOutcome::kTruncatedImage;
      if (!Write(volume_.ClusterSector(cluster), data)) return UsedSpaceOutcome::kWriteFailed;
    }
    if (rebuild && !fat.Put(cluster, storedBits == 12 ? Fat12ToFat16Entry(value) : value)) {
      return UsedSpaceOutcome::kWriteFailed;
    }
    ++usedClusters_;
    Advance(1);
  }
  if (!ChainsSound(records) || !DirectoriesSound(records)) return UsedSpaceOutcome::kInvalidImage;
  if (rebuild && !fat.Flush()) return UsedSpaceOutcome::kWriteFailed;
  return UsedSpaceOutcome::kRestored;
}

bool UsedSpaceWalk::ChainsSound(FatChainCheck& records) {
  if (fat12Chains_ && volume_.fatBits == 12) {
    return fat12Chains_->ChainsSound() && fat12Chains_->UsedClusters() == records.UsedClusters();
  }
  if (!records.ChainsSound()) return false;
  if (stored_.fatBits != 32) return true;
  // FAT32's root directory is a chain of clusters too, and must be among them.
  const auto& used = records.UsedClusters();
  return std::binary_search(used.begin(), used.end(), win::ReadLe32(reserved_, bpb::kRootCluster));
}

bool UsedSpaceWalk::DirectoriesSound(const FatChainCheck& records) {
  const bool fat32 = stored_.fatBits == 32;
  // The stored root may end with a sector of the first cluster: only the entries count.
  std::vector<win::BYTE> root(fat32 ? 0 : std::size_t{stored_.rootEntries} * win::dir_entry::kSize);
  if (!fat32 && !ReadBodyAt(rootAt_, root)) return false;
  // On FAT12 kept as FAT12 the stored FAT's chains are the volume's; they use the records' clusters.
  const FatChainCheck& chains = fat12Chains_ && volume_.fatBits == 12 ? *fat12Chains_ : records;
  const win::DWORD clusterBytes = stored_.sectorsPerCluster * bytesPerSector_;
  const StoredDirectories directories{chains, fat32, root, fat32 ? win::ReadLe32(reserved_, bpb::kRootCluster) : 0,
                                      clusterBytes};
  return EntriesStartInUsedClusters(directories, [&](std::size_t index, std::span<win::BYTE> bytes) {
    const win::ULONGLONG record = recordsAt_ + index * (win::ULONGLONG{kClusterRecordSize} + clusterBytes);
    return ReadBodyAt(record + kClusterRecordSize, bytes);
  });
}

bool UsedSpaceWalk::ReadBodyAt(win::ULONGLONG at, std::span<win::BYTE> bytes) {
  if (at < BodyPosition()) {
    if (!source_.Rewind()) return false;
    // The source may have begun before the walk did.
    if (source_.Remaining() < bodyBytes_ || !source_.Skip(source_.Remaining() - bodyBytes_)) return false;
  }
  return source_.Skip(at - BodyPosition()) && Read(bytes);
}

UsedSpaceOutcome UsedSpaceWalk::WriteFsInfo() {
  const win::DWORD fsInfo = win::ReadLe16(reserved_, bpb::kFsInfoSector);
  const win::DWORD backup = win::ReadLe16(reserved_, bpb::kBackupBootSector);
  const auto sectorAt = [this](win::DWORD index) {
    return std::span(reserved_).subspan(std::size_t{index} * bytesPerSector_, bytesPerSector_);
  };
  const auto isFsInfo = [&](win::DWORD index) {
    if (index == 0 || index >= volume_.reservedSectors) return false;
    const auto sector = sectorAt(index);
    return win::ReadLe32(sector, fs_info::kLeadSignatureAt) == fs_info::kLeadSignature &&
           win::ReadLe32(sector, fs_info::kStructSignatureAt) == fs_info::kStructSignature;
  };
  for (const win::DWORD index : {fsInfo, backup != 0 ? backup + 1 : 0}) {
    if (!isFsInfo(index)) continue;
    const auto sector = sectorAt(index);
    win::WriteLe32(sector, fs_info::kFreeCount, volume_.clusterCount - std::min(usedClusters_, volume_.clusterCount));
    win::WriteLe32(sector, fs_info::kNextFree, fs_info::kUnknown);
    if (!Write(index, sector)) return UsedSpaceOutcome::kWriteFailed;
  }
  return UsedSpaceOutcome::kRestored;
}

UsedSpaceOutcome UsedSpaceWalk::Run() {
  bytesPerSector_ = image_.bytesPerSector;
  bodyBytes_ = source_.Remaining();
  const int fatBits = FatBitsOfFileSystem(image_.fileSystem);
  if (!UsedSpaceImageFits(image_, cardSectors_)) return UsedSpaceOutcome::kInvalidImage;
  std::vector<win::BYTE> mbr(bytesPerSector_);
  std::vector<win::BYTE> boot(bytesPerSector_);
  if (const auto outcome = ReadSystemStart(mbr, boot); outcome != UsedSpaceOutcome::kRestored) return outcome;

  const auto stored = StoredUsedSpaceVolume(image_, mbr, boot, cardSectors_);
  if (!stored) return UsedSpaceOutcome::kInvalidImage;
  stored_ = *stored;
  const win::DWORD room = cardSectors_ - image_.volumeStart;
  grown_ = room - stored_.totalSectors > kGrowthMarginBytes / bytesPerSector_;
  volume_ = grown_ ? GrowFatLayout(stored_, room) : stored_;
  grown_ = volume_.totalSectors != stored_.totalSectors;
  if (grown_) ApplyLayoutToBootSector(volume_, boot);

  const win::DWORD rootSectors = fatBits == 32 ? 0 : StoredRootSectors(stored_.rootEntries, bytesPerSector_);
  if (win::ULONGLONG{volume_.RootSector()} + rootSectors > volume_.totalSectors) return UsedSpaceOutcome::kInvalidImage;
  total_ = volume_.reservedSectors + volume_.fatCount * volume_.fatSectors + rootSectors +
           image_.usedSectors / stored_.sectorsPerCluster;

  if (image_.hasMbr) {
    if (grown_) GrowPartition(mbr);
    if (sink_ != nullptr && !sink_->Write(0, mbr)) return UsedSpaceOutcome::kWriteFailed;
  }
  if (const auto outcome = WriteReservedArea(boot); outcome != UsedSpaceOutcome::kRestored) return outcome;
  // The whole FAT area starts empty: sectors the records do not reach hold no stale chains.
  if (const auto outcome = ZeroSectors(volume_.FirstFatSector(), volume_.fatCount * volume_.fatSectors);
      outcome != UsedSpaceOutcome::kRestored)
    return outcome;
  if (fatBits == 12) {
    const auto outcome = volume_.fatBits == 12 ? WriteFat12Copies()
                         : source_.Skip(win::ULONGLONG{stored_.fatSectors} * bytesPerSector_)
                             ? UsedSpaceOutcome::kRestored
                             : UsedSpaceOutcome::kTruncatedImage;
    if (outcome != UsedSpaceOutcome::kRestored) return outcome;
  }
  rootAt_ = BodyPosition();
  if (const auto outcome = CopySectors(image_.volumeStart + volume_.RootSector(), rootSectors);
      outcome != UsedSpaceOutcome::kRestored)
    return outcome;
  if (const auto outcome = WriteClusters(); outcome != UsedSpaceOutcome::kRestored) return outcome;
  return fatBits == 32 && grown_ ? WriteFsInfo() : UsedSpaceOutcome::kRestored;
}

}  // namespace

win::DWORD StoredRootSectors(win::DWORD rootEntries, win::DWORD bytesPerSector) {
  return rootEntries * 32 / bytesPerSector + (rootEntries % bytesPerSector != 0 ? 1 : 0);
}

bool UsedSpaceImageFits(const UsedSpaceImage& image, win::DWORD cardSectors) {
  const win::DWORD bytesPerSector = image.bytesPerSector;
  if (FatBitsOfFileSystem(image.fileSystem) == 0 || bytesPerSector < 512 || bytesPerSector > 4096 ||
      (bytesPerSector & (bytesPerSector - 1)) != 0)
    return false;
  return image.hasMbr ? image.volumeStart != 0 && image.volumeStart < cardSectors : image.volumeStart == 0;
}

std::optional<FatVolume> StoredUsedSpaceVolume(const UsedSpaceImage& image, std::span<const win::BYTE> mbr,
                                               std::span<const win::BYTE> boot, win::DWORD cardSectors) {
  if (!UsedSpaceImageFits(image, cardSectors) || (image.hasMbr && !PartitionStartsAt(mbr, image.volumeStart)))
    return std::nullopt;
  const auto volume = ReadFatVolume(boot, FatBitsOfFileSystem(image.fileSystem), image.bytesPerSector);
  if (!volume || win::ULONGLONG{image.volumeStart} + volume->totalSectors > cardSectors ||
      !BootSectorSound(*volume, boot))
    return std::nullopt;
  return volume;
}

UsedSpaceOutcome RestoreUsedSpaceVolume(ImageSource& source, SectorSink* sink, const UsedSpaceImage& image,
                                        win::DWORD cardSectors, const UsedSpaceProgress& progress) {
  return UsedSpaceWalk(source, sink, image, cardSectors, progress).Run();
}

}  // namespace tarnlok
