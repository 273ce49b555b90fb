#include "analysis/bond_lengths.h"

namespace tavolen {
namespace {

constexpr double kSingle = 1.54;  // ethane's C-C
constexpr double kDouble = 1.33;  // ethylene's C=C
constexpr double kKappa = 0.765;  // the ratio of the force constants of the two

}  // namespace

std::optional<double> coulson_bond_length(double order) {
  if (!(order > 0.0)) return std::nullopt;
  return kSingle - (kSingle - kDouble) / (1.0 + kKappa * (1.0 - order) / order);
}

}  // namespace tavolen
