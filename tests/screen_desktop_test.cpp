// What a person sees of the program's windows on the desktop: the values its pages show stand
// readable on their fields, the machine's panel answers during runs and while dialogs wait, and,
// on a managed desktop, captions are on the screen, frames fixed and boxes above their owners;
// radio buttons are drawn round.
#include "platform/machine/description/default_cards.h"
#include "platform/machine/description/machine_description.h"
#include "platform/win/files/paths.h"
#include "tests/operations_on_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarnlok::test_support;
using std::chrono::seconds;

// Pixels enough for a thumbnail of a photograph in the results list (80 by 60 here).
constexpr int kThumbnailPixels = 1000;

// A backup of a card large enough to watch: its values (total and current block, percentage)
// stand in black on their grey fields while it runs, and the card pulled in the panel meanwhile
// ends it at once with its message, leaving no image of the whole card.
TEST_F(ScreenOnDisplay, ABackupShowsItsValuesAndEndsWhenTheCardIsPulledFromThePanel) {
  constexpr int kSectors = 2097152;  // 1 GB: a run that lasts longer than a look and a click
  std::ofstream(home_ / "big.json") << R"({"version":1,"readers":[)" + CfReader("E", "big.img", kSectors) + "]}";
  ASSERT_NO_FATAL_FAILURE(StartOn("big.json"));
  const auto image = home_ / "card.FMB";
  ASSERT_NO_FATAL_FAILURE(StartWholeCardBackup(0, image));
  // The fields right of their labels, from the total block down to the percentage.
  EXPECT_TRUE(WaitFor([&] { return DarkPixels(sheet_, 100, 110, 150, 36) > 40; }, seconds(10)))
      << "dark pixels of the values: " << DarkPixels(sheet_, 100, 110, 150, 36);
  ClickAt(panel_, kRemoveCardX, kPanelButtonsY);
  ASSERT_TRUE(Answer(Known(sheet_), "Return", seconds(120))) << "the backup ends with its message";
  std::error_code error;
  const auto size = std::filesystem::file_size(image, error);
  EXPECT_TRUE(error || size < kFmbHeaderBytes + std::uint64_t{kSectors} * 512) << "the run stopped when the card left";
  EXPECT_TRUE(CloseSheet("Backup"));
}

