#include "sparse/band_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavolen {
namespace {

constexpr double kTolerance = 1.0e-5;

// A band of 2 n orbitals symmetric about 0, split by up to `spread`, between the levels +-1.
std::vector<double> split_zero_band(int n, double spread) {
  std::vector<double> x = {1.0};
  for (int k = n; k >= 1; --k)
    x.push_back(spread * k / n);
  for (int k = 1; k <= n; ++k)
    x.push_back(-spread * k / n);
  x.push_back(-1.0);
  return x;
}

std::vector<int> degeneracies(const std::vector<BandLevel>& levels) {
  std::vector<int> sizes;
  for (const BandLevel& level : levels)
    sizes.push_back(level.degeneracy);
  return sizes;
}

// A zero-mode band split by 1.6e-5 in steps of 2e-7 is one level whichever orbital comes first:
// a rule that compares each orbital with a level's first would cut it where the first orbital's
// tolerance ends, on one side of 0 only.
TEST(BandLevels, SplitZeroModesAreOneLevelAtZero) {
  const std::vector<double> x = split_zero_band(39, 7.9e-6);
  std::vector<BandLevel> levels = group_band_levels(x, kTolerance);
  EXPECT_EQ(degeneracies(levels), (std::vector<int>{1, 78, 1}));
  EXPECT_NEAR(levels[1].x, 0.0, 1.0e-20);
  const BandFilling filling = fill_band_levels(levels, x.size(), 80);
  EXPECT_TRUE(filling.open_shell);
  EXPECT_EQ(filling.homo_level, 1U);
  EXPECT_EQ(filling.homo, 78U);
  EXPECT_EQ(filling.lumo, 79U);
  EXPECT_EQ(levels[1].electrons, 78);
  EXPECT_DOUBLE_EQ(filling.occupation[40], 1.0);
}

// The levels of -x are the mirror images of the levels of x, and a hair of rounding on any one
// orbital moves no boundary.
TEST(BandLevels, MirroredAndRoundedSpectraGroupAlike) {
  std::vector<double> x = {2.0,        1.5,  1.5 - 4e-6, 1.5 - 8e-6,  1.5 - 1.2e-5, 0.3,
                           0.3 - 2e-7, -0.3, -1.0,       -1.0 - 3e-6, -2.0};
  const std::vector<int> sizes = degeneracies(group_band_levels(x, kTolerance));
  EXPECT_EQ(sizes, (std::vector<int>{1, 4, 2, 1, 2, 1}));
  std::vector<double> mirrored(x.rbegin(), x.rend());
  for (double& value : mirrored)
    value = -value;
  std::vector<int> mirrored_sizes = degeneracies(group_band_levels(mirrored, kTolerance));
  std::reverse(mirrored_sizes.begin(), mirrored_sizes.end());
  EXPECT_EQ(mirrored_sizes, sizes);
  for (std::size_t k = 0; k < x.size(); ++k) {
    for (const double hair : {-1.0e-13, 1.0e-13}) {
      std::vector<double> rounded = x;
      rounded[k] += hair;
      EXPECT_EQ(degeneracies(group_band_levels(rounded, kTolerance)), sizes) << k;
    }
  }
}

// The edge of a long chain's band, spaced by 1e-8 (2 j + 1), links far past the tolerance; it is
// a band of distinct levels, not one level as wide as the chain.
TEST(BandLevels, AClosePackedBandEdgeIsNotOneLevel) {
  std::vector<double> x;
  for (int j = 0; j < 300; ++j)
    x.push_back(0.5 - 1.0e-8 * j * j);
  const std::vector<BandLevel> levels = group_band_levels(x, kTolerance);
  ASSERT_GT(levels.size(), 100U);
  for (const BandLevel& level : levels) {
    const double width = x[level.first] - x[level.first + level.degeneracy - 1];
    EXPECT_LE(width, kTolerance) << level.first;
  }
}

struct FillingCase {
  const char* name;
  std::vector<double> x;
  int electrons;
  std::size_t homo;
  std::size_t lumo;
  bool open_shell;
};

class BandFillingOf : public ::testing::TestWithParam<FillingCase> {};

// The dense calculation's rule: levels filled two an orbital from the top, the HOMO the last
// orbital holding electrons and the LUMO the next, a partly filled level open-shell.
TEST_P(BandFillingOf, FindsTheFrontierOrbitals) {
  const FillingCase& c = GetParam();
  std::vector<BandLevel> levels = group_band_levels(c.x, kTolerance);
  const BandFilling filling = fill_band_levels(levels, c.x.size(), c.electrons);
  EXPECT_EQ(filling.homo, c.homo);
  EXPECT_EQ(filling.lumo, c.lumo);
  EXPECT_EQ(filling.open_shell, c.open_shell);
  double placed = 0.0;
  for (const double occupation : filling.occupation)
    placed += occupation;
  EXPECT_NEAR(placed, c.electrons, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BandFillingOf,
    ::testing::Values(FillingCase{"closed", {1.0, 0.5, -0.5, -1.0}, 4, 1, 2, false},
                      FillingCase{"radical", {1.0, 0.0, -1.0}, 3, 1, 2, true},
                      FillingCase{
                          "degenerate_pair_one_electron", {1.0, 0.2, 0.2, -1.0}, 3, 2, 3, true},
                      FillingCase{"degenerate_pair_full", {1.0, 0.2, 0.2, -1.0}, 6, 2, 3, false},
                      FillingCase{"cation_of_a_pair", {1.0, 0.2, 0.2 - 3e-6, -1.0}, 5, 2, 3, true}),
    [](const ::testing::TestParamInfo<FillingCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tavolen
