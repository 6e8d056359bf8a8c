#include "recovery/testing/picture_samples.h"

#include "tests/support/test_data_folder.h"

#include <algorithm>
#include <cstdlib>

namespace recovery::test_support {

namespace {

// Deterministic bytes of every value, for compressed data.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : x_(seed * 2654435761u + 1u) {}
  std::uint8_t Next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return static_cast<std::uint8_t>(x_ >> 8);
  }

 private:
  std::uint32_t x_;
};

Bytes Segment(std::uint8_t code, const Bytes& payload) {
  const std::size_t length = payload.size() + 2;
  return Concat(Bytes{0xFF, code, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)}, payload);
}

}  // namespace

PictureMaker::PictureMaker(const std::string& name)
    : folder_(tarnlok::test_support::TestDataHome() / ("pictures-" + name)) {
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
}

Bytes PictureMaker::Made(const std::string& command, const std::string& file) {
  const std::string full = "cd '" + folder_.string() + "' && (" + command + ") >/dev/null 2>&1";
  if (std::system(full.c_str()) != 0) return {};
  return ReadWholeFile((folder_ / file).string());
}

Bytes PictureMaker::Photograph(const std::string& name, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  return Made("convert -seed " + std::to_string(name.size() * 7 + 3) + " -size " + size +
                  " plasma:fractal -quality 85 " + name + ".jpg",
              name + ".jpg");
}

std::vector<std::pair<std::string, Bytes>> PictureMaker::Variants() {
  std::vector<std::pair<std::string, Bytes>> variants;
  variants.emplace_back("JFIF", Photograph("base", 320, 240));
  Made("convert base.jpg base.ppm && convert -size 64x48 xc:orange -quality 70 thumb.jpg", "base.ppm");
  variants.emplace_back("Exif with a thumbnail",
                        Made("cp base.jpg exif.jpg && exiftool -q -overwrite_original -JFIF:all= -Make=Kestro "
                             "'-ThumbnailImage<=thumb.jpg' exif.jpg",
                             "exif.jpg"));
  variants.emplace_back(
      "progressive with restart markers",
      Made("cjpeg -progressive -restart 1 -quality 90 base.ppm > progressive.jpg", "progressive.jpg"));
  variants.emplace_back("optimised baseline with restart markers",
                        Made("cjpeg -optimize -restart 2 -quality 75 base.ppm > restart.jpg", "restart.jpg"));
  Bytes bare = variants[0].second;
  if (bare.size() > 6) bare.erase(bare.begin() + 2, bare.begin() + 4 + ((bare[4] << 8) | bare[5]));
  variants.emplace_back("bare", bare);
  // All or none: a test over some of the forms would pass on what it never saw.
  const bool all = std::none_of(variants.begin(), variants.end(), [](const auto& v) { return v.second.empty(); });
  return all ? variants : decltype(variants){};
}

Bytes PictureMaker::Gif(const std::string& name, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  return Made("convert -seed 5 -size " + size + " plasma:fractal -colors 64 " + name + ".gif", name + ".gif");
}

Bytes PictureMaker::Png(const std::string& name, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  return Made("convert -seed 6 -size " + size + " plasma:fractal -define png:exclude-chunks=date,time " + name + ".png",
              name + ".png");
}

Bytes StaleTail(const Bytes& older, std::size_t bytes) {
  return Bytes(older.end() - static_cast<long>(std::min(bytes, older.size())), older.end());
}

Bytes WithFillBytes(const Bytes& jpeg) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    out.push_back(0xFF);
    out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.begin() + static_cast<long>(at + 2 + length));
    const bool scan = jpeg[at + 1] == 0xDA;
    at += 2 + length;
    if (scan) break;
  }
  // The scan data, then the end of image behind two fill bytes.
  out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end() - 2);
  return Concat(out, Bytes{0xFF, 0xFF, 0xFF, 0xD9});
}

Bytes LargeJpeg(std::size_t bytes, std::uint32_t seed) {
  Noise noise(seed);
  const Bytes thumbnail = Concat(Concat(Segment(0xDB, Bytes(65, 1)), Bytes{0xFF, 0xDA, 0, 2, 9, 9}), Bytes{0xFF, 0xD9});
  Bytes jpeg =
      Concat(Bytes{0xFF, 0xD8},
             Segment(0xE1, Concat(Concat(TextBytes("Exif"), Bytes{0, 0}), Concat(Bytes{0xFF, 0xD8}, thumbnail))));
  jpeg = Concat(jpeg, Segment(0xDB, Bytes(65, 2)));
  jpeg = Concat(jpeg, Segment(0xC0, Bytes{8, 0x0B, 0xB8, 0x0F, 0xA0, 1, 1, 0x11, 0}));
  jpeg = Concat(jpeg, Segment(0xC4, Concat(Bytes{0, 0, 1}, Bytes(14, 0))));
  jpeg = Concat(jpeg, Segment(0xDA, Bytes{1, 1, 0, 0, 0x3F, 0}));
  jpeg.reserve(bytes + 16);
  std::uint8_t restart = 0;
  while (jpeg.size() < bytes) {
    const std::uint8_t b = noise.Next();
    jpeg.push_back(b);
    if (b == 0xFF) jpeg.push_back(0x00);
    if (jpeg.size() % 4096 == 0) {
      jpeg.push_back(0xFF);
      jpeg.push_back(static_cast<std::uint8_t>(0xD0 + restart++ % 8));
    }
  }
  return Concat(jpeg, Bytes{0xFF, 0xD9});
}

Bytes LargeGif(std::size_t bytes, std::uint32_t seed) {
  Noise noise(seed);
  // A 4000 x 3000 screen with a two-colour table, one image of its size.
  Bytes gif = Concat(TextBytes("GIF89a"), Bytes{0xA0, 0x0F, 0xB8, 0x0B, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
  gif = Concat(gif, Bytes{0x2C, 0, 0, 0, 0, 0xA0, 0x0F, 0xB8, 0x0B, 0, 2});
  gif.reserve(bytes + 300);
  while (gif.size() < bytes) {
    gif.push_back(255);
    for (int k = 0; k < 255; ++k) gif.push_back(k == 100 ? 0x00 : k == 101 ? 0x3B : noise.Next());
  }
  return Concat(gif, Bytes{0x00, 0x3B});
}

}  // namespace recovery::test_support
