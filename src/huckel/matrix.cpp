#include "huckel/matrix.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tavolen {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this a block is mostly the allocator's small pages anyway.
constexpr std::size_t kAdvisedBytes = std::size_t{8} << 20;

}  // namespace

void advise_huge_pages(void* start, std::size_t bytes) {
#ifdef __linux__
  if (bytes < kAdvisedBytes) return;
  // Only whole huge pages inside the block: the advice never reaches a neighbour's memory.
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kHugePage - 1);
  // A kernel without transparent huge pages refuses the advice, and nothing else changes.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace tavolen
