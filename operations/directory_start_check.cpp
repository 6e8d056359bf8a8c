#include "operations/directory_start_check.h"

#include "platform/win/layouts/byte_order.h"
#include "platform/win/layouts/fat_directory_entry_layout.h"

#include <vector>

namespace tarnlok {
namespace {

namespace entry = win::dir_entry;

// Whether a slot names a cluster of its own: freed slots, long-name slots and
// volume labels name none, and "." and ".." name the directory itself and its parent.
bool NamesOwnCluster(std::span<const win::BYTE> slot) {
  const win::BYTE first = win::ReadU8(slot, entry::kName);
  if (first == entry::kFreed || first == entry::kDot) return false;
  return (win::ReadU8(slot, entry::kAttributes) & entry::kAttrVolumeLabel) == 0;
}

class DirectoryWalk {
 public:
  DirectoryWalk(const StoredDirectories& directories, const UsedClusterReader& read)
      : directories_(directories),
        read_(read),
        walked_(directories.chains.UsedClusters().size(), false),
        data_(directories.clusterBytes) {}

  bool Run() {
    if (directories_.fat32) {
      if (!directories_.chains.IndexOf(directories_.rootCluster)) return false;
      pending_.push_back(directories_.rootCluster);
    } else if (!EntriesSound(directories_.fixedRoot)) {
      return false;
    }
    while (!pending_.empty()) {
      const win::DWORD first = pending_.back();
      pending_.pop_back();
      if (!WalkDirectory(first)) return false;
    }
    return true;
  }

 private:
  // Reads each cluster of the directory's chain not walked before and checks its entries.
  bool WalkDirectory(win::DWORD first) {
    for (auto index = directories_.chains.IndexOf(first); index && !walked_[*index];) {
      walked_[*index] = true;
      if (!read_(*index, data_) || !EntriesSound(data_)) return false;
      const auto next = directories_.chains.NextOf(*index);
      index = next ? directories_.chains.IndexOf(*next) : std::nullopt;
    }
    return true;
  }

  // Every entry's first cluster is held; sub-directories wait to be walked. A never-used slot
  // ends the entries: what lies behind it is stale bytes no reader shows.
  bool EntriesSound(std::span<const win::BYTE> entries) {
    for (std::size_t at = 0; at + entry::kSize <= entries.size(); at += entry::kSize) {
      const auto slot = entries.subspan(at, entry::kSize);
      if (win::ReadU8(slot, entry::kName) == entry::kNeverUsed) return true;
      if (!NamesOwnCluster(slot)) continue;
      const win::DWORD high = directories_.fat32 ? win::ReadLe16(slot, entry::kFirstClusterHigh) : 0;
      const win::DWORD first = high << 16 | win::ReadLe16(slot, entry::kFirstClusterLow);
      if (first == 0) continue;
      if (!directories_.chains.IndexOf(first)) return false;
      if ((win::ReadU8(slot, entry::kAttributes) & entry::kAttrDirectory) != 0) pending_.push_back(first);
    }
    return true;
  }

  const StoredDirectories& directories_;
  const UsedClusterReader& read_;
  std::vector<bool> walked_;  // beside the chains' used clusters
  std::vector<win::BYTE> data_;
  std::vector<win::DWORD> pending_;  // first clusters of directories still to walk
};

}  // namespace

bool EntriesStartInUsedClusters(const StoredDirectories& directories, const UsedClusterReader& read) {
  return DirectoryWalk(directories, read).Run();
}

}  // namespace tarnlok
