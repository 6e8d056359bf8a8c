// The icons of the pages' command buttons, each drawn on a button of the pages' size: every one
// leaves the button's raised frame whole.
#include "controls/icon_button.h"
#include "controls/resource_ids.h"

#include "platform/ui/dialogs/cdialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/resources/dialog_resources.h"
#include "platform/ui/windows/styles.h"
#include "platform/ui/windows/window_api.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

// The size, in dialog units, of the Recover, Options, Cancel and operation buttons; the first
// button takes the focus, so that the page button shows its plain raised frame.
constexpr const char* kForm = R"(
DIALOG 901 0 0 100 40
STYLE POPUP VISIBLE
CONTROL 1166 BUTTON "" 80 10 10 10 PUSHBUTTON TABSTOP
CONTROL 1165 BUTTON "&Recover" 10 10 60 18 PUSHBUTTON OWNERDRAW TABSTOP
)";

class PageButton : public ui::CDialog {
 public:
  PageButton() : CDialog(901) {}
  void DoDataExchange(ui::CDataExchange* dx) override { ui::DDX_Control(dx, 1165, button); }
  CIconButton button;
};

struct EdgeColours {
  ui::COLORREF top = 0;
  ui::COLORREF belowTop = 0;
  ui::COLORREF bottom = 0;
  ui::COLORREF aboveBottom = 0;
};

class PageButtonIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::RegisterDialogTemplateText(nullptr, kForm);
    ASSERT_TRUE(page.Create(901));
    page.ShowWindow(ui::SW_SHOW);
    page.button.GetClientRect(&client);
  }

  // Each horizontal line of the frame in one colour along its whole length.
  void ExpectFrameWhole(win::UINT icon) {
    page.button.RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
    const ui::HDC dc = ui::GetDC(page.button.m_hWnd);
    const EdgeColours edges{ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT), ui::GetSysColor(ui::COLOR_3DLIGHT),
                            ui::GetSysColor(ui::COLOR_3DDKSHADOW), ui::GetSysColor(ui::COLOR_BTNSHADOW)};
    int overdrawn = 0;
    for (int x = 2; x < client.right - 2; ++x) {
      overdrawn += ui::GetPixel(dc, x, 0) != edges.top;
      overdrawn += ui::GetPixel(dc, x, 1) != edges.belowTop;
      overdrawn += ui::GetPixel(dc, x, client.bottom - 1) != edges.bottom;
      overdrawn += ui::GetPixel(dc, x, client.bottom - 2) != edges.aboveBottom;
    }
    ui::ReleaseDC(page.button.m_hWnd, dc);
    EXPECT_EQ(overdrawn, 0) << "icon " << icon << " covers frame points of a button " << client.bottom << " high";
  }

  PageButton page;
  ui::RECT client{};
};

TEST_F(PageButtonIcons, EachIconFitsInsideTheRaisedFrame) {
  ASSERT_LT(client.bottom, 32) << "a page button is lower than the large icons";
  for (win::UINT icon :
       {kHelpIcon, kOptionsIcon, kCancelIcon, kRecoverIcon, kBackupIcon, kDuplicateIcon, kRestoreIcon, kFormatIcon}) {
    ASSERT_EQ(page.button.SetButtonIcons(icon, 0), 0) << icon;
    ExpectFrameWhole(icon);
  }
}

}  // namespace
}  // namespace tarnlok
