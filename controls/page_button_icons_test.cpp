// The icons of the pages' buttons, each drawn on a button of its size: every one leaves the
// button's raised frame whole.
#include "controls/icon_button.h"
#include "controls/resource_ids.h"

#include "platform/ui/dialogs/cdialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/resources/dialog_resources.h"
#include "platform/ui/windows/styles.h"
#include "platform/ui/windows/window_api.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace tarnlok {
namespace {

// The sizes, in dialog units, of the Recover, Options, Cancel and operation buttons and of the
// Browse buttons beside a file or folder name; the first button takes the focus, so that the
// others show their plain raised frame.
constexpr const char* kForm = R"(
DIALOG 901 0 0 120 40
STYLE POPUP VISIBLE
CONTROL 1166 BUTTON "" 100 10 10 10 PUSHBUTTON TABSTOP
CONTROL 1165 BUTTON "&Recover" 10 10 60 18 PUSHBUTTON OWNERDRAW TABSTOP
CONTROL 1167 BUTTON "" 76 10 20 14 PUSHBUTTON OWNERDRAW TABSTOP
)";

class PageButtons : public ui::CDialog {
 public:
  PageButtons() : CDialog(901) {}
  void DoDataExchange(ui::CDataExchange* dx) override {
    ui::DDX_Control(dx, 1165, command);
    ui::DDX_Control(dx, 1167, browse);
  }
  CIconButton command;
  CIconButton browse;
};

class PageButtonIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::RegisterDialogTemplateText(nullptr, kForm);
    ASSERT_TRUE(page.Create(901));
    page.ShowWindow(ui::SW_SHOW);
  }

  // Each horizontal line of the frame in its one colour along its whole length, with each icon.
  void ExpectFramesWhole(CIconButton& button, std::initializer_list<win::UINT> icons) {
    ui::RECT client{};
    button.GetClientRect(&client);
    ASSERT_LT(client.bottom, 32) << "the button is lower than the icons' pictures";
    const ui::COLORREF top = ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT);
    const ui::COLORREF belowTop = ui::GetSysColor(ui::COLOR_3DLIGHT);
    const ui::COLORREF bottom = ui::GetSysColor(ui::COLOR_3DDKSHADOW);
    const ui::COLORREF aboveBottom = ui::GetSysColor(ui::COLOR_BTNSHADOW);
    for (win::UINT icon : icons) {
      ASSERT_EQ(button.SetButtonIcons(icon, 0), 0) << icon;
      button.RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
      const ui::HDC dc = ui::GetDC(button.m_hWnd);
      int covered = 0;
      for (int x = 2; x < client.right - 2; ++x) {
        covered += ui::GetPixel(dc, x, 0) != top;
        covered += ui::GetPixel(dc, x, 1) != belowTop;
        covered += ui::GetPixel(dc, x, client.bottom - 1) != bottom;
        covered += ui::GetPixel(dc, x, client.bottom - 2) != aboveBottom;
      }
      ui::ReleaseDC(button.m_hWnd, dc);
      EXPECT_EQ(covered, 0) << "icon " << icon << " covers frame points of a button " << client.bottom << " high";
    }
  }

  PageButtons page;
};

TEST_F(PageButtonIcons, EachIconFitsInsideTheRaisedFrameOfItsButton) {
  ExpectFramesWhole(page.command, {kHelpIcon, kOptionsIcon, kCancelIcon, kRecoverIcon, kBackupIcon, kDuplicateIcon,
                                   kRestoreIcon, kFormatIcon});
  ExpectFramesWhole(page.browse, {kBrowseIcon});
}

}  // namespace
}  // namespace tarnlok