// Under a window manager: the help window shows its caption and Escape closes it; the sheet
// opens over the main window with its caption on the screen and a frame that does not resize;
// a box it opens stays above the main window when that is clicked.
TEST_F(ScreenOnDisplay, WindowsShowTheirCaptionSheetsKeepTheirSizeAndBoxesStayInFront) {
  ASSERT_NO_FATAL_FAILURE(ManageWindows());
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  Keys(main_, "F1");
  const std::string help = Window("The Information page");
  ASSERT_FALSE(help.empty()) << "F1 opens the page's help";
  ASSERT_TRUE(WaitFor([&] { return !Property(help, "_NET_FRAME_EXTENTS").empty(); }, seconds(10)));
  EXPECT_GE(FrameTopLeft(help).second, 0) << "the help window's caption is on the screen";
  Keys(help, "Escape");
  EXPECT_TRUE(WaitFor([&] { return !Visible(help); }, seconds(10))) << "Escape closes help";

  const std::string sheet = OpenTool(kCompactFlashRow, "Backup", "alt+b");
  ASSERT_FALSE(sheet.empty()) << program_->Text();
  ASSERT_TRUE(WaitFor([&] { return !Property(sheet, "_NET_FRAME_EXTENTS").empty(); }, seconds(10)));
  const auto [left, top] = FrameTopLeft(sheet);
  EXPECT_GE(left, 0);
  EXPECT_GE(top, 0) << "the caption is on the screen";
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  const std::string hints = Property(sheet, "WM_NORMAL_HINTS");
  const auto minimum = hints.find("minimum size:");
  const auto maximum = hints.find("maximum size:");
  ASSERT_TRUE(minimum != std::string::npos && maximum != std::string::npos) << hints;
  std::sscanf(hints.c_str() + minimum, "minimum size: %d by %d", &minWidth, &minHeight);
  std::sscanf(hints.c_str() + maximum, "maximum size: %d by %d", &maxWidth, &maxHeight);
  EXPECT_EQ(minWidth, maxWidth) << hints;
  EXPECT_EQ(minHeight, maxHeight) << hints;

  ASSERT_TRUE(UntilABoxOpens(sheet, [&] { Keys(sheet, "alt+b"); })) << "Backup asks to close the other applications";
  const std::string box = NewWindow(Known(sheet), "Tarnlok V2", seconds(5));
  ASSERT_FALSE(box.empty());
  // Under load the window manager can take a moment to list a window it manages.
  const auto listed = [&] { return StackingIndex(box) >= 0 && StackingIndex(main_) >= 0; };
  ASSERT_TRUE(WaitFor(listed, seconds(10))) << X("xprop -root _NET_CLIENT_LIST_STACKING");
  ClickAt(main_, 430, 300);  // the main window beside the sheet
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(WaitFor(listed, seconds(10))) << X("xprop -root _NET_CLIENT_LIST_STACKING");
  EXPECT_GT(StackingIndex(box), StackingIndex(main_)) << "the box stays above the main window";
  // The box belongs to the sheet in front, not to the main window: it stays above the sheet too.
  EXPECT_EQ(OwnerOf(box), sheet) << Property(box, "WM_TRANSIENT_FOR");
  ClickAt(sheet, 200, 60);  // a bare spot of the page
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_GT(StackingIndex(box), StackingIndex(sheet)) << "the box stays above the sheet that opened it";
  EXPECT_TRUE(Answer(Known(sheet), "Return"));
}

// A file dialog waits as a box does: the machine's panel takes a click at once while it is open,
// so a card can be taken out and another put in while the person is still choosing an image.
TEST_F(ScreenOnDisplay, ThePanelSwapsTheCardWhileAPageBrowsesForAFile) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  const std::string sheet = OpenTool(kCompactFlashRow, "Restore", "alt+r");
  ASSERT_FALSE(sheet.empty()) << program_->Text();
  ASSERT_TRUE(UntilOpens(Known(sheet), "Restore", [&] { ClickAt(sheet, 246, 62); })) << "Browse";
  const std::string browse = NewWindow(Known(sheet), "Restore", seconds(5));
  ASSERT_FALSE(browse.empty());
  auto known = Known(sheet);
  known.push_back(browse);
  // Remove card, then Insert card, which answers only once the card is out: both clicked again
  // when one comes while the panel still takes in the one before.
  const auto swap = [&] {
    ClickAt(panel_, kRemoveCardX, kPanelButtonsY);
    ClickAt(panel_, kInsertCardX, kPanelButtonsY);
  };
  ASSERT_TRUE(UntilOpens(known, "Insert a card into E:", swap))
      << "the panel takes no click while the file dialog is open";
  const auto fresh = home_ / "fresh-cf.img";
  ASSERT_TRUE(AnswerFileDialog(known, "Insert a card into E:", fresh)) << "Insert card asks for the card's image";
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(fresh); }, seconds(10))) << "a fresh card is in";
  ASSERT_TRUE(Visible(browse)) << "the page's file dialog still waits";
  Keys(browse, "Escape");
  EXPECT_TRUE(WaitFor([&] { return !Visible(browse); }, seconds(10))) << "Escape cancels the file dialog";
  EXPECT_TRUE(CloseSheet("Restore")) << "the sheet takes clicks again";
}

