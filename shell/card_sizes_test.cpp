// A card reads the same size on the Information page as on the machine's panel, for every reader
// of the machine a person meets on the first start whose card the page measures; where the page
// shows the volume's size instead, the panel still shows the card's.
#include "controls/control_ids.h"
#include "controls/resource_ids.h"
#include "platform/panel/panel_texts.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/windows/message_queue.h"
#include "platform/ui/windows/messages.h"
#include "shell/shell_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tarnlok {
namespace {

class CardSizes : public test_support::ProgramTest {
 protected:
  // The megabytes the page shows for each drive, and those the panel shows for its card.
  void SelectEach() {
    driver.OnDialog(kMainTemplate, [&](ui::HWND main) {
      const ui::HWND list = ui::GetDlgItem(main, kDeviceListControl);
      const auto rows = static_cast<int>(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
      for (int row = 0; row < rows; ++row) {
        driver.WhenIdle([&, main, row] { driver.Select(main, kDeviceListControl, row); });
        driver.WhenIdle([&] {
          const char letter = CurrentDevice->driveLetter;
          page[letter] = test_support::ItemText(ActivePageHwnd, info_page::kCapacity);
          for (const auto& reader : machine_->Description().readers) {
            if (reader.letter == letter) panel[letter] = machine::CardText(reader, machine_->ReaderAt(letter)->Held());
          }
        });
      }
      driver.WhenIdle([main] { ui::PostMessage(main, ui::WM_COMMAND, ui::IDCANCEL, 0); });
    });
    Run();
  }

  std::map<char, std::string> page;
  std::map<char, std::string> panel;
};

TEST_F(CardSizes, ThePanelShowsTheMegabytesTheInformationPageShows) {
  StartDefault();
  test_support::HideNotes();
  SelectEach();
  // The 64 MiB CompactFlash card of the maker's USB reader, the 32 MB SmartMedia and 64 MB
  // Memory Stick, the 32 MiB card of the PCMCIA slot in millions of bytes, the floppy disk.
  const std::map<char, std::string> figures = {
      {'E', " 67 MB"}, {'F', " 32 MB"}, {'H', " 64 MB"}, {'I', " 33 MB"}, {'A', " 1 MB"}};
  for (const auto& [letter, megabytes] : figures) EXPECT_EQ(page[letter], megabytes) << letter;
  ASSERT_EQ(page.size(), 6u);
  // The generic SD reader's 256 MiB card: the page counts its volume, the panel the card.
  EXPECT_EQ(page['G'], " 255 MB");
  EXPECT_EQ(panel['G'], "MMC/SD, 256 MB");
  page.erase('G');
  for (const auto& [letter, shown] : page) {
    ASSERT_EQ(shown.rfind(" MB"), shown.size() - 3) << letter << ": " << shown;
    const std::string number = shown.substr(0, shown.size() - 3);
    EXPECT_NE(panel[letter].find("," + number + " MB"), std::string::npos)
        << letter << ": page" << shown << ", panel " << panel[letter];
  }
}

}  // namespace
}  // namespace tarnlok
