#include "strings/program_strings.h"
#include "strings/string_ids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace tarnlok {
namespace {

TEST(ProgramStrings, LoadsTheTextWithItsLineBreaks) {
  EXPECT_EQ(LoadProgramString(kStringProgramTitle), "Tarnlok V2");
  EXPECT_EQ(
      LoadProgramString(kStringNot9x),
      "Backup, Restore, Duplicate and Format for this device is not supported\nin Win98, WinME, Win95, Win95B OS.");
  EXPECT_EQ(LoadProgramString(kStringOpenFailed).find("(s).\n\nPlease close"), 76u);
}

TEST(ProgramStrings, ANumberTheTableLacksLoadsNothing) { EXPECT_EQ(LoadProgramString(1), ""); }

// A number mistyped in the header would show an empty box where a message belongs.
TEST(ProgramStrings, EveryNamedNumberHasItsString) {
  std::ifstream header(TARNLOK_STRING_IDS);
  ASSERT_TRUE(header) << TARNLOK_STRING_IDS;
  std::stringstream text;
  text << header.rdbuf();
  const std::string source = text.str();
  const std::regex named(R"(constexpr win::UINT (kString\w+) = (\d+);)");
  int count = 0;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), named); it != std::sregex_iterator(); ++it) {
    EXPECT_NE(LoadProgramString(static_cast<win::UINT>(std::stoul((*it)[2]))), "") << (*it)[1];
    ++count;
  }
  EXPECT_GT(count, 150);
}

}  // namespace
}  // namespace tarnlok
