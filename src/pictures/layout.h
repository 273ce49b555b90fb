#pragma once

#include <vector>

namespace tavolen::pictures {

/// Positions as close as can be to `wanted` (least squares) that keep their order and lie at
/// least `gap` apart: each run of crowded positions is spread evenly about its own mean.
std::vector<double> spread_apart(const std::vector<double>& wanted, double gap);

}  // namespace tavolen::pictures
