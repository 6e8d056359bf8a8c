// The card a run opens, and the device a page's card query opens: when either cannot be opened,
// device access says why and shows nothing; the run or the page tells the person.
#include "device/card_query.h"
#include "device/card_session.h"
#include "device/device_state.h"
#include "device/enum_devices_9x.h"
#include "device/enum_devices_nt.h"
#include "device/testing/machine_fixture.h"
#include "platform/win/files/files.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

using test_support::EntryAt;

// Opened for reading and writing and shared with nobody, as another program can hold a drive.
DriveHandle Hold(const char* device) {
  return DriveHandle(
      win::CreateFileA(device, win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr, win::OPEN_EXISTING, 0, nullptr));
}

class CardOpening : public test_support::MachineDeviceTest {};

TEST_F(CardOpening, AHeldVolumeOrPhysicalDriveIsReportedNotShown) {
  Start(test_support::MachineJson(
            "xp", R"({"bus":"usb","maker":true,"letter":"E","card":{"kind":"cf","image":"e.img","sectors":4096}})"),
        kOsWindowsXp);
  ASSERT_EQ(EnumDevicesNt(), 1);
  DeviceEntry& entry = *EntryAt('E');
  CardSession session;
  {
    const DriveHandle holder = Hold("\\\\.\\E:");
    ASSERT_TRUE(holder.IsOpen());
    EXPECT_FALSE(session.Open(entry));
    EXPECT_EQ(session.Failure(), CardOpenFailure::kDeviceNotOpened);
    EXPECT_FALSE(OpenForQuery(entry).IsOpen());
  }
  ASSERT_TRUE(session.Open(entry)) << "the volume let go";
  EXPECT_EQ(session.Failure(), CardOpenFailure::kNone);

  UsePlainSectorIo = 1;
  const DriveHandle holder = Hold("\\\\.\\PhysicalDrive1");
  ASSERT_TRUE(holder.IsOpen());
  EXPECT_FALSE(session.SwitchToPhysicalDrive());
  EXPECT_EQ(session.Failure(), CardOpenFailure::kDeviceNotOpened);
  EXPECT_TRUE(prompter.Asked().empty());
}

TEST_F(CardOpening, AMissingCardDriverIsReportedNotShown) {
  // Started as the NT family, which opens no card driver, then taken for Windows 98.
  Start(R"({"version":1,"windows":"98","cardDriver":"missing","readers":[
    {"bus":"ide","maker":true,"letter":"E","card":{"kind":"cf","image":"e.img","sectors":4096}}]})",
        kOsWindowsXp);
  OsKind = kOsWindows98;
  DeviceEntry entry;
  entry.busKind = kBusIde;
  entry.driveLetter = 'E';
  CardSession session;
  EXPECT_FALSE(session.Open(entry));
  EXPECT_EQ(session.Failure(), CardOpenFailure::kDriverNotOpened);
  EXPECT_FALSE(OpenForQuery(entry).IsOpen());
  EXPECT_TRUE(prompter.Asked().empty());
}

TEST_F(CardOpening, PlainSectorAccessOnWindows9xIsReportedNotShown) {
  // A reader the ASPI manager does not list is known by its drive letter alone.
  Start(
      test_support::MachineJson(
          "98",
          R"({"bus":"usb","maker":true,"letter":"F","aspi":false,"card":{"kind":"cf","image":"f.img","sectors":4096}})"),
      kOsWindows98);
  ASSERT_EQ(EnumDevices9x(), 1);
  DeviceEntry& entry = *EntryAt('F');
  ASSERT_EQ(entry.noCommandFlag, 1);
  CardSession session;
  ASSERT_TRUE(session.Open(entry));
  CardGeometry geometry;
  bool writeProtected = false;
  ASSERT_TRUE(session.Identify(geometry, writeProtected));
  ASSERT_EQ(UsePlainSectorIo, 1u) << "the volume's sector count stands in for the card's";
  EXPECT_FALSE(session.SwitchToPhysicalDrive());
  EXPECT_EQ(session.Failure(), CardOpenFailure::kPlainSectorsOn9x);
  UsePlainSectorIo = 0;
  EXPECT_TRUE(session.SwitchToPhysicalDrive());
  EXPECT_EQ(session.Failure(), CardOpenFailure::kNone);
  EXPECT_TRUE(prompter.Asked().empty());
}

}  // namespace
}  // namespace tarnlok
