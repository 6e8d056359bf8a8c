#include "platform/machine/cards/card_media.h"

#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>

namespace machine {
namespace {

constexpr std::uint64_t kMibSectors = 2048;

// A fresh card as the benches and scripts make them: a sparse file of zeros.
CardDescription SparseCard(std::uint64_t sectors) {
  CardDescription card;
  card.kind = CardKind::CompactFlash;
  card.sectors = sectors;
  card.image = tarnlok::test_support::TestDataHome() / "sparse.img";
  std::filesystem::remove(card.image);
  std::ofstream(card.image, std::ios::binary).close();
  std::filesystem::resize_file(card.image, sectors * kSectorSize);
  return card;
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Where the first hole at or after the sector starts, as the host's file system tells it.
std::uint64_t NextHole(const std::filesystem::path& path, std::uint64_t sector) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const off_t hole = ::lseek(fd, static_cast<off_t>(sector * kSectorSize), SEEK_HOLE);
  ::close(fd);
  return static_cast<std::uint64_t>(hole) / kSectorSize;
}

struct Writer {
  CardMedia& media;
  std::vector<std::uint8_t>& expected;  // the whole image as it must read afterwards

  void Write(std::uint64_t sector, std::size_t count, std::uint8_t first) {
    std::vector<std::uint8_t> data(count * kSectorSize);
    std::iota(data.begin(), data.end(), first);
    ASSERT_EQ(media.Write(sector, data), MediaResult::Ok);
    std::copy(data.begin(), data.end(), expected.begin() + static_cast<std::ptrdiff_t>(sector * kSectorSize));
  }
};

TEST(ImageHoles, LargeWritesIntoAFreshImageKeepEveryOtherByteAndTheImageSize) {
  const std::uint64_t sectors = 3 * kMibSectors + 5;  // the last MiB is cut short
  const auto description = SparseCard(sectors);
  CardMedia media(description);
  CardMedia other(description);
  std::vector<std::uint8_t> expected(sectors * kSectorSize, 0);
  Writer first{media, expected};
  Writer second{other, expected};

  // Another opener's single sector in a MiB is data that a later large write must not zero.
  second.Write(5, 1, 0x11);
  first.Write(100, 63, 0x20);
  // A large write into a MiB that is all hole, and one across the last two MiBs to the end.
  first.Write(kMibSectors + 7, 63, 0x30);
  first.Write(3 * kMibSectors - 60, 65, 0x40);
  // A single sector leaves its MiB as it is: a large card written sector by sector stays sparse.
  second.Write(2 * kMibSectors + 9, 1, 0x50);

  EXPECT_EQ(std::filesystem::file_size(description.image), sectors * kSectorSize);
  EXPECT_EQ(FileBytes(description.image), expected);
  // The large write's MiB is laid whole, so the transfers after it land in cached pieces.
  EXPECT_GE(NextHole(description.image, kMibSectors), 2 * kMibSectors);
}

}  // namespace
}  // namespace machine
