/*
 * Checks nice_ticks over a table of ranges, where step, decimals and tick values must all agree,
 * and tick_text on single numbers with exact expected strings.
 */
#include "pictures/axis_ticks.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavolen::pictures {
namespace {

TEST(AxisTicks, StepsOfOneTwoOrFiveTimesAPowerOfTen) {
  const struct {
    double low, high;
    // A target, not a limit: 6 wanted over -2..2 gives nine ticks at step 0.5, and 4 over 0..1234
    // gives three at step 500.
    int wanted;
    double step;
    int decimals;
    std::vector<double> values;
  } rows[] = {
      // A density of states over -3.03..3.03: whole numbers, not 1.01, 2.02.
      {-3.03, 3.03, 6, 1.0, 0, {-3, -2, -1, 0, 1, 2, 3}},
      {-2.0, 2.0, 6, 0.5, 1, {-2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2}},
      {0.0, 0.37, 4, 0.1, 1, {0, 0.1, 0.2, 0.3}},
      {0.0, 1234.0, 4, 500.0, 0, {0, 500, 1000}},
      {0.001, 0.0049, 4, 0.001, 3, {0.001, 0.002, 0.003, 0.004}},
      {-0.7, -0.1, 3, 0.2, 1, {-0.6, -0.4, -0.2}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.low) + ".." + std::to_string(row.high));
    const AxisTicks ticks = nice_ticks(row.low, row.high, row.wanted);
    EXPECT_DOUBLE_EQ(ticks.step, row.step);
    EXPECT_EQ(ticks.decimals, row.decimals);
    // The loop indexes both vectors, so unequal lengths must end the test first.
    ASSERT_EQ(ticks.values.size(), row.values.size());
    for (std::size_t i = 0; i < row.values.size(); ++i)
      EXPECT_NEAR(ticks.values[i], row.values[i], 1e-12);
  }
}

TEST(AxisTicks, TextsHaveTheirDigitsAndATrueMinus) {
  EXPECT_EQ(tick_text(-1.5, 1), "\u22121.5");
  EXPECT_EQ(tick_text(2.0, 0), "2");
  // Rounds to zero at one decimal, and a zero must carry no minus sign.
  EXPECT_EQ(tick_text(-1e-17, 1), "0.0");
  EXPECT_EQ(tick_text(0.25, 2), "0.25");
}

}  // namespace
}  // namespace tavolen::pictures
