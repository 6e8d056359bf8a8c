// The output folder's files in a window of the viewer's own, for a desktop without a file manager.
#pragma once

#include <string>

namespace ordweft {

// Lists the files the last run brought back into the folder (ListRecoveredFiles) until the person
// closes the window; a double-click or Open opens the chosen file.
void ShowFolder(const std::string& folder);

}  // namespace ordweft
