// Readers of one model side by side, on every Windows family: each answers with its own card on
// every road the family has, though their INQUIRY texts are the same, and each has its own USB
// instance.
#include "platform/machine/testing/machine_roads.h"

#include "platform/win/layouts/address_tokens.h"
#include "platform/win/layouts/card_driver_layout.h"
#include "platform/win/registry/registry.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace machine {
namespace {

using test_support::MachineRoads;

constexpr std::uint32_t kFirstSectors = 512;
constexpr std::uint32_t kSecondSectors = 1024;

std::uint32_t LastBlock(const test_support::ScsiAnswer& answer) {
  return answer.status == kStatusGood && answer.data.size() >= 4 ? win::ReadBe32(answer.data, 0) : 0;
}

std::set<std::string> UsbInstances(bool win9x) {
  const std::string path = std::string(win9x ? "Enum" : "SYSTEM\\CurrentControlSet\\Enum") + "\\USB\\VID_55AA&PID_0001";
  win::HKEY key = nullptr;
  std::set<std::string> names;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, path.c_str(), 0, win::KEY_READ, &key) != 0) return names;
  std::array<char, 256> name{};
  for (win::DWORD index = 0;; ++index) {
    win::DWORD length = name.size();
    if (win::RegEnumKeyExA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != 0) break;
    names.emplace(name.data(), length);
  }
  win::RegCloseKey(key);
  return names;
}

class TwinReadersTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TwinReadersTest, EachReaderAnswersWithItsOwnCard) {
  const std::string windows = GetParam();
  test_support::WriteNumberedImage("twin-e.img", kFirstSectors);
  test_support::WriteNumberedImage("twin-f.img", kSecondSectors);
  Machine machine(test_support::Describe(R"({"version":1,"windows":")" + windows + R"(","readers":[
      {"maker":true,"letter":"E","card":{"kind":"cf","image":"twin-e.img","sectors":512}},
      {"maker":true,"letter":"F","card":{"kind":"cf","image":"twin-f.img","sectors":1024}}]})"));
  machine.Install();
  {
    const MachineRoads roads(windows);
    const std::vector<std::uint8_t> kInquiry{0x12, 0, 0, 0, 36, 0};
    EXPECT_EQ(roads.Scsi('E', 0, kInquiry, 36).data, roads.Scsi('F', 1, kInquiry, 36).data);
    const std::vector<std::uint8_t> kReadCapacity{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LastBlock(roads.Scsi('E', 0, kReadCapacity, 8)), kFirstSectors - 1);
    EXPECT_EQ(LastBlock(roads.Scsi('F', 1, kReadCapacity, 8)), kSecondSectors - 1);
    if (roads.Win9x()) {
      // The card driver's nodes follow the description too, each with its own drive.
      const auto driver = test_support::OpenDevice("TARNLOK.VXD");
      const auto nodes = test_support::DriverNodes(driver);
      win::CloseHandle(driver);
      ASSERT_EQ(nodes.size(), 2U);
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto* node =
            static_cast<const std::uint8_t*>(win::ResolveAddressToken(nodes[i], win::card_driver_layout::kNodeSize));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node[win::card_driver_layout::kNodeOwnDrive], 'E' - 'A' + i);
      }
    } else {
      for (const auto& [drive, sectors] :
           {std::pair{"PhysicalDrive1", kFirstSectors}, {"PhysicalDrive2", kSecondSectors}}) {
        const auto handle = test_support::OpenDevice(drive);
        EXPECT_EQ(LastBlock(test_support::SendScsi(handle, kReadCapacity, 8)), sectors - 1) << drive;
        win::CloseHandle(handle);
      }
    }
    EXPECT_EQ(UsbInstances(roads.Win9x()).size(), 2U);
  }
  machine.Uninstall();
}

INSTANTIATE_TEST_SUITE_P(EveryWindows, TwinReadersTest,
                         ::testing::Values("95", "95osr2", "98", "me", "nt4", "2000", "xp"));

}  // namespace
}  // namespace machine
