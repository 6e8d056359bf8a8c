// The Tools page's operations and Recovery as a person meets them on the desktop: the device
// chosen with the mouse, the sheets opened with their Alt keys, file dialogs answered by typing a
// path, boxes answered with Enter, and each run judged by what it left on the card or on disk.
#include "platform/machine/cards/image_file_device.h"
#include "platform/machine/fat/fat_boot_sector.h"
#include "platform/machine/fat/fat_partition.h"
#include "platform/machine/testing/fat_images.h"
#include "platform/win/files/paths.h"
#include "platform/win/layouts/byte_order.h"
#include "tests/operations_on_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace tarnlok::test_support;
using std::chrono::seconds;
namespace fat = machine::test_support;

using Bytes = std::vector<std::uint8_t>;
using fat::ReadHostFile;

// What a backup image holds behind its header: the card's bytes.
Bytes ImageBody(const std::filesystem::path& image) {
  Bytes bytes = ReadHostFile(image);
  if (bytes.size() < kFmbHeaderBytes) return {};
  bytes.erase(bytes.begin(), bytes.begin() + kFmbHeaderBytes);
  return bytes;
}

TEST_F(OperationsOnDisplay, BackupWritesTheWholeCardBehindTheImageHeader) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  const auto image = home_ / "card.FMB";
  ASSERT_NO_FATAL_FAILURE(BackUp(image));
  const Bytes card = ReadHostFile(CompactFlashCard());
  ASSERT_FALSE(card.empty());
  EXPECT_EQ(std::filesystem::file_size(image), kFmbHeaderBytes + card.size());
  EXPECT_TRUE(ImageBody(image) == card) << "the body is the card byte for byte";
}

TEST_F(OperationsOnDisplay, RestoreWritesTheImageOntoAFreshCardFromThePanel) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  const auto image = home_ / "card.FMB";
  ASSERT_NO_FATAL_FAILURE(BackUp(image));
  // The card swapped through the panel: taken out and a fresh one of the reader's size put in.
  const auto fresh = home_ / "fresh-cf.img";
  std::ofstream(fresh, std::ios::binary).close();
  std::filesystem::resize_file(fresh, std::filesystem::file_size(CompactFlashCard()));
  Keys(panel_, "alt+r");
  ASSERT_TRUE(UntilOpens(Known(), "Insert a card into E:", [&] { Keys(panel_, "alt+i"); }));
  ASSERT_TRUE(AnswerFileDialog(Known(), "Insert a card into E:", fresh)) << "Insert card asks for the card's image";
  ASSERT_FALSE(ImageBody(image) == ReadHostFile(fresh)) << "the fresh card is blank";

  const std::string sheet = OpenTool(kCompactFlashRow, "Restore", "alt+r");
  ASSERT_FALSE(sheet.empty()) << program_->Text();
  ClickAt(sheet, 246, 62);  // the browse button beside the name
  ASSERT_TRUE(AnswerFileDialog(Known(sheet), "Restore", image)) << "the open dialog opens";
  ASSERT_TRUE(UntilABoxOpens(sheet, [&] { ClickAt(sheet, 162, 183); }));  // Restore
  ASSERT_TRUE(Answer(Known(sheet), "Return")) << "the warning that the card is overwritten: OK";
  ASSERT_TRUE(Answer(Known(sheet), "Return")) << "the restore ends with its message";
  EXPECT_TRUE(ImageBody(image) == ReadHostFile(fresh)) << "the card is the backup's body";
}

