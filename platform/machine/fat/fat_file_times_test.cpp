// The times the file services tell of a file, against the times mtools stamped on it: every
// field of the packed date and time, in months above seven and hours of the afternoon too.
#include "platform/machine/fat/fat_volume.h"

#include "platform/machine/testing/fat_images.h"
#include "tests/support/test_data_folder.h"

#include <gtest/gtest.h>

namespace machine {
namespace {

TEST(FatFileTimes, TheWrittenTimeIsTheOneMtoolsStamped) {
  const auto image = test_support::MakeImage("times.img", test_support::FatKind::Fat16, false);
  const auto host = tarnlok::test_support::TestDataHome() / "stamped";
  test_support::WriteHostFile(host, {1, 2, 3});
  const struct {
    const char* name;
    const char* stamp;  // as touch reads it, in UTC
    FatDateTime expected;
  } cases[] = {
      {"JAN.TXT", "2001-01-02 03:04:06", {2001, 1, 2, 3, 4, 6, 0}},
      {"AUG.TXT", "2012-08-31 13:59:58", {2012, 8, 31, 13, 59, 58, 0}},
      {"DEC.TXT", "2024-12-15 23:30:10", {2024, 12, 15, 23, 30, 10, 0}},
  };
  for (const auto& c : cases) {
    const auto put = test_support::RunTool("TZ=UTC0 touch -d " + test_support::Quote(c.stamp) + " " +
                                           test_support::Quote(host.string()) + " && TZ=UTC0 mcopy -m -i " +
                                           test_support::Quote(image.MtoolsTarget()) + " " +
                                           test_support::Quote(host.string()) + " ::/" + c.name);
    ASSERT_EQ(put.status, 0) << put.output;
  }
  auto open = test_support::Open(image);
  ASSERT_TRUE(open.volume);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = open.volume->Stat(std::string("\\") + c.name);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->written, c.expected);
  }
}

}  // namespace
}  // namespace machine
