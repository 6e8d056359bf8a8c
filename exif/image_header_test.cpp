// What the header probe plans to load of a file.
#include "exif/image_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace viduvod {
namespace {

// JPEG segment lengths stand high byte first: an APP1 block of 0x0A01 bytes is loaded whole, not
// the 0x010A bytes a byte-swapped reading would take, which would cut off the IFDs beyond them.
TEST(ImageHeader, TheApp1LengthOfAJpegIsReadHighByteFirst) {
  const std::array<std::uint8_t, 16> head{0xFF, 0xD8, 0xFF, 0xE1, 0x0A, 0x01, 'E',  'x',
                                          'i',  'f',  0,    0,    'I',  'I',  0x2A, 0};
  const ImageHeader header = ProbeImageHeader(head, 100000);
  ASSERT_EQ(header.kind, FileKind::Jpeg);
  EXPECT_TRUE(header.exifMark);
  EXPECT_EQ(header.order, ByteOrder::Intel);
  EXPECT_EQ(header.dataLength, 0x0A01u);
  const LoadPlan plan = PlanLoad(header);
  EXPECT_EQ(plan.fileOffset, 4u) << "from the length field on";
  EXPECT_EQ(plan.length, 0x0A01u);
  EXPECT_EQ(plan.tiffStart, 8u) << "after the length field and \"Exif\", 0, 0";
}

}  // namespace
}  // namespace viduvod
