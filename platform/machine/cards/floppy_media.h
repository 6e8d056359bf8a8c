// The floppy disks a floppy drive takes, one row each: the disk's size, the geometry its drive
// reports (cylinders x heads x sectors per track covers the disk exactly) and the standard FAT12
// volume a fresh disk of the kind holds. A floppy-kind card of another size (an LS-120 disk) is
// no floppy of this table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace machine {

struct FloppyMedium {
  std::string_view name;
  std::uint32_t sectors;
  std::uint16_t cylinders;
  std::uint16_t heads;
  std::uint16_t sectorsPerTrack;
  std::uint8_t media;  // the FAT media descriptor byte
  std::uint8_t sectorsPerCluster;
  std::uint16_t rootEntries;
  std::uint16_t sectorsPerFat;
  std::uint32_t diskMediaType;  // MEDIA_TYPE of the NT disk geometry
  std::uint8_t dosDeviceType;  // device type of the Windows 9x device parameters
};

std::span<const FloppyMedium> FloppyMedia();

// The floppy of this many 512-byte sectors; null for any other size.
const FloppyMedium* FloppyMediumOf(std::uint64_t sectors);

}  // namespace machine
