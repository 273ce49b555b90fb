/*
 * Picks evenly spaced round tick values for an axis and writes them as text; the decimals found by
 * nice_ticks are meant for tick_text.
 */
#include "pictures/axis_ticks.h"

#include <algorithm>
#include <cmath>

#include "pictures/svg.h"

namespace tavolen::pictures {

AxisTicks nice_ticks(double low, double high, int wanted) {
  AxisTicks ticks;
  const double rough = (high - low) / std::max(wanted, 2);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // Scaled lies between 1 and 10. For [0, 2.3] with 5 wanted, rough is 0.46 and scaled 4.6, so the
  // step is 0.5 with one decimal and the ticks run from 0 to 2.0.
  const double scaled = rough / power;
  const double factor = scaled < 1.5 ? 1.0 : scaled < 3.0 ? 2.0 : scaled < 7.0 ? 5.0 : 10.0;
  ticks.step = factor * power;
  ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(ticks.step) + 1e-9)));
  // Counted in whole steps, so that no tick drifts by the rounding of repeated sums.
  const auto first = static_cast<long long>(std::ceil(low / ticks.step - 1e-9));
  // The small allowance keeps a tick that lies on the end of the range despite rounding.
  const auto last = static_cast<long long>(std::floor(high / ticks.step + 1e-9));
  for (long long k = first; k <= last; ++k)
    ticks.values.push_back(static_cast<double>(k) * ticks.step);
  return ticks;
}

std::string tick_text(double value, int decimals) {
  // Values that would round to zero lose their sign, such as -0.04 with one decimal.
  const double shown = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
  const std::string digits = fixed(std::abs(shown), decimals);
  return shown < 0 ? "\u2212" + digits : digits;
}

}  // namespace tavolen::pictures