// The cards' sheets show the device and its capacity right of their labels, in black on grey.
TEST_F(ScreenOnDisplay, RestoreAndDuplicateShowTheDeviceAndItsCapacityReadably) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  for (const auto& [title, key] : {std::pair{"Restore", "alt+r"}, std::pair{"Duplicate", "alt+d"}}) {
    const std::string sheet = OpenTool(kCompactFlashRow, title, key);
    ASSERT_FALSE(sheet.empty()) << program_->Text();
    EXPECT_TRUE(Readable(sheet, 66, 16, 190, 10))
        << title << ": the device, dark pixels " << DarkPixels(sheet, 66, 16, 190, 10);
    EXPECT_TRUE(Readable(sheet, 66, 28, 190, 10))
        << title << ": the capacity, dark pixels " << DarkPixels(sheet, 66, 28, 190, 10);
    ASSERT_TRUE(CloseSheet(title));
  }
}

// A full format of a card large enough to take a while: the card pulled in the panel while the
// card is being erased ends the format with the failure's message (a box with the
// error icon), not with the summary of a format that succeeded. The box moved aside, as a person
// moves it to read the sheet, shows the step and the percentage the run reached readable.
TEST_F(ScreenOnDisplay, AFormatFailsWhenTheCardIsPulledAndShowsItsStepAndPercentage) {
  constexpr int kSectors = 4194304;  // 2 GB: erasing it lasts longer than a look and a click
  std::ofstream(home_ / "big.json") << R"({"version":1,"readers":[)" + CfReader("E", "big.img", kSectors) + "]}";
  ASSERT_NO_FATAL_FAILURE(StartOn("big.json"));
  const std::string sheet = OpenTool(0, "Format", "alt+f");
  ASSERT_FALSE(sheet.empty()) << program_->Text();
  Keys(sheet, "alt+f");  // Full
  ASSERT_TRUE(UntilABoxOpens(sheet, [&] { ClickAt(sheet, 226, 183); }));
  ASSERT_TRUE(Answer(Known(sheet), "alt+y")) << "are you certain: Yes";
  // Pulled once the erasing shows its percentage: before the format's first write, it would end
  // the run before there is a percentage to show.
  ASSERT_TRUE(Readable(sheet, 200, 146, 50, 10, seconds(60))) << "the format shows no percentage";
  ClickAt(panel_, kRemoveCardX, kPanelButtonsY);
  const std::string box = ABoxOnTheScreen(seconds(120));
  ASSERT_FALSE(box.empty()) << "the format ends with a message";
  EXPECT_TRUE(Showing("Format Summary").empty()) << "the format was reported as done";
  EXPECT_TRUE(WaitFor([&] { return RedPixels(box) > 20; }, seconds(10))) << "the message shows the error icon";
  // Beside the main window's right half, below it, where neither the sheet nor the panel is.
  X("xdotool windowmove " + box + " 460 600");
  EXPECT_TRUE(Readable(sheet, 14, 146, 180, 10)) << "the step, dark pixels " << DarkPixels(sheet, 14, 146, 180, 10);
  EXPECT_TRUE(Readable(sheet, 200, 146, 50, 10))
      << "the percentage, dark pixels " << DarkPixels(sheet, 200, 146, 50, 10);
  ASSERT_TRUE(PressUntilGone(box, "Return"));
  EXPECT_TRUE(Showing("Format Summary").empty()) << "the failed format was followed by its summary";
  EXPECT_TRUE(CloseSheet("Format"));
}

// The box of a radio button or check box on the screen: the dark pixels of the 13-pixel box at the
// left of a control (in dialog units) and where they start and end.
struct DrawnBox {
  std::vector<std::string> rows;
  int top = -1, bottom = -1, left = -1, right = -1;
  bool Dark(int row, int column) const {
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#';
  }
  bool Round() const {
    const int middleRow = (top + bottom) / 2, middleColumn = (left + right) / 2;
    const bool cornersBare = !Dark(top, left) && !Dark(top, right) && !Dark(bottom, left) && !Dark(bottom, right);
    const bool sidesDrawn =
        Dark(top, middleColumn) && Dark(bottom, middleColumn) && Dark(middleRow, left) && Dark(middleRow, right);
    return cornersBare && sidesDrawn;
  }
};