// The box that asks for the blank card leaves the machine's panel usable: the card is swapped
// there, as a person swaps it in the reader.
TEST_F(OperationsOnDisplay, DuplicateCopiesTheCardOntoTheBlankCardPutInWhenAsked) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  const Bytes original = ReadHostFile(CompactFlashCard());
  ASSERT_FALSE(original.empty());
  const std::string sheet = OpenTool(kCompactFlashRow, "Duplicate", "alt+d");
  ASSERT_FALSE(sheet.empty()) << program_->Text();
  ASSERT_TRUE(UntilABoxOpens(sheet, [&] { Keys(sheet, "alt+d"); }));
  ASSERT_TRUE(Answer(Known(sheet), "Return")) << "close the other applications: OK";
  const std::string insert = NewWindow(Known(sheet), "Tarnlok V2", seconds(60));
  ASSERT_FALSE(insert.empty()) << "the box that asks for the blank card";
  const auto blank = home_ / "blank-cf.img";
  std::ofstream(blank, std::ios::binary).close();
  std::filesystem::resize_file(blank, original.size());
  // A box's loop gives the panel no keyboard mnemonics, as on Windows: its buttons are clicked.
  ClickAt(panel_, kRemoveCardX, kPanelButtonsY);
  auto known = Known(sheet);
  known.push_back(insert);
  ASSERT_TRUE(UntilOpens(known, "Insert a card into E:", [&] { ClickAt(panel_, kInsertCardX, kPanelButtonsY); }));
  ASSERT_TRUE(AnswerFileDialog(known, "Insert a card into E:", blank)) << "the panel takes the blank card";
  ASSERT_TRUE(Answer(Known(sheet), "Return")) << "the blank card is in: OK";
  ASSERT_TRUE(Answer(Known(sheet), "Return")) << "the duplicate ends with its message";
  EXPECT_TRUE(ReadHostFile(blank) == original) << "the blank card holds the copy";
}

// The volume of a card image, found as the system finds it, for fsck.fat and mtools.
fat::TestImage VolumeOf(const std::filesystem::path& card) {
  auto device = machine::ImageFileDevice::Open(card, true);
  if (!device) return {};
  const auto extent = machine::FindFatVolume(**device);
  if (!extent) return {};
  return {card, extent->firstSector * machine::SectorDevice::kSectorSize, fat::FatKind::Fat16};
}

std::string RootListing(const fat::TestImage& volume) {
  return fat::RunTool("mdir -b -i " + fat::Quote(volume.MtoolsTarget()) + " ::/").output;
}

// A card that has been used: formatted once, then a file put on it with mtools, so that the
// second format meets entries where its own directory lies.
TEST_F(OperationsOnDisplay, QuickFormatLeavesAnEmptyVolumeThatFsckAccepts) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  ASSERT_NO_FATAL_FAILURE(QuickFormat());
  const auto used = VolumeOf(CompactFlashCard());
  ASSERT_FALSE(used.path.empty());
  const auto note = home_ / "NOTE.TXT";
  std::ofstream(note) << "a file of the card's owner";
  fat::PutWithMtools(used, note, "::/NOTE.TXT");
  ASSERT_NE(RootListing(used).find("NOTE"), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(QuickFormat());
  const auto formatted = VolumeOf(CompactFlashCard());
  ASSERT_FALSE(formatted.path.empty()) << "the card shows a FAT volume";
  const auto fsck = fat::CheckWithFsck(formatted);
  EXPECT_EQ(fsck.status, 0) << fsck.output;
  const std::string listing = RootListing(formatted);
  EXPECT_EQ(listing.find("NOTE"), std::string::npos) << "the file is gone: " << listing;
  EXPECT_EQ(listing.find("DCIM"), std::string::npos) << listing;
}

