#include "imaging/packed_rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace imaging {
namespace {

// Pixels of a byte in reverse order, for 1- and 4-bit depths.
constexpr std::array<std::uint8_t, 256> ReversedPixelTable(std::uint32_t depth) {
  std::array<std::uint8_t, 256> table{};
  const std::uint32_t mask = (1U << depth) - 1;
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t reversed = 0;
    for (std::uint32_t shift = 0; shift < 8; shift += depth) reversed = reversed << depth | ((byte >> shift) & mask);
    table[byte] = static_cast<std::uint8_t>(reversed);
  }
  return table;
}

constexpr auto kReversedBits = ReversedPixelTable(1);
constexpr auto kReversedNibbles = ReversedPixelTable(4);

// Rows of the source taken together, so the destination rows are written a cache line at a time.
constexpr std::size_t kTile = 64;

template <std::size_t PixelBytes>
void TransposeWholeBytes(const PackedRows& from, std::uint8_t* to, std::size_t toStride) {
  for (std::size_t y0 = 0; y0 < from.height; y0 += kTile) {
    const std::size_t rows = std::min(from.height - y0, kTile);
    const std::uint8_t* tileStart = from.rows + y0 * from.stride;
    for (std::size_t x = 0; x < from.width; ++x) {
      std::uint8_t* target = to + x * toStride + y0 * PixelBytes;
      const std::uint8_t* source = tileStart + x * PixelBytes;
      for (const std::uint8_t* const end = target + rows * PixelBytes; target != end; target += PixelBytes) {
        std::memcpy(target, source, PixelBytes);
        source += from.stride;
      }
    }
  }
}

// An 8 x 8 bit block, row r in byte 7 - r with its first pixel in the high bit, transposed.
std::uint64_t TransposeBitBlock(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
  return x ^ t ^ (t << 28);
}

// One byte from each of the source rows of a block, transposed: target row c of the block gets
// byte kPerByte - 1 - c of the result.
template <std::uint32_t Depth>
std::uint64_t TransposedBlock(const std::uint8_t* const* rows, std::size_t byteColumn) {
  if constexpr (Depth == 1) {
    std::uint64_t block = 0;
    for (std::size_t r = 0; r < 8; ++r) block = block << 8 | rows[r][byteColumn];
    return TransposeBitBlock(block);
  } else {
    const std::uint32_t first = rows[0][byteColumn];
    const std::uint32_t second = rows[1][byteColumn];
    return ((first & 0xF0U) | second >> 4) << 8 | ((first << 4 | (second & 0x0FU)) & 0xFFU);
  }
}

template <std::uint32_t Depth>
void TransposeSubBytes(const PackedRows& from, std::uint8_t* to, std::size_t toStride) {
  constexpr std::size_t kPerByte = 8 / Depth;
  const std::size_t sourceBytes = (from.width + kPerByte - 1) / kPerByte;
  // Rows past the source's last one read as zeros, so the target's padding comes out clean.
  const std::vector<std::uint8_t> zeros(sourceBytes);
  std::array<const std::uint8_t*, kPerByte> rows{};
  for (std::size_t group = 0; group * kPerByte < from.height; ++group) {
    for (std::size_t r = 0; r < kPerByte; ++r) {
      const std::size_t y = group * kPerByte + r;
      rows[r] = y < from.height ? from.rows + y * from.stride : zeros.data();
    }
    std::uint8_t* target = to + group;
    for (std::size_t byteColumn = 0; byteColumn < sourceBytes; ++byteColumn) {
      const std::uint64_t block = TransposedBlock<Depth>(rows.data(), byteColumn);
      const std::size_t columns = std::min(kPerByte, from.width - byteColumn * kPerByte);
      for (std::size_t c = 0; c < columns; ++c, target += toStride) {
        *target = static_cast<std::uint8_t>(block >> (8 * (kPerByte - 1 - c)));
      }
    }
  }
}

}  // namespace

void TransposeRows(const PackedRows& from, std::uint8_t* to, std::size_t toStride) {
  switch (from.depth) {
    case 24: TransposeWholeBytes<3>(from, to, toStride); break;
    case 8: TransposeWholeBytes<1>(from, to, toStride); break;
    case 4: TransposeSubBytes<4>(from, to, toStride); break;
    default: TransposeSubBytes<1>(from, to, toStride); break;
  }
}

void MirrorPackedRow(std::uint8_t* row, std::size_t width, std::uint32_t depth) {
  const std::size_t perByte = 8 / depth;
  const std::size_t bytes = (width + perByte - 1) / perByte;
  const auto& reversed = depth == 1 ? kReversedBits : kReversedNibbles;
  std::reverse(row, row + bytes);
  for (std::size_t i = 0; i < bytes; ++i) row[i] = reversed[row[i]];
  // The last byte's padding now leads the row: shift the pixels back to the row's start.
  const auto shift = static_cast<std::uint32_t>((bytes * perByte - width) * depth);
  if (shift == 0) return;
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::uint32_t next = i + 1 < bytes ? row[i + 1] : 0U;
    row[i] = static_cast<std::uint8_t>(row[i] << shift | next >> (8 - shift));
  }
}

std::uint8_t PackedSample(const std::uint8_t* line, std::size_t x, std::uint32_t bits) {
  const std::size_t first = x * bits;
  std::uint32_t value = 0;
  for (std::size_t at = first; at < first + bits; ++at) value = value << 1 | ((line[at / 8] >> (7 - at % 8)) & 1U);
  return static_cast<std::uint8_t>(value);
}

void WidenPackedSamples(const std::uint8_t* line, std::size_t width, std::uint32_t bits, std::uint8_t* to) {
  for (std::size_t x = 0; x < width; ++x) to[x] = PackedSample(line, x, bits);
}

}  // namespace imaging
