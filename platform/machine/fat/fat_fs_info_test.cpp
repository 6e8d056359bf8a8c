// The FAT32 information sector after the machine writes a file: the free count agrees with
// mtools, and the next-free hint has moved past the clusters the file took, so that the next
// system to write does not start its search inside them.
#include "platform/machine/fat/fat_volume.h"

#include "platform/machine/testing/fat_images.h"
#include "platform/win/layouts/byte_order.h"
#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

namespace machine {
namespace {

constexpr std::size_t kFsInfoSectorField = 48;
constexpr std::size_t kFreeCountAt = 488;
constexpr std::size_t kNextFreeAt = 492;

TEST(FatFsInfo, AWrittenFileMovesTheHintPastItsClustersAndTheCountAgreesWithMtools) {
  const auto image = test_support::MakeImage("hint.img", test_support::FatKind::Fat32, false);
  const auto data = test_support::Pattern(50000, 3);
  std::uint32_t firstCluster = 0;
  std::uint32_t clusterBytes = 0;
  {
    auto open = test_support::Open(image);
    ASSERT_TRUE(open.volume);
    auto file = open.volume->CreateFile("\\DATA.BIN");
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(open.volume->Write(file->place, 0, data).ok());
    const auto written = open.volume->Stat("\\DATA.BIN");
    ASSERT_TRUE(written.ok()) << written.error();
    firstCluster = written->firstCluster;
    const auto info = open.volume->Info();
    ASSERT_TRUE(info.ok()) << info.error();
    clusterBytes = info->sectorsPerCluster * info->bytesPerSector;
  }
  const auto bytes = test_support::ReadHostFile(image.path);
  const std::size_t fsInfo = std::size_t{win::ReadLe16(bytes, kFsInfoSectorField)} * 512;
  const std::uint32_t clusters = (static_cast<std::uint32_t>(data.size()) + clusterBytes - 1) / clusterBytes;
  EXPECT_EQ(win::ReadLe32(bytes, fsInfo + kNextFreeAt), firstCluster + clusters);
  EXPECT_EQ(std::uint64_t{win::ReadLe32(bytes, fsInfo + kFreeCountAt)} * clusterBytes,
            test_support::MtoolsFreeBytes(image));
}

}  // namespace
}  // namespace machine
