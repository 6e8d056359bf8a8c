// Floppies of every kind the drives take: a fresh disk holds the volume mformat makes for its
// size (minfo compares the two boot records) and fsck.fat accepts it, and the drive's geometry
// answers cover the disk exactly, on the NT family and on Windows 9x.
#include "platform/machine/cards/floppy_media.h"

#include "platform/machine/cards/fresh_card.h"
#include "platform/machine/nt/disk_layouts.h"
#include "platform/machine/testing/fat_images.h"
#include "platform/win/layouts/byte_order.h"
#include "platform/win/layouts/vwin32_registers.h"
#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace machine {
namespace {

using test_support::CheckWithFsck;
using test_support::Quote;
using test_support::RunTool;

// The lines of minfo's boot sector report that describe the layout (not the serial or banner).
std::string LayoutLines(const std::string& minfo) {
  std::istringstream lines(minfo.substr(minfo.find("bootsector information")));
  std::string line;
  std::string kept;
  for (const char* field : {"cluster size", "max available root", "small size", "media descriptor", "sectors per fat",
                            "sectors per track", "heads"}) {
    lines.clear();
    lines.seekg(0);
    while (std::getline(lines, line)) {
      if (line.rfind(field, 0) == 0) kept += line + "\n";
    }
  }
  return kept;
}

TEST(FloppyMedia, AFreshDiskOfEachKindHoldsTheVolumeMformatMakesForIt) {
  const auto folder = tarnlok::test_support::TestDataHome() / "floppies";
  std::filesystem::create_directories(folder);
  for (const FloppyMedium& floppy : FloppyMedia()) {
    SCOPED_TRACE(std::string(floppy.name));
    EXPECT_EQ(std::uint32_t{floppy.cylinders} * floppy.heads * floppy.sectorsPerTrack, floppy.sectors);
    CardDescription card;
    card.kind = CardKind::Floppy;
    card.sectors = floppy.sectors;
    card.image = folder / "fresh.img";
    std::filesystem::remove(card.image);
    ASSERT_TRUE(MakeFreshCardImage(card, 0x1234ABCD));
    const auto reference = folder / "mformat.img";
    std::filesystem::remove(reference);
    const auto made =
        RunTool("mformat -C -i " + Quote(reference.string()) + " -f " + std::to_string(floppy.sectors / 2) + " ::");
    ASSERT_EQ(made.status, 0) << made.output;
    const auto fresh = RunTool("minfo -i " + Quote(card.image.string()) + " ::");
    const auto standard = RunTool("minfo -i " + Quote(reference.string()) + " ::");
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_EQ(LayoutLines(fresh.output), LayoutLines(standard.output));
    const auto fsck = CheckWithFsck({card.image, 0, test_support::FatKind::Floppy12});
    EXPECT_EQ(fsck.status, 0) << fsck.output;
  }
}

TEST(FloppyMedia, EachDriveReportsItsDisksTracks) {
  struct Expected {
    std::uint32_t sectors, cylinders, heads, sectorsPerTrack, ntMediaType, dosDeviceType;
  };
  // MEDIA_TYPE F3_720_512, F5_1Pt2_512, F3_1Pt44_512, F3_2Pt88_512; DOS device types 2, 1, 7, 9.
  constexpr std::array kExpected{Expected{1440, 80, 2, 9, 5, 2}, Expected{2400, 80, 2, 15, 1, 1},
                                 Expected{2880, 80, 2, 18, 2, 7}, Expected{5760, 80, 2, 36, 3, 9}};
  for (const Expected& disk : kExpected) {
    SCOPED_TRACE(disk.sectors);
    ASSERT_NE(FloppyMediumOf(disk.sectors), nullptr);
    for (const Bus bus : {Bus::Floppy, Bus::Ls120}) {
      std::array<win::BYTE, kDiskGeometrySize> geometry{};
      WriteDiskGeometry(geometry, disk.sectors, bus);
      EXPECT_EQ(win::ReadLe32(geometry, 0), disk.cylinders);
      EXPECT_EQ(win::ReadLe32(geometry, 8), disk.ntMediaType);
      EXPECT_EQ(win::ReadLe32(geometry, 12), disk.heads);
      EXPECT_EQ(win::ReadLe32(geometry, 16), disk.sectorsPerTrack);
    }
    namespace params = win::device_parameters;
    std::array<win::BYTE, params::kSize> block{};
    WriteDeviceParameters(block, disk.sectors, Bus::Floppy);
    EXPECT_EQ(block[params::kDeviceType], disk.dosDeviceType);
    EXPECT_EQ(params::MediumSectors(block), disk.sectors);
    EXPECT_EQ(win::ReadLe16(block, params::kSectorsPerTrack), disk.sectorsPerTrack);
  }
  EXPECT_EQ(FloppyMediumOf(2881), nullptr);
  std::array<win::BYTE, kDiskGeometrySize> card{};
  WriteDiskGeometry(card, 1440, Bus::Usb);
  EXPECT_EQ(win::ReadLe32(card, 16), 63u) << "a card of a floppy's size is no floppy";
}

}  // namespace
}  // namespace machine
