#include "recovery/free_run.h"

#include <algorithm>

namespace recovery {

UnusedClusters::UnusedClusters(const BootFacts& boot, const FatTable& fat, UsedClusters used)
    : boot_(boot), free_(std::size_t{boot.clusterCount} + 2, false), unused_(free_.size(), false) {
  for (std::uint32_t c = 2; c < free_.size(); ++c) {
    free_[c] = !fat.InUse(c);
    unused_[c] = free_[c] || used == UsedClusters::Scanned;
  }
}

void UnusedClusters::MarkCopied(std::uint32_t firstCluster, std::uint64_t bytes) {
  const std::uint64_t clusterBytes = boot_.ClusterBytes();
  if (clusterBytes == 0 || firstCluster < 2) return;
  const std::uint64_t clusters = (bytes + clusterBytes - 1) / clusterBytes;
  const std::uint64_t end = std::min<std::uint64_t>(unused_.size(), std::uint64_t{firstCluster} + clusters);
  for (std::uint64_t c = firstCluster; c < end; ++c)
    if (free_[static_cast<std::size_t>(c)]) unused_[static_cast<std::size_t>(c)] = false;
}

std::vector<ScanRange> UnusedClusters::Runs(std::uint64_t volumeStart) const {
  std::vector<ScanRange> runs;
  for (std::uint32_t c = 2; c < unused_.size(); ++c) {
    if (!unused_[c]) continue;
    const std::uint64_t first = volumeStart + boot_.ClusterSector(c);
    if (!runs.empty() && runs.back().first + runs.back().count == first)
      runs.back().count += boot_.sectorsPerCluster;
    else
      runs.push_back({first, boot_.sectorsPerCluster});
  }
  return runs;
}

}  // namespace recovery
