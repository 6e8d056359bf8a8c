// The standard FAT12 volumes of the floppy disk sizes, as their disks are formatted: each
// disk's own cluster size, root directory, FAT size, media byte and tracks.
#pragma once

#include "formatlib/fat/boot_sector.h"

#include <cstdint>

namespace pradvik {

struct FloppyLayout {
  std::uint32_t sectors;
  std::uint8_t sectorsPerCluster;
  std::uint16_t rootEntries;
  std::uint16_t sectorsPerFat;
  std::uint8_t media;
  DiskGeometry geometry;
};

// The layout of a floppy of this many sectors (720 KB, 1.2 MB, 1.44 MB, 2.88 MB); null for a
// disk of any other size.
const FloppyLayout* StandardFloppyLayout(std::uint32_t sectors);

}  // namespace pradvik
