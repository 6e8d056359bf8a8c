// A backup image read through the file services in pieces larger than a run asks for: every byte
// comes back in order across the pieces' edges, skips inside and beyond what was read ahead land
// where they should, an image that ends first says so, and a source walked again from its start
// gives the same bytes.
#include "operations/image_source.h"

#include "platform/win/files/files.h"
#include "platform/win/system/handle_table.h"
#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

constexpr std::size_t kHeaderBytes = 51;
constexpr std::size_t kBlockBytes = 63 * 512;

std::vector<win::BYTE> Pattern(std::size_t size) {
  std::vector<win::BYTE> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<win::BYTE>((i * 31) ^ (i >> 9));
  return bytes;
}

// The file at a host path, opened by its name on drive Z: (the host's root).
win::HANDLE OpenHostFile(const std::filesystem::path& path) {
  std::string name = "Z:" + path.string();
  for (char& c : name) c = c == '/' ? '\\' : c;
  return win::CreateFileA(name.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, nullptr, win::OPEN_EXISTING, 0,
                          nullptr);
}

class FileImageSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto path = test_support::TestDataHome() / "image-source.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file_.data()), static_cast<std::streamsize>(file_.size()));
    handle_ = OpenHostFile(path);
    ASSERT_NE(handle_, win::INVALID_HANDLE_VALUE);
    win::LARGE_INTEGER header{};
    header.QuadPart = kHeaderBytes;
    ASSERT_TRUE(win::SetFilePointerEx(handle_, header, nullptr, win::FILE_BEGIN));
  }
  void TearDown() override {
    if (handle_ != win::INVALID_HANDLE_VALUE) win::CloseHandle(handle_);
  }
  // Three read-ahead pieces and a part of a fourth behind the header.
  std::vector<win::BYTE> file_ = Pattern(kHeaderBytes + 3 * (1U << 20) + 777);
  win::HANDLE handle_ = win::INVALID_HANDLE_VALUE;
};

TEST_F(FileImageSourceTest, BlocksComeBackInOrderAcrossThePiecesEdges) {
  FileImageSource source(handle_);
  std::size_t at = kHeaderBytes;
  ASSERT_EQ(source.Remaining(), file_.size() - at);
  std::vector<win::BYTE> block(kBlockBytes);
  while (source.Remaining() >= block.size()) {
    ASSERT_TRUE(source.Read(block)) << "at " << at;
    ASSERT_TRUE(std::equal(block.begin(), block.end(), file_.begin() + static_cast<std::ptrdiff_t>(at)))
        << "the block read at " << at << " is not the file's";
    at += block.size();
    ASSERT_EQ(source.Remaining(), file_.size() - at);
  }
  EXPECT_FALSE(source.Read(block)) << "the image ends before the block does";
}

// Blocks taken without a copy where they lie inside the piece read ahead, and read into the
// scratch where they straddle two pieces, mixed with plain reads: the same bytes in order.
TEST_F(FileImageSourceTest, BlocksTakenInPlaceAreTheFilesBytesInOrder) {
  FileImageSource source(handle_);
  std::size_t at = kHeaderBytes;
  std::vector<win::BYTE> scratch(kBlockBytes);
  std::size_t inPlace = 0;
  for (std::size_t count = 0; source.Remaining() >= scratch.size(); ++count) {
    std::span<const win::BYTE> block = scratch;
    if (count % 5 == 4) {
      ASSERT_TRUE(source.Read(scratch)) << "at " << at;
    } else {
      const auto taken = source.Next(scratch);
      ASSERT_TRUE(taken) << "at " << at;
      block = *taken;
      if (block.data() != scratch.data()) ++inPlace;
    }
    ASSERT_EQ(block.size(), scratch.size());
    ASSERT_TRUE(std::equal(block.begin(), block.end(), file_.begin() + static_cast<std::ptrdiff_t>(at)))
        << "the block taken at " << at << " is not the file's";
    at += block.size();
    ASSERT_EQ(source.Remaining(), file_.size() - at);
  }
  EXPECT_GT(inPlace, 0U);
  EXPECT_FALSE(source.Next(scratch)) << "the image ends before the block does";
}

TEST(MemoryImageSource, BlocksAreTakenInPlaceUntilTheImageEnds) {
  const auto bytes = Pattern(3 * kBlockBytes - 1);  // the last block is one byte short
  MemoryImageSource source(bytes);
  std::vector<win::BYTE> scratch(kBlockBytes);
  for (std::size_t at = 0; at + kBlockBytes <= bytes.size(); at += kBlockBytes) {
    const auto block = source.Next(scratch);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->data(), bytes.data() + at);
    EXPECT_EQ(block->size(), kBlockBytes);
  }
  EXPECT_EQ(source.Remaining(), kBlockBytes - 1);
  EXPECT_FALSE(source.Next(scratch));
}

TEST_F(FileImageSourceTest, SkipsInsideAndBeyondWhatWasReadAheadLandWhereTheyShould) {
  FileImageSource source(handle_);
  std::vector<win::BYTE> block(kBlockBytes);
  ASSERT_TRUE(source.Read(block));
  std::size_t at = kHeaderBytes + block.size();
  // Inside the piece read ahead, then past it and the next one.
  for (const std::size_t skip : {std::size_t{1000}, std::size_t{(2U << 20) + 12345}}) {
    ASSERT_TRUE(source.Skip(skip));
    at += skip;
    EXPECT_EQ(source.Remaining(), file_.size() - at);
    ASSERT_TRUE(source.Read(block));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file_.begin() + static_cast<std::ptrdiff_t>(at)))
        << "after a skip of " << skip;
    at += block.size();
  }
  EXPECT_FALSE(source.Skip(source.Remaining() + 1));
  EXPECT_TRUE(source.Skip(source.Remaining()));
  EXPECT_EQ(source.Remaining(), 0U);
}

// A second walk (a run looks at the whole image before it writes): rewound inside a piece read
// ahead and after a skip beyond it, the source begins again where it began, behind the header.
TEST_F(FileImageSourceTest, ARewoundSourceGivesItsBytesAgainFromWhereItBegan) {
  FileImageSource source(handle_);
  std::vector<win::BYTE> block(kBlockBytes);
  const auto readsTheFileAgain = [&] {
    ASSERT_TRUE(source.Rewind());
    EXPECT_EQ(source.Remaining(), file_.size() - kHeaderBytes);
    for (std::size_t at = kHeaderBytes; source.Remaining() >= block.size(); at += block.size()) {
      ASSERT_TRUE(source.Read(block));
      ASSERT_TRUE(std::equal(block.begin(), block.end(), file_.begin() + static_cast<std::ptrdiff_t>(at)))
          << "the block read again at " << at << " is not the file's";
    }
  };
  ASSERT_TRUE(source.Read(block));
  readsTheFileAgain();
  ASSERT_TRUE(source.Rewind());
  ASSERT_TRUE(source.Skip((2U << 20) + 999));
  readsTheFileAgain();
  MemoryImageSource memory(file_);
  ASSERT_TRUE(memory.Skip(12345));
  ASSERT_TRUE(memory.Rewind());
  EXPECT_EQ(memory.Remaining(), file_.size());
}

}  // namespace
}  // namespace tarnlok
