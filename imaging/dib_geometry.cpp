// Flips, mirrors and quarter turns of the image and its alpha plane.
#include "imaging/dib_image.h"
#include "imaging/packed_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace imaging {
namespace {

void ReverseRows(std::uint8_t* rows, std::size_t rowBytes, std::size_t rowCount) {
  std::vector<std::uint8_t> spare(rowBytes);
  for (std::size_t top = 0, bottom = rowCount - 1; top < bottom; ++top, --bottom) {
    std::memcpy(spare.data(), rows + top * rowBytes, rowBytes);
    std::memcpy(rows + top * rowBytes, rows + bottom * rowBytes, rowBytes);
    std::memcpy(rows + bottom * rowBytes, spare.data(), rowBytes);
  }
}

// Reverses the order of the groupSize-byte groups of one row.
void ReverseGroups(std::uint8_t* row, std::size_t groupCount, std::size_t groupSize) {
  if (groupSize == 1) {
    std::reverse(row, row + groupCount);
    return;
  }
  for (std::size_t left = 0, right = groupCount - 1; left < right; ++left, --right) {
    std::swap_ranges(row + left * groupSize, row + (left + 1) * groupSize, row + right * groupSize);
  }
}

}  // namespace

bool CDibImage::FlipVertical() {
  if (dibBlock == nullptr) return false;
  const auto width = static_cast<std::size_t>(header.biWidth);
  const auto height = static_cast<std::size_t>(header.biHeight);
  ReverseRows(info.pixels, info.rowStride, height);
  if (alphaPlane != nullptr) ReverseRows(alphaPlane, width, height);
  return true;
}

bool CDibImage::MirrorHorizontal() {
  if (dibBlock == nullptr) return false;
  const auto width = static_cast<std::size_t>(header.biWidth);
  for (std::int32_t y = 0; y < header.biHeight; ++y) {
    std::uint8_t* row = info.pixels + static_cast<std::size_t>(y) * info.rowStride;
    if (header.biBitCount >= 8) {
      ReverseGroups(row, width, header.biBitCount / 8U);
    } else {
      MirrorPackedRow(row, width, header.biBitCount);
    }
    if (alphaPlane != nullptr) ReverseGroups(alphaPlane + static_cast<std::size_t>(y) * width, width, 1);
  }
  return true;
}

// A quarter turn is the transpose, then the rows (clockwise) or the columns (counter-clockwise)
// reversed.
bool CDibImage::Turn(CDibImage* target, bool clockwise) {
  if (dibBlock == nullptr) return false;
  CDibImage turned(info.imageType);
  turned.info = info;
  if (turned.Create(header.biHeight, header.biWidth, header.biBitCount, info.imageType) == nullptr) return false;
  if (Palette() != nullptr) std::memcpy(turned.Palette(), Palette(), PaletteBytes());
  const auto width = static_cast<std::size_t>(header.biWidth);
  const auto height = static_cast<std::size_t>(header.biHeight);
  TransposeRows({info.pixels, info.rowStride, width, height, header.biBitCount}, turned.info.pixels,
                turned.info.rowStride);
  if (alphaPlane != nullptr) {
    turned.CreateAlpha();
    if (turned.alphaPlane != nullptr) {
      TransposeRows({alphaPlane, width, width, height, 8}, turned.alphaPlane, height);
    }
  }
  if (clockwise) {
    turned.FlipVertical();
  } else {
    turned.MirrorHorizontal();
  }
  (target != nullptr ? target : this)->MoveFrom(turned);
  return true;
}

bool CDibImage::TurnLeft(CDibImage* target) { return Turn(target, false); }

bool CDibImage::TurnRight(CDibImage* target) { return Turn(target, true); }

}  // namespace imaging
