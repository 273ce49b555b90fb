#pragma once

#include <string>
#include <vector>

namespace tavolen::pictures {

/// The ticks of an axis over [low, high]: the multiples inside it of one step, 1, 2 or 5 times a
/// power of ten, chosen so that about `wanted` of them fall in the range (never fewer than two
/// for a range that holds them). A reader reads 0.5, 1.0, 1.5 off them, not 1.01, 2.02.
struct AxisTicks {
  std::vector<double> values;
  double step = 0;
  int decimals = 0;  ///< the digits after the point that tell the values apart
};

/// Ticks for [low, high] (low < high, both finite); `wanted` at least 2.
AxisTicks nice_ticks(double low, double high, int wanted);

/// A tick's text: `decimals` digits after the point, a minus sign (U+2212) below zero, no "-0".
std::string tick_text(double value, int decimals);

}  // namespace tavolen::pictures
