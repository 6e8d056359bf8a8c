#include "imaging/stream_reader.h"

#include "imaging/memory_image_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace imaging {
namespace {

// Bytes whose value tells their place, so that a read from the wrong place shows.
std::vector<std::uint8_t> Numbered(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t k = 0; k < count; ++k) bytes[k] = static_cast<std::uint8_t>((k * 7 + k / 251) & 0xFF);
  return bytes;
}

// Decoders skip and seek past what the reader has buffered; after several refills the reader must
// still know where it stands in the stream.
TEST(StreamReader, PositionAndSkipsHoldAcrossRefills) {
  const std::vector<std::uint8_t> bytes = Numbered(70000);
  MemoryImageFile file(bytes);
  StreamReader reader(file);
  std::vector<std::uint8_t> read(40000);
  ASSERT_TRUE(reader.Read(read.data(), read.size()));
  EXPECT_EQ(read, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 40000));
  EXPECT_EQ(reader.Position(), 40000);
  ASSERT_TRUE(reader.Skip(20000));
  EXPECT_EQ(reader.Position(), 60000);
  EXPECT_EQ(reader.Byte(), bytes[60000]);
  ASSERT_TRUE(reader.SeekTo(123));
  EXPECT_EQ(reader.Byte(), bytes[123]);
  EXPECT_FALSE(reader.Skip(100000)) << "a skip past the end is told";
}

}  // namespace
}  // namespace imaging
