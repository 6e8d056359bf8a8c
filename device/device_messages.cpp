#include "device/device_messages.h"

#include "device/device_state.h"
#include "platform/ui/windows/win_app.h"
#include "strings/program_strings.h"
#include "strings/string_ids.h"

namespace tarnlok {

// Owned by the program's window in front (the main window, or the dialog over it), which stays
// disabled while the box waits.
int ShowDeviceMessage(const std::string& text, win::UINT type) {
  const std::string title = LoadProgramString(kStringProgramTitle);
  return ui::MessageBoxA(ui::MessageBoxOwner(), text.c_str(), title.c_str(), type);
}

int ShowStringMessage(win::UINT id, win::UINT type) {
  MessageText = LoadProgramString(id);
  return ShowDeviceMessage(MessageText, type);
}

}  // namespace tarnlok
