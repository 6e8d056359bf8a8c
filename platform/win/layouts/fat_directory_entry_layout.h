// The 32-byte entry of a FAT directory, as the root directory and every sub-directory's clusters
// hold them: byte offsets inside the entry, all fields little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win::dir_entry {

constexpr std::size_t kSize = 32;

constexpr std::size_t kName = 0;  // 8 name and 3 extension bytes, blank-padded
constexpr std::size_t kAttributes = 11;  // 8 bits
constexpr std::size_t kFirstClusterHigh = 20;  // 16 bits: FAT32 only
constexpr std::size_t kFirstClusterLow = 26;  // 16 bits

// The first name byte of a slot never used, and of one freed by a deletion.
constexpr std::uint8_t kNeverUsed = 0x00;
constexpr std::uint8_t kFreed = 0xE5;
// The first name byte of the "." and ".." entries of a sub-directory.
constexpr std::uint8_t kDot = '.';

// Attribute bits. The volume-label bit is also set in every long-name slot.
constexpr std::uint8_t kAttrVolumeLabel = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;

}  // namespace win::dir_entry
