#include "recovery/page/run_files.h"

#include "controls/shell_state.h"
#include "platform/win/files/crt_files.h"

namespace tarnlok {

bool WriteRunFiles(const std::vector<std::string>& files) {
  win::FILE* list = win::fopen((ProgramFolder + kRunFilesName).c_str(), "wb");
  if (list == nullptr) return false;
  bool written = true;
  for (const auto& file : files) written = win::fputs((file + "\r\n").c_str(), list) >= 0 && written;
  return win::fclose(list) == 0 && written;
}

}  // namespace tarnlok
