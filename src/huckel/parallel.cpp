/*
 * Splits an index range into contiguous shares and runs them on threads, with the calling thread
 * working too. The hardware count is cached, but the cap is read at each call, so a later cap
 * still takes effect. Errors are stored per share and surface only after the threads are joined.
 */
#include "huckel/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace tavolen {

namespace {
std::atomic<std::int32_t> core_limit = std::numeric_limits<std::int32_t>::max();
}  // namespace

std::int32_t core_count() {
  static const auto cores =
      static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  return std::min(cores, core_limit.load(std::memory_order_relaxed));
}

void limit_cores(std::int32_t cores) {
  core_limit = std::max<std::int32_t>(1, cores);
}

void on_every_core(std::int32_t count, std::int32_t least,
                   const std::function<void(std::int32_t begin, std::int32_t end)>& work) {
  const std::int32_t cores = core_count();
  const std::int32_t shares = count < least ? 1 : std::min(cores, count);
  if (shares <= 1) {
    if (count > 0) work(0, count);
    return;
  }
  const auto begin_of = [&](std::int32_t share) {
    // Widening to 64 bits keeps the product from overflowing; 10 items in 4 shares start at 0, 2,
    // 5 and 7.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(count) * share / shares);
  };
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(shares));
  const auto run_share = [&](std::int32_t share) {
    try {
      work(begin_of(share), begin_of(share + 1));
    } catch (...) {
      // An exception leaving a thread's function would terminate the process; each share writes
      // only its own slot, so no lock is needed.
      failures[static_cast<std::size_t>(share)] = std::current_exception();
    }
  };
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(shares - 1));
  std::int32_t started = 1;
  try {
    for (; started < shares; ++started)
      threads.emplace_back(run_share, started);
  } catch (const std::system_error&) {
    // No more threads: the shares not started are done below, on this one.
  }
  run_share(0);
  for (std::int32_t share = started; share < shares; ++share)
    run_share(share);
  // Destroying the jthreads joins them, which must precede reading their failure slots.
  threads.clear();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tavolen
