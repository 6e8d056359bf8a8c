#include "platform/win/host/data_folder.h"

#include <cstdlib>

namespace win {
namespace {

std::filesystem::path ChooseDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "tarnlok";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') throw NoDataFolder();
  return std::filesystem::path(home) / ".local" / "share" / "tarnlok";
}

}  // namespace

NoDataFolder::NoDataFolder()
    : std::runtime_error("there is no data folder: neither XDG_DATA_HOME nor HOME names an absolute folder") {}

const std::filesystem::path& DataFolder() {
  static const std::filesystem::path folder = [] {
    auto chosen = ChooseDataFolder();
    std::filesystem::create_directories(chosen);
    return chosen;
  }();
  return folder;
}

std::filesystem::path DriveCFolder() { return DataFolder() / "drive_c"; }

}  // namespace win
