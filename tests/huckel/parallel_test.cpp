/*
 * Checks that a range of items split into shares is covered exactly once and that an exception
 * from one share reaches the caller. The callbacks get half-open ranges and count in atomics,
 * because shares may run at the same time, and the totals are read only after the call has
 * returned.
 */
#include "huckel/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavolen {
namespace {

TEST(OnEveryCore, EveryItemOnceInConsecutiveShares) {
  struct Case {
    std::int32_t count;
    std::int32_t least;
  };
  for (const Case& c : std::vector<Case>{{0, 1}, {1, 1}, {5, 100}, {7, 1}, {1000, 1}, {1001, 64}}) {
    SCOPED_TRACE("count " + std::to_string(c.count) + ", least " + std::to_string(c.least));
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.count));
    std::atomic<int> shares = 0;
    on_every_core(c.count, c.least, [&](std::int32_t begin, std::int32_t end) {
      EXPECT_LT(begin, end);
      ++shares;
      for (std::int32_t i = begin; i < end; ++i)
        ++seen[static_cast<std::size_t>(i)];
    });
    for (std::int32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(seen[static_cast<std::size_t>(i)], 1) << "item " << i;
    // Too few items for one least share, such as 5 with a least of 100, must stay in a single
    // share; no items must mean no call at all.
    if (c.count < c.least) {
      EXPECT_EQ(shares, c.count > 0 ? 1 : 0);
    }
  }
}

TEST(OnEveryCore, AFailingShareIsThrownAfterTheOthersFinish) {
  std::atomic<int> done = 0;
  std::int32_t failed = 0;
  EXPECT_THROW(on_every_core(64, 1,
                             [&](std::int32_t begin, std::int32_t end) {
                               if (begin == 0) {
                                 // A plain integer is enough, as only the share starting at 0
                                 // writes it. Its end is also its size, so the others must add up
                                 // to 64 - failed.
                                 failed = end;
                                 throw std::runtime_error("first share");
                               }
                               done += end - begin;
                             }),
               std::runtime_error);
  // Every other share was still done before the call returned.
  EXPECT_EQ(done, 64 - failed);
}

}  // namespace
}  // namespace tavolen
