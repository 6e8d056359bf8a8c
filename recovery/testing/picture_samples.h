// Pictures for the tests of the picture end rules: photographs written by ImageMagick, cjpeg and
// exiftool in the forms cameras and editors leave (JFIF, Exif with a thumbnail, progressive,
// restart markers, bare), GIF and PNG files, and large synthetic ones whose structure is a
// JPEG's or a GIF's.
#pragma once

#include "recovery/testing/sample_files.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace recovery::test_support {

class PictureMaker {
 public:
  explicit PictureMaker(const std::string& name);
  // A JFIF photograph as ImageMagick writes it.
  Bytes Photograph(const std::string& name, int width, int height);
  // The same picture in every form the tests need, named.
  std::vector<std::pair<std::string, Bytes>> Variants();
  Bytes Gif(const std::string& name, int width, int height);
  Bytes Png(const std::string& name, int width, int height);

 private:
  Bytes Made(const std::string& command, const std::string& file);
  std::filesystem::path folder_;
};

// The last bytes of an older photograph: what a card holds behind a newer, shorter one.
Bytes StaleTail(const Bytes& older, std::size_t bytes);
// The photograph with a fill byte FF before each marker up to its first scan and before its end.
Bytes WithFillBytes(const Bytes& jpeg);
// An Exif JPEG whose scan data (stuffed FF bytes and restart markers) makes it about bytes long;
// its thumbnail inside APP1 has its own start and end of image.
Bytes LargeJpeg(std::size_t bytes, std::uint32_t seed);
// A GIF of one image whose sub-blocks make it about bytes long; its data holds 00 3B pairs.
Bytes LargeGif(std::size_t bytes, std::uint32_t seed);

}  // namespace recovery::test_support