std::ostream& operator<<(std::ostream& out, const DrawnBox& box) {
  for (const auto& row : box.rows) out << '\n' << row;
  return out;
}

class ButtonsOnDisplay : public ScreenOnDisplay {
 protected:
  DrawnBox BoxOf(const std::string& window, int x, int y, int height) const {
    constexpr int kBox = 13, kMargin = 2;
    DrawnBox box;
    box.rows = DarkMap(window, ui::DialogUnitsToPixelsX(x) - kMargin, ui::DialogUnitsToPixelsY(y) - kMargin,
                       kBox + 2 * kMargin, ui::DialogUnitsToPixelsY(height) + 2 * kMargin);
    for (int row = 0; row < static_cast<int>(box.rows.size()); ++row) {
      for (int column = 0; column < kBox + 2 * kMargin; ++column) {
        if (!box.Dark(row, column)) continue;
        if (box.top < 0) box.top = row;
        box.bottom = row;
        box.left = box.left < 0 ? column : std::min(box.left, column);
        box.right = std::max(box.right, column);
      }
    }
    return box;
  }
};

// The Format page's Quick radio button is round on the screen; its "Display summary" check box,
// checked, is square.
TEST_F(ButtonsOnDisplay, RadioButtonsAreRoundAndCheckBoxesSquare) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  const std::string sheet = OpenTool(kCompactFlashRow, "Format", "alt+f");
  ASSERT_FALSE(sheet.empty()) << program_->Text();
  DrawnBox radio;
  const auto drawn = [&] {
    radio = BoxOf(sheet, 14, 40, 10);
    return radio.top >= 0 && radio.bottom - radio.top >= 10;
  };
  ASSERT_TRUE(WaitFor(drawn, seconds(10))) << "the radio button's box:" << radio;
  EXPECT_EQ(radio.bottom - radio.top, 12) << radio;
  EXPECT_EQ(radio.right - radio.left, 12) << radio;
  EXPECT_TRUE(radio.Round()) << "the radio button:" << radio;
  const DrawnBox check = BoxOf(sheet, 14, 76, 10);
  ASSERT_GE(check.top, 0) << check;
  EXPECT_TRUE(check.Dark(check.top, check.left)) << "the check box's edge reaches its corner:" << check;
  EXPECT_FALSE(check.Round()) << check;
  EXPECT_TRUE(CloseSheet("Format"));
}

// The main window's close box, an icon button, lights up while a person's mouse is over it and
// takes its plain look again when the mouse leaves.
TEST_F(ScreenOnDisplay, TheCloseBoxLightsUpUnderThePersonsMouseAndDimsWhenItLeaves) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  // The close box: 12 x 11 units at (418, 10) of the caption; a point of the page away from it.
  const auto boxAs = [&](const std::string& name) {
    const auto kept = home_ / name;
    std::filesystem::copy_file(Shot(main_, 418, 10, 12, 11), kept, std::filesystem::copy_options::overwrite_existing);
    return kept;
  };
  const auto same = [](const std::filesystem::path& one, const std::filesystem::path& other) {
    return Output("compare -metric AE " + Quoted(one) + " " + Quoted(other) + " null: 2>&1") == "0";
  };
  MoveTo(main_, 200, 150);
  ASSERT_TRUE(WaitFor([&] { return DarkPixels(main_, 418, 10, 12, 11) > 0; }, seconds(10))) << "the box is drawn";
  const auto plain = boxAs("plain.png");
  MoveTo(main_, 424, 15);
  EXPECT_TRUE(WaitFor([&] { return !same(boxAs("lit.png"), plain); }, seconds(10))) << "lit under the mouse";
  MoveTo(main_, 200, 150);
  EXPECT_TRUE(WaitFor([&] { return same(boxAs("left.png"), plain); }, seconds(10))) << "plain once the mouse left";
}

