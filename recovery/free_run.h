// The unused part of a FAT volume: the clusters its FAT holds free, less those whose bytes the
// copy of the deleted entries already brought back under their names, as runs of card sectors
// for the raw scan.
#pragma once

#include "recovery/recovery_fat.h"

#include <cstdint>
#include <vector>

namespace recovery {

struct ScanRange {
  std::uint64_t first = 0;  // card sector
  std::uint64_t count = 0;
};

class UnusedClusters {
 public:
  UnusedClusters(const BootFacts& boot, const FatTable& fat);

  // A deleted entry's file copied whole from its first cluster on: its clusters need no carving.
  void MarkCopied(std::uint32_t firstCluster, std::uint64_t bytes);
  // The unused clusters in order, each run of neighbours one range; volumeStart is the card
  // sector of the volume's boot sector.
  std::vector<ScanRange> Runs(std::uint64_t volumeStart) const;

 private:
  BootFacts boot_;
  std::vector<bool> unused_;  // by cluster number; 0 and 1 are never data
};

}  // namespace recovery
