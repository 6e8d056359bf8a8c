#include "platform/machine/cards/image_holes.h"

#include "platform/machine/cards/file_io.h"

#include <algorithm>
#include <mutex>
#include <unistd.h>

namespace machine {
namespace {

constexpr std::uint64_t kMib = 1 << 20;
// Sector-sized writes (a FAT sector, a directory entry) leave the holes alone, so a test's large
// sparse cards stay sparse.
constexpr std::size_t kLargeWrite = 16 * 1024;

// Between the check for a hole and its filling no other write may land there: every card image
// of the process is written under this lock.
std::mutex& ImageWriteLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

ImageHoles::ImageHoles(int fd, std::uint64_t fileSize)
    : fd_(fd), fileSize_(fileSize), holdsData_((fileSize + kMib - 1) / kMib, false) {}

bool ImageHoles::Write(std::span<const std::uint8_t> data, std::uint64_t offset) {
  const std::scoped_lock lock(ImageWriteLock());
  if (data.size() >= kLargeWrite) {
    const std::uint64_t last = (offset + data.size() - 1) / kMib;
    for (std::uint64_t mib = offset / kMib; mib <= last && mib < holdsData_.size(); ++mib) {
      if (!FillWhenHole(mib)) return false;
    }
  }
  return WriteAt(fd_, data, offset);
}

bool ImageHoles::FillWhenHole(std::uint64_t mib) {
  if (holdsData_[mib]) return true;
  holdsData_[mib] = true;
  const std::uint64_t start = mib * kMib;
  const std::uint64_t end = std::min(start + kMib, fileSize_);
  // A file system that cannot tell holes reports data everywhere, and nothing is filled.
  const off_t data = ::lseek(fd_, static_cast<off_t>(start), SEEK_DATA);
  if (data >= 0 && static_cast<std::uint64_t>(data) < end) return true;
  static const std::vector<std::uint8_t> zeros(kMib, 0);
  return WriteAt(fd_, std::span(zeros).first(end - start), start);
}

}  // namespace machine
