#include "device/byte_swaps.h"

#include "device/size_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnlok {
namespace {

TEST(ByteSwaps, ByteSwapsOfScsiAnswers) {
  EXPECT_EQ(SwapBigEndian32(0x0001E9FF), 0xFFE90100u);
  EXPECT_EQ(SwapBigEndian16(0xABCD1234), 0x3412u);
  EXPECT_EQ(SwapBigEndian64(0x01020304, 0x05060708), 0x0403020108070605ULL);
}

TEST(SizeTexts, MediaWordsAndSizes) {
  std::string first = "old", second = "old";
  FormatSizeCodeTexts(5, first, 33, second);
  EXPECT_EQ(first, "SmartMedia 16 MB\n");
  EXPECT_EQ(second, "Memory Stick 8 MB\n");
  FormatSizeCodeTexts(9, first, 13, second);
  EXPECT_EQ(first, "SmartMedia 256 MB\n");
  EXPECT_EQ(second, "");
  FormatSizeTexts(128, first, 0, second);
  EXPECT_EQ(first, " 128 MB\n");
  EXPECT_EQ(second, "");
}

TEST(SizeTexts, SizesFromTwoToThe31MegabytesUpReadAsPositive) {
  std::string first, second;
  FormatSizeTexts(0x80000000, first, 0xFFFFFFFF, second);
  EXPECT_EQ(first, " 2147483648 MB\n");
  EXPECT_EQ(second, " 4294967295 MB\n");
}

}  // namespace
}  // namespace tarnlok
