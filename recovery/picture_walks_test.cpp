// The walks along a picture's own structure: where a JPEG, a GIF and a PNG end, fed whole or in
// any pieces, and where their bytes stop reading as one.
#include "recovery/gif_walk.h"
#include "recovery/jpeg_walk.h"
#include "recovery/png_walk.h"
#include "recovery/testing/picture_samples.h"

#include <gtest/gtest.h>

namespace recovery::test_support {
namespace {

// Feeds the file in pieces of the given size; answers the step and the file length it gives.
template <typename Walk>
std::pair<WalkStep, std::size_t> FeedInPieces(const Bytes& file, std::size_t piece) {
  Walk walk;
  for (std::size_t at = 0; at < file.size(); at += piece) {
    const std::size_t n = std::min(piece, file.size() - at);
    const WalkResult result = walk.Feed(WalkBytes(file.data() + at, n));
    if (result.step != WalkStep::Going) return {result.step, at + result.at};
  }
  return {WalkStep::Going, file.size()};
}

template <typename Walk>
void ExpectEndsAt(const Bytes& file, std::size_t end, const std::string& what) {
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{512}, file.size()}) {
    const auto [step, at] = FeedInPieces<Walk>(file, piece);
    EXPECT_EQ(step, WalkStep::Ended) << what << " in pieces of " << piece;
    EXPECT_EQ(at, end) << what << " in pieces of " << piece;
  }
}

TEST(JpegWalk, EndsAtTheMainPicturesEndWhateverFollows) {
  PictureMaker maker("walk-jpeg");
  const Bytes tail = StaleTail(maker.Photograph("older", 200, 150), 4000);
  const auto variants = maker.Variants();
  ASSERT_FALSE(variants.empty()) << "ImageMagick, cjpeg and exiftool make the photographs";
  ASSERT_FALSE(tail.empty());
  for (const auto& [what, photo] : variants) {
    ExpectEndsAt<JpegWalk>(Concat(photo, tail), photo.size(), what);
  }
}

// A camera's JPEG with a multi-picture segment stores its large preview right behind the first
// picture: the file ends behind the preview. Without that segment a picture behind is another file.
TEST(JpegWalk, AMultiPictureFileEndsBehindThePicturesItStores) {
  PictureMaker maker("walk-multi");
  const Bytes first = maker.Photograph("first", 160, 120);
  const Bytes preview = maker.Photograph("preview", 80, 60);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(preview.empty());
  const Bytes index = Concat(Bytes{0xFF, 0xE2, 0x00, 0x1A}, Concat(TextBytes("MPF"), Bytes(21, 0)));
  Bytes multi(first.begin(), first.begin() + 2);
  multi = Concat(Concat(multi, index), Bytes(first.begin() + 2, first.end()));
  const Bytes file = Concat(multi, preview);
  // Behind it a byte FF as the start of a further picture, but none follows.
  ExpectEndsAt<JpegWalk>(Concat(Concat(file, Bytes{0xFF, 0x00}), StaleTail(first, 3000)), file.size(), "multi-picture");
  ExpectEndsAt<JpegWalk>(Concat(first, preview), first.size(), "a picture behind another");
}

TEST(JpegWalk, FillBytesBeforeMarkersAreSkipped) {
  PictureMaker maker("walk-fill");
  const Bytes original = maker.Photograph("fill", 120, 90);
  ASSERT_FALSE(original.empty());
  const Bytes photo = WithFillBytes(original);
  ExpectEndsAt<JpegWalk>(Concat(photo, Bytes{0xFF, 0xD9, 1, 2}), photo.size(), "fill bytes");
}