// A read that fails part of the way through holds Recovery at its prompt: the sector it reached,
// the photographs found before it and the percentage stand readable on the page meanwhile.
TEST_F(ScreenOnDisplay, RecoveryShowsItsSectorFoundCountAndPercentageReadably) {
  const std::string description =
      R"({"version":1,"readers":[{"letter":"E","card":{"kind":"cf","image":"cf.img","sectors":131072,)"
      R"("faults":[{"op":"read","sector":100000,"times":"always"}]}}]})";
  std::ofstream(home_ / "faulty.json") << description;
  machine::MakeDefaultCards(machine::ParseMachineDescription(description, home_));
  ASSERT_NO_FATAL_FAILURE(StartOn("faulty.json"));
  ASSERT_NO_FATAL_FAILURE(RecoveryInto(0, win::WindowsPathOfHost(home_ / "found")));
  ClickOnPage(162, 183);  // Recover
  const std::string prompt = NewWindow(Known(), "Tarnlok V2", seconds(120));
  ASSERT_FALSE(prompt.empty()) << "the failed read asks what to do";
  EXPECT_TRUE(Readable(main_, kPageX + 110, kPageY + 8, 90, 10))
      << "the sector, dark pixels " << DarkPixels(main_, kPageX + 110, kPageY + 8, 90, 10);
  EXPECT_TRUE(Readable(main_, kPageX + 110, kPageY + 20, 90, 10))
      << "the photographs found, dark pixels " << DarkPixels(main_, kPageX + 110, kPageY + 20, 90, 10);
  EXPECT_TRUE(Readable(main_, kPageX + 160, kPageY + 34, 97, 10))
      << "the percentage, dark pixels " << DarkPixels(main_, kPageX + 160, kPageY + 34, 97, 10);
  // Abort, clicked again when a click comes while the prompt is still being mapped.
  bool aborted = false;
  for (int tries = 0; tries < 10 && !aborted; ++tries) {
    ClickAt(prompt, 32, 44);
    aborted = WaitFor([&] { return !Visible(prompt); }, seconds(1));
  }
  EXPECT_TRUE(aborted) << "Abort ends the run";
}

// More photographs come back than the results list shows at once: its scroll bar takes the
// person from the last, where the run leaves the view, back to the first.
TEST_F(ScreenOnDisplay, TheResultsListScrollsBackToTheFirstRecoveredPhotograph) {
  // Photographs of a flat colour each at chosen sectors of a card without a file system: the
  // first red, the last magenta, yellows between.
  constexpr int kCount = 10;
  constexpr std::size_t kSector = 512;
  const auto colourOf = [](int n) -> std::string {
    if (n == 0) return "#ff0000";
    if (n == kCount - 1) return "#ff00ff";
    return "#ffff" + std::string(n % 2 == 0 ? "40" : "80");
  };
  std::string card(4096 * kSector, '\0');
  for (int n = 0; n < kCount; ++n) {
    const auto photo = home_ / ("photo" + std::to_string(n) + ".jpg");
    Output("convert -size 120x90 'xc:" + colourOf(n) + "' -quality 95 " + Quoted(photo));
    const std::string bytes = ReadAll(photo);
    ASSERT_GT(bytes.size(), 2u) << "ImageMagick made the photograph";
    card.replace(static_cast<std::size_t>(n + 1) * 200 * kSector, bytes.size(), bytes);
  }
  std::ofstream(home_ / "bare.img", std::ios::binary) << card;
  std::ofstream(home_ / "bare.json")
      << R"({"version":1,"readers":[{"letter":"E","card":{"kind":"cf","image":"bare.img","sectors":4096}}]})";
  ASSERT_NO_FATAL_FAILURE(StartOn("bare.json"));
  ASSERT_NO_FATAL_FAILURE(RecoveryInto(0, win::WindowsPathOfHost(home_ / "found")));
  ClickOnPage(162, 183);  // Recover
  // At its end the run starts the viewer.
  ASSERT_TRUE(WaitFor([&] { return !ReadAll(OpenedFile()).empty(); }, seconds(120))) << "the run ends";

  // The results list (1199) at 6,74 of the page, 251 by 94.
  const auto shown = [&](int n) {
    return PixelsOfColour(main_, kPageX + 6, kPageY + 74, 251, 94, colourOf(n)) >= kThumbnailPixels;
  };
  // The run leaves the view at the last photograph it found.
  ASSERT_TRUE(WaitFor([&] { return shown(kCount - 1); }, seconds(10))) << "the last photograph shows";
  EXPECT_FALSE(shown(0)) << "the first one is beyond the list's left edge";
  // The arrow at the left end of the bar along the list's bottom, clicked until the first shows.
  bool firstShown = false;
  for (int click = 0; click < kCount && !firstShown; ++click) {
    ClickOnPage(6 + 3, 74 + 94 - 3);
    firstShown = WaitFor([&] { return shown(0); }, seconds(1));
  }
  EXPECT_TRUE(firstShown) << "the scroll bar brings the first photograph into view";
  EXPECT_FALSE(shown(kCount - 1)) << "the last one has gone past the right edge";
}

}  // namespace

