// Where the blocks of a SmartMedia image go on the card they are written to. Only what the
// source's reader showed is written: the card information block and, of each logical block,
// the first copy in its zone (a later copy is what a write cut short left behind; the reader
// passed over it, and written onto the new card it could come to show instead). The information
// block goes to the card's first good block, where readers look for it; every other block keeps
// its place when the card's block there is good and unclaimed, else takes the next good
// unclaimed block of its zone (from the zone's start when none follows). The card's own bad
// blocks take nothing.
#pragma once

#include "device/flash_blocks.h"
#include "platform/win/system/types.h"

#include <optional>
#include <span>
#include <vector>

namespace tarnlok {

// SmartMedia zones: 1024 physical blocks each (a smaller card is one zone); a logical block's
// address counts within its zone.
constexpr win::DWORD kSmartMediaZoneBlocks = 1024;
constexpr win::DWORD kNoBlock = 0xFFFFFFFF;

// One flag per block of a card.
using BlockFlags = std::vector<bool>;

enum class ImageBlockUse { kSkipped, kInformation, kLogical };

// What each image block is to the new card, from the roles its redundant data give.
std::vector<ImageBlockUse> ShownSmartMediaBlocks(std::span<const FlashBlock> roles);

// The card's block for each image block (kNoBlock for skipped ones), given which of the card's
// blocks are good; nullopt when a zone of the card has fewer good blocks than the image shows
// there.
std::optional<std::vector<win::DWORD>> PlaceSmartMediaBlocks(std::span<const ImageBlockUse> uses,
                                                             const BlockFlags& good);

// The next good block of from's zone at or after from that is not claimed, from the zone's start
// when none follows; kNoBlock when the zone has none.
win::DWORD NextFreeBlock(const BlockFlags& good, const BlockFlags& claimed, win::DWORD from);

}  // namespace tarnlok
