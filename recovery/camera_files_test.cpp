// Camera files among photographs: a camera file keeps the preview its structure places, one cut
// short or whose end never comes gives way to the photographs after it, and the Kodak mark of one
// file does not name the next.
#include "recovery/testing/engine_harness.h"

#include <gtest/gtest.h>

namespace recovery::test_support {
namespace {

// A JFIF photograph: SOI, an APP0 segment, the start of scan, scan data and EOI.
Bytes Jfif(std::size_t scanBytes, std::uint32_t seed) {
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  jpeg = Concat(jpeg, Bytes{0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0});
  return Concat(Concat(jpeg, Filler(scanBytes, seed)), Bytes{0xFF, 0xD9});
}

// An Exif photograph (APP1 first) and a bare one (a quantisation table first).
Bytes Exif(std::size_t bytes, std::uint32_t seed) {
  const Bytes head = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x20, 'E', 'x', 'i', 'f', 0, 0};
  return Concat(Concat(head, Filler(bytes, seed)), Bytes{0xFF, 0xD9});
}
Bytes BareJpeg(std::size_t bytes, std::uint32_t seed) {
  return Concat(Concat(Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43}, Filler(bytes, seed)), Bytes{0xFF, 0xD9});
}

TEST(CameraFiles, ACameraFileWithoutAnEndGivesWayToThePhotographsAfterIt) {
  Harness harness("camera-truncated");
  // A CRW whose root directory never comes, then a JFIF and an Exif photograph.
  const Bytes crw = Concat(Concat(TextBytes("II"), Le32Bytes(26)), Concat(TextBytes("HEAPCCDR"), Filler(3000, 1)));
  const Bytes jfif = Jfif(2000, 2);
  const Bytes exif = Exif(3000, 3);
  // A Sigma file whose directory never comes, then a bare JPEG.
  const Bytes x3f = Concat(TextBytes("FOVb"), Filler(1500, 4));
  const Bytes bare = BareJpeg(1200, 5);
  harness.ScanMemory(Sectors({{10, crw}, {20, jfif}, {300, exif}, {320, x3f}, {330, bare}}, 340), harness.Settings());
  EXPECT_TRUE(harness.HasExactCopy(jfif));
  EXPECT_TRUE(harness.HasExactCopy(exif));
  EXPECT_TRUE(harness.HasExactCopy(bare));
  EXPECT_EQ(harness.state.filesOfType[kJpg], 3);
  // The camera files, never finished, are not kept.
  EXPECT_EQ(harness.state.filesOfType[kCrw], 0);
  EXPECT_EQ(harness.state.filesOfType[kX3f], 0);
}

void PutBe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  const Bytes be = Be32Bytes(value);
  std::copy(be.begin(), be.end(), bytes.begin() + static_cast<long>(at));
}

// A Fuji file of the given length whose header places its JPEG preview at previewAt.
Bytes Fuji(std::uint32_t length, std::uint32_t previewAt) {
  Bytes raf = Concat(TextBytes("FUJIFILMCCD-RAW 0201FF383501"), Filler(152 - 28, 10));
  raf = Concat(Concat(raf, Be32Bytes(length - 3000)), Be32Bytes(3000));
  // The JPEG the header test finds, its TIFF header 12 bytes in.
  raf = Concat(raf, Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0, 100, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42});
  raf.resize(length, 0);
  PutBe32(raf, 84, previewAt);
  PutBe32(raf, 88, 1200);
  return raf;
}

// A Minolta file of a 16-bit sensor of height x width whose header block (in front of the raw
// data) is headerBytes long.
Bytes Minolta(std::uint32_t height, std::uint32_t width, std::uint32_t headerBytes) {
  Bytes mrw = Concat(Concat(Concat(Bytes{0}, TextBytes("MRM")), Be32Bytes(headerBytes - 8)), Be32Bytes(0));
  mrw = Concat(Concat(mrw, Be32Bytes(16)), Bytes{std::uint8_t(height >> 8), std::uint8_t(height),
                                                 std::uint8_t(width >> 8), std::uint8_t(width), 0, 10, 0, 10, 16});
  return Concat(mrw, Filler(std::size_t{height} * width * 2 + headerBytes - mrw.size(), 12));
}

// A little-endian directory entry, and a directory of such entries without a next one.
Bytes Entry(std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
  return Concat(Concat(Bytes{std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(type), 0}, Le32Bytes(count)),
                Le32Bytes(value));
}
Bytes Directory(std::initializer_list<Bytes> entries) {
  Bytes out = {static_cast<std::uint8_t>(entries.size()), 0};
  for (const Bytes& e : entries) out = Concat(out, e);
  return Concat(out, Le32Bytes(0));
}

