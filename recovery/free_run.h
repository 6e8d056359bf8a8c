// The part of a FAT volume that the raw scan reads: the clusters its FAT holds free (and, where
// no one copies the files of the clusters in use, those too), less those whose bytes the copy of
// the deleted entries already brought back under their names, as runs of card sectors.
#pragma once

#include "recovery/recovery_fat.h"

#include <cstdint>
#include <vector>

namespace recovery {

struct ScanRange {
  std::uint64_t first = 0;  // card sector
  std::uint64_t count = 0;
};

// Whether the files that the FAT holds in use come back some other way (the copy of the files
// the drive letter shows) or must be carved with the free clusters.
enum class UsedClusters { CopiedElsewhere, Scanned };

class UnusedClusters {
 public:
  UnusedClusters(const BootFacts& boot, const FatTable& fat, UsedClusters used = UsedClusters::CopiedElsewhere);

  // A deleted entry's file copied whole from its first cluster on: its free clusters need no
  // carving. A cluster in use within its reach belongs to a live file, which still does.
  void MarkCopied(std::uint32_t firstCluster, std::uint64_t bytes);
  // The unused clusters in order, each run of neighbours one range; volumeStart is the card
  // sector of the volume's boot sector.
  std::vector<ScanRange> Runs(std::uint64_t volumeStart) const;

 private:
  BootFacts boot_;
  std::vector<bool> free_;  // by cluster number, as the FAT says; 0 and 1 are never data
  std::vector<bool> unused_;  // by cluster number: still to be scanned
};

}  // namespace recovery
