#include "device/card_query.h"

#include "device/device_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnlok {
namespace {

// The Information page's capacity of a raw card is the megabytes its size code stands for: a
// wrong one tells the person they hold another card than they do.
TEST(CardQuery, EverySizeCodeOfARawCardGivesItsMegabytes) {
  const int smartMedia[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
  for (int code = 1; code <= 12; ++code) {
    const std::string expected = std::to_string(smartMedia[code - 1]) + " MB";
    EXPECT_EQ(CapacityText(false, true, kSmartMedia, static_cast<win::DWORD>(code)), expected) << code;
    EXPECT_EQ(CapacityText(true, true, kSmartMedia, static_cast<win::DWORD>(code)), expected) << code;
  }
  const int memoryStick[] = {4, 8, 16, 32, 64, 128};
  for (int code = 32; code <= 37; ++code) {
    EXPECT_EQ(CapacityText(false, true, kMemoryStick, static_cast<win::DWORD>(code)),
              std::to_string(memoryStick[code - 32]) + " MB")
        << code;
  }
  EXPECT_EQ(CapacityText(false, true, kSmartMedia, 13), "");
  EXPECT_EQ(CapacityText(false, true, kMemoryStick, 38), "");
  EXPECT_EQ(CapacityText(false, true, kMemoryStick, 31), "");
}

}  // namespace
}  // namespace tarnlok
