// A recovered picture in a window of the viewer's own, for a desktop without a program for it.
#pragma once

#include "platform/ui/windows/ui_types.h"

#include <string>

namespace ordweft {

// Shows the picture file (a Windows path) until the person closes its window; false, showing
// nothing, when the file is no picture the viewer can decode.
bool ShowPicture(ui::HWND owner, const std::string& file);

}  // namespace ordweft
