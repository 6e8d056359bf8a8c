// A card's one partition is found under every type byte that systems write for FAT: the old
// CHS types and the LBA ones that cards formatted by newer systems carry.
#include "platform/machine/fat/fat_volume.h"

#include "platform/machine/testing/fat_images.h"
#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace machine {
namespace {

constexpr std::streamoff kFirstEntryType = 446 + 4;

void SetPartitionType(const std::filesystem::path& image, std::uint8_t type) {
  std::fstream file(image, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(kFirstEntryType);
  file.put(static_cast<char>(type));
  ASSERT_TRUE(file.good());
}

TEST(FatPartitionTypes, EveryFatTypeByteOpensTheVolumeMtoolsWrote) {
  const auto image = test_support::MakeImage("typed.img", test_support::FatKind::Fat16, true);
  const auto host = tarnlok::test_support::TestDataHome() / "note";
  const std::vector<std::uint8_t> note{'n', 'o', 't', 'e'};
  test_support::WriteHostFile(host, note);
  test_support::PutWithMtools(image, host, "::/NOTE.TXT");
  for (const std::uint8_t type : {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E}) {
    SCOPED_TRACE(static_cast<int>(type));
    SetPartitionType(image.path, type);
    auto open = test_support::Open(image);
    ASSERT_TRUE(open.volume);
    EXPECT_EQ(test_support::ReadWhole(*open.volume, "NOTE.TXT"), note);
  }
}

}  // namespace
}  // namespace machine
