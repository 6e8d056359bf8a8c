// Run-length TGA files whose packets are long: a packet counts up to 128 pixels, and a decoder
// that reads fewer bits of its count shifts every pixel after it.
#include "imaging/test_tools.h"

#include <gtest/gtest.h>

namespace imaging {
namespace {

// Every row alike, so that the comparison holds whichever way the reader orders rows; the source
// PNG, lossless, is the reference.
TEST(TgaRuns, PacketsOfUpToAHundredAndTwentyEightPixelsKeepTheirPlace) {
  const auto source = test_support::Scratch("runs.png");
  test_support::Run("convert -size 150x3 xc:red -size 50x3 xc:blue -size 140x3 xc:lime +append -type TrueColor '" +
                    source.string() + "'");
  for (const char* type : {"TrueColor", "Palette"}) {
    SCOPED_TRACE(type);
    const auto tga = test_support::Scratch(std::string(type) + ".tga");
    test_support::Run("convert '" + source.string() + "' -type " + type + " -compress RLE '" + tga.string() + "'");
    const auto image = test_support::DecodeBytes(test_support::ReadBytes(tga), ImageFormat::Tga);
    test_support::ExpectPixelsMatch(*image, test_support::ReferenceDecode(source), 0, false);
  }
}

}  // namespace
}  // namespace imaging
