// The program on a display driven as a person drives it through its pages: the device chosen
// with the mouse, the sheets opened with their Alt keys, file dialogs answered by typing a path,
// boxes answered with Enter; and what the screen shows of its windows.
#pragma once

#include "tests/program_on_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tarnlok::test_support {

inline constexpr std::size_t kFmbHeaderBytes = 51;

// Where the main window shows things, in its dialog units: the device rows, the sheet's tabs and
// the page under them.
inline constexpr int kFirstDeviceRowY = 52;
inline constexpr double kDeviceRowPitch = 11.1;
inline constexpr int kDeviceRowX = 66;
inline constexpr int kTabsY = 61;
inline constexpr int kToolsTabX = 322;
inline constexpr int kRecoveryTabX = 265;
inline constexpr int kPageX = 161;
inline constexpr int kPageY = 67;
// The Tools page's Backup button.
inline constexpr int kBackupButtonX = 200;
inline constexpr int kBackupButtonY = 94;

// The machine panel's Remove card and Insert card buttons.
inline constexpr int kRemoveCardX = 37;
inline constexpr int kInsertCardX = 102;
inline constexpr int kPanelButtonsY = 95;

// The default machine lists A:, E:, F:, G:, H:, I:.
inline constexpr int kFloppyRow = 0;
inline constexpr int kCompactFlashRow = 1;

class OperationsOnDisplay : public ProgramOnDisplay {
 protected:
  std::filesystem::path CompactFlashCard() const { return home_ / "tarnlok" / "cards" / "cf.img"; }

  // The program on the given machine with the main window and the panel on the screen.
  void StartOn(const std::string& description) {
    Start(description);
    main_ = Window("Tarnlok V2");
    ASSERT_FALSE(main_.empty()) << program_->Text();
    panel_ = Window("Machine");
    ASSERT_FALSE(panel_.empty()) << program_->Text();
  }
  void ChooseDevice(int row) const {
    ClickAt(main_, kDeviceRowX, static_cast<int>(kFirstDeviceRowY + kDeviceRowPitch * row));
  }
  // Opens a sheet of the Tools page with the Alt key its button shows.
  std::string OpenTool(int row, const std::string& title, const std::string& altKey) {
    ChooseDevice(row);
    ClickAt(main_, kToolsTabX, kTabsY);
    Keys(main_, altKey);
    return Window(title);
  }
  void ClickOnPage(int x, int y) const { ClickAt(main_, kPageX + x, kPageY + y); }
  // Closes a sheet with its Close button, below the page at its right, and waits until it is gone.
  // A click that comes while the sheet still takes in the end of its run is lost: click again.
  bool CloseSheet(const std::string& title) {
    for (int tries = 0; tries < 5; ++tries) {
      ClickAt(Showing(title), 231, 213);
      if (WaitFor([&] { return Showing(title).empty(); }, std::chrono::seconds(3))) return true;
    }
    return false;
  }
  std::vector<std::string> Known(const std::string& sheet = "") const { return {main_, panel_, sheet}; }
  // Does what starts a run until its first box opens: a click or key that comes while the sheet
  // still takes in the step before is lost, and a person presses again.
  bool UntilABoxOpens(const std::string& sheet, const std::function<void()>& press) {
    return UntilOpens(Known(sheet), "Tarnlok V2", press);
  }
  // The same for any window of that name, such as the file dialog of the panel's Insert card:
  // a click that comes while the panel still takes in the Remove before it finds the button off.
  bool UntilOpens(const std::vector<std::string>& known, const std::string& name, const std::function<void()>& press) {
    for (int tries = 0; tries < 5; ++tries) {
      press();
      if (!NewWindow(known, name, std::chrono::seconds(5)).empty()) return true;
    }
    return false;
  }

