// Opening one recovered file for the person.
#pragma once

#include "platform/ui/windows/ui_types.h"

#include <string>

namespace ordweft {

// The desktop's program for the file (a Windows path) opens it; without one the viewer shows
// it itself when it is a picture, and otherwise says that nothing here opens it.
void OpenRecoveredFile(ui::HWND owner, const std::string& file);

// Whether a program of the desktop took the file or folder (a Windows path).
bool OpenOnDesktop(ui::HWND owner, const std::string& path);

}  // namespace ordweft
