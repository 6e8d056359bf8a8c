// What the person sees when a run's card or a page's card query cannot be opened: device access
// only reports it, so these boxes are the pages' to show. No machine is installed, so nothing
// opens.
#include "device/device_state.h"
#include "device/testing/device_test_support.h"
#include "operations/card_opening.h"
#include "platform/ui/dialogs/message_box.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

constexpr char kOpenFailed[] = "Possibly it may be used by some other application(s).";
constexpr char kOpenFailedPcmcia[] = "Possibly it may be removed or the media type might be changed.";

class CardOpeningMessages : public test_support::DeviceStateTest {
 protected:
  void TearDown() override {
    OsKind = kOsOther;
    DeviceStateTest::TearDown();
  }

  // The one box shown since the last look, with its text and its icon.
  void ExpectOneBox(const char* text, win::UINT type) {
    ASSERT_EQ(prompter.Asked().size(), ++seen_);
    EXPECT_NE(prompter.Asked().back().text.find(text), std::string::npos) << prompter.Asked().back().text;
    EXPECT_EQ(prompter.Asked().back().type, type);
  }

  DeviceEntry entry_ = [] {
    DeviceEntry entry;
    entry.driveLetter = 'E';
    return entry;
  }();
  std::size_t seen_ = 0;
};

TEST_F(CardOpeningMessages, ARunTellsWhyItsCardCannotBeOpened) {
  OsKind = kOsWindowsXp;
  CardSession card;
  prompter.AnswerMessageBox(ui::IDOK).AnswerMessageBox(ui::IDOK).AnswerMessageBox(ui::IDOK);
  EXPECT_FALSE(OpenRunCard(card, entry_));
  ExpectOneBox(kOpenFailed, ui::MB_ICONERROR);
  EXPECT_EQ(MessageText, prompter.Asked().back().text);

  OsKind = kOsWindows98;
  entry_.busKind = kBusIde;
  EXPECT_FALSE(OpenRunCard(card, entry_));
  ExpectOneBox("Unable to load TARNLOK.VXD", ui::MB_ICONERROR);

  UsePlainSectorIo = 1;
  EXPECT_FALSE(SwitchRunCardToPhysicalDrive(card));
  ExpectOneBox("is not supported\nin Win98", ui::MB_ICONERROR);
  UsePlainSectorIo = 0;
  EXPECT_TRUE(SwitchRunCardToPhysicalDrive(card));
  EXPECT_EQ(prompter.Asked().size(), seen_) << "nothing to tell";
}

TEST_F(CardOpeningMessages, APageQueryTellsOnlyAVolumeOfTheNtFamily) {
  OsKind = kOsWindows2000;
  entry_.busKind = kBusPcmcia;
  prompter.AnswerMessageBox(ui::IDOK).AnswerMessageBox(ui::IDOK).AnswerMessageBox(ui::IDOK);
  EXPECT_FALSE(OpenForPageQuery(entry_, true).IsOpen());
  ExpectOneBox(kOpenFailedPcmcia, ui::MB_ICONERROR);
  EXPECT_FALSE(OpenForPageQuery(entry_, false).IsOpen()) << "the Backup page's query";
  ExpectOneBox(kOpenFailed, ui::MB_ICONERROR);
  entry_.busKind = kBusUsb;
  EXPECT_FALSE(OpenForPageQuery(entry_, true).IsOpen());
  ExpectOneBox(kOpenFailed, ui::MB_ICONERROR);

  OsKind = kOsWindows98;
  EXPECT_FALSE(OpenForPageQuery(entry_, true).IsOpen());
  EXPECT_EQ(prompter.Asked().size(), seen_) << "Windows 9x's devices fail without a word";
}

}  // namespace
}  // namespace tarnlok