// The bytes of a deleted file, as the card still holds them: its directory entry (the first
// letter of its name overwritten by 0xE5) gives its first cluster and size, and a camera writes
// a photograph onto a fresh card in one run of clusters.
Bytes DeletedFile(const std::filesystem::path& card, const std::string& nameAfterFirstLetter) {
  const Bytes bytes = ReadHostFile(card);
  const std::string name = "\xE5" + nameAfterFirstLetter;
  const auto entry =
      std::search(bytes.begin(), bytes.end(), name.begin(), name.end(),
                  [](std::uint8_t byte, char letter) { return byte == static_cast<std::uint8_t>(letter); });
  auto device = machine::ImageFileDevice::Open(card, true);
  if (entry == bytes.end() || !device) return {};
  const auto extent = machine::FindFatVolume(**device);
  if (!extent) return {};
  machine::SectorWindow window(**device, extent->firstSector, extent->sectorCount);
  const auto geometry = machine::ReadGeometry(window);
  if (!geometry) return {};
  const auto fields = std::span(bytes).subspan(static_cast<std::size_t>(entry - bytes.begin()));
  const auto cluster = win::TryRead16(fields, 26, win::Endian::Little);
  const auto size = win::TryRead32(fields, 28, win::Endian::Little);
  if (!cluster || !size) return {};
  const std::size_t data =
      (extent->firstSector + geometry->ClusterSector(*cluster)) * machine::SectorDevice::kSectorSize;
  if (data > bytes.size() || *size > bytes.size() - data) return {};
  return {bytes.begin() + static_cast<std::ptrdiff_t>(data), bytes.begin() + static_cast<std::ptrdiff_t>(data + *size)};
}

bool HasCopy(const Bytes& wanted, const std::filesystem::path& folder) {
  if (wanted.empty() || !std::filesystem::is_directory(folder)) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && ReadHostFile(entry.path()) == wanted) return true;
  }
  return false;
}

TEST_F(OperationsOnDisplay, RecoveryBringsTheDeletedPhotographsBackIntoTheOutputFolder) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  const std::vector<Bytes> deleted{DeletedFile(CompactFlashCard(), "MG_0003JPG"),
                                   DeletedFile(CompactFlashCard(), "MG_0006JPG")};
  for (const auto& photo : deleted) {
    ASSERT_TRUE(photo.size() > 2 && photo[0] == 0xFF && photo[1] == 0xD8) << "a JPEG is on the card";
  }
  const auto found = home_ / "found";
  ASSERT_NO_FATAL_FAILURE(RecoveryInto(kCompactFlashRow, win::WindowsPathOfHost(found)));
  ClickOnPage(162, 183);  // Recover
  const auto allFound = [&] {
    return std::all_of(deleted.begin(), deleted.end(), [&](const Bytes& photo) { return HasCopy(photo, found); });
  };
  WaitFor(allFound, seconds(60));
  for (const auto& photo : deleted) EXPECT_TRUE(HasCopy(photo, found)) << "a deleted photograph is recovered";
  // The run starts the viewer, which shows the person the output folder.
  WaitFor([&] { return !ReadAll(OpenedFile()).empty(); }, seconds(20));
  EXPECT_EQ(ReadAll(OpenedFile()), found.string() + "\n");
}

// A box of a run in the main window is owned by it: Recover with the output folder on the card
// itself says no, and while that box waits the sheet's tabs take no click; once it is answered
// they take one again. Options refuse the selected card's drive, so the folder on E: is set
// while the floppy drive is selected.
TEST_F(OperationsOnDisplay, ARunsBoxKeepsTheMainWindowFromClicksUntilItIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(StartOn(""));
  ASSERT_NO_FATAL_FAILURE(RecoveryInto(kFloppyRow, "E:\\found"));
  ChooseDevice(kCompactFlashRow);
  ClickAt(main_, kRecoveryTabX, kTabsY);
  ASSERT_TRUE(UntilABoxOpens("", [&] { ClickOnPage(162, 183); })) << "Recover says the folder is on the card";
  // The Tools tab clicked while the box waits: refused, so that a click where the Tools page
  // shows its Backup button, once the box is gone, lands on the Recovery page still in front.
  ClickAt(main_, kToolsTabX, kTabsY);
  ASSERT_TRUE(Answer(Known(), "Return"));
  ClickAt(main_, kBackupButtonX, kBackupButtonY);
  EXPECT_FALSE(WaitFor([&] { return !Showing("Backup").empty(); }, seconds(3))) << "the tab took the click";
  ClickAt(main_, kToolsTabX, kTabsY);
  ClickAt(main_, kBackupButtonX, kBackupButtonY);
  EXPECT_FALSE(Window("Backup").empty()) << "the main window takes clicks again";
}

}  // namespace