// A Nikon file: IFD0 with a thumbnail strip at 512 and two sub-images, a JPEG preview at
// previewAt and the raw data behind it.
Bytes Nikon(const Bytes& thumbnail, const Bytes& preview, std::uint32_t previewAt, std::uint32_t rawBytes) {
  const std::uint32_t makeAt = 100, subsAt = 120, sub0At = 130, sub1At = 180, thumbAt = 512;
  const std::uint32_t rawAt = previewAt + static_cast<std::uint32_t>(preview.size());
  Bytes nef = Concat(TextBytes("II*"), Bytes{0, 8, 0, 0, 0});
  nef = Concat(nef,
               Directory({Entry(259, 3, 1, 1), Entry(271, 2, 18, makeAt), Entry(273, 4, 1, thumbAt),
                          Entry(279, 4, 1, static_cast<std::uint32_t>(thumbnail.size())), Entry(330, 4, 2, subsAt)}));
  nef.resize(makeAt, 0);
  nef = Concat(Concat(nef, TextBytes("NIKON CORPORATION")), Bytes{0});
  nef.resize(subsAt, 0);
  nef = Concat(Concat(nef, Le32Bytes(sub0At)), Le32Bytes(sub1At));
  nef.resize(sub0At, 0);
  nef = Concat(nef, Directory({Entry(259, 3, 1, 6), Entry(513, 4, 1, previewAt),
                               Entry(514, 4, 1, static_cast<std::uint32_t>(preview.size()))}));
  nef.resize(sub1At, 0);
  nef = Concat(nef, Directory({Entry(259, 3, 1, 1), Entry(273, 4, 1, rawAt), Entry(279, 4, 1, rawBytes)}));
  nef.resize(thumbAt, 0);
  nef = Concat(nef, thumbnail);
  nef = Concat(nef, Filler(previewAt - nef.size(), 13));
  return Concat(Concat(nef, preview), Filler(rawBytes, 14));
}

// A TIFF of two JPEG strips, at 512 and 1024.
Bytes JpegStrips(const Bytes& strip) {
  const auto size = static_cast<std::uint32_t>(strip.size());
  Bytes tiff = Concat(TextBytes("II*"), Bytes{0, 8, 0, 0, 0});
  tiff = Concat(tiff, Directory({Entry(256, 3, 1, 64), Entry(257, 3, 1, 64), Entry(259, 3, 1, 7), Entry(273, 4, 2, 200),
                                 Entry(279, 4, 2, 208)}));
  tiff.resize(200, 0);
  tiff = Concat(Concat(Concat(tiff, Le32Bytes(512)), Concat(Le32Bytes(1024), Le32Bytes(size))), Le32Bytes(size));
  tiff.resize(512, 0);
  tiff = Concat(tiff, strip);
  tiff.resize(1024, 0);
  return Concat(tiff, strip);
}

TEST(CameraFiles, APreviewWhereTheCameraFilePlacesItIsPartOfIt) {
  Harness harness("camera-preview");
  // Each file's preview, a JFIF picture, starts a sector, as do the Nikon file's thumbnail strip
  // and the strips of a TIFF; a bare thumbnail starts another sector of the Fuji file.
  Bytes raf = Fuji(6000, 1024);
  const Bytes rafPreview = Jfif(400, 6);
  std::copy(rafPreview.begin(), rafPreview.end(), raf.begin() + 1024);
  const Bytes thumbnail = BareJpeg(200, 7);
  std::copy(thumbnail.begin(), thumbnail.end(), raf.begin() + 2048);
  Bytes mrw = Minolta(40, 50, 1600);
  std::copy(rafPreview.begin(), rafPreview.end(), mrw.begin() + 1024);
  const Bytes nef = Nikon(Jfif(400, 15), Jfif(3000, 8), 1536, 20000);
  const Bytes tiff = JpegStrips(Jfif(400, 16));
  const Bytes after = Exif(700, 9);
  harness.ScanMemory(Sectors({{0, raf}, {20, mrw}, {40, nef}, {90, tiff}, {100, after}}, 110), harness.Settings());
  EXPECT_TRUE(harness.HasExactCopy(tiff));
  EXPECT_TRUE(harness.HasExactCopy(raf));
  EXPECT_TRUE(harness.HasExactCopy(mrw));
  EXPECT_TRUE(harness.HasExactCopy(nef));
  EXPECT_TRUE(harness.HasExactCopy(after));
  EXPECT_EQ(harness.state.filesOfType[kJpg], 1);
}

