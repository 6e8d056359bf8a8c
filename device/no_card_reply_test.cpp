// The readers' no-card word (FF 04) against page data that happen to begin with the same two
// bytes: a SmartMedia page written and read back through the card reads on each road (SCSI
// pass-through on XP, ASPI on 98, the ATA command register of an IDE reader on XP and of a
// PCMCIA reader through the card driver on 98), and the same reads once the card is gone.
#include "device/card_reads.h"
#include "device/device_state.h"
#include "device/drive_handle.h"
#include "device/enum_devices_9x.h"
#include "device/enum_devices_nt.h"
#include "device/flash_card_commands.h"
#include "device/testing/machine_fixture.h"
#include "platform/machine/machine.h"
#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using Bytes = std::vector<win::BYTE>;
using test_support::EntryAt;

constexpr win::DWORD kLastBlockPage = 2047 * 32;  // the last block of a fresh 32 MB card holds nothing

std::string SmartMediaMachine(const std::string& windows, const std::string& bus, const std::string& image) {
  std::filesystem::remove(test_support::TestDataHome() / image);
  return test_support::MachineJson(windows, R"({"bus":")" + bus + R"(","maker":true,"product":"SM Reader",
    "letter":"F","card":{"kind":"sm","image":")" +
                                                image + R"(","deviceCode":117}})");
}

// A page of photograph data whose first two bytes read as the no-card word.
Bytes PageStartingLikeNoCard() {
  Bytes page(512, 0x5A);
  page[0] = 0xFF;
  page[1] = 0x04;
  return page;
}

class NoCardReply : public test_support::MachineDeviceTest {
 protected:
  void WriteAndReadBack(win::HANDLE card, bool ataRoad) {
    const DeviceEntry* entry = EntryAt('F');
    ASSERT_NE(entry, nullptr);
    CardOnIdeBus = ataRoad ? 1 : 0;
    const FlashCard flash{card, entry, 32, 6, ataRoad};
    ASSERT_TRUE(EraseSmartMediaBlock(flash, kLastBlockPage));
    const Bytes page = PageStartingLikeNoCard();
    ASSERT_TRUE(WriteSmartMediaBlock(flash, kLastBlockPage, 999, false, page));
    Bytes back(512, 0);
    EXPECT_TRUE(ReadSmartMediaPage(card, *entry, kLastBlockPage, back))
        << "page data beginning FF 04 from a card that is there";
    EXPECT_EQ(back, page);

    machine_->RemoveCard('F');
    Bytes gone(512, 0);
    EXPECT_FALSE(ReadSmartMediaPage(card, *entry, kLastBlockPage, gone)) << "without a card the reader's FF 04";
    EXPECT_FALSE(ReadRedundantData(card, *entry, kLastBlockPage, 512, gone));
    EXPECT_FALSE(ReadExtraData(card, *entry, 0, gone));
  }
  void TearDown() override {
    handle = DriveHandle();
    CardOnIdeBus = 0;
    MachineDeviceTest::TearDown();
  }
  DriveHandle handle;
};

TEST_F(NoCardReply, PageDataBeginningLikeTheWordPassOnXp) {
  Start(SmartMediaMachine("xp", "usb", "no-card-word-xp.img"), kOsWindowsXp);
  ASSERT_EQ(EnumDevicesNt(), 1);
  handle = OpenCardVolume('F');
  OperationBusy = 1;
  WriteAndReadBack(handle.get(), false);
}

TEST_F(NoCardReply, PageDataBeginningLikeTheWordPassOn98) {
  Start(SmartMediaMachine("98", "usb", "no-card-word-98.img"), kOsWindows98);
  ASSERT_EQ(EnumDevices9x(), 1);
  WriteAndReadBack(win::INVALID_HANDLE_VALUE, false);
}

TEST_F(NoCardReply, PageDataBeginningLikeTheWordPassOnAnIdeReaderOnXp) {
  Start(SmartMediaMachine("xp", "ide", "no-card-word-ide-xp.img"), kOsWindowsXp);
  ASSERT_EQ(EnumDevicesNt(), 1);
  handle = OpenCardVolume('F');
  OperationBusy = 1;
  WriteAndReadBack(handle.get(), true);
}

TEST_F(NoCardReply, PageDataBeginningLikeTheWordPassOnAPcmciaReaderOn98) {
  Start(SmartMediaMachine("98", "pcmcia", "no-card-word-pcmcia-98.img"), kOsWindows98);
  ASSERT_EQ(EnumDevices9x(), 1);
  WriteAndReadBack(driver_, true);
}

}  // namespace
}  // namespace tarnlok
