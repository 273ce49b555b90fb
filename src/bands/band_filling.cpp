/*
 * Turns band levels into a Fermi level, a pi energy, a band gap and a density of states. Levels
 * are in units of beta and a larger x is more bonding, so filling runs downward from the largest
 * and the occupied edge is a minimum. The gap search needs each point's levels together in
 * descending order; the filling and the density take them in any order.
 */
#include "bands/band_filling.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace tavolen {
namespace {

// Bands closer than this (in beta) touch: graphene's at K, sampled exactly, differ by rounding.
constexpr double kTouching = 1e-9;

// Coordinates count whole reciprocal vectors, so 1/3 and -2/3 differ by 1 and match. The first
// matching corner gives the label, and no match gives an empty one.
std::string corner_label(const Fraction3& k, const std::vector<PathCorner>& corners) {
  for (const PathCorner& corner : corners) {
    bool same = true;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // A corner and its image a reciprocal vector away are one point.
      const double difference = k[axis] - corner.k[axis];
      same = same && std::fabs(difference - std::round(difference)) < 1e-9;
    }
    if (same) return corner.label;
  }
  return {};
}

}  // namespace

MeshFilling fill_mesh(const std::vector<double>& levels, std::size_t points,
                      std::int64_t electrons) {
  std::vector<double> sorted = levels;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  // Every k point holds `electrons`; each level two of them.
  const auto total = static_cast<std::size_t>(electrons) * points;
  // Three points with one electron each make total 3: one level takes two electrons and the next
  // takes the odd one.
  const std::size_t full = total / 2;
  const bool half = total % 2 != 0;
  MeshFilling filling;
  double sum = 0.0;
  for (std::size_t i = 0; i < full; ++i)
    sum += 2.0 * sorted[i];
  if (half) sum += sorted[full];
  filling.energy_beta = sum / static_cast<double>(points);
  // Index of the last level holding an electron; it stays 0 when full is 0, where the unsigned
  // subtraction would wrap.
  const std::size_t highest = half ? full : full - (full > 0 ? 1 : 0);
  if (total == 0) {
    filling.fermi_x = sorted.front();
  } else if (!half && full < sorted.size() && sorted[highest] - sorted[full] > kTouching) {
    filling.fermi_x = 0.5 * (sorted[highest] + sorted[full]);
  } else {
    filling.fermi_x = sorted[std::min(highest, sorted.size() - 1)];
  }
  return filling;
}

BandGap band_gap(const std::vector<const std::vector<double>*>& levels,
                 const std::vector<const std::vector<Fraction3>*>& points, std::int32_t bands,
                 std::int64_t electrons, const std::vector<PathCorner>& corners) {
  // Counted from 0: two electrons give band 0. The count must be even, at least 2 and below twice
  // the bands, or this index or the next leaves the point's levels; calculate_bands checks that
  // before calling.
  const auto valence = static_cast<std::size_t>(electrons / 2 - 1);
  const auto n = static_cast<std::size_t>(bands);
  BandGap gap;
  gap.valence.x = std::numeric_limits<double>::infinity();
  gap.conduction.x = -std::numeric_limits<double>::infinity();
  for (std::size_t set = 0; set < levels.size(); ++set) {
    const std::vector<double>& x = *levels[set];
    const std::vector<Fraction3>& k = *points[set];
    for (std::size_t p = 0; p < k.size(); ++p) {
      // Strictly beyond: of equal edges the first found stays, a corner before the points
      // between.
      if (x[p * n + valence] < gap.valence.x - kTouching)
        gap.valence = {k[p], {}, x[p * n + valence]};
      if (x[p * n + valence + 1] > gap.conduction.x + kTouching)
        gap.conduction = {k[p], {}, x[p * n + valence + 1]};
    }
  }
  gap.valence.label = corner_label(gap.valence.k, corners);
  gap.conduction.label = corner_label(gap.conduction.k, corners);
  // An occupied edge at 0.4 over an empty one at -0.4 gives 0.8; overlapping bands give a negative
  // difference, reported as a gap of 0.
  const double difference = gap.valence.x - gap.conduction.x;
  gap.metallic = difference <= kTouching;
  gap.x = gap.metallic ? 0.0 : difference;
  bool same_k = true;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double d = gap.valence.k[axis] - gap.conduction.k[axis];
    same_k = same_k && std::fabs(d - std::round(d)) < 1e-9;
  }
  gap.direct = same_k;
  return gap;
}

BandDensity density_of_states(const std::vector<double>& levels, std::size_t points, double width,
                              int samples) {
  BandDensity dos;
  dos.width = width;
  const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
  const double from = *low - 4.0 * width;
  const double to = *high + 4.0 * width;
  const double step = (to - from) / (samples - 1);
  dos.x.resize(static_cast<std::size_t>(samples));
  dos.density.assign(static_cast<std::size_t>(samples), 0.0);
  for (int s = 0; s < samples; ++s)
    dos.x[static_cast<std::size_t>(s)] = from + s * step;
  const double norm =
      1.0 / (static_cast<double>(points) * width * std::sqrt(2.0 * std::numbers::pi));
  // Each level's Gaussian past five widths adds less than 4e-6 of its peak: left out.
  const double reach = 5.0 * width;
  for (const double level : levels) {
    // The samples extend four widths past the outermost levels but a Gaussian reaches five, so
    // both indices are clamped to the array.
    const auto first = static_cast<int>(std::max(0.0, std::ceil((level - reach - from) / step)));
    const auto last =
        static_cast<int>(std::min(samples - 1.0, std::floor((level + reach - from) / step)));
    for (int s = first; s <= last; ++s) {
      const double u = (dos.x[static_cast<std::size_t>(s)] - level) / width;
      dos.density[static_cast<std::size_t>(s)] += norm * std::exp(-0.5 * u * u);
    }
  }
  return dos;
}

}  // namespace tavolen
