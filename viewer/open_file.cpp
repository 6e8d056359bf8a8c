#include "viewer/open_file.h"

#include "platform/ui/dialogs/message_box.h"
#include "platform/ui/windows/styles.h"
#include "platform/win/system/shell_services.h"
#include "viewer/picture_window.h"

namespace ordweft {

bool OpenOnDesktop(ui::HWND owner, const std::string& path) {
  return win::ShellExecuteA(owner, "open", path.c_str(), nullptr, nullptr, ui::SW_SHOWNORMAL) >
         reinterpret_cast<win::HINSTANCE>(32);
}

void OpenRecoveredFile(ui::HWND owner, const std::string& file) {
  if (OpenOnDesktop(owner, file) || ShowPicture(owner, file)) return;
  const std::string text = "No program on this desktop opens\n" + file;
  ui::MessageBoxA(owner, text.c_str(), "Ordweft", ui::MB_OK | ui::MB_ICONINFORMATION);
}

}  // namespace ordweft
