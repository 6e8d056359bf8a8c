#include "device/drive_space.h"

#include "platform/win/files/volumes.h"

namespace tarnlok {

std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

std::optional<DriveSpace> DriveSpaceOf(const std::string& path) {
  win::ULARGE_INTEGER available{}, total{}, free{};
  if (!win::GetDiskFreeSpaceExA(path.c_str(), &available, &total, &free)) return std::nullopt;
  return DriveSpace{available.QuadPart, total.QuadPart, free.QuadPart};
}

std::optional<DriveSpace> DriveSpaceOf(char letter) { return DriveSpaceOf(DriveRoot(letter)); }

}  // namespace tarnlok
