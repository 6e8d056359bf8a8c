// The per-user data folder that holds drive C:, the registry, named objects and the
// machine description: $XDG_DATA_HOME/tarnlok, else ~/.local/share/tarnlok.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace win {

// Neither XDG_DATA_HOME nor HOME names an absolute folder: there is nowhere to keep the data.
class NoDataFolder : public std::runtime_error {
 public:
  NoDataFolder();
};

// The folder, created on first use; throws NoDataFolder when none can be found. A relative
// XDG_DATA_HOME is ignored, as the XDG rules ask.
const std::filesystem::path& DataFolder();

// Host folder of drive C: inside the data folder.
std::filesystem::path DriveCFolder();

}  // namespace win
