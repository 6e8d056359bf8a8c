#include "viewer/folder_files.h"

#include "platform/win/files/crt_files.h"
#include "platform/win/files/files.h"
#include "platform/win/files/paths.h"
#include "platform/win/registry/text_case.h"
#include "recovery/page/run_files.h"

#include <optional>

namespace ordweft {
namespace {

void AddFilesUnder(const std::string& folder, const std::string& inside, std::vector<std::string>& files) {
  std::vector<std::string> folders;
  win::WIN32_FIND_DATAA found{};
  const win::HANDLE find = win::FindFirstFileA(InFolder(InFolder(folder, inside), "*.*").c_str(), &found);
  if (find == win::INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = inside.empty() ? name : inside + "\\" + name;
    if ((found.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0)
      folders.push_back(path);
    else
      files.push_back(path);
  } while (win::FindNextFileA(find, &found) != 0);
  win::FindClose(find);
  for (const auto& below : folders) AddFilesUnder(folder, below, files);
}

bool IsFile(const std::string& path) {
  const win::DWORD attributes = win::GetFileAttributesA(path.c_str());
  return attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & win::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The files of the list the last run left that are still there; nullopt when there is no list.
std::optional<std::vector<std::string>> RunFiles() {
  win::FILE* list = win::fopen((win::ProgramFolder() + tarnlok::kRunFilesName).c_str(), "rb");
  if (list == nullptr) return std::nullopt;
  std::vector<std::string> files;
  char line[1024];
  while (win::fgets(line, sizeof line, list) != nullptr) {
    std::string path = line;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // A file the person moved or deleted since cannot be opened from the list.
    if (IsFile(path)) files.push_back(path);
  }
  win::fclose(list);
  return files;
}

std::string RowOf(const std::string& folder, const std::string& path) {
  const std::string prefix = InFolder(folder, "");
  if (path.size() > prefix.size() && win::EqualsIgnoringCase(std::string_view(path).substr(0, prefix.size()), prefix))
    return path.substr(prefix.size());
  return path;
}

}  // namespace

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  AddFilesUnder(folder, "", files);
  return files;
}

FileListing ListRecoveredFiles(const std::string& folder) {
  FileListing listing;
  const auto runFiles = RunFiles();
  const bool listed = runFiles.has_value();
  if (listed)
    listing.paths = *runFiles;
  else
    for (const auto& inside : FilesUnder(folder)) listing.paths.push_back(InFolder(folder, inside));
  for (const auto& path : listing.paths) listing.rows.push_back(RowOf(folder, path));
  listing.summary = std::to_string(listing.paths.size()) + " file(s) " + (listed ? "brought back to " : "in ") + folder;
  return listing;
}

}  // namespace ordweft
