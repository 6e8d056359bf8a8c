// The block counts the operation pages show, in decimal and in hexadecimal.
#include "operations/operation_handlers.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

TEST(SizeTexts, BlockCountsFromTwoToThe31UpReadAsPositive) {
  EXPECT_EQ(BlockNumberText(4096), " 4096 (0x1000)");
  EXPECT_EQ(BlockNumberText(0x80000000), " 2147483648 (0x80000000)");
  EXPECT_EQ(BlockNumberText(0xFFFFFFFF), " 4294967295 (0xFFFFFFFF)");
}

}  // namespace
}  // namespace tarnlok
