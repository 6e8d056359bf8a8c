// The files the viewer lists: what the last recovery run brought back, or, without its list, every
// file of the output folder and of its sub-folders.
#pragma once

#include <string>
#include <vector>

namespace ordweft {

// The files of the folder (a Windows path, with or without its last backslash) and of its
// sub-folders, as paths inside it ("DCIM\100KESTR\IMG_0001.JPG"), each folder's own files in the
// order it lists them before those of its sub-folders. Empty when the folder cannot be read.
std::vector<std::string> FilesUnder(const std::string& folder);

// The folder's path and a name in it, one backslash between them.
std::string InFolder(const std::string& folder, const std::string& name);

// What the viewer's window shows of the output folder: a line that says how many files and where,
// and one row per file with the path it opens.
struct FileListing {
  std::string summary;
  std::vector<std::string> rows;  // inside the folder where the file lies there, else its whole path
  std::vector<std::string> paths;  // Windows paths
};

// The files that the last run listed for the viewer in the program folder and that are still
// there, "N file(s) brought back to <folder>"; without that list, every file under the folder,
// "N file(s) in <folder>".
FileListing ListRecoveredFiles(const std::string& folder);

}  // namespace ordweft
