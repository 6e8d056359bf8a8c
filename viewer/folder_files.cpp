#include "viewer/folder_files.h"

#include "platform/win/files/files.h"

namespace ordweft {

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<std::string> names;
  win::WIN32_FIND_DATAA found{};
  const win::HANDLE find = win::FindFirstFileA(InFolder(folder, "*.*").c_str(), &found);
  if (find == win::INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
  } while (win::FindNextFileA(find, &found) != 0);
  win::FindClose(find);
  return names;
}

}  // namespace ordweft
