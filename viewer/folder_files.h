// The files a folder holds, as the viewer lists them.
#pragma once

#include <string>
#include <vector>

namespace ordweft {

// The names of the folder's files (a Windows path, with or without its last backslash), in the
// order the folder lists them; folders are left out. Empty when the folder cannot be read.
std::vector<std::string> FilesOf(const std::string& folder);

// The folder's path and a name in it, one backslash between them.
std::string InFolder(const std::string& folder, const std::string& name);

}  // namespace ordweft
