#include "platform/machine/cards/image_mapping.h"

#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace machine {
namespace {

constexpr std::uint64_t kImageBytes = 8192;

// An image of two pages of 'z', open with flags; its bytes once the mapping and the file are gone.
class ImageMappingTest : public ::testing::Test {
 protected:
  int Open(int flags) {
    std::ofstream(path_, std::ios::binary) << std::string(kImageBytes, 'z');
    fd_ = ::open(path_.c_str(), flags | O_CLOEXEC);
    return fd_;
  }
  std::string ImageText() {
    ::close(std::exchange(fd_, -1));
    std::string text(std::filesystem::file_size(path_), '\0');
    std::ifstream(path_, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::filesystem::path path_ = tarnlok::test_support::TestDataHome() / "mapped.img";
  int fd_ = -1;
  const std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(600, 'a');
};

TEST_F(ImageMappingTest, AnImageTheHostCannotMapIsWrittenAllTheSame) {
  // Open for writing only: a shared writable mapping needs the file readable too.
  ASSERT_GE(Open(O_WRONLY), 0);
  {
    ImageMapping mapping(fd_, kImageBytes);
    EXPECT_FALSE(mapping.Mapped());
    EXPECT_TRUE(mapping.Write(bytes_, 4000));
  }
  EXPECT_EQ(ImageText(), std::string(4000, 'z') + std::string(600, 'a') + std::string(3592, 'z'));
}

TEST_F(ImageMappingTest, WritesOutsideTheMappedImageFail) {
  ASSERT_GE(Open(O_RDWR), 0);
  {
    ImageMapping mapping(fd_, kImageBytes);
    ASSERT_TRUE(mapping.Mapped());
    EXPECT_FALSE(mapping.Write(bytes_, 7800));
    EXPECT_TRUE(mapping.Write(bytes_, 7592));
  }
  EXPECT_EQ(ImageText(), std::string(7592, 'z') + std::string(600, 'a'));
}

}  // namespace
}  // namespace machine
