#include "operations/card_write_run.h"

#include "device/card_reads.h"
#include "device/card_sector_road.h"
#include "device/flash_blocks.h"
#include "device/reader_commands.h"
#include "operations/fmb_image.h"
#include "operations/smartmedia_placement.h"
#include "platform/win/layouts/byte_order.h"
#include "strings/string_ids.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace tarnlok {
namespace {

constexpr win::DWORD kSectorBytes = 512;
constexpr std::size_t kSmAddressWord = 6;

// Passes over a block's data the card does not get; false when the image ends first.
bool SkipData(ImageSource& image, bool hasData, win::DWORD bytes) { return !hasData || image.Skip(bytes); }

// An image holds a 512-byte read of every page of a block. On cards of 256-byte pages such a
// read is the page and the one after it, so the block's own data is the first half of each
// read: written whole, the block would run over into the next one.
std::span<const win::BYTE> SmartMediaBlockData(std::span<const win::BYTE> reads, win::DWORD pageBytes,
                                               std::vector<win::BYTE>& packed) {
  if (pageBytes == kSectorBytes) return reads;
  const std::size_t pages = reads.size() / kSectorBytes;
  packed.resize(pages * pageBytes);
  for (std::size_t page = 0; page < pages; ++page) {
    const auto read = reads.subspan(page * kSectorBytes, pageBytes);
    std::copy(read.begin(), read.end(), packed.begin() + static_cast<std::ptrdiff_t>(page * pageBytes));
  }
  return packed;
}

// One logical block of the image on its way to a physical block of the new card.
struct BlockToPlace {
  win::WORD logical = 0;
  bool infoBlock = false;
  win::WORD addressWord = 0;  // the image's address field, which the card must give back
  std::span<const win::BYTE> data;
};

enum class Placed { kYes, kNo, kStopped };

// Writes a block into an erased physical block and reads its address back; a block whose write
// or address did not take is marked bad, so the card never maps it, and the data stay unplaced.
class SmartMediaPlacer {
 public:
  SmartMediaPlacer(const FlashCard& card, RunHooks& hooks, win::DWORD redundantBytes)
      : card_(card),
        hooks_(hooks),
        redundantBytes_(redundantBytes),
        readBack_(std::max<std::size_t>(redundantBytes, kFlashReadBuffer)) {}

  // Erases the block; one that will not erase keeps what it held and is marked bad (kNo).
  Placed Erase(win::DWORD page) {
    bool erased = false;
    if (!hooks_.Step(kStringEraseFailed, [&] { return erased = EraseSmartMediaBlock(card_, page); }))
      return Placed::kStopped;
    if (erased) return Placed::kYes;
    if (!hooks_.Step(kStringWriteFailed, [&] { return MarkSmartMediaBlockBad(card_, page); })) return Placed::kStopped;
    return Placed::kNo;
  }

  Placed EraseAndPlace(win::DWORD page, const BlockToPlace& block) {
    const Placed erased = Erase(page);
    return erased == Placed::kYes ? Place(page, block) : erased;
  }

 private:
  Placed Place(win::DWORD page, const BlockToPlace& block) {
    bool written = false;
    if (!hooks_.Step(kStringWriteFailed, [&] {
          return written = WriteSmartMediaBlock(card_, page, block.logical, block.infoBlock, block.data);
        }))
      return Placed::kStopped;
    if (!hooks_.Step(kStringRedundantUnreadable, [&] {
          std::fill(readBack_.begin(), readBack_.end(), 0);
          return ReadRedundantData(card_.handle, *card_.entry, page, static_cast<win::WORD>(redundantBytes_),
                                   readBack_);
        }))
      return Placed::kStopped;
    ReadSmartMediaPage(card_.handle, *card_.entry, page, firstPage_);
    if (written && win::ReadBe16(readBack_, kSmAddressWord) == block.addressWord) return Placed::kYes;
    if (!hooks_.Step(kStringWriteFailed, [&] { return MarkSmartMediaBlockBad(card_, page); })) return Placed::kStopped;
    return Placed::kNo;
  }

  const FlashCard& card_;
  RunHooks& hooks_;
  win::DWORD redundantBytes_;
  std::vector<win::BYTE> readBack_;
  std::array<win::BYTE, kSectorBytes> firstPage_{};
};

// A used block of a Memory Stick image on its way to a block of the new stick.
struct StickData {
  win::WORD logical = 0;
  std::vector<win::BYTE> data;
};

// Offers each block of the new stick in turn: its own boot blocks stay as they are and its bad
// blocks are passed over, never erased; any other block takes the data waiting (erased, then
// written) or is erased. A block that will not erase or take the data is marked bad, so the
// stick never maps what it kept, and the data wait for the next block.
class StickPlacer {
 public:
  StickPlacer(const FlashCard& card, RunHooks& hooks) : card_(card), hooks_(hooks) {}

