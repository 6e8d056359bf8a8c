// The sizes of a drive's volume as the system reports them (GetDiskFreeSpaceExA).
#pragma once

#include "platform/win/system/types.h"

#include <optional>
#include <string>

namespace tarnlok {

struct DriveSpace {
  win::ULONGLONG available = 0;  // free bytes the caller may use
  win::ULONGLONG total = 0;
  win::ULONGLONG free = 0;
};

// "X:\" of a drive letter.
std::string DriveRoot(char letter);

// The space of the volume that holds the path (a drive's root or a folder on it); nothing when
// the system cannot tell.
std::optional<DriveSpace> DriveSpaceOf(const std::string& path);
std::optional<DriveSpace> DriveSpaceOf(char letter);

}  // namespace tarnlok
