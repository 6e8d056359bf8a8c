#include "platform/win/host/host_memory.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>

namespace win {
namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14 and later
#endif

// The host clears every page it hands out, one page at a time per thread: a gigabyte takes
// several tenths of a second on one thread and a fraction of that on four.
constexpr std::size_t kPiecedPopulateSize = std::size_t{64} << 20;
constexpr std::size_t kMostPopulateThreads = 4;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// False when the host cannot give the range's pages; a kernel that cannot populate leaves them
// to be faulted in as they are used.
bool Populate(char* start, std::size_t size) { return ::madvise(start, size, kPopulateWrite) == 0 || errno == EINVAL; }

bool PopulateInPieces(char* memory, std::size_t size) {
  const std::size_t threads = size < kPiecedPopulateSize ? 1
                                                         : std::clamp<std::size_t>(std::thread::hardware_concurrency(),
                                                                                   1, kMostPopulateThreads);
  const std::size_t piece = (size / threads + kHugePage - 1) / kHugePage * kHugePage;
  std::vector<char> populated(threads, 0);
  std::vector<std::thread> helpers;
  const auto populatePiece = [&](std::size_t index) {
    const std::size_t start = std::min(size, index * piece);
    populated[index] = Populate(memory + start, std::min(piece, size - start)) ? 1 : 0;
  };
  for (std::size_t index = 1; index < threads; ++index) {
    try {
      helpers.emplace_back(populatePiece, index);
    } catch (const std::system_error&) {
      populatePiece(index);
    }
  }
  populatePiece(0);
  for (auto& helper : helpers) helper.join();
  return std::all_of(populated.begin(), populated.end(), [](char ok) { return ok != 0; });
}

}  // namespace

void* AllocateHostPages(std::size_t size) {
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  // Only advice: without huge pages the block still works, page by page.
  ::madvise(memory, size, MADV_HUGEPAGE);
  // The pages are taken now rather than one fault each as they are used, and a host that cannot
  // give them all refuses the block here instead of failing a later write.
  if (!PopulateInPieces(static_cast<char*>(memory), size)) {
    ::munmap(memory, size);
    return nullptr;
  }
  return memory;
}

void FreeHostPages(void* memory, std::size_t size) {
  if (memory != nullptr) ::munmap(memory, size);
}

}  // namespace win
