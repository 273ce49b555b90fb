#include "sparse/band_levels.h"

#include <algorithm>

#include "huckel/levels.h"

namespace tavolen {

namespace {

// A run of orbitals linked by gaps of at most a tolerance is one level when it spans no more
// than this many tolerances; a wider one is a band of distinct levels, linked again at a tenth
// of the tolerance (the edge of a long chain's band is spaced by 1e-8 and less).
constexpr double kWidestRun = 10.0;
// Below this tolerance every orbital is a level of its own.
constexpr double kFinestTolerance = 1.0e-9;

// Appends the levels of x[begin, end), linked at `tolerance`.
void add_levels(const std::vector<double>& x, std::size_t begin, std::size_t end, double tolerance,
                std::vector<BandLevel>& levels) {
  std::size_t first = begin;
  for (std::size_t i = begin + 1; i <= end; ++i) {
    if (i < end && x[i - 1] - x[i] <= tolerance) continue;
    if (i - first > 1 && x[first] - x[i - 1] > kWidestRun * tolerance &&
        tolerance > kFinestTolerance) {
      add_levels(x, first, i, tolerance / 10.0, levels);
    } else {
      levels.push_back({first, static_cast<std::int32_t>(i - first), 0.0, 0});
    }
    first = i;
  }
}

// The mean of a level's eigenvalues, summed in pairs from both ends inward, so that a band
// symmetric about 0 sums to 0.
double mean_of(const std::vector<double>& x, const BandLevel& level) {
  const auto d = static_cast<std::size_t>(level.degeneracy);
  const double* band = x.data() + level.first;
  long double sum = d % 2 == 1 ? band[d / 2] : 0.0L;
  for (std::size_t k = 0; k < d / 2; ++k)
    sum += static_cast<long double>(band[k] + band[d - 1 - k]);
  return static_cast<double>(sum / static_cast<long double>(d));
}

}  // namespace

std::vector<BandLevel> group_band_levels(const std::vector<double>& x, double tolerance) {
  std::vector<BandLevel> levels;
  if (x.empty()) return levels;
  add_levels(x, 0, x.size(), tolerance, levels);
  for (BandLevel& level : levels)
    level.x = mean_of(x, level);
  return levels;
}

BandFilling fill_band_levels(std::vector<BandLevel>& levels, std::size_t orbitals,
                             std::int64_t electrons) {
  BandFilling filling;
  filling.occupation.assign(orbitals, 0.0);
  filling.lumo = orbitals;
  std::int64_t left = electrons;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    BandLevel& level = levels[l];
    const std::int64_t room = 2 * std::int64_t{level.degeneracy};
    level.electrons = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, room));
    left -= level.electrons;
    // The dense calculation's quotient, in single precision.
    const float share = static_cast<float>(level.electrons) / static_cast<float>(level.degeneracy);
    for (std::int32_t k = 0; k < level.degeneracy; ++k)
      filling.occupation[level.first + static_cast<std::size_t>(k)] = static_cast<double>(share);
    if (static_cast<double>(share) >= kEmptyThreshold) {
      filling.occupied = true;
      filling.homo_level = l;
      filling.homo = level.first + static_cast<std::size_t>(level.degeneracy) - 1;
      filling.lumo = filling.homo + 1;
      filling.open_shell = level.electrons < room;
    }
  }
  return filling;
}

}  // namespace tavolen
