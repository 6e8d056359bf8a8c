#include "recovery/exif_thumbnail.h"

#include "platform/win/layouts/byte_order.h"

#include <algorithm>
#include <cstring>

namespace recovery {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t kThumbnailOffsetTag = 0x0201;
constexpr std::uint16_t kThumbnailLengthTag = 0x0202;

// The thumbnail that IFD1 of the TIFF structure inside the APP1 payload places in it.
std::optional<Bytes> ThumbnailInTiff(Bytes tiff) {
  if (tiff.size() < 8 || !(std::memcmp(tiff.data(), "II", 2) == 0 || std::memcmp(tiff.data(), "MM", 2) == 0))
    return std::nullopt;
  const auto endian = tiff[0] == 'M' ? win::Endian::Big : win::Endian::Little;
  const auto first = win::TryRead32(tiff, 4, endian);
  if (!first) return std::nullopt;
  // IFD0's entry count, then its entries, then the offset of IFD1, which describes the thumbnail.
  const auto count0 = win::TryRead16(tiff, *first, endian);
  if (!count0) return std::nullopt;
  const auto second = win::TryRead32(tiff, std::size_t{*first} + 2 + 12u * *count0, endian);
  if (!second || *second == 0) return std::nullopt;
  const auto count1 = win::TryRead16(tiff, *second, endian);
  if (!count1) return std::nullopt;
  std::optional<std::uint32_t> offset, length;
  for (std::size_t e = 0; e < *count1; ++e) {
    const std::size_t entry = std::size_t{*second} + 2 + 12 * e;
    const auto tag = win::TryRead16(tiff, entry, endian);
    const auto value = win::TryRead32(tiff, entry + 8, endian);
    if (!tag || !value) return std::nullopt;
    if (*tag == kThumbnailOffsetTag) offset = value;
    if (*tag == kThumbnailLengthTag) length = value;
  }
  if (!offset || !length || *length < 4 || *offset > tiff.size() || *length > tiff.size() - *offset)
    return std::nullopt;
  const Bytes thumbnail = tiff.subspan(*offset, *length);
  if (thumbnail[0] != 0xFF || thumbnail[1] != 0xD8) return std::nullopt;
  return thumbnail;
}

}  // namespace

std::optional<Bytes> ExifThumbnail(Bytes head) {
  // The Exif segment comes first, or second behind a JFIF one.
  std::size_t at = 2;
  for (int segment = 0; segment < 2; ++segment) {
    const auto marker = win::TryRead16(head, at, win::Endian::Big);
    const auto length = win::TryRead16(head, at + 2, win::Endian::Big);
    if (at == 2 && !(head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8)) return std::nullopt;
    if (!marker || !length || *length < 2) return std::nullopt;
    const std::size_t end = at + 2 + *length;
    if (*marker == 0xFFE1 && end <= head.size() && *length >= 8 &&
        std::memcmp(head.data() + at + 4, "Exif\0\0", 6) == 0)
      return ThumbnailInTiff(head.subspan(at + 10, end - (at + 10)));
    at = end;
  }
  return std::nullopt;
}

}  // namespace recovery
