#include "platform/machine/cards/image_mapping.h"

#include "platform/machine/cards/file_io.h"
#include "platform/win/host/host_memory.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace machine {

ImageMapping::ImageMapping(int fd, std::uint64_t size) : fd_(fd) {
  const long page = ::sysconf(_SC_PAGESIZE);
  if (size == 0 || page <= 0) return;
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return;
  memory_ = static_cast<std::uint8_t*>(memory);
  size_ = size;
  pageMask_ = static_cast<std::uint64_t>(page) - 1;
}

ImageMapping::~ImageMapping() { Unmap(); }

void ImageMapping::Unmap() {
  if (memory_ != nullptr) ::munmap(memory_, size_);
  memory_ = nullptr;
}

bool ImageMapping::Write(std::span<const std::uint8_t> data, std::uint64_t offset) {
  if (!Mapped()) return WriteAt(fd_, data, offset);
  if (data.empty()) return true;
  if (offset > size_ || data.size() > size_ - offset) return false;
  // A store into a page the host cannot back (no room left on its disk for a sparse image, a
  // file shrunk under the card) would kill the program with SIGBUS: the pages are taken for
  // writing first, where that is an error.
  const std::uint64_t first = offset & ~pageMask_;
  switch (win::TakePagesForWriting(memory_ + first, offset + data.size() - first)) {
    case win::PagesTaken::kAll: std::memcpy(memory_ + offset, data.data(), data.size()); return true;
    case win::PagesTaken::kUnsupported:
      // pwrite reports the same failures without the risk.
      Unmap();
      return WriteAt(fd_, data, offset);
    case win::PagesTaken::kRefused: break;
  }
  return false;
}

}  // namespace machine
