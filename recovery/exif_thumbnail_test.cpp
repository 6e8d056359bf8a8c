// The Exif thumbnail of a photograph, as exiftool extracts it, and the results list's square of a
// carved photograph made from it, while a photograph whose structure was lost is decoded itself.
#include "recovery/exif_thumbnail.h"
#include "recovery/testing/engine_harness.h"
#include "recovery/testing/picture_samples.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace recovery::test_support {
namespace {

TEST(ExifThumbnail, IsTheOneExiftoolExtracts) {
  PictureMaker maker("exif-thumbnail");
  const auto variants = maker.Variants();
  ASSERT_FALSE(variants.empty()) << "ImageMagick, cjpeg and exiftool make the photographs";
  const Bytes& exif = variants[1].second;
  Harness harness("exif-thumbnail");
  const std::string path = (harness.folder / "exif.jpg").string();
  WriteFile(path, exif);
  ASSERT_EQ(std::system(("exiftool -b -ThumbnailImage '" + path + "' > '" + path + ".thumb'").c_str()), 0);
  const Bytes expected = ReadWholeFile(path + ".thumb");
  ASSERT_GT(expected.size(), 100u);
  const auto found = ExifThumbnail(exif);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(Bytes(found->begin(), found->end()), expected);
  // No Exif segment, or one cut short in the head read.
  EXPECT_FALSE(ExifThumbnail(variants[0].second).has_value());
  EXPECT_FALSE(ExifThumbnail(std::span(exif).first(400)).has_value());
}

TEST(ExifThumbnail, ACarvedPhotographWholeToItsEndIsShownByIt) {
  PictureMaker maker("exif-square");
  const auto variants = maker.Variants();
  ASSERT_FALSE(variants.empty()) << "ImageMagick, cjpeg and exiftool make the photographs";
  const Bytes& exif = variants[1].second;  // 320 x 240, its thumbnail 64 x 48
  // The same photograph cut short, behind it a reserved marker and a stale end: its structure is lost.
  Bytes cut(exif.begin(), exif.begin() + static_cast<long>(exif.size() / 2));
  cut = Concat(Concat(cut, Bytes{0xFF, 0x42}), Concat(Filler(600, 3), Bytes{0xFF, 0xD9}));
  Harness harness("exif-square");
  harness.ScanMemory(Sectors({{0, exif}, {200, cut}, {400, Concat(TextBytes("!BDN"), Bytes(200, 1))}}, 402),
                     harness.Settings());
  ASSERT_EQ(harness.observer.thumbnails.size(), 2u);
  EXPECT_EQ(harness.observer.thumbnails[0].pictureWidth, 64);
  // Decoded itself, which the damage refuses: the placeholder, not a picture that looks whole.
  EXPECT_TRUE(harness.observer.thumbnails[1].placeholder);
}

}  // namespace
}  // namespace recovery::test_support
