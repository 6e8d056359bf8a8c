#include "platform/win/host/host_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace win {
namespace {

// Pages of [memory, memory + size) that the host has not handed out yet.
std::size_t PagesNotYetTaken(const void* memory, std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  EXPECT_EQ(::mincore(const_cast<void*>(memory), size, resident.data()), 0);
  return static_cast<std::size_t>(
      std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) == 0; }));
}

bool HostPopulates() {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* probe = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const bool populates = ::madvise(probe, page, 23 /* MADV_POPULATE_WRITE */) == 0;
  ::munmap(probe, page);
  return populates;
}

// A block large enough to be taken in pieces, of a size no piece divides: every page is taken
// before the block is handed out, and the block is zero to its last byte.
TEST(HostPages, ALargeBlockIsTakenWholeBeforeItIsHandedOut) {
  if (!HostPopulates()) GTEST_SKIP() << "this kernel leaves pages to be faulted in as they are used";
  for (const std::size_t size : {(std::size_t{97} << 20) + 3 * 4096, std::size_t{3} << 20}) {
    auto* block = static_cast<unsigned char*>(AllocateHostPages(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(PagesNotYetTaken(block, size), 0U) << size;
    EXPECT_TRUE(std::all_of(block, block + size, [](unsigned char b) { return b == 0; })) << size;
    block[size - 1] = 0x5A;
    FreeHostPages(block, size);
  }
}

}  // namespace
}  // namespace win