namespace {

using namespace tarnlok::test_support;
using std::chrono::seconds;

// On a desktop with no program for folders or pictures, the end of a recovery that found
// photographs lists the output folder's files in the viewer's own window, and a double-click on
// a thumbnail shows its photograph.
TEST_F(ScreenOnDisplay, WithoutDesktopProgramsTheViewerListsTheFoundFilesAndAThumbnailShowsItsPhotograph) {
  desktopOpens_ = false;
  constexpr std::size_t kSector = 512;
  std::string card(2048 * kSector, '\0');
  // Red over blue: the photograph stands the right way up.
  const auto photo = home_ / "red-over-blue.jpg";
  Output("convert -size 160x60 'xc:#ff0000' 'xc:#0000ff' -append -quality 95 " + Quoted(photo));
  const std::string bytes = ReadAll(photo);
  ASSERT_GT(bytes.size(), 2u) << "ImageMagick made the photograph";
  card.replace(200 * kSector, bytes.size(), bytes);
  std::ofstream(home_ / "bare.img", std::ios::binary) << card;
  std::ofstream(home_ / "bare.json")
      << R"({"version":1,"readers":[{"letter":"E","card":{"kind":"cf","image":"bare.img","sectors":2048}}]})";
  ASSERT_NO_FATAL_FAILURE(StartOn("bare.json"));
  ASSERT_NO_FATAL_FAILURE(RecoveryInto(0, win::WindowsPathOfHost(home_ / "found photos")));
  ClickOnPage(162, 183);  // Recover

  const std::string list = Window("Recovered files");
  ASSERT_FALSE(list.empty()) << "the end of the run shows the files it found";
  EXPECT_TRUE(Readable(list, 7, 7, 120, 10)) << "it says how many files came back and where";
  ASSERT_TRUE(PressUntilGone(list, "Escape"));

  // The thumbnail at the left of the results list (6,74 of the page), double-clicked.
  const std::string pictureName = "'[.][Jj][Pp][Gg]$'";
  const auto picture = [&] {
    std::string id;
    std::istringstream(X("xdotool search --onlyvisible --name " + pictureName + " 2>/dev/null")) >> id;
    return id;
  };
  bool shown = false;
  for (int tries = 0; tries < 5 && !shown; ++tries) {
    X(MouseMove(main_, kPageX + 6 + 20, kPageY + 74 + 18) + " click --repeat 2 --delay 80 1");
    shown = WaitFor([&] { return !picture().empty(); }, seconds(10));
  }
  ASSERT_TRUE(shown) << "the double-click opens the photograph";
  // Its upper half (160 by 60 pixels) and its lower half, in dialog units.
  EXPECT_TRUE(WaitFor([&] { return PixelsOfColour(picture(), 0, 0, 100, 32, "#ff0000") > 4000; }, seconds(10)))
      << "the window shows the photograph, red at its top";
  EXPECT_GT(PixelsOfColour(picture(), 0, 42, 100, 32, "#0000ff"), 4000) << "and blue at its bottom";
}

}  // namespace