TEST(JpegWalk, BytesThatDoNotReadAsAJpegBreakTheWalk) {
  // An end of image before any scan, a segment length below 2, a reserved marker, and a sector
  // of zeros inside the scan data (an overwritten tail).
  const Bytes early = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 1, 2, 0xFF, 0xD9};
  EXPECT_EQ(FeedInPieces<JpegWalk>(early, 512), std::make_pair(WalkStep::Broken, std::size_t{9}));
  const Bytes shortLength = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 1, 2};
  EXPECT_EQ(FeedInPieces<JpegWalk>(shortLength, 512).first, WalkStep::Broken);
  const Bytes reserved = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x02, 0xFF, 0x42, 0, 0};
  EXPECT_EQ(FeedInPieces<JpegWalk>(reserved, 512), std::make_pair(WalkStep::Broken, std::size_t{7}));
  Bytes zeroed = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 1, 2, 3};
  zeroed.resize(9 + 512, 1);
  zeroed = Concat(Concat(zeroed, Bytes(512, 0)), Bytes{0xFF, 0xD9});
  JpegWalk walk;
  EXPECT_EQ(walk.Feed(WalkBytes(zeroed.data(), 521)).step, WalkStep::Going);
  EXPECT_EQ(walk.Feed(WalkBytes(zeroed.data() + 521, 512)).step, WalkStep::Broken);
}

TEST(JpegWalk, InsideSegmentHoldsOnlyWithinAPayload) {
  JpegWalk walk;
  const Bytes head = {0xFF, 0xD8, 0xFF, 0xE1, 0x01, 0x00, 'E', 'x'};
  walk.Feed(head);
  EXPECT_TRUE(walk.InsideSegment());
  walk.Feed(Bytes(254 - 2, 7));
  EXPECT_FALSE(walk.InsideSegment()) << "the segment ended: the next marker is due";
}

TEST(StartsJpeg, OnlyAMarkerThatCanOpenAPictureStartsOne) {
  EXPECT_TRUE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x10, 0x00}));
  EXPECT_TRUE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43}));
  EXPECT_TRUE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x1F}));
  EXPECT_TRUE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x05}));
  EXPECT_TRUE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xE0}));  // fill bytes first
  EXPECT_FALSE(StartsJpeg(Bytes{0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78}));  // two bytes in any data
  EXPECT_FALSE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0x00, 0x43, 0x00}));
  EXPECT_FALSE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x00}));
  EXPECT_FALSE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08}));
  EXPECT_FALSE(StartsJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xFF}));
}

TEST(GifWalk, EndsAtTheTrailerNotAtEarlierEndBytes) {
  PictureMaker maker("walk-gif");
  const Bytes gif = maker.Gif("walk", 160, 120);
  ASSERT_FALSE(gif.empty());
  ExpectEndsAt<GifWalk>(Concat(gif, Bytes{0x00, 0x3B, 0x21, 0x3B}), gif.size(), "ImageMagick GIF");
  const Bytes large = LargeGif(3 << 20, 5);
  ExpectEndsAt<GifWalk>(large, large.size(), "synthetic GIF");
}

TEST(GifWalk, ATrailerBeforeAnyImageOrAnUnknownBlockBreaksIt) {
  Bytes noImage = Concat(TextBytes("GIF89a"), Bytes{1, 0, 1, 0, 0, 0, 0, 0x3B});
  EXPECT_EQ(FeedInPieces<GifWalk>(noImage, 512).first, WalkStep::Broken);
  Bytes unknown = Concat(TextBytes("GIF89a"), Bytes{1, 0, 1, 0, 0, 0, 0, 0x55});
  EXPECT_EQ(FeedInPieces<GifWalk>(unknown, 512), std::make_pair(WalkStep::Broken, std::size_t{13}));
}

TEST(PngWalk, EndsBehindTheIendChunkAndKnowsItsChunks) {
  PictureMaker maker("walk-png");
  const Bytes png = maker.Png("walk", 160, 120);
  ASSERT_FALSE(png.empty());
  ExpectEndsAt<PngWalk>(Concat(png, Bytes(100, 0)), png.size(), "ImageMagick PNG");
  PngWalk walk;
  walk.Feed(WalkBytes(png.data(), 8 + 8 + 3));  // into the header chunk's data
  EXPECT_TRUE(walk.InsideChunk());
  Bytes badType = png;
  badType[12] = '1';
  EXPECT_EQ(FeedInPieces<PngWalk>(badType, 512), std::make_pair(WalkStep::Broken, std::size_t{15}));
}

}  // namespace
}  // namespace recovery::test_support
