/*
 * Bounds the thread count by the machine's cores and words the refusal.
 */
#include "inputs/thread_limit.h"

#include <algorithm>
#include <thread>

#include "textio/translation.h"

namespace tavolen {

unsigned max_thread_count() {
  constexpr unsigned kPerCore = 4;
  constexpr unsigned kAtMost = 1024;
  // hardware_concurrency() may return 0 for unknown, which counts as one core.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // 8 cores give 32, and 256 or more give 1024.
  return std::min(kAtMost, kPerCore * cores);
}

std::string thread_count_refusal(unsigned long long threads, const std::string& option) {
  const unsigned bound = max_thread_count();
  if (threads <= bound) return {};
  return tr_format("%s %llu is more threads than this machine takes (at most %u, four a core)",
                   option.c_str(), threads, bound);
}

}  // namespace tavolen
