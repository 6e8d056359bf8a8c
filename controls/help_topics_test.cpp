// Where the help file is looked for (the folder the installation wrote to the INI, none when the
// INI says Fail in any case) and the key each page asks it for.
#include "controls/help_topics.h"

#include "controls/page_codes.h"

#include "platform/win/registry/profile.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

constexpr char kIni[] = "TLKLV2CL.INI";

TEST(HelpTopics, TheInstalledFolderHoldsTheHelpFile) {
  ASSERT_TRUE(win::WritePrivateProfileStringA("DefDir", "DefDir", "C:\\Tools", kIni));
  EXPECT_EQ(HelpFilePath(), "C:\\Tools\\TLKRCALL.HLP");
}

TEST(HelpTopics, AFolderOfFailInAnyCaseIsNoHelp) {
  for (const char* fail : {"Fail", "fail", "FAIL"}) {
    ASSERT_TRUE(win::WritePrivateProfileStringA("DefDir", "DefDir", fail, kIni));
    EXPECT_EQ(HelpFilePath(), "") << fail;
  }
}

}  // namespace
}  // namespace tarnlok

namespace tarnlok {
namespace {

// The key each page hands the help file: the keys the help file's topics answer to.
TEST(HelpTopics, EveryPageHasItsOwnKey) {
  EXPECT_EQ(HelpTopicOfPage(kInformationPageCode), "Tab Style Layout");
  EXPECT_EQ(HelpTopicOfPage(kBackupPageCode), "Tarnlok Backup");
  EXPECT_EQ(HelpTopicOfPage(kRestorePageCode), "Using Tarnlok Restore");
  EXPECT_EQ(HelpTopicOfPage(kDuplicatePageCode), "Tarnlok Duplicate");
  EXPECT_EQ(HelpTopicOfPage(kRecoveryPageCode), "Using Tarnlok Recovery");
  EXPECT_EQ(HelpTopicOfPage(kFormatPageCode), "Tarnlok Format");
  EXPECT_EQ(HelpTopicOfPage(0), "") << "before any page";
  EXPECT_EQ(HelpTopicOfPage(kFormatPageCode + 1), "");
}

}  // namespace
}  // namespace tarnlok
