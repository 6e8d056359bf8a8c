// FormatMessageA with system texts: a caller's buffer must hold the text and its NUL, or
// nothing is written; an allocated copy is the caller's to free.
#include "platform/win/system/last_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win {
namespace {

const std::string kWriteProtectText = "The media is write protected.\r\n";

DWORD FormatInto(std::vector<char>& buffer, DWORD size, DWORD messageId = ERROR_WRITE_PROTECT) {
  return FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, messageId, 0, buffer.data(), size, nullptr);
}

TEST(FormatMessage, ABufferMustHoldTheTextAndItsNul) {
  const auto length = static_cast<DWORD>(kWriteProtectText.size());
  std::vector<char> buffer(length + 8, '#');

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(FormatInto(buffer, length), 0U) << "no room for the NUL";
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(buffer.size(), '#')) << "nothing is written";

  ASSERT_EQ(FormatInto(buffer, length + 1), length);
  EXPECT_EQ(std::string(buffer.data()), kWriteProtectText);
  EXPECT_EQ(buffer[length + 1], '#') << "nothing past the NUL";
}

TEST(FormatMessage, UnknownNumbersAndOtherSourcesAreRefused) {
  std::vector<char> buffer(256, '#');
  EXPECT_EQ(FormatInto(buffer, 256, 0xDEAD), 0U);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING, nullptr, ERROR_WRITE_PROTECT, 0, buffer.data(), 256, nullptr),
            0U);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(buffer[0], '#');
}

TEST(FormatMessage, AnAllocatedCopyHoldsTheWholeText) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                      ERROR_WRITE_PROTECT, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(length, kWriteProtectText.size());
  EXPECT_EQ(std::string(text), kWriteProtectText);
  LocalFree(text);
}

}  // namespace
}  // namespace win
