// Whole-plane moves of packed pixel rows (1, 4, 8 or 24 bits a pixel), done a byte or a block
// of bytes at a time, and the reading of packed samples: a crafted page can hold a billion pixels, and the bitmap's per-pixel
// accessors would take minutes over it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

struct PackedRows {
  std::uint8_t* rows;
  std::size_t stride;
  std::size_t width;
  std::size_t height;
  std::uint32_t depth;
};

// Writes into the rows at `to` (from.width rows of from.height pixels of the same depth, toStride
// bytes apart) the transpose of `from`: to(x, y) = from(y, x). The padding of each row's last byte
// comes out zero.
void TransposeRows(const PackedRows& from, std::uint8_t* to, std::size_t toStride);

// Reverses the pixel order of one row of a 1- or 4-bit plane.
void MirrorPackedRow(std::uint8_t* row, std::size_t width, std::uint32_t depth);

// Sample x of a line of samples `bits` wide (1 to 8), packed most significant bit first.
std::uint8_t PackedSample(const std::uint8_t* line, std::size_t x, std::uint32_t bits);

// Spreads the first `width` packed samples of a line, `bits` wide, to one byte each.
void WidenPackedSamples(const std::uint8_t* line, std::size_t width, std::uint32_t bits, std::uint8_t* to);

}  // namespace imaging
