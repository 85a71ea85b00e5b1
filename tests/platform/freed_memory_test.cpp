#include "platform/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LYRAN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LYRAN_ASAN 1
#endif
#endif

namespace lyran {
namespace {

[[maybe_unused]] long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Many small blocks, as a SoundFont's parse leaves them, freed behind one block still in
// use: the allocator keeps them all until told to give them back.
[[maybe_unused]] void FreeSmallBlocksBehindOne(size_t count, std::vector<void*>& blocks, void*& keep) {
  blocks.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    blocks.push_back(std::malloc(48));
    static_cast<char*>(blocks.back())[0] = 1;
  }
  keep = std::malloc(48);
  for (void* block : blocks) std::free(block);
}

TEST(FreedMemoryTest, GivesSmallFreedBlocksBackToTheSystem) {
#if defined(LYRAN_ASAN)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#elif defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer's allocator stands in for the C library's";
#elif !defined(__GLIBC__)
  GTEST_SKIP() << "only the GNU C library's allocator is trimmed";
#else
  constexpr size_t kBlocks = 1 << 20;  // 64 MiB of 64-byte chunks
  std::vector<void*> blocks;
  void* keep = nullptr;
  // On a thread of its own, as the SoundFont loader does: its blocks live in that
  // thread's arena, which the trim must reach from here.
  std::thread([&] { FreeSmallBlocksBehindOne(kBlocks, blocks, keep); }).join();
  std::vector<void*>().swap(blocks);
  const long before = ResidentKiB();
  ReturnFreedMemory();
  const long after = ResidentKiB();
  std::free(keep);
  EXPECT_LT(after, before - 32 * 1024) << "resident KiB before " << before << ", after " << after;
#endif
}

}  // namespace
}  // namespace lyran
