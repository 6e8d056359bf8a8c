#include "viewer/folder_window.h"

#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialogs/dialog.h"
#include "platform/ui/windows/messages.h"
#include "platform/ui/windows/styles.h"
#include "platform/ui/windows/window_api.h"
#include "viewer/folder_files.h"
#include "viewer/open_file.h"

namespace ordweft {
namespace {

constexpr int kSummary = 100;
constexpr int kFileList = 101;

constexpr char kTemplate[] =
    "DIALOG 1 0 0 260 170\n"
    "STYLE POPUP CAPTION SYSMENU MODALFRAME CENTER\n"
    "CAPTION \"Recovered files\"\n"
    "CONTROL 100 STATIC \"\" 7 7 246 20 LEFT NOPREFIX\n"
    "CONTROL 101 LISTBOX \"\" 7 30 246 110 NOTIFY VSCROLL BORDER TABSTOP\n"
    "CONTROL 1 BUTTON \"&Open\" 146 148 50 15 DEFPUSHBUTTON TABSTOP\n"
    "CONTROL 2 BUTTON \"Close\" 203 148 50 15 PUSHBUTTON TABSTOP\n";

void Fill(ui::HWND window, const FileListing& listing) {
  for (const auto& row : listing.rows) {
    ui::SendDlgItemMessageA(window, kFileList, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LPARAM>(row.c_str()));
  }
  ui::SendDlgItemMessageA(window, kFileList, ui::LB_SETCURSEL, 0, 0);
  ui::SetDlgItemTextA(window, kSummary, listing.summary.c_str());
}

void OpenChosen(ui::HWND window, const FileListing& listing) {
  const auto chosen = ui::SendDlgItemMessageA(window, kFileList, ui::LB_GETCURSEL, 0, 0);
  if (chosen < 0 || chosen >= static_cast<ui::LRESULT>(listing.paths.size())) return;
  OpenRecoveredFile(window, listing.paths[static_cast<std::size_t>(chosen)]);
}

std::intptr_t FolderProc(ui::HWND window, ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (message == ui::WM_INITDIALOG) {
    ui::SetWindowLongPtrA(window, ui::GWLP_USERDATA, lParam);
    Fill(window, *reinterpret_cast<const FileListing*>(lParam));
    return 1;
  }
  if (message != ui::WM_COMMAND) return 0;
  const auto* listing = reinterpret_cast<const FileListing*>(ui::GetWindowLongPtrA(window, ui::GWLP_USERDATA));
  const bool doubleClicked = ui::LOWORD(wParam) == kFileList && ui::HIWORD(wParam) == ui::LBN_DBLCLK;
  if (doubleClicked || ui::LOWORD(wParam) == ui::IDOK) {
    OpenChosen(window, *listing);
    return 1;
  }
  if (ui::LOWORD(wParam) == ui::IDCANCEL) {
    ui::EndDialog(window, ui::IDCANCEL);
    return 1;
  }
  return 0;
}

}  // namespace

void ShowFolder(const std::string& folder) {
  const FileListing listing = ListRecoveredFiles(folder);
  const auto dialog = ui::ParseDialogTemplates(kTemplate).front();
  ui::DialogBoxIndirectParamA(nullptr, dialog, nullptr, FolderProc, reinterpret_cast<ui::LPARAM>(&listing));
}

}  // namespace ordweft