namespace {

using namespace tarnlok::test_support;
using std::chrono::seconds;

// The sheet's Information and About tabs; the About page's web link; the Information page's Help.
constexpr int kInformationTabX = 193;
constexpr int kAboutTabX = 353;
constexpr int kWebLinkX = 80, kWebLinkY = 174;
constexpr int kInformationHelpX = 228, kInformationHelpY = 184;
constexpr const char* kWebAddress = "https://www.quarnwell.example";

class LinksOnDisplay : public ScreenOnDisplay {
 protected:
  // The About page's web link clicked on a desktop where nothing opens it; box_ is the box that
  // says so (the program's own title).
  void ClickTheWebLink() {
    desktopOpens_ = false;
    ASSERT_NO_FATAL_FAILURE(StartOn(""));
    ClickAt(main_, kAboutTabX, kTabsY);
    for (int tries = 0; tries < 5 && box_.empty(); ++tries) {
      ClickOnPage(kWebLinkX, kWebLinkY);
      box_ = NewWindow(Known(), "Tarnlok", seconds(5));
    }
    ASSERT_FALSE(box_.empty()) << "Can't open link";
  }
  std::string box_;
  // The cursor the screen shows now, as its size, hot spot and a digest of its pixels: two places
  // that show one shape answer the same.
  std::string CursorShown() const {
    const auto script = home_ / "cursor.py";
    std::ofstream(script) << R"(import ctypes, hashlib
x = ctypes.CDLL("libX11.so.6")
fixes = ctypes.CDLL("libXfixes.so.3")
class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
x.XOpenDisplay.restype = ctypes.c_void_p
fixes.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
image = fixes.XFixesGetCursorImage(x.XOpenDisplay(None)).contents
size = ctypes.sizeof(ctypes.c_ulong) * image.width * image.height
pixels = bytes(ctypes.cast(image.pixels, ctypes.POINTER(ctypes.c_ubyte * size)).contents)
print(image.width, image.height, image.xhot, image.yhot, hashlib.md5(pixels).hexdigest())
)";
    return X("python3 " + Quoted(script));
  }
  int LinesOpened() const {
    const std::string opened = ReadAll(OpenedFile());
    return static_cast<int>(std::count(opened.begin(), opened.end(), '\n'));
  }
};

// A link the mouse rests on after its box was answered lets the mouse go when its page is left:
// its tip goes, and the next page's Help opens help instead of the link.
TEST_F(LinksOnDisplay, ALinkLetsTheMouseAndItsTipGoWhenItsPageIsLeft) {
  ASSERT_NO_FATAL_FAILURE(ClickTheWebLink());
  ASSERT_TRUE(PressUntilGone(box_, "Return"));
  ASSERT_EQ(LinesOpened(), 1);
  std::string tip;
  for (int tries = 0; tries < 5 && tip.empty(); ++tries) {
    MoveTo(main_, kPageX + kWebLinkX + tries, kPageY + kWebLinkY);
    WaitFor([&] { return !(tip = Showing(kWebAddress)).empty(); }, seconds(3));
  }
  ASSERT_FALSE(tip.empty()) << "the link shows its address as its tip";
  ClickAt(main_, kInformationTabX, kTabsY);
  EXPECT_TRUE(WaitFor([&] { return Showing(kWebAddress).empty(); }, seconds(2))) << "the tip goes with its page";
  ClickOnPage(kInformationHelpX, kInformationHelpY);
  EXPECT_FALSE(Window("The Information page").empty()) << "Help opens the page's help";
  EXPECT_EQ(LinesOpened(), 1) << "the link was not opened again";
}

