#include "operations/fat_chain_check.h"

#include <algorithm>

namespace tarnlok {
namespace {

// The bad-cluster mark of each FAT width; the values above it end a chain.
win::DWORD BadClusterMark(int fatBits) {
  switch (fatBits) {
    case 12: return 0xFF7;
    case 16: return 0xFFF7;
    default: return 0x0FFFFFF7;
  }
}

// A FAT32 entry's cluster number; its top four bits are reserved.
constexpr win::DWORD kFat32EntryBits = 0x0FFFFFFF;

}  // namespace

FatChainCheck::FatChainCheck(int fatBits, win::DWORD lastCluster) : fatBits_(fatBits), lastCluster_(lastCluster) {}

win::DWORD FatChainCheck::NextCluster(win::DWORD value) const {
  return fatBits_ == 32 ? value & kFat32EntryBits : value;
}

bool FatChainCheck::Add(win::DWORD cluster, win::DWORD value) {
  const win::DWORD next = NextCluster(value);
  used_.push_back(cluster);
  values_.push_back(value);
  if (next >= BadClusterMark(fatBits_)) return true;
  if (next < 2 || next > lastCluster_ || next == cluster) return false;
  targets_.push_back(next);
  return true;
}

bool FatChainCheck::ChainsSound() {
  std::sort(targets_.begin(), targets_.end());
  if (std::adjacent_find(targets_.begin(), targets_.end()) != targets_.end()) return false;
  return std::includes(used_.begin(), used_.end(), targets_.begin(), targets_.end());
}

std::optional<std::size_t> FatChainCheck::IndexOf(win::DWORD cluster) const {
  const auto at = std::lower_bound(used_.begin(), used_.end(), cluster);
  if (at == used_.end() || *at != cluster) return std::nullopt;
  return static_cast<std::size_t>(at - used_.begin());
}

std::optional<win::DWORD> FatChainCheck::NextOf(std::size_t index) const {
  const win::DWORD next = NextCluster(values_.at(index));
  if (next >= BadClusterMark(fatBits_)) return std::nullopt;
  return next;
}

}  // namespace tarnlok
