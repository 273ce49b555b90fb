#pragma once

#include <optional>

namespace tavolen {

/// Coulson's length (in Å) of a carbon-carbon bond of pi bond order p,
/// r = s - (s - d) / (1 + kappa (1 - p) / p) with s = 1.54, d = 1.33, kappa = 0.765; none for
/// an order that is not positive, where the relation has no meaning.
std::optional<double> coulson_bond_length(double order);

}  // namespace tavolen