  Placed Offer(win::DWORD block, const StickData* data) {
    const auto number = static_cast<win::WORD>(block);
    std::array<win::BYTE, kFlashReadBuffer> reply{};
    if (!hooks_.Step(kStringExtraDataUnreadable, [&] {
          reply.fill(0);
          return ReadExtraData(card_.handle, *card_.entry, number, reply);
        }))
      return Placed::kStopped;
    const FlashBlock own = ClassifyMemoryStickBlock(std::span(reply).first<kMemoryStickExtraBytes>());
    if (own.role == FlashBlockRole::kSystem || own.role == FlashBlockRole::kBad) return Placed::kNo;
    const win::WORD logical = data != nullptr ? data->logical : kUnusedLogicalBlock;
    bool done = false;
    if (!hooks_.Step(kStringEraseFailed, [&] {
          return done = EraseMemoryStickBlock(card_, block, logical, data != nullptr ? kEraseUsedBlock : 0);
        }))
      return Placed::kStopped;
    if (done && data != nullptr) {
      if (!hooks_.BeforeWrite()) return Placed::kStopped;
      if (!hooks_.Step(kStringWriteFailed,
                       [&] { return done = WriteMemoryStickBlock(card_, block, data->logical, data->data); }))
        return Placed::kStopped;
    }
    if (done) return data != nullptr ? Placed::kYes : Placed::kNo;
    if (!hooks_.Step(kStringWriteFailed, [&] { return MarkMemoryStickBlockBad(card_, block); }))
      return Placed::kStopped;
    return Placed::kNo;
  }

 private:
  const FlashCard& card_;
  RunHooks& hooks_;
};

// Walks blockCount block records of a raw flash image (the head: extra or redundant data; then
// the block's data where the layout has some) without writing, handing each head to visit;
// false when the image ends first.
bool WalkFlashBody(ImageSource& image, std::span<win::BYTE> head, bool memoryStick, FlashImageLayout layout,
                   win::DWORD blockCount, win::DWORD blockBytes,
                   const std::function<void(std::span<const win::BYTE>, bool)>& visit) {
  for (win::DWORD block = 0; block < blockCount; ++block) {
    if (!image.Read(head)) return false;
    const bool hasData = layout == FlashImageLayout::kEveryBlockInFull ||
                         (memoryStick ? MemoryStickBlockHasData(head) : SmartMediaBlockHasData(head));
    visit(head, hasData);
    if (!SkipData(image, hasData, blockBytes)) return false;
  }
  return true;
}

// What the image says of each block; a block without data carries nothing. Nullopt when the
// image ends first.
std::optional<std::vector<FlashBlock>> ReadSmartMediaRoles(ImageSource& image, FlashImageLayout layout,
                                                           win::DWORD blockCount, win::DWORD blockBytes,
                                                           win::DWORD redundantBytes) {
  std::vector<win::BYTE> redundant(redundantBytes);
  std::vector<FlashBlock> roles;
  roles.reserve(blockCount);
  const bool whole = WalkFlashBody(image, redundant, false, layout, blockCount, blockBytes,
                                   [&](std::span<const win::BYTE> head, bool hasData) {
                                     roles.push_back(hasData ? ClassifySmartMediaBlock(head) : FlashBlock{});
                                   });
  if (!whole) return std::nullopt;
  return roles;
}

// Which of the card's blocks are good, from their own redundant data read under the prompt
// before anything is written: the ones the card marks bad take nothing and are never erased, as
// a stick's bad blocks. Nullopt when the run ends (Abort, the card gone).
std::optional<BlockFlags> GoodSmartMediaBlocks(const FlashCard& card, win::DWORD blockCount, win::DWORD redundantBytes,
                                               RunHooks& hooks) {
  std::vector<win::BYTE> reply(std::max<std::size_t>(redundantBytes, kFlashReadBuffer));
  BlockFlags good(blockCount, false);
  for (win::DWORD block = 0; block < blockCount; ++block) {
    bool read = false;
    if (!hooks.Step(kStringRedundantUnreadable, [&] {
          std::fill(reply.begin(), reply.end(), 0);
          return read = ReadRedundantData(card.handle, *card.entry, block * card.pagesPerBlock,
                                          static_cast<win::WORD>(redundantBytes), reply);
        }))
      return std::nullopt;
    // A read ignored: the run's own check asks whether the card is still there, so a card
    // pulled does not bring a prompt for every block.
    if (!read && !hooks.BeforeBlock(block, win::ULONGLONG{block} * card.pagesPerBlock)) return std::nullopt;
    good[block] = ClassifySmartMediaBlock(reply).role != FlashBlockRole::kBad;
  }
  return good;
}

// The information block's block failed: the zone's first good block is now the next good one,
// and the information block takes it from the image block it was meant for, which will look for
// another when its turn comes. kNoBlock when there is none, or its data are already there.
win::DWORD TakeFirstGoodBlock(std::vector<win::DWORD>& targets, const BlockFlags& good, const BlockFlags& claimed,
                              win::DWORD informationBlock) {
  const BlockFlags nothingClaimed(claimed.size(), false);
  const win::DWORD first =
      NextFreeBlock(good, nothingClaimed, informationBlock / kSmartMediaZoneBlocks * kSmartMediaZoneBlocks);
  if (first == kNoBlock || !claimed[first]) return first;
  const auto owner = std::find(targets.begin(), targets.end(), first);
  if (owner == targets.end() || owner - targets.begin() <= static_cast<std::ptrdiff_t>(informationBlock))
    return kNoBlock;
  *owner = kNoBlock;
  return first;
}

}  // namespace

