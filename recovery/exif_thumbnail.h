// The thumbnail a camera stores in a photograph's Exif segment: a small JPEG of the same picture,
// which serves for the results list at a fraction of decoding the photograph.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace recovery {

// The bytes of the Exif thumbnail in the head of a JPEG file (its first bytes, at least up to the
// end of its APP1 segment), or nullopt when there is none that lies wholly in head.
std::optional<std::span<const std::uint8_t>> ExifThumbnail(std::span<const std::uint8_t> head);

// Bytes of a file's head that hold any APP1 segment and the one before it.
inline constexpr std::size_t kExifHeadBytes = 2 * 65536 + 8;

}  // namespace recovery
