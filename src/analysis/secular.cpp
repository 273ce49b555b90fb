#include "analysis/secular.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tavolen {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// The rational steps converge in a handful; past this the bracket is halved to its end.
constexpr int kMostSteps = 200;

// The secular function of the poles on each side of the bracket, at a point `t` from the
// origin: their sums of w / (t - d) and of w / (t - d)^2, the poles `d` taken from the origin.
struct Sides {
  double below = 0;  ///< the poles at and under the bracket's lower end
  double below_slope = 0;
  double above = 0;  ///< the poles at and over its upper end
  double above_slope = 0;
};

// The sums of w / (t - d) and of w / (t - d)^2 over the poles from `first` to `last`.
void add_poles(const double* shifted, const std::vector<double>& weights, std::size_t first,
               std::size_t last, double t, double& sum, double& slope) {
  for (std::size_t i = first; i < last; ++i) {
    const double inverse = 1.0 / (t - shifted[i]);
    const double term = weights[i] * inverse;
    sum += term;
    slope += term * inverse;
  }
}

Sides sides_at(const double* shifted, const std::vector<double>& weights, std::size_t upper_end,
               double t) {
  Sides s;
  add_poles(shifted, weights, 0, upper_end + 1, t, s.above, s.above_slope);
  add_poles(shifted, weights, upper_end + 1, weights.size(), t, s.below, s.below_slope);
  return s;
}

// The root in (low, high) of c + s_low / (x - low) + s_high / (x - high), the secular function
// with the poles on each side lumped into one at the bracket's end (the "middle way" of the
// divide-and-conquer eigensolvers): exact for two poles, quadratically convergent beyond.
double model_root(const Sides& s, double t, double low, double high) {
  const double to_low = t - low;
  const double to_high = t - high;
  const double s_low = s.below_slope * to_low * to_low;
  const double s_high = s.above_slope * to_high * to_high;
  const double c = s.below + s.above - s_low / to_low - s_high / to_high;
  // c (x - low)(x - high) + s_low (x - high) + s_high (x - low) = a x^2 + b x + e.
  const double a = c;
  const double b = s_low + s_high - c * (low + high);
  const double e = c * low * high - s_low * high - s_high * low;
  const double root = std::sqrt(std::fmax(b * b - 4.0 * a * e, 0.0));
  const double q = -0.5 * (b + std::copysign(root, b));
  const double first = q / a;
  const double second = e / q;
  return low < first && first < high ? first : second;
}

// The root of the secular function between the poles `upper_end` + 1 (below) and `upper_end`.
double root_between(const SecularPoles& poles, const std::vector<double>& weights,
                    std::size_t upper_end) {
  const std::vector<double>& descending = poles.descending();
  const double top = descending[upper_end];
  const double bottom = descending[upper_end + 1];
  // The roots are found to the precision the eigenvalues themselves have, eps times the norm.
  const double scale = std::fmax(std::fabs(descending.front()), std::fabs(descending.back()));
  if (top - bottom <= 4.0 * kEpsilon * scale) return top;  // a degenerate level keeps its value
  // Taken from the nearer end, the root keeps its digits however close to that end it is.
  const double half = 0.5 * (top - bottom);
  const double* shifted = poles.from(upper_end + 1);
  const Sides at_middle = sides_at(shifted, weights, upper_end, half);
  const double middle_value = at_middle.below + at_middle.above;
  if (middle_value == 0.0) return bottom + half;
  const bool near_top = middle_value > 0.0;  // the function falls from +inf to -inf
  const double origin = near_top ? top : bottom;
  if (near_top) shifted = poles.from(upper_end);
  double low = near_top ? -half : 0.0;
  double high = near_top ? 0.0 : half;
  const double lower_pole = shifted[upper_end + 1];
  const double upper_pole = shifted[upper_end];
  double t = near_top ? -half : half;
  Sides s = at_middle;  // the same point, whichever end it is taken from
  for (int step = 0; step < kMostSteps; ++step) {
    double next = model_root(s, t, lower_pole, upper_pole);
    const bool modelled = low < next && next < high;
    if (!modelled) next = 0.5 * (low + high);
    const double change = std::fabs(next - t);
    t = next;
    if (change <= 2.0 * kEpsilon * scale) break;
    // The model's steps converge quadratically: the error left after this one is about its
    // square over the distance to the nearer pole, below rounding once that is.
    const double to_pole = std::fmin(t - lower_pole, upper_pole - t);
    if (modelled && step > 0 && change * change <= 2.0 * kEpsilon * scale * to_pole) break;
    s = sides_at(shifted, weights, upper_end, t);
    const double value = s.below + s.above;
    if (value == 0.0) break;
    (value > 0.0 ? low : high) = t;
    if (high - low <= 2.0 * kEpsilon * scale) break;
  }
  return origin + t;
}

}  // namespace

SecularPoles::SecularPoles(const std::vector<double>& descending, int count)
    : descending_(descending), size_(descending.size()) {
  const auto poles = std::min(size_, static_cast<std::size_t>(std::max(count, 0)) + 1);
  shifted_.resize(poles * size_);
  for (std::size_t pole = 0; pole < poles; ++pole)
    for (std::size_t i = 0; i < size_; ++i)
      shifted_[pole * size_ + i] = descending[i] - descending[pole];
}

std::vector<double> struck_out_levels(const SecularPoles& poles, const std::vector<double>& weights,
                                      int count) {
  std::vector<double> levels;
  for (int k = 0; k < count; ++k)
    levels.push_back(root_between(poles, weights, static_cast<std::size_t>(k)));
  return levels;
}

std::vector<double> struck_out_levels(const std::vector<double>& descending,
                                      const std::vector<double>& weights, int count) {
  return struck_out_levels(SecularPoles(descending, count), weights, count);
}

}  // namespace tavolen
