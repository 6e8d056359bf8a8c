// The format summary's figures: the SmartMedia and Memory Stick tables at their keys and bounds,
// the FAT rules (for a card whose volume the system does not report) on the floppy and at the
// cluster steps, cards past 4 GB and digit groups.
#include "operations/format_summary.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

TEST(FormatSummary, SmartMediaFiguresComeFromTheTableByIdByte) {
  EXPECT_EQ(FormatSummaryFigures(2, 0x73, 0), (SummaryFigures{16351232, 16351232, 16384, 998}));
  EXPECT_EQ(FormatSummaryFigures(18, 0x73, 0), (SummaryFigures{16351232, 16351232, 16384, 998}))
      << "the newer reader's kind";
  EXPECT_EQ(FormatSummaryFigures(2, 0xE8, 0), (SummaryFigures{1012224, 1012224, 4096, 247}));
  EXPECT_EQ(FormatSummaryFigures(2, 0xEA, 0), (SummaryFigures{2036736, 2036736, 4096, 497}));
  EXPECT_EQ(FormatSummaryFigures(2, 0xE5, 0), (SummaryFigures{4071424, 4071424, 8192, 497}));
  EXPECT_EQ(FormatSummaryFigures(2, 0x71, 0), (SummaryFigures{262078464, 262078464, 16384, 15996}));
  EXPECT_EQ(FormatSummaryFigures(2, 0x42, 0), SummaryFigures{}) << "an unknown ID byte";
}

TEST(FormatSummary, MemoryStickFiguresTakeTheFirstRowWhoseBoundHolds) {
  EXPECT_EQ(FormatSummaryFigures(8, 8192, 0), (SummaryFigures{3997696, 3997696, 8192, 488}));
  EXPECT_EQ(FormatSummaryFigures(8, 8193, 0), (SummaryFigures{8060928, 8060928, 8192, 984}));
  EXPECT_EQ(FormatSummaryFigures(24, 131072, 0), (SummaryFigures{64831488, 64831488, 16384, 3957}));
  EXPECT_EQ(FormatSummaryFigures(8, 262144, 0), (SummaryFigures{129695744, 129695744, 16384, 7916}));
  EXPECT_EQ(FormatSummaryFigures(8, 262145, 0), SummaryFigures{});
}

TEST(FormatSummary, FatFiguresFollowTheSummarysLayoutRules) {
  // The 1.44 MB floppy: 356 clusters, 534 FAT bytes rounded up to two sectors.
  EXPECT_EQ(FormatSummaryFigures(1, 2880, 0), (SummaryFigures{1439232, 1439232, 4096, 351}));
  // 64 decimal MB (binary 61): two sectors a cluster, 62,484 clusters of two FAT bytes, 124,968
  // bytes rounded up to 245 sectors, 523 system sectors.
  EXPECT_EQ(FormatSummaryFigures(1, 125000, 0), (SummaryFigures{63715840, 63715840, 1024, 62222}));
  // 512 binary megabytes, above 256 decimal ones: 63 hidden sectors and the second formula.
  EXPECT_EQ(FormatSummaryFigures(4, 1048576, 0), (SummaryFigures{536690688, 536690688, 16384, 32756}));
  EXPECT_EQ(FormatSummaryFigures(4, 2097152 - 1, 0).unitBytes, 32u * 512) << "just under 1024 MB";
  EXPECT_EQ(FormatSummaryFigures(4, 2097152, 0).unitBytes, 64u * 512);
}

