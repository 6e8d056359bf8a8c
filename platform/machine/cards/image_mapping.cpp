#include "platform/machine/cards/image_mapping.h"

#include "platform/machine/cards/file_io.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace machine {
namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14 and later
#endif

}  // namespace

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
  // file shrunk under the card) would kill the program with SIGBUS. Taking the pages for
  // writing first turns that into an error here, and takes them in one call instead of a
  // fault each.
  const std::uint64_t first = offset & ~pageMask_;
  if (::madvise(memory_ + first, offset + data.size() - first, kPopulateWrite) != 0) {
    if (errno != EINVAL) return false;
    // A kernel without the advice: pwrite reports the same failures without the risk.
    Unmap();
    return WriteAt(fd_, data, offset);
  }
  std::memcpy(memory_ + offset, data.data(), data.size());
  return true;
}

}  // namespace machine
