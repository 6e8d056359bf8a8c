// Ordweft, the viewer that a recovery run starts from the program folder when it brought files
// back: it shows the person the output folder in the desktop's file manager, or, on a desktop
// without one, lists the files the run brought back, sub-folders' included, in a window of its
// own. Given a file (the Recovery page's double-click when no desktop program took it), it opens
// that file. Offscreen nobody could see a window, so it then does nothing.
#include "controls/settings_key.h"
#include "platform/ui/windows/desktop_screen.h"
#include "recovery/page/recovery_settings.h"
#include "viewer/folder_window.h"
#include "viewer/open_file.h"

#include <string>

namespace {

// The folder the run wrote into: the settings' "Default Folder", read as the run reads it.
std::string OutputFolder() {
  return tarnlok::SettingsKey().ReadText(tarnlok::kDefaultFolderValue).value_or(tarnlok::kFallbackFolder);
}

}  // namespace

int main(int argc, char** argv) {
  if (!ui::ShowsOnScreen()) return 0;
  if (argc > 1) {
    ordweft::OpenRecoveredFile(nullptr, argv[1]);
    return 0;
  }
  const std::string folder = OutputFolder();
  if (!ordweft::OpenOnDesktop(nullptr, folder)) ordweft::ShowFolder(folder);
  return 0;
}
