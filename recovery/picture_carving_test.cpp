// Photographs and pictures through the raw scan: each comes back ending where its own structure
// ends, whatever its size and whatever lies behind it, and a start of image inside another
// file's data neither cuts that file nor opens a picture.
#include "recovery/testing/engine_harness.h"
#include "recovery/testing/picture_samples.h"

#include <gtest/gtest.h>

namespace recovery::test_support {
namespace {

// A "!BDN" header: a file of another kind that closes whatever is open, and ends in its sector.
Bytes Closer() { return Concat(Concat(TextBytes("!BDN"), Filler(164, 9)), Le32Bytes(200)); }

std::size_t SectorsOf(std::size_t bytes) { return (bytes + 511) / 512; }

std::string Listing(const Harness& harness) {
  std::string listing;
  for (const auto& [name, bytes] : harness.Outputs()) listing += name + " " + std::to_string(bytes.size()) + "\n";
  return listing;
}

int FilesEndingIn(const Harness& harness, const std::string& ext) {
  int count = 0;
  for (const auto& [name, bytes] : harness.Outputs()) count += name.ends_with(ext) ? 1 : 0;
  return count;
}

TEST(PictureCarving, PicturesLargerThanTenMebibytesComeBackWhole) {
  Harness harness("large-pictures");
  const Bytes jpeg = LargeJpeg(12'600'000, 1);
  const Bytes gif = LargeGif(10'700'000, 2);
  const Bytes older = LargeJpeg(300'000, 3);
  const std::size_t gifAt = SectorsOf(jpeg.size()) + 600;
  // Behind the photograph, the tail of an older one; behind the GIF, the next file.
  const Bytes image = Sectors({{0, jpeg},
                               {SectorsOf(jpeg.size()), StaleTail(older, 200'000)},
                               {gifAt, gif},
                               {gifAt + SectorsOf(gif.size()), Closer()}},
                              gifAt + SectorsOf(gif.size()) + 2);
  harness.ScanMemory(image, harness.Settings());
  EXPECT_TRUE(harness.HasExactCopy(jpeg)) << Listing(harness);
  EXPECT_TRUE(harness.HasExactCopy(gif)) << Listing(harness);
  EXPECT_EQ(harness.state.filesOfType[kJpg], 1);
  EXPECT_EQ(harness.state.filesOfType[kGif], 1);
}

// Bytes of a movie, a film and a picture whose sectors start with FF D8 FF and a marker.
Bytes Payload(std::size_t bytes, std::uint32_t seed, std::size_t fileStart) {
  Bytes data = Filler(bytes, seed);
  const Bytes starts[] = {{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43},
                          {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10},
                          {0xFF, 0xD8, 0xFF, 0xE1, 0x2F, 0xFE},
                          {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78}};
  std::size_t k = 0;
  for (std::size_t at = 512 - fileStart % 512; at + 6 <= data.size(); at += 512 * 3)
    std::copy_n(starts[k++ % 4].begin(), 6, data.begin() + static_cast<long>(at));
  return data;
}

Bytes PngChunk(const std::string& type, const Bytes& data) {
  return Concat(Concat(Concat(Be32Bytes(static_cast<std::uint32_t>(data.size())), TextBytes(type)), data),
                Be32Bytes(0x1234567));
}

TEST(PictureCarving, AStartOfImageInsideAnotherFilesDataNeitherCutsItNorOpensAPicture) {
  Harness harness("inside-others");
  constexpr std::size_t kBytes = 40 * 512;
  // A film of RIFF size, a movie of atoms, a PNG of chunks.
  Bytes avi = Concat(Concat(TextBytes("RIFF"), Le32Bytes(kBytes - 8)), TextBytes("AVI LIST"));
  avi = Concat(avi, Payload(kBytes - 16, 1, 16));
  Bytes mov = Concat(Be32Bytes(kBytes), Concat(TextBytes("mdat"), Payload(kBytes - 8, 2, 8)));
  mov = Concat(mov, Concat(Be32Bytes(300), Concat(TextBytes("moov"), Filler(292, 3))));
  Bytes png = Concat(Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, PngChunk("IHDR", Bytes(13, 1)));
  png = Concat(png, PngChunk("IDAT", Payload(kBytes, 4, png.size() + 8)));
  png = Concat(png, Concat(Concat(Be32Bytes(0), TextBytes("IEND")), Bytes{0xAE, 0x42, 0x60, 0x82}));
  // Free space whose sector starts with two bytes FF D8 but no marker.
  const Bytes loose = Concat(Bytes{0xFF, 0xD8, 0x00, 0x10}, Concat(Filler(600, 5), Bytes{0xFF, 0xD9}));
  const Bytes image = Sectors({{0, avi}, {50, mov}, {100, png}, {150, loose}, {160, Closer()}}, 170);
  harness.ScanMemory(image, harness.Settings());
  EXPECT_TRUE(harness.HasExactCopy(avi)) << Listing(harness);
  EXPECT_TRUE(harness.HasExactCopy(mov)) << Listing(harness);
  EXPECT_TRUE(harness.HasExactCopy(png)) << Listing(harness);
  EXPECT_EQ(FilesEndingIn(harness, ".JPG"), 0) << Listing(harness);
  EXPECT_EQ(harness.state.filesOfType[kJpg], 0);
}

TEST(PictureCarving, FillBytesBeforeMarkersKeepThePhotographWhole) {
  PictureMaker maker("fill-bytes");
  const auto variants = maker.Variants();
  ASSERT_FALSE(variants.empty()) << "ImageMagick, cjpeg and exiftool make the photographs";
  // Each followed by an older photograph's tail, whose end marker is not theirs.
  const Bytes tail = StaleTail(maker.Photograph("older", 320, 240), 8000);
  Harness harness("fill-bytes");
  std::vector<std::pair<std::size_t, Bytes>> parts;
  std::vector<Bytes> photographs;
  std::size_t sector = 0;
  for (const auto& [what, photo] : variants) {
    photographs.push_back(WithFillBytes(photo));
    parts.emplace_back(sector, Concat(photographs.back(), tail));
    sector += SectorsOf(photographs.back().size() + tail.size()) + 2;
  }
  Bytes image(sector * 512, 0);
  for (const auto& [at, bytes] : parts)
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(at * 512));
  harness.ScanMemory(image, harness.Settings());
  for (std::size_t k = 0; k < photographs.size(); ++k)
    EXPECT_TRUE(harness.HasExactCopy(photographs[k])) << variants[k].first << "\n" << Listing(harness);
  EXPECT_EQ(harness.state.filesOfType[kJpg], static_cast<int>(photographs.size()));
}

TEST(PictureCarving, APhotographEndsAtItsOwnEndNotBehindAStaleTail) {
  PictureMaker maker("stale-tail");
  const auto variants = maker.Variants();
  ASSERT_FALSE(variants.empty()) << "ImageMagick, cjpeg and exiftool make the photographs";
  const Bytes tail = StaleTail(maker.Photograph("older", 640, 480), 30000);
  Harness harness("stale-tail");
  Bytes image;
  for (const auto& [what, photo] : variants) {
    const Bytes withTail = Concat(photo, tail);
    image.insert(image.end(), withTail.begin(), withTail.end());
    image.resize((image.size() / 512 + 1) * 512, 0);
    const Bytes closer = Closer();
    image.insert(image.end(), closer.begin(), closer.end());
    image.resize((image.size() / 512 + 1) * 512, 0);
  }
  harness.ScanMemory(image, harness.Settings());
  for (const auto& [what, photo] : variants)
    EXPECT_TRUE(harness.HasExactCopy(photo)) << what << "\n" << Listing(harness);
  EXPECT_EQ(harness.state.filesOfType[kJpg], static_cast<int>(variants.size()));
}

}  // namespace
}  // namespace recovery::test_support
