// Whether every file and directory that a FAT volume's directories name starts in a cluster the
// volume holds. No chain leads to a file's first cluster, only its directory entry does, so a
// used-space image that lost that cluster's record can still hold sound chains while the volume
// it lays down has a file starting in a free cluster, which the file system's checkers refuse.
//
// The directories are the image's word only: every cluster is read at most once over the whole
// walk, so a chain that loops, a directory named twice or one nested without end stops where the
// walk has been, and no entry is read outside the bytes it was given.
#pragma once

#include "operations/fat_chain_check.h"
#include "platform/win/system/types.h"

#include <cstddef>
#include <functional>
#include <span>

namespace tarnlok {

// Fills bytes (one cluster) with the data of the used cluster at index (its place among the
// chains' used clusters); false when it cannot.
using UsedClusterReader = std::function<bool(std::size_t index, std::span<win::BYTE> bytes)>;

struct StoredDirectories {
  const FatChainCheck& chains;  // the chains the volume gets, every one already found sound
  bool fat32 = false;
  std::span<const win::BYTE> fixedRoot;  // FAT12 and FAT16: the root directory's entries
  win::DWORD rootCluster = 0;  // FAT32: the root directory's first cluster
  win::DWORD clusterBytes = 0;
};

// False when an entry in use names a first cluster the chains do not hold (0, an empty file's,
// excepted), or when a directory cluster cannot be read. Freed slots, long-name slots, volume
// labels and the "." and ".." entries name no cluster of their own and are passed over.
bool EntriesStartInUsedClusters(const StoredDirectories& directories, const UsedClusterReader& read);

}  // namespace tarnlok
