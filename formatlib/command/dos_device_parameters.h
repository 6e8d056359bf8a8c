// The size of the disk in a Windows 9x drive from DOS Get Device Parameters (generic IOCTL
// category 08h, minor 60h) through "\\.\vwin32": the medium's cylinders, heads and sectors per
// track, answered also where READ CAPACITY is not (a drive ASPI does not reach) and also for a
// disk that holds no volume yet.
#pragma once

#include "platform/win/system/types.h"

#include <cstdint>
#include <optional>

namespace pradvik {

// Cylinders x heads x sectors per track of the medium in drive driveIndex (0 for A:); nullopt
// when the drive does not answer, has sectors of another size than 512 bytes or tells no
// geometry.
std::optional<std::uint32_t> DosDiskSectors(win::HANDLE vwin32, std::uint8_t driveIndex);

}  // namespace pradvik
