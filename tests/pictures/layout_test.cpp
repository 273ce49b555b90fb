#include "pictures/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavolen::testing {
namespace {

TEST(SpreadApart, MovesOnlyCrowdedPositionsAndKeepsTheirOrder) {
  struct Row {
    std::vector<double> wanted, placed;
  };
  for (const Row& row : std::vector<Row>{
           {{0, 50, 100}, {0, 50, 100}},                 // room enough: nothing moves
           {{0, 0, 0}, {-10, 0, 10}},                    // a degenerate crowd about its mean
           {{100, 1, 0}, {100, 5.5, -4.5}},              // any order in, the same order out
           {{0, 4, 8, 100, 104}, {-6, 4, 14, 97, 107}},  // two crowds, each about its own mean
           {{0, 9, 18}, {-1, 9, 19}},                    // spreading one pair crowds the next
       }) {
    const std::vector<double> placed = pictures::spread_apart(row.wanted, 10);
    ASSERT_EQ(placed.size(), row.placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i)
      EXPECT_NEAR(placed[i], row.placed[i], 1e-9) << "position " << i;
  }
}

}  // namespace
}  // namespace tavolen::testing