RunEnd WriteMemoryStickImage(ImageSource& image, FlashImageLayout layout, const FlashCard& card, win::DWORD blockCount,
                             RunHooks& hooks) {
  const win::DWORD blockBytes = card.pagesPerBlock * kSectorBytes;
  StickPlacer placer(card, hooks);
  // The image's used blocks, in image order, until the stick offers a block that can take them.
  std::deque<StickData> waiting;
  for (win::DWORD block = 0; block < blockCount; ++block) {
    if (!hooks.BeforeBlock(block, win::ULONGLONG{block} * card.pagesPerBlock)) return RunEnd::kStopped;
    std::array<win::BYTE, kMemoryStickExtraBytes> extra{};
    if (!image.Read(extra)) return RunEnd::kTruncatedImage;
    const bool hasData = layout == FlashImageLayout::kEveryBlockInFull || MemoryStickBlockHasData(extra);
    const FlashBlock role = ClassifyMemoryStickBlock(extra);
    // The source's boot blocks and bad blocks say nothing about the new stick.
    if (role.role == FlashBlockRole::kUsed && hasData) {
      waiting.push_back({role.logical, std::vector<win::BYTE>(blockBytes)});
      if (!image.Read(waiting.back().data)) return RunEnd::kTruncatedImage;
    } else if (!SkipData(image, hasData, blockBytes)) {
      return RunEnd::kTruncatedImage;
    }
    const Placed placed = placer.Offer(block, waiting.empty() ? nullptr : &waiting.front());
    if (placed == Placed::kStopped) return RunEnd::kStopped;
    if (placed == Placed::kYes) waiting.pop_front();
  }
  return waiting.empty() ? RunEnd::kCompleted : RunEnd::kWriteFailed;
}