// Each edge of the layout rules from both sides, the figures worked out by hand from the rules'
// table: decimal megabytes at most 8, 16 and 256 (system sectors, hidden area), binary megabytes
// below each cluster step, fewer than 4081 clusters (a FAT12 table), and a FAT's last sector
// kept while its bytes pass a whole sector by no more than the sectors per cluster.
TEST(FormatSummary, EachLayoutRuleHoldsOnBothSidesOfItsEdge) {
  struct Row {
    win::DWORD sectors;
    win::ULONGLONG totalBytes, unitBytes, units;
  };
  // clang-format off
  constexpr Row kRows[] = {
      {17578, 8958464, 4096, 2187},          // 8 decimal MB
      {17579, 8958464, 4096, 2187},          // 9
      {33203, 16883712, 1024, 16504},        // 16
      {33204, 16900608, 1024, 16504},        // 17
      {501953, 256714752, 4096, 62674},      // 256
      {501832, 256652800, 4096, 62659},      // 256: 32 hidden sectors leave 62725 clusters, 246 FAT sectors
      {501954, 256699392, 4096, 62666},      // 257
      {503880, 257685504, 4096, 62907},      // 257: 63 hidden sectors leave 62977 clusters, 246 FAT sectors
      {32767, 16722944, 4096, 4083},         // binary MB 15 and 16
      {32768, 16662016, 1024, 16287},
      {131071, 66812928, 1024, 65247},       // 63 and 64
      {131072, 66944512, 2048, 32687},
      {262143, 133921792, 2048, 65391},      // 127 and 128
      {262144, 134053376, 4096, 32727},
      {524287, 268123648, 4096, 65456},      // 255 and 256
      {524288, 268255232, 8192, 32744},
      {1048575, 536559104, 8192, 65496},     // 511 and 512
      {1048576, 536690688, 16384, 32756},
      {2097151, 1073430016, 16384, 65516},   // 1023 and 1024
      {2097152, 1073561600, 32768, 32762},
      {32672, 16679424, 4096, 4072},         // 4080 clusters: 6120 FAT bytes
      {32680, 16678400, 4096, 4072},         // 4081 clusters: 8162 FAT bytes
      {2808, 1403904, 4096, 342},            // 520 FAT bytes: one sector
      {2816, 1406464, 4096, 343},            // 522 FAT bytes: two sectors
  };
  // clang-format on
  for (const Row& row : kRows) {
    EXPECT_EQ(FormatSummaryFigures(1, row.sectors, 0),
              (SummaryFigures{row.totalBytes, row.totalBytes, row.unitBytes, row.units}))
        << row.sectors << " sectors";
  }
}

TEST(FormatSummary, CardsOf4GbAndMoreKeepTheirSizeAndTinyCardsDoNotWrap) {
  // A 16 GB card: 64 sectors a cluster, 488,280 clusters, a FAT of 1908 sectors.
  EXPECT_EQ(FormatSummaryFigures(4, 31250000, 0), (SummaryFigures{15997997056, 15997997056, 32768, 488219}));
  EXPECT_EQ(FormatSummaryFigures(4, 8912896, 0).unitBytes, 64u * 512)
      << "4.25 GiB, whose bytes wrap to 256 MiB in 32 bits";
  EXPECT_EQ(FormatSummaryFigures(1, 10, 0), (SummaryFigures{0, 0, 4096, 0}));
}

TEST(FormatSummary, DigitGroupsStartAbove1000AndEveryFurtherPowerOf1000) {
  EXPECT_EQ(GroupedDigits(0), "0");
  EXPECT_EQ(GroupedDigits(999), "999");
  EXPECT_EQ(GroupedDigits(1000), "1000");
  EXPECT_EQ(GroupedDigits(1001), "1,001");
  EXPECT_EQ(GroupedDigits(1000000), "1000,000");
  EXPECT_EQ(GroupedDigits(1000001), "1,000,001");
  EXPECT_EQ(GroupedDigits(16351232), "16,351,232");
  EXPECT_EQ(GroupedDigits(999999999), "999,999,999");
  EXPECT_EQ(GroupedDigits(1000000000), "1000,000,000") << "not above a billion";
  EXPECT_EQ(GroupedDigits(1000000001), "1,000,000,001");
  EXPECT_EQ(GroupedDigits(4294393344ull), "4,294,393,344");
  EXPECT_EQ(GroupedDigits(16000000005ull), "16,000,000,005");
  EXPECT_EQ(GroupedDigits(18446744073709551615ull), "18,446,744,073,709,551,615");
}

}  // namespace
}  // namespace tarnlok
