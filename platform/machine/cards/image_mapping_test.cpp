#include "platform/machine/cards/image_mapping.h"

#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace machine {
namespace {

std::string FileText(const std::filesystem::path& path) {
  std::string text(std::filesystem::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

TEST(ImageMapping, AnImageTheHostCannotMapIsWrittenAllTheSame) {
  const auto path = tarnlok::test_support::TestDataHome() / "unmapped.img";
  std::ofstream(path, std::ios::binary) << std::string(8192, 'z');
  // Open for writing only: a shared writable mapping needs the file readable too.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    ImageMapping mapping(fd, 8192);
    EXPECT_FALSE(mapping.Mapped());
    const std::vector<std::uint8_t> bytes(600, 'a');
    EXPECT_TRUE(mapping.Write(bytes, 4000));
  }
  ::close(fd);
  EXPECT_EQ(FileText(path), std::string(4000, 'z') + std::string(600, 'a') + std::string(3592, 'z'));
}

TEST(ImageMapping, WritesOutsideTheMappedImageFail) {
  const auto path = tarnlok::test_support::TestDataHome() / "mapped.img";
  std::ofstream(path, std::ios::binary) << std::string(8192, 'z');
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    ImageMapping mapping(fd, 8192);
    ASSERT_TRUE(mapping.Mapped());
    const std::vector<std::uint8_t> bytes(600, 'a');
    EXPECT_FALSE(mapping.Write(bytes, 7800));
    EXPECT_TRUE(mapping.Write(bytes, 7592));
  }
  ::close(fd);
  EXPECT_EQ(FileText(path), std::string(7592, 'z') + std::string(600, 'a'));
}

}  // namespace
}  // namespace machine