RunEnd WriteSmartMediaImage(ImageSource& image, FlashImageLayout layout, const FlashCard& card, win::DWORD blockCount,
                            RunHooks& hooks) {
  const win::DWORD blockBytes = card.pagesPerBlock * kSectorBytes;
  const win::DWORD redundantBytes = RedundantAreaSize(card.mediaSizeCode);
  // The whole plan stands before the first write: a card that cannot take the image is left as it was.
  const auto roles = ReadSmartMediaRoles(image, layout, blockCount, blockBytes, redundantBytes);
  if (!roles || !image.Rewind()) return RunEnd::kTruncatedImage;
  auto good = GoodSmartMediaBlocks(card, blockCount, redundantBytes, hooks);
  if (!good) return RunEnd::kStopped;
  const std::vector<ImageBlockUse> uses = ShownSmartMediaBlocks(*roles);
  auto targets = PlaceSmartMediaBlocks(uses, *good);
  // A card gone answers as if every block were bad: the run's own check tells that first.
  if (!targets) return hooks.BeforeBlock(0, 0) ? RunEnd::kWriteFailed : RunEnd::kStopped;
  BlockFlags claimed(blockCount, false);
  for (const win::DWORD target : *targets) {
    if (target != kNoBlock) claimed[target] = true;
  }
  SmartMediaPlacer placer(card, hooks, redundantBytes);
  std::vector<win::BYTE> redundant(redundantBytes);
  std::vector<win::BYTE> data(blockBytes);
  std::vector<win::BYTE> packed;
  const win::DWORD pageBytes = SmartMediaPageBytes(card.mediaSizeCode);
  for (win::DWORD block = 0; block < blockCount; ++block) {
    const win::DWORD page = block * card.pagesPerBlock;
    if (!hooks.BeforeBlock(block, page)) return RunEnd::kStopped;
    if (!image.Read(redundant)) return RunEnd::kTruncatedImage;
    const bool hasData = layout == FlashImageLayout::kEveryBlockInFull || SmartMediaBlockHasData(redundant);
    // The card's own block here, when no data are bound for it: erased, so none of its old
    // logical blocks stays; marked bad when it will not erase.
    if ((*good)[block] && !claimed[block]) {
      const Placed erased = placer.Erase(page);
      if (erased == Placed::kStopped) return RunEnd::kStopped;
      if (erased == Placed::kNo) (*good)[block] = false;
    }
    if (uses[block] == ImageBlockUse::kSkipped) {
      if (!SkipData(image, hasData, blockBytes)) return RunEnd::kTruncatedImage;
      continue;
    }
    if (!hooks.BeforeWrite()) return RunEnd::kStopped;
    if (!image.Read(data)) return RunEnd::kTruncatedImage;
    const bool infoBlock = uses[block] == ImageBlockUse::kInformation;
    const BlockToPlace here{(*roles)[block].logical, (*roles)[block].role == FlashBlockRole::kSystem,
                            win::ReadBe16(redundant, kSmAddressWord), SmartMediaBlockData(data, pageBytes, packed)};
    win::DWORD target = (*targets)[block] != kNoBlock ? (*targets)[block] : NextFreeBlock(*good, claimed, block);
    while (true) {
      if (target == kNoBlock) return RunEnd::kWriteFailed;
      claimed[target] = true;
      const Placed placed = placer.EraseAndPlace(target * card.pagesPerBlock, here);
      if (placed == Placed::kStopped) return RunEnd::kStopped;
      if (placed == Placed::kYes) break;
      (*good)[target] = false;
      target = infoBlock ? TakeFirstGoodBlock(*targets, *good, claimed, block) : NextFreeBlock(*good, claimed, block);
    }
  }
  return RunEnd::kCompleted;
}

FlashBodyFit CheckFlashBody(ImageSource& image, bool memoryStick, win::DWORD blockCount, win::DWORD pagesPerBlock,
                            win::DWORD mediaSizeCode) {
  std::vector<win::BYTE> head(memoryStick ? kMemoryStickExtraBytes : RedundantAreaSize(mediaSizeCode));
  if (!WalkFlashBody(image, head, memoryStick, FlashImageLayout::kDataWhereUsed, blockCount,
                     pagesPerBlock * kSectorBytes, [](std::span<const win::BYTE>, bool) {}))
    return FlashBodyFit::kShort;
  return image.Remaining() == 0 ? FlashBodyFit::kExact : FlashBodyFit::kLong;
}

RunEnd WritePlainImage(ImageSource& image, win::HANDLE handle, const DeviceEntry& entry, win::DWORD totalSectors,
                       win::DWORD sectorsPerBlock, win::DWORD bytesPerSector, RunHooks& hooks) {
  std::vector<win::BYTE> chunk(std::size_t{sectorsPerBlock} * bytesPerSector);
  for (win::DWORD sector = 0; sector < totalSectors; sector += sectorsPerBlock) {
    if (!hooks.BeforeBlock(sector / sectorsPerBlock, sector)) return RunEnd::kStopped;
    const win::DWORD sectors = std::min(sectorsPerBlock, totalSectors - sector);
    const auto part = image.Next(std::span(chunk).first(std::size_t{sectors} * bytesPerSector));
    if (!part) return RunEnd::kTruncatedImage;
    if (entry.busKind == kBusFloppy) {
      if (!WriteCardSectors(handle, entry, sector, *part)) return RunEnd::kWriteFailed;
      continue;
    }
    if (!hooks.Step(kStringWriteFailed, [&] { return WriteCardSectors(handle, entry, sector, *part); }))
      return RunEnd::kStopped;
  }
  return RunEnd::kCompleted;
}

}  // namespace tarnlok