  // A whole-card backup of the CompactFlash card through the Backup sheet, into image.
  void BackUp(const std::filesystem::path& image) {
    ASSERT_NO_FATAL_FAILURE(StartWholeCardBackup(kCompactFlashRow, image));
    ASSERT_TRUE(Answer(Known(sheet_), "Return")) << "the backup ends with its message";
    ASSERT_TRUE(CloseSheet("Backup"));
  }
  // Opens the Backup sheet of the row and starts a backup of the whole card into image; the
  // sheet is sheet_.
  void StartWholeCardBackup(int row, const std::filesystem::path& image) {
    sheet_ = OpenTool(row, "Backup", "alt+b");
    ASSERT_FALSE(sheet_.empty()) << program_->Text();
    ClickAt(sheet_, 20, 89);  // "Exact duplicate": the whole card
    ClickAt(sheet_, 246, 40);  // the browse button beside the name
    ASSERT_TRUE(AnswerFileDialog(Known(sheet_), "Backup", image)) << "the save dialog opens";
    ASSERT_TRUE(UntilABoxOpens(sheet_, [&] { Keys(sheet_, "alt+b"); }));
    ASSERT_TRUE(Answer(Known(sheet_), "Return")) << "close the other applications: OK";
  }
  // A quick format of the CompactFlash card through the Format sheet, to its summary.
  void QuickFormat() {
    const std::string sheet = OpenTool(kCompactFlashRow, "Format", "alt+f");
    ASSERT_FALSE(sheet.empty()) << program_->Text();
    Keys(sheet, "alt+q");
    // Alt+F on this sheet is taken by "Full": the Format button is clicked.
    ASSERT_TRUE(UntilABoxOpens(sheet, [&] { ClickAt(sheet, 226, 183); }));
    ASSERT_TRUE(Answer(Known(sheet), "alt+y")) << "are you certain: Yes";
    const std::string summary = Window("Format Summary");
    ASSERT_FALSE(summary.empty()) << program_->Text();
    // A summary that is still being mapped misses the key: press again, as a person would.
    bool summaryClosed = false;
    for (int tries = 0; tries < 10 && !summaryClosed; ++tries) {
      Keys(summary, "Return");
      summaryClosed = WaitFor([&] { return !Visible(summary); }, std::chrono::seconds(1));
    }
    ASSERT_TRUE(summaryClosed) << "Enter closes the summary";
    ASSERT_TRUE(CloseSheet("Format")) << "the run is over";
  }
  // The Recovery page of the row, its output folder (a Windows path) set through its Options.
  void RecoveryInto(int row, const std::string& windowsPath) {
    ChooseDevice(row);
    ClickAt(main_, kRecoveryTabX, kTabsY);
    ClickOnPage(98, 183);  // Options
    const std::string options = Window(" Options");
    ASSERT_FALSE(options.empty()) << program_->Text();
    ClickAt(options, 139, 40);  // the output folder
    Keys(options, "ctrl+a");
    Type(options, windowsPath);
    Keys(options, "Return");
    ASSERT_TRUE(WaitFor([&] { return Showing(" Options").empty(); }, std::chrono::seconds(10)))
        << "OK takes the folder";
  }
  // What happens on the screen is in the program's output when a step finds nothing.
  void TearDown() override {
    if (HasFailure() && program_) std::cerr << program_->Text();
    ProgramOnDisplay::TearDown();
  }

  std::string main_, panel_, sheet_;
};

// What a person sees of the windows: the values a page shows, a panel that answers during a run,
// and, on a managed desktop, captions on the screen, fixed frames and boxes above their owners.
class ScreenOnDisplay : public OperationsOnDisplay {
 protected:
  // Dark pixels enough for a value of a few characters.
  static constexpr int kReadablePixels = 10;

