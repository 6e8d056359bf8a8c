// A card whose volume another program holds, in the whole program on Windows 2000: opening each
// operation page and starting its run tell the person that the device cannot be opened.
#include "controls/resource_ids.h"
#include "device/drive_handle.h"
#include "operations/bkup_page.h"
#include "operations/dup_page.h"
#include "operations/rest_page.h"
#include "operations/testing/page_runs.h"
#include "operations/tool_page.h"
#include "platform/ui/dialogs/message_box.h"
#include "platform/ui/windows/window_api.h"
#include "platform/win/files/files.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

constexpr char kOpenFailed[] = "Possibly it may be used by some other application(s).";
constexpr char kOpenFailedPcmcia[] = "Possibly it may be removed or the media type might be changed.";
constexpr char kImage[] = "C:\\held.FMB";

class HeldCard : public test_support::PageRunTest {
 protected:
  void SetUp() override {
    Start(R"({ "version": 1, "windows": "2000", "readers": [
      { "bus": "pcmcia", "maker": true, "letter": "E", "card": { "kind": "cf", "image": "e.img", "sectors": 20000 } } ] })");
  }

  // Opens the page with E's volume held, shared with nobody; once it waits, names the image
  // (when the page has a name) and presses the run's button (when there is one).
  void OnHeldPage(int toolButton, int pageTemplate, int nameEdit = 0, int runButton = 0) {
    const auto run = [this, nameEdit, runButton](ui::HWND page) {
      if (runButton == 0) return;
      driver.WhenIdle([this, page, nameEdit, runButton] {
        if (nameEdit != 0) ui::SetDlgItemTextA(page, nameEdit, kImage);
        driver.Click(page, runButton);
      });
    };
    OnPage(toolButton, pageTemplate, 0, run, [this] {
      holder_ = DriveHandle(win::CreateFileA("\\\\.\\E:", win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                                             win::OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(holder_.IsOpen());
    });
  }

  DriveHandle holder_;
};

TEST_F(HeldCard, TheRestorePageAndItsRunTellIt) {
  prompter.AnswerMessageBox(ui::IDOK, kOpenFailedPcmcia)
      .AnswerMessageBox(ui::IDOK, "WARNING: Restore will delete")
      .AnswerMessageBox(ui::IDOK, kOpenFailed);
  OnHeldPage(kRestoreTool, kRestorePageTemplate, restore_page::kImageNameEdit, restore_page::kRestoreButton);
}

TEST_F(HeldCard, TheBackupPageAndItsRunTellIt) {
  prompter.AnswerMessageBox(ui::IDOK, kOpenFailed)
      .AnswerMessageBox(ui::IDOK, "Please close all the application(s)")
      .AnswerMessageBox(ui::IDOK, kOpenFailed);
  OnHeldPage(kBackupTool, kBackupPageTemplate, kImageNameEdit, kBackupButton);
}

TEST_F(HeldCard, TheDuplicatePageAndItsRunTellIt) {
  prompter.AnswerMessageBox(ui::IDOK, kOpenFailedPcmcia)
      .AnswerMessageBox(ui::IDOK, "Please close all the application(s)")
      .AnswerMessageBox(ui::IDOK, kOpenFailed);
  OnHeldPage(kDuplicateTool, kDuplicatePageTemplate, 0, duplicate_page::kDuplicateButton);
}

TEST_F(HeldCard, TheFormatPageTellsIt) {
  prompter.AnswerMessageBox(ui::IDOK, kOpenFailedPcmcia);
  OnHeldPage(kFormatTool, kFormatPageTemplate);
}

}  // namespace
}  // namespace tarnlok
