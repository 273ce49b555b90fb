/*
 * Multiplies the page count by the page size, both from sysconf; -1 from either gives 0.
 */
#include "platform/memory.h"

#include <unistd.h>

namespace tavolen {

std::uint64_t physical_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

}  // namespace tavolen