TEST(CameraFiles, ACutCameraFileGivesWayToThePhotographsInItsClaimedExtent) {
  Harness harness("camera-cut");
  // A Fuji file claiming 1 MB cut after 20 sectors, a Minolta one claiming 12 MB cut right behind
  // its header block, the first 40 sectors of a Nikon one: each followed by a JFIF and an Exif
  // photograph.
  const Bytes raf = Fuji(1 << 20, 148);
  const Bytes mrw = Minolta(2000, 3000, 1600);
  const Bytes nef = Nikon(Filler(200, 15), Jfif(3000, 8), 1536, 200000);
  std::vector<Bytes> photographs;
  for (std::uint32_t k = 0; k < 6; ++k) photographs.push_back(k % 2 ? Exif(1500, 20 + k) : Jfif(2500, 20 + k));
  const auto cut = [](const Bytes& bytes, std::size_t sectors) {
    return Bytes(bytes.begin(), bytes.begin() + sectors * 512);
  };
  harness.ScanMemory(Sectors({{0, cut(raf, 20)},
                              {20, photographs[0]},
                              {30, photographs[1]},
                              {40, cut(mrw, 4)},
                              {44, photographs[2]},
                              {60, photographs[3]},
                              {70, cut(nef, 40)},
                              {110, photographs[4]},
                              {120, photographs[5]}},
                             130),
                     harness.Settings());
  for (const Bytes& photograph : photographs) EXPECT_TRUE(harness.HasExactCopy(photograph));
  EXPECT_EQ(harness.state.filesOfType[kJpg], 6);
  EXPECT_EQ(harness.state.filesOfType[kRaf] + harness.state.filesOfType[kMrw] + harness.state.filesOfType[kNef], 0);
}

// A big-endian Kodak TIFF: IFD0 at 8, uncompressed, with Make "KODAK" and one strip; "Kodak DC" at byte 470
// marks the DC cameras' files, which are KDC rather than DCR.
Bytes KodakDc(std::uint32_t seed) {
  const auto be16 = [](std::uint32_t v) { return Bytes{std::uint8_t(v >> 8), std::uint8_t(v)}; };
  const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
    return Concat(Concat(be16(tag), be16(type)), Concat(Be32Bytes(count), Be32Bytes(value)));
  };
  const std::uint32_t makeAt = 8 + 2 + 4 * 12 + 4;
  const std::uint32_t stripAt = makeAt + 6;
  const std::uint32_t stripBytes = 2000;
  Bytes tiff = Concat(Concat(TextBytes("MM"), Bytes{0, 42}), Be32Bytes(8));
  tiff = Concat(tiff, be16(4));
  tiff = Concat(tiff, entry(259, 3, 1, 1u << 16));
  tiff = Concat(tiff, entry(271, 2, 6, makeAt));
  tiff = Concat(tiff, entry(273, 4, 1, stripAt));
  tiff = Concat(tiff, entry(279, 4, 1, stripBytes));
  tiff = Concat(Concat(tiff, Be32Bytes(0)), Concat(TextBytes("KODAK"), Bytes{0}));
  tiff = Concat(tiff, Filler(stripBytes, seed));
  std::copy_n("Kodak DC", 8, tiff.begin() + 470);
  return tiff;
}

TEST(CameraFiles, TheKodakMarkNamesOnlyTheFileWhoseHeaderHoldsIt) {
  Harness harness("kodak");
  const Bytes kdc = KodakDc(8);
  // A little-endian Kodak file without the mark, as the DCR cameras write it.
  Bytes dcr = HandMadeSamples(2)[7].bytes;
  const std::string nikon = "NIKON CORPORATION";
  const auto make = std::search(dcr.begin(), dcr.end(), nikon.begin(), nikon.end());
  ASSERT_NE(make, dcr.end());
  std::copy_n("KODAK", 5, make);
  harness.ScanMemory(Sectors({{0, kdc}, {10, dcr}}, 20), harness.Settings());
  const auto outputs = harness.Outputs();
  ASSERT_TRUE(outputs.count("00001.KDC"));
  EXPECT_EQ(outputs.at("00001.KDC"), kdc);
  ASSERT_TRUE(outputs.count("00001.DCR"));
  EXPECT_EQ(outputs.at("00001.DCR"), dcr);
  EXPECT_EQ(harness.state.filesOfType[kKdc], 1);
  EXPECT_EQ(harness.state.filesOfType[kDcr], 1);
}

}  // namespace
}  // namespace recovery::test_support
