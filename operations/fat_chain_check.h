// What a sound FAT holds, as a used-space image tells its entries one cluster at a time: every
// value a cluster number of the volume or a mark (bad cluster, end of chain), every chain leading
// to a cluster that is in use, and no two entries leading into the same cluster. A FAT that
// fails lays down a volume that the file system's own checkers refuse (a file cut short where
// its chain runs into a free cluster), so the restore refuses the image before it writes.
#pragma once

#include "platform/win/system/types.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tarnlok {

class FatChainCheck {
 public:
  // fatBits 12, 16 or 32; lastCluster: the volume's highest data cluster.
  FatChainCheck(int fatBits, win::DWORD lastCluster);

  // The non-zero entry of a data cluster, clusters in rising order. False when the value is
  // none a FAT of this width may hold for this volume (past the last cluster, the reserved
  // values below the bad-cluster mark, cluster 0 or 1, the cluster itself).
  bool Add(win::DWORD cluster, win::DWORD value);
  // Once every entry is in: each chain leads into a cluster in use, and into no cluster that
  // another entry leads into too.
  bool ChainsSound();
  // The clusters added, in rising order.
  const std::vector<win::DWORD>& UsedClusters() const { return used_; }
  // The place of a cluster among the used ones, or nothing when it was not added.
  std::optional<std::size_t> IndexOf(win::DWORD cluster) const;
  // Where the chain leads from the used cluster at index: the next cluster, or nothing where a
  // mark (bad cluster, end of chain) ends it.
  std::optional<win::DWORD> NextOf(std::size_t index) const;

 private:
  // The cluster number an entry's value leads to; FAT32's top four bits are reserved.
  win::DWORD NextCluster(win::DWORD value) const;

  int fatBits_;
  win::DWORD lastCluster_;
  std::vector<win::DWORD> used_;
  std::vector<win::DWORD> values_;  // each used cluster's entry, beside used_
  std::vector<win::DWORD> targets_;
};

}  // namespace tarnlok
