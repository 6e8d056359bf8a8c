// The backup's image file, written in gathered pieces: a finished image holds the header and
// every appended byte in order, and a disk that fills up under the last gathered bytes still
// leaves no image and names the error.
#include "operations/image_file_writer.h"

#include "platform/win/files/files.h"
#include "platform/win/files/volumes.h"
#include "platform/win/system/handle_table.h"
#include "platform/win/system/last_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnlok {
namespace {

constexpr char kImage[] = "C:\\WRITER.FMB";
constexpr std::size_t kBlockBytes = 63 * 512;

std::vector<win::BYTE> Block(std::size_t number) {
  std::vector<win::BYTE> block(kBlockBytes);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<win::BYTE>(number * 7 + i * 13);
  return block;
}

std::vector<win::BYTE> ReadWhole(const char* path) {
  const win::HANDLE file =
      win::CreateFileA(path, win::GENERIC_READ, win::FILE_SHARE_READ, nullptr, win::OPEN_EXISTING, 0, nullptr);
  if (file == win::INVALID_HANDLE_VALUE) return {};
  std::vector<win::BYTE> bytes(8U << 20);
  win::DWORD got = 0;
  win::ReadFile(file, bytes.data(), static_cast<win::DWORD>(bytes.size()), &got, nullptr);
  win::CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

class ImageFileWriterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    win::SetInjectedHostFreeSpace(std::nullopt);
    win::DeleteFileA(kImage);
  }
  static constexpr std::size_t kBlocks = 100;  // three gathered pieces and part of a fourth
  FmbHeader header_;
};

TEST_F(ImageFileWriterTest, AFinishedImageHoldsTheHeaderAndEveryBlockInOrder) {
  ImageFileWriter writer;
  ASSERT_TRUE(writer.Create(kImage));
  ASSERT_TRUE(writer.Append(WriteFmbHeader(header_)));
  std::vector<win::BYTE> expected;
  for (std::size_t number = 0; number < kBlocks; ++number) {
    const auto block = Block(number);
    ASSERT_TRUE(writer.Append(block));
    expected.insert(expected.end(), block.begin(), block.end());
  }
  header_.complete = 1;
  ASSERT_TRUE(writer.Complete(header_));
  const auto header = WriteFmbHeader(header_);
  expected.insert(expected.begin(), header.begin(), header.end());
  EXPECT_EQ(ReadWhole(kImage), expected);
}

TEST_F(ImageFileWriterTest, ADiskFullUnderTheLastGatheredBytesLeavesNoImage) {
  ImageFileWriter writer;
  ASSERT_TRUE(writer.Create(kImage));
  ASSERT_TRUE(writer.Append(WriteFmbHeader(header_)));
  for (std::size_t number = 0; number < kBlocks; ++number) ASSERT_TRUE(writer.Append(Block(number)));
  win::SetInjectedHostFreeSpace(1000);
  EXPECT_FALSE(writer.Complete(header_));
  EXPECT_EQ(writer.FailureError(), win::ERROR_DISK_FULL);
  EXPECT_EQ(win::GetFileAttributesA(kImage), win::INVALID_FILE_ATTRIBUTES) << "a cut image was left behind";
}

}  // namespace
}  // namespace tarnlok
