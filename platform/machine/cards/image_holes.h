// A fresh card image is a sparse file. The host's file system caches a small write into a hole
// a page at a time, so a reader's 63-sector transfers onto a fresh card cost over twice what a
// large copy does; the first large write into a MiB that is still wholly a hole therefore lays
// the MiB as zeros at once (what the hole reads as anyway), and the transfers then land in
// pieces the host already holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace machine {

class ImageHoles {
 public:
  ImageHoles(int fd, std::uint64_t fileSize);

  // Writes data at offset, first filling the holes of the MiBs it touches when it is large;
  // false when a write fails.
  bool Write(std::span<const std::uint8_t> data, std::uint64_t offset);

 private:
  bool FillWhenHole(std::uint64_t mib);

  int fd_;
  std::uint64_t fileSize_;
  std::vector<bool> holdsData_;  // per MiB: known to hold data, so never filled
};

}  // namespace machine
