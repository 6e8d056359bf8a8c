#include "operations/smartmedia_placement.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tarnlok {
namespace {

win::DWORD ZoneStart(win::DWORD block) { return block / kSmartMediaZoneBlocks * kSmartMediaZoneBlocks; }

// The first good unclaimed block in [first, end), or kNoBlock.
win::DWORD FirstFree(const BlockFlags& good, const BlockFlags& claimed, win::DWORD first, win::DWORD end) {
  for (win::DWORD block = first; block < end; ++block) {
    if (good[block] && !claimed[block]) return block;
  }
  return kNoBlock;
}

}  // namespace

std::vector<ImageBlockUse> ShownSmartMediaBlocks(std::span<const FlashBlock> roles) {
  std::vector<ImageBlockUse> uses(roles.size(), ImageBlockUse::kSkipped);
  bool informationFound = false;
  std::set<std::pair<win::DWORD, win::WORD>> shown;  // zone and logical block
  for (std::size_t block = 0; block < roles.size(); ++block) {
    const FlashBlock& role = roles[block];
    if (role.role == FlashBlockRole::kSystem) {
      uses[block] = informationFound ? ImageBlockUse::kLogical : ImageBlockUse::kInformation;
      informationFound = true;
    } else if (role.role == FlashBlockRole::kUsed &&
               shown.emplace(static_cast<win::DWORD>(block) / kSmartMediaZoneBlocks, role.logical).second) {
      uses[block] = ImageBlockUse::kLogical;
    }
  }
  return uses;
}

win::DWORD NextFreeBlock(const BlockFlags& good, const BlockFlags& claimed, win::DWORD from) {
  if (from >= good.size()) return kNoBlock;
  const win::DWORD start = ZoneStart(from);
  const auto end = static_cast<win::DWORD>(std::min<std::size_t>(start + kSmartMediaZoneBlocks, good.size()));
  const win::DWORD after = FirstFree(good, claimed, from, end);
  return after != kNoBlock ? after : FirstFree(good, claimed, start, from);
}

std::optional<std::vector<win::DWORD>> PlaceSmartMediaBlocks(std::span<const ImageBlockUse> uses,
                                                             const BlockFlags& good) {
  std::vector<win::DWORD> targets(uses.size(), kNoBlock);
  BlockFlags claimed(good.size(), false);
  // The information block first, then every block that can keep its place, then the others.
  const auto placeEach = [&](ImageBlockUse use, const auto& choose) {
    for (std::size_t block = 0; block < uses.size(); ++block) {
      if (uses[block] != use || targets[block] != kNoBlock) continue;
      const win::DWORD target = choose(static_cast<win::DWORD>(block));
      if (target == kNoBlock) continue;
      targets[block] = target;
      claimed[target] = true;
    }
  };
  placeEach(ImageBlockUse::kInformation,
            [&](win::DWORD block) { return NextFreeBlock(good, claimed, ZoneStart(block)); });
  placeEach(ImageBlockUse::kLogical,
            [&](win::DWORD block) { return block < good.size() && good[block] && !claimed[block] ? block : kNoBlock; });
  placeEach(ImageBlockUse::kLogical, [&](win::DWORD block) { return NextFreeBlock(good, claimed, block); });
  for (std::size_t block = 0; block < uses.size(); ++block) {
    if (uses[block] != ImageBlockUse::kSkipped && targets[block] == kNoBlock) return std::nullopt;
  }
  return targets;
}

}  // namespace tarnlok
