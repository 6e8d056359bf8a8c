// Whether a reader holds a Memory Stick Pro, asked of the maker's USB readers of each firmware on
// Windows 98 (ASPI) and XP (pass-through): the reader's kind says Memory Stick either way, the
// card in it decides.
#include "device/device_list.h"
#include "device/device_state.h"
#include "device/drive_handle.h"
#include "device/enum_devices_9x.h"
#include "device/enum_devices_nt.h"
#include "device/media_capacity.h"
#include "device/testing/machine_fixture.h"
#include "platform/machine/testing/machine_testing.h"
#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tarnlok {
namespace {

using test_support::EntryAt;

// A Pro and a Memory Stick in a reader of each firmware, a CompactFlash card, and a Memory Stick
// in an IDE slot, which takes no SCSI commands on Windows 9x.
std::string ProbeReaders() {
  std::string readers;
  char letter = 'E';
  for (const char* firmware : {"newer", "older", "wide"}) {
    const std::string common = R"({"maker":true,"product":"MS Reader","firmware":")" + std::string(firmware) + R"(",)";
    const std::string pro = std::string("pro-") + firmware + ".img";
    const std::string stick = std::string("ms-") + firmware + ".img";
    machine::test_support::WriteNumberedImage(pro, 65536);
    std::filesystem::remove(test_support::TestDataHome() / stick);
    readers +=
        common + R"("letter":")" + letter++ + R"(","card":{"kind":"mspro","image":")" + pro + R"(","sectors":65536}},)";
    readers += common + R"("letter":")" + letter++ + R"(","card":{"kind":"ms","image":")" + stick + R"("}},)";
  }
  for (const char* image : {"cf-probe.img", "ms-ide.img"})
    std::filesystem::remove(test_support::TestDataHome() / image);
  return readers + R"({"maker":true,"letter":"K","card":{"kind":"cf","image":"cf-probe.img"}},)" +
         R"({"bus":"ide","maker":true,"letter":"L","card":{"kind":"ms","image":"ms-ide.img"}})";
}

class MemoryStickProProbe : public test_support::MachineDeviceTest {
 protected:
  void Probe() {
    for (const char letter : {'E', 'G', 'I'}) EXPECT_TRUE(Holds(letter)) << letter << ": a Pro";
    for (const char letter : {'F', 'H', 'J', 'K', 'L'}) EXPECT_FALSE(Holds(letter)) << letter;
    machine_->RemoveCard('E');
    EXPECT_FALSE(Holds('E')) << "an empty reader";
  }

  bool Holds(char letter) {
    const DeviceEntry* entry = EntryAt(letter);
    EXPECT_NE(entry, nullptr) << letter;
    DriveHandle handle = OsKindIsNt() ? OpenCardVolume(letter) : DriveHandle();
    return entry != nullptr && HoldsMemoryStickPro(handle.get(), *entry);
  }
};

TEST_F(MemoryStickProProbe, ThroughAspiOnWindows98) {
  Start(test_support::MachineJson("98", ProbeReaders()), kOsWindows98);
  ASSERT_EQ(EnumDevices9x(), 1);
  Probe();
}

TEST_F(MemoryStickProProbe, ThroughPassThroughOnXp) {
  Start(test_support::MachineJson("xp", ProbeReaders()), kOsWindowsXp);
  ASSERT_EQ(EnumDevicesNt(), 1);
  Probe();
}

}  // namespace
}  // namespace tarnlok
