#include "huckel/calculate.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "huckel/eigen.h"
#include "huckel/indices.h"
#include "huckel/levels.h"

namespace tavolen {
namespace {

bool decompose(const SquareMatrix& matrix, HuckelResults& results) {
  const std::int32_t n = matrix.order;
  results.Eigenvectors = SquareMatrix(n);
  results.Eigenvalues.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  if (!DEVCSF(n, matrix.data(), n, results.Eigenvalues.data(), results.Eigenvectors.data(), n,
              results.Messages)) {
    return false;
  }
  results.PerformanceIndex = DEPISF(n, n, matrix.data(), n, results.Eigenvalues.data(),
                                    results.Eigenvectors.data(), n, results.Messages);
  SORTEIGEN(results.Eigenvalues.data(), results.Eigenvectors.data(), n, n);
  return true;
}

void compute_indices(const SquareMatrix& matrix, HuckelResults& results) {
  const std::int32_t n = matrix.order;
  results.BondOrder = SquareMatrix(n);
  results.FreeValence.assign(static_cast<std::size_t>(n), 0.0);
  results.SelfPolarizability.assign(static_cast<std::size_t>(n), 0.0);
  BONDORDERS(results.Levels, results.Eigenvectors, n, results.BondOrder);
  FREEVALENCES(matrix, results.BondOrder, n, results.FreeValence);
  SELFPOLAR(results.Levels, results.Eigenvectors, n, results.Homo, results.Lumo,
            results.SelfPolarizability);
}

bool all_finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Entries each below the largest double can still add up past it: two orbitals near 1e308 give
// an infinite pi energy, which the report would print as a result.
bool results_finite(const HuckelResults& results) {
  return std::isfinite(results.PiEnergyBeta) && all_finite(results.BondOrder.values) &&
         all_finite(results.FreeValence) && all_finite(results.SelfPolarizability);
}

}  // namespace

std::int32_t overflowing_row(const SquareMatrix& matrix) {
  const std::int32_t n = matrix.order;
  if (n <= kMaxAtoms) {
    for (std::int32_t i = 1; i <= n; ++i) {
      double row_sum = 0.0;
      for (std::int32_t j = 1; j <= n; ++j)
        row_sum += std::fabs(matrix(i, j));
      if (!std::isfinite(row_sum)) return i;
    }
    return 0;
  }
  // A large matrix is summed down its columns, as it lies in memory, every row's sum kept
  // aside: each row's terms are still added in the same order.
  std::vector<double> row_sums(static_cast<std::size_t>(n), 0.0);
  const double* column = matrix.data();
  for (std::int32_t j = 0; j < n; ++j, column += n) {
    for (std::int32_t i = 0; i < n; ++i)
      row_sums[static_cast<std::size_t>(i)] += std::fabs(column[i]);
  }
  for (std::int32_t i = 0; i < n; ++i)
    if (!std::isfinite(row_sums[static_cast<std::size_t>(i)])) return i + 1;
  return 0;
}

HuckelResults calculate(const SquareMatrix& matrix, std::int32_t electrons) {
  HuckelResults results;
  if ((results.OverflowingRow = overflowing_row(matrix)) != 0) {
    results.Stop = CalculationStop::kOverflowingRow;
    return results;
  }
  if (!decompose(matrix, results)) {
    results.Stop = CalculationStop::kDecompositionFailed;
    return results;
  }
  results.Stop = fill_levels(matrix.order, electrons, results);
  if (results.Stop != CalculationStop::kNone) return results;
  compute_indices(matrix, results);
  if (!results_finite(results)) results.Stop = CalculationStop::kNotFinite;
  return results;
}

}  // namespace tavolen