  // A picture of a rectangle of a window, in pixels, as the screen shows it.
  std::filesystem::path ShotInPixels(const std::string& window, int x, int y, int width, int height) const {
    const auto shot = home_ / "shot.png";
    X("import -window " + window + " " + Quoted(shot));
    const std::string crop =
        std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
    Output("convert " + Quoted(shot) + " -crop " + crop + " +repage " + Quoted(shot));
    return shot;
  }
  // The same, the rectangle given in the window's dialog units.
  std::filesystem::path Shot(const std::string& window, int x, int y, int width, int height) const {
    return ShotInPixels(window, ui::DialogUnitsToPixelsX(x), ui::DialogUnitsToPixelsY(y),
                        ui::DialogUnitsToPixelsX(width), ui::DialogUnitsToPixelsY(height));
  }
  // Pixels darker than the page's greys (text drawn in black) inside a rectangle of a window.
  int DarkPixels(const std::string& window, int x, int y, int width, int height) const {
    const std::string count = Output("convert " + Quoted(Shot(window, x, y, width, height)) +
                                     " -colorspace Gray -threshold 30% -format '%[fx:int(w*h*(1-mean)+0.5)]' info:");
    return count.empty() ? -1 : std::stoi(count);
  }
  // Pixels of a colour ("#rrggbb", each part within a tenth of it) inside a rectangle of a window.
  int PixelsOfColour(const std::string& window, int x, int y, int width, int height, const std::string& colour) const {
    const auto part = [&](int at) { return std::to_string(std::stoi(colour.substr(at, 2), nullptr, 16) / 255.0); };
    const std::string near = "(abs(r-" + part(1) + ")<0.1&&abs(g-" + part(3) + ")<0.1&&abs(b-" + part(5) + ")<0.1)";
    const std::string count = Output("convert " + Quoted(Shot(window, x, y, width, height)) + " -fx '" + near +
                                     "?1:0' -format '%[fx:int(w*h*mean+0.5)]' info:");
    return count.empty() ? -1 : std::stoi(count);
  }
  // The pixels of a rectangle of a window (in pixels) as the screen shows them, a row a string:
  // '#' where darker than the page's greys (the shadow grey of a control's edge included), '.'
  // elsewhere.
  std::vector<std::string> DarkMap(const std::string& window, int x, int y, int width, int height) const {
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
    // "3,5: (0)  #000000  gray(0)", a line a pixel.
    std::istringstream pixels(Output("convert " + Quoted(ShotInPixels(window, x, y, width, height)) +
                                     " -colorspace Gray -threshold 60% txt:-"));
    for (std::string line; std::getline(pixels, line);) {
      int column = 0, row = 0;
      if (std::sscanf(line.c_str(), "%d,%d:", &column, &row) != 2 || line.find("#000000") == std::string::npos)
        continue;
      if (row >= 0 && row < height && column >= 0 && column < width) {
        rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = '#';
      }
    }
    return rows;
  }
  // Whether text stands out of the field at that rectangle of the window (in its dialog units)
  // within the time given: black text on a grey field, not grey on grey.
  bool Readable(const std::string& window, int x, int y, int width, int height,
                std::chrono::seconds limit = std::chrono::seconds(10)) const {
    return WaitFor([&] { return DarkPixels(window, x, y, width, height) >= kReadablePixels; }, limit);
  }
  // Pixels of a strong red in a window, as the error icon of a box shows.
  int RedPixels(const std::string& window) const {
    const auto shot = home_ / "red.png";
    X("import -window " + window + " " + Quoted(shot));
    const std::string count =
        Output("convert " + Quoted(shot) + " -fx '(r>0.6&&g<0.4&&b<0.4)?1:0' -format '%[fx:int(w*h*mean+0.5)]' info:");
    return count.empty() ? -1 : std::stoi(count);
  }
  // A box on the screen besides the main window. Not found through NewWindow: X may give a box
  // the window of the box answered just before it.
  std::string ABoxOnTheScreen(std::chrono::seconds limit) const {
    std::string box;
    WaitFor(
        [&] {
          std::istringstream shown(X("xdotool search --onlyvisible --name '^Tarnlok V2$' 2>/dev/null"));
          while (shown >> box) {
            if (box != main_) return true;
          }
          box.clear();
          return false;
        },
        limit);
    return box;
  }
  // Keys pressed on a window until it is gone: one that is still being mapped misses them.
  bool PressUntilGone(const std::string& window, const std::string& keys) const {
    for (int tries = 0; tries < 10; ++tries) {
      Keys(window, keys);
      if (WaitFor([&] { return !Visible(window); }, std::chrono::seconds(1))) return true;
    }
    return false;
  }
  // What xprop says of a property of a window.
  std::string Property(const std::string& window, const std::string& name) const {
    return X("xprop -id " + window + " " + name + " 2>/dev/null");
  }
  // Where a window's frame starts on the screen: its client's place less the frame's extents.
  std::pair<int, int> FrameTopLeft(const std::string& window) const {
    const std::string info = X("xwininfo -id " + window);
    Geometry client;
    const auto x = info.find("Absolute upper-left X:");
    const auto y = info.find("Absolute upper-left Y:");
    if (x != std::string::npos) std::sscanf(info.c_str() + x, "Absolute upper-left X: %d", &client.x);
    if (y != std::string::npos) std::sscanf(info.c_str() + y, "Absolute upper-left Y: %d", &client.y);
    int left = 0, right = 0, top = 0;
    const std::string extents = Property(window, "_NET_FRAME_EXTENTS");
    std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d", &left, &right, &top);
    return {client.x - left, client.y - top};
  }
  // The window the desktop keeps this one above (its owner), in xdotool's decimal form; empty
  // when it has none.
  std::string OwnerOf(const std::string& window) const {
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x600008"
    const std::string owner = Property(window, "WM_TRANSIENT_FOR");
    const auto hash = owner.find('#');
    if (hash == std::string::npos) return {};
    return std::to_string(std::stoul(owner.substr(hash + 1), nullptr, 16));
  }
  // Position of the window among the managed windows, from the bottom; -1 when not managed.
  int StackingIndex(const std::string& window) const {
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600008"
    std::string list = X("xprop -root _NET_CLIENT_LIST_STACKING");
    const auto hash = list.find('#');
    if (hash == std::string::npos || window.empty()) return -1;
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream ids(list.substr(hash + 1));
    int index = 0;
    for (std::string id; ids >> id; ++index) {
      if (std::stoul(id, nullptr, 16) == std::stoul(window)) return index;
    }
    return -1;
  }
};

}  // namespace tarnlok::test_support
