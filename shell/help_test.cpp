// Help as the program offers it, run headless: every road opens its topic of the program's own
// help file in the help window, and leaving the program closes it.
#include "controls/control_ids.h"
#include "controls/page_codes.h"
#include "controls/resource_ids.h"
#include "platform/ui/windows/help_window.h"
#include "platform/ui/windows/message_queue.h"
#include "platform/ui/windows/messages.h"
#include "platform/ui/windows/system_metrics.h"
#include "platform/ui/windows/window_api.h"
#include "platform/win/files/files.h"
#include "platform/win/registry/profile.h"
#include "platform/win/system/help_document.h"
#include "platform/win/system/shell_services.h"
#include "shell/main_dlg.h"
#include "shell/shell_test_support.h"
#include "strings/program_strings.h"
#include "strings/string_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using Help = test_support::ProgramTest;

// Lower case, without accelerator marks and colons, every run of white space one blank: a label
// reads the same wherever a help line breaks it.
std::string Plain(const std::string& text) {
  std::string plain;
  for (const char c : text) {
    if (c == '&' || c == ':') continue;
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank && (plain.empty() || plain.back() == ' ')) continue;
    plain += blank ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

std::string TopicText(const win::HelpDocument& document, const char* key) {
  return Plain(win::FindHelpTopic(document, win::HELP_KEY, reinterpret_cast<std::uintptr_t>(key)).text);
}

TEST_F(Help, EveryRoadOfTheMainWindowOpensThePagesTopic) {
  Start(test_support::TwoReaders("xp"));
  test_support::HideNotes();
  ui::HWND main = nullptr;
  CMainDlg* window = nullptr;
  auto pressF1On = [&](ui::HWND target) {
    ui::SetFocus(target);
    EXPECT_TRUE(driver.PressKey(ui::VK_F1));
  };
  // Each step's input is handled by the program's own loop before the next step looks.
  const std::vector<std::function<void()>> steps = {
      [&] { EXPECT_TRUE(driver.Click(ActivePageHwnd, info_page::kHelpButton)); },
      [&] {
        EXPECT_EQ(test_support::ShownHelpTopic(), "The Information page") << "Help button";
        ui::SetFocus(ui::GetDlgItem(ActivePageHwnd, info_page::kHelpButton));
        EXPECT_TRUE(driver.Enter());
      },
      [&] {
        EXPECT_EQ(test_support::ShownHelpTopic(), "The Information page") << "Enter on the Help button";
        pressF1On(ui::GetDlgItem(ActivePageHwnd, info_page::kDeviceName));
      },
      [&] {
        EXPECT_EQ(test_support::ShownHelpTopic(), "The Information page") << "F1 on the page";
        pressF1On(ui::GetDlgItem(main, kDeviceListControl));
      },
      [&] {
        EXPECT_EQ(test_support::ShownHelpTopic(), "The Information page") << "F1 on the main window";
        // F1 on the About page is answered and opens nothing; the framework's help call on the
        // page opens its topic.
        window->Sheet().SetActivePage(kAboutTab);
        ui::CWnd* about = window->Sheet().GetActivePage();
        const ui::HWND link = ui::GetDlgItem(about->m_hWnd, about_page::kWebLink);
        ui::HELPINFO help;
        help.iCtrlId = about_page::kWebLink;
        help.hItemHandle = link;
        EXPECT_EQ(ui::SendMessage(link, ui::WM_HELP, 0, reinterpret_cast<ui::LPARAM>(&help)), win::TRUE);
        EXPECT_EQ(test_support::ShownHelpTopic(), "") << "F1 on the About page";
        about->WinHelp(0, win::HELP_CONTEXT);
      },
      [&] {
        EXPECT_EQ(test_support::ShownHelpTopic(), "Backing up a card") << "the About page's help";
        window->Sheet().SetActivePage(kInformationTab);
        EXPECT_TRUE(driver.Click(ActivePageHwnd, info_page::kHelpButton));
      },
      [&] {
        EXPECT_NE(ui::HelpWindow(), nullptr);
        ui::SendMessage(main, ui::WM_COMMAND, ui::IDCANCEL, 0);
      },
  };
  std::function<void(std::size_t)> runFrom = [&](std::size_t step) {
    if (step == steps.size()) return;
    driver.WhenIdle([&, step] {
      steps[step]();
      runFrom(step + 1);
    });
  };
  driver.OnDialog(kMainTemplate, [&](ui::HWND dialog) {
    main = dialog;
    window = static_cast<CMainDlg*>(ui::CWnd::FromHandlePermanent(main));
    runFrom(0);
  });
  EXPECT_NO_THROW(Run());
  EXPECT_EQ(ui::HelpWindow(), nullptr) << "the Information page closes help as it goes";
}

// The help file is found only through TLKLV2CL.INI of the Windows folder, which the installation
// leaves naming the program folder; without it, or when it says "Fail", no help opens.
TEST_F(Help, ThePagesFindTheHelpFileOnlyThroughTheIniOfTheWindowsFolder) {
  Start(test_support::TwoReaders("xp"));
  test_support::HideNotes();
  constexpr char kIni[] = "TLKLV2CL.INI";
  char installed[260] = {};
  win::GetPrivateProfileStringA("DefDir", "DefDir", "Fail", installed, sizeof(installed), kIni);
  EXPECT_STREQ(installed, "C:\\Program Files\\Tarnlok") << "the installation names the program folder";
  const auto pressHelp = [&] { EXPECT_TRUE(driver.Click(ActivePageHwnd, info_page::kHelpButton)); };
  const std::vector<std::function<void()>> steps = {
      pressHelp,
      [&] {
        EXPECT_EQ(test_support::ShownHelpTopic(), "The Information page") << "the installed INI leads to the file";
        EXPECT_TRUE(win::DeleteFileA("C:\\Windows\\TLKLV2CL.INI"));
        pressHelp();
      },
      [&] {
        EXPECT_EQ(test_support::ShownHelpTopic(), "") << "without the INI";
        win::WritePrivateProfileStringA("DefDir", "DefDir", "fail", kIni);
        pressHelp();
      },
      [&] {
        EXPECT_EQ(test_support::ShownHelpTopic(), "") << "an INI that says Fail";
        win::WritePrivateProfileStringA("DefDir", "DefDir", installed, kIni);
        ui::SendMessage(ui::AfxGetMainWnd()->m_hWnd, ui::WM_COMMAND, ui::IDCANCEL, 0);
      },
  };
  std::function<void(std::size_t)> runFrom = [&](std::size_t step) {
    if (step == steps.size()) return;
    driver.WhenIdle([&, step] {
      steps[step]();
      runFrom(step + 1);
    });
  };
  driver.OnDialog(kMainTemplate, [&](ui::HWND) { runFrom(0); });
  EXPECT_NO_THROW(Run());
}

TEST_F(Help, TheHelpFileHasATopicForEveryKeyTheProgramPasses) {
  Start(test_support::TwoReaders("xp"));
  test_support::HideNotes();
  driver.OnDialog(kMainTemplate, [&](ui::HWND main) {
    const std::pair<const char*, const char*> topics[] = {
        {"Tab Style Layout", "The Information page"}, {"Tarnlok Backup", "Backing up a card"},
        {"Dunmere Backup", "Backing up a card"},      {"Using Tarnlok Restore", "Restoring a card from a backup"},
        {"Tarnlok Duplicate", "Duplicating a card"},  {"Using Tarnlok Recovery", "Recovering files from a card"},
        {"Tarnlok Format", "Formatting a card"},
    };
    for (const auto& [key, title] : topics) {
      EXPECT_TRUE(
          win::WinHelpA(main, MainApp().m_helpFilePath.c_str(), win::HELP_KEY, reinterpret_cast<std::uintptr_t>(key)));
      EXPECT_EQ(test_support::ShownHelpTopic(), title) << key;
    }
    // The recovery settings and media type dialogs by the help contexts of their templates.
    for (const auto& [dialog, title] :
         {std::pair{kRecvSettingsTemplate, "Recovery settings"}, {kMediaSizeTemplate, "Selecting the media type"}}) {
      const win::DWORD context = ui::kHelpContextBase + dialog;
      ui::CWnd::FromHandlePermanent(main)->ui::CWnd::WinHelp(context, win::HELP_CONTEXT);
      EXPECT_EQ(test_support::ShownHelpTopic(), title) << context;
    }
    ui::SendMessage(main, ui::WM_COMMAND, ui::IDCANCEL, 0);
  });
  EXPECT_NO_THROW(Run());
}

// Help opened again and again from the page's Help button: each window stands a step below the
// one before, and the cascade starts again at the top before a window would reach below the work
// area.
TEST_F(Help, HelpWindowsOpenedOneAfterAnotherStayInsideTheWorkArea) {
  Start(test_support::TwoReaders("xp"));
  test_support::HideNotes();
  constexpr int kOpenings = 40;
  std::vector<ui::RECT> places;
  std::function<void()> openNext = [&] {
    if (ui::HWND help = ui::HelpWindow()) {
      ui::RECT place{};
      ui::GetWindowRect(help, &place);
      places.push_back(place);
      win::WinHelpA(nullptr, nullptr, win::HELP_QUIT, 0);
    }
    if (static_cast<int>(places.size()) == kOpenings) {
      ui::SendMessage(ui::AfxGetMainWnd()->m_hWnd, ui::WM_COMMAND, ui::IDCANCEL, 0);
      return;
    }
    EXPECT_TRUE(driver.Click(ActivePageHwnd, info_page::kHelpButton));
    driver.WhenIdle(openNext);
  };
  driver.OnDialog(kMainTemplate, [&](ui::HWND) { openNext(); });
  EXPECT_NO_THROW(Run());
  ASSERT_EQ(static_cast<int>(places.size()), kOpenings);
  ui::RECT work{};
  ui::SystemParametersInfoA(ui::SPI_GETWORKAREA, 0, &work, 0);
  int restarts = 0;
  for (std::size_t n = 0; n < places.size(); ++n) {
    EXPECT_LE(places[n].bottom, work.bottom) << "help window " << n << " reaches below the work area";
    EXPECT_GE(places[n].top, work.top);
    if (n > 0 && places[n].top < places[n - 1].top) ++restarts;
  }
  EXPECT_GT(restarts, 0) << "the cascade starts again at the top";
}

// The topics explain what the pages show and offer, and nothing they do not.
TEST_F(Help, ThePageTopicsNameWhatThePagesShowAndOffer) {
  Start(test_support::TwoReaders("xp"));
  test_support::HideNotes();
  driver.OnDialog(kMainTemplate, [&](ui::HWND main) {
    const auto document = win::ReadHelpDocument(MainApp().m_helpFilePath.c_str());
    ASSERT_TRUE(document.has_value());
    const std::string information = TopicText(*document, "Tab Style Layout");
    for (const int label :
         {info_page::kDriveLabel, info_page::kDeviceNameLabel, info_page::kFirmwareLabel, info_page::kVolumeLabelLabel,
          info_page::kCapacityLabel, info_page::kFileSystemLabel, info_page::kLowLevelSupportLabel}) {
      const std::string shown = Plain(test_support::ItemText(ActivePageHwnd, label));
      ASSERT_FALSE(shown.empty()) << label;
      EXPECT_NE(information.find(shown), std::string::npos) << shown;
    }
    EXPECT_EQ(information.find("write protect"), std::string::npos);
    EXPECT_EQ(information.find("needed"), std::string::npos);
    // The page's chart control stays hidden: the topic promises no chart.
    EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(ActivePageHwnd, info_page::kPieChart)));
    EXPECT_EQ(information.find("chart"), std::string::npos);
    const std::string format = TopicText(*document, "Tarnlok Format");
    for (const win::UINT choice : {kStringQuickFormat, kStringFullFormat}) {
      EXPECT_NE(format.find(Plain(LoadProgramString(choice))), std::string::npos) << choice;
    }
    ui::SendMessage(main, ui::WM_COMMAND, ui::IDCANCEL, 0);
  });
  EXPECT_NO_THROW(Run());
}

}  // namespace
}  // namespace tarnlok
