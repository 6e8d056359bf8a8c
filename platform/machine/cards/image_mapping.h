// Writes into a plain card image through a shared mapping of the file. The bytes land in the
// host's page cache of the file, which every read of it (another opener's pread, a second
// mapping) shows at once: nothing is held back and nothing needs flushing. A copy into the
// mapping costs far less than a pwrite of each of the small, page-unaligned commands a card
// receives.
#pragma once

#include <cstdint>
#include <span>

namespace machine {

class ImageMapping {
 public:
  // Maps the size bytes of the image open for writing as fd. Where the host cannot map it or
  // cannot take the pages in advance, every write goes through pwrite instead.
  ImageMapping(int fd, std::uint64_t size);
  ~ImageMapping();
  ImageMapping(const ImageMapping&) = delete;
  ImageMapping& operator=(const ImageMapping&) = delete;

  bool Mapped() const { return memory_ != nullptr; }

  // Writes data at offset; false when the host cannot take the bytes (its disk is full, the
  // file was shrunk under the card), as a failed pwrite is.
  bool Write(std::span<const std::uint8_t> data, std::uint64_t offset);

 private:
  void Unmap();

  int fd_;
  std::uint8_t* memory_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t pageMask_ = 0;
};

}  // namespace machine