// The About page's web link shows the hand under the mouse; moved from the link straight onto the
// tab strip or the device list, the mouse shows the arrow there, as over the page's body.
TEST_F(LinksOnDisplay, TheHandCursorLeavesWithTheMouseOntoTheTabsAndTheDeviceList) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  ClickAt(main_, kAboutTabX, kTabsY);
  const auto shownAt = [&](int x, int y) {
    MoveTo(main_, x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return CursorShown();
  };
  const std::string arrow = shownAt(kPageX + 200, kPageY + 60);
  std::string hand;
  ASSERT_TRUE(WaitFor([&] { return (hand = shownAt(kPageX + kWebLinkX, kPageY + kWebLinkY)) != arrow; }, seconds(10)))
      << "the link shows the hand: " << hand;
  ASSERT_FALSE(arrow.empty());
  EXPECT_EQ(shownAt(kInformationTabX, kTabsY), arrow) << "over the tab strip";
  ASSERT_NE(shownAt(kPageX + kWebLinkX, kPageY + kWebLinkY), arrow);
  EXPECT_EQ(shownAt(kDeviceRowX, kFirstDeviceRowY + 20), arrow) << "over the device list";
}

// While a box waits over the main window, a click on the main window gives the box the keyboard:
// Enter answers it.
TEST_F(LinksOnDisplay, AClickOnTheWindowABoxWaitsOverGivesTheBoxTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(ManageWindows());
  ASSERT_NO_FATAL_FAILURE(ClickTheWebLink());
  ASSERT_TRUE(WaitFor([&] { return Visible(box_); }, seconds(10)));
  ClickAt(main_, 100, 20);  // the main window's title line, beside the box
  EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == box_; }, seconds(10))) << "the box has the keyboard";
  X("xdotool key --clearmodifiers Return");
  EXPECT_TRUE(WaitFor([&] { return !Visible(box_); }, seconds(10))) << "Enter answers the box";
  EXPECT_EQ(LinesOpened(), 1) << "the click went to no link";
}

}  // namespace

namespace {

using namespace tarnlok::test_support;
using std::chrono::seconds;

// The splash stands on the screen for a second while the devices are found: its picture, the
// program's name in dark letters beside a light card, not an empty frame or a bare gradient, is
// what the person sees then.
TEST_F(ScreenOnDisplay, TheSplashShowsItsPictureWhileItStands) {
  Start();
  const int width = ui::DialogUnitsToPixelsX(335);
  const int height = ui::DialogUnitsToPixelsY(186);
  // Pixels darker than the gradient's darkest grey (the name) and lighter than its lightest (the
  // card), counted in one shot of the window.
  const auto shot = home_ / "splash.png";
  const auto count = [&](const std::string& operation) {
    const std::string counted = Output("convert " + Quoted(shot) + " -colorspace Gray " + operation + " info:");
    return counted.empty() ? 0 : std::stoi(counted);
  };
  int darkest = 0, lightest = 0;
  bool seen = false;
  WaitFor(
      [&] {
        std::istringstream shown(X("xdotool search --onlyvisible --class tarnlok 2>/dev/null"));
        for (std::string id; shown >> id;) {
          const Geometry geometry = GeometryOf(id);
          if (geometry.width != width || geometry.height != height) continue;
          seen = true;
          std::filesystem::remove(shot);
          X("timeout 10 import -window " + id + " " + Quoted(shot) + " 2>/dev/null");
          if (!std::filesystem::exists(shot)) continue;
          darkest = std::max(darkest, count("-threshold 25% -format '%[fx:int(w*h*(1-mean)+0.5)]'"));
          lightest = std::max(lightest, count("-threshold 85% -format '%[fx:int(w*h*mean+0.5)]'"));
        }
        return (darkest > 1000 && lightest > 2000) || !Showing("Tarnlok V2").empty();
      },
      seconds(60));
  ASSERT_TRUE(seen) << "the splash stood on the screen";
  EXPECT_GT(darkest, 1000) << "its picture shows the program's name";
  EXPECT_GT(lightest, 2000) << "and its card";
}

}  // namespace
