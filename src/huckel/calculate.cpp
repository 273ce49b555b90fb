/*
 * Turns a Hückel matrix and an electron count into one HuckelResults, by the classic routines or
 * by calculate_fast. Both public entry points go through calculate_with and differ only in whether
 * the caller's matrix is lent. The results object is filled in place as it passes from step to
 * step, and its Stop field steers the run: once a step sets it, the steps after it are skipped.
 * Later steps read what earlier ones stored, so the indices need the levels, and the levels need
 * the sorted eigenpairs.
 */
#include "huckel/calculate.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "huckel/eigen.h"
#include "huckel/fast_calculation.h"
#include "huckel/indices.h"
#include "huckel/levels.h"
#include "linalg/routines.h"

namespace tavolen {
namespace {

// DEVCSF hands the pairs back by decreasing magnitude, so SORTEIGEN must follow: eigenvalues -2, 1
// become 1, -2, their vectors moving along. False comes only after a terminal message; a
// convergence warning still returns true.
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

// Needs Levels, Homo and Lumo as fill_levels left them. FREEVALENCES reads the bond orders, so
// BONDORDERS has to run first.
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

// True for an empty range, so a result that was not asked for does not fail the check.
bool all_finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Entries each below the largest double can still add up past it: two orbitals near 1e308 give
// an infinite pi energy, which a report would print as a result, whichever solver found it.
bool results_finite(const HuckelResults& results) {
  return std::isfinite(results.PiEnergyBeta) && all_finite(results.BondOrder.values) &&
         all_finite(results.FreeValence) && all_finite(results.SelfPolarizability) &&
         all_finite(results.AtomAtomPolarizability.values);
}

bool classic_strategy(const CalculationOptions& options, std::int32_t order) {
  // An order below 1 takes the classic path whatever solver is asked for, since DEVCSF there
  // reports it with a terminal message.
  if (order < 1) return true;
  if (options.solver == Solver::kBySize) return order <= kMaxAtoms;
  return options.solver == Solver::kClassic;
}

// Called only off the classic path, so kClassic never arrives here and kBySize becomes
// kFastSolver.
Solver fast_solver(const CalculationOptions& options) {
  return options.solver == Solver::kRelativelyRobust ? Solver::kRelativelyRobust : kFastSolver;
}

const LinearAlgebra& routines_of(const CalculationOptions& options, bool classic) {
  // The function is called only for a large calculation, so a classic one never pays for loading a
  // library.
  if (!classic && options.fast_routines != nullptr) return options.fast_routines();
  return options.routines != nullptr ? *options.routines : reference_linear_algebra();
}

void calculate_classic(const SquareMatrix& matrix, std::int32_t electrons, HuckelResults& results) {
  if (!decompose(matrix, results)) {
    results.Stop = CalculationStop::kDecompositionFailed;
    return;
  }
  results.Stop = fill_levels(matrix.order, electrons, results);
  if (results.Stop != CalculationStop::kNone) return;
  compute_indices(matrix, results);
}

// Starts from fresh results, so that nothing half computed is left beside the message; earlier
// messages go too. The text is the one DEVCSF gives when its own storage fails.
void refuse_storage(std::int32_t n, HuckelResults& results) {
  results = HuckelResults{};
  results.Messages.push_back({MessageType::kTerminal, 2, "DEVCSF",
                              "The required storage cannot be allocated.  The specified N may "
                              "be too large, where N = " +
                                  std::to_string(n) + ".",
                              std::nullopt});
  results.Stop = CalculationStop::kDecompositionFailed;
}

// Every calculation, whichever strategy the matrix takes, goes through these steps in this
// order: the overflow check, the decomposition and levels, the indices, the N x N results asked
// for, the finite check.
HuckelResults calculate_with(const SquareMatrix& matrix, SquareMatrix* lendable,
                             std::int32_t electrons, const CalculationOptions& options) {
  HuckelResults results;
  // The row number counts from 1, which leaves 0 free to mean that no row overflows.
  if ((results.OverflowingRow = overflowing_row(matrix)) != 0) {
    results.Stop = CalculationStop::kOverflowingRow;
    return results;
  }
  const bool classic = classic_strategy(options, matrix.order);
  try {
    const LinearAlgebra& routines = routines_of(options, classic);
    if (classic) {
      calculate_classic(matrix, electrons, results);
    } else {
      calculate_fast(matrix, lendable, electrons,
                     {fast_solver(options), options.performance_index, options.bond_orders},
                     routines, results);
    }
    // The polarizabilities are built from finished levels and vectors, so a stopped calculation
    // must return before them.
    if (results.Stop != CalculationStop::kNone) return results;
    if (is_wanted(options.atom_atom_polarizabilities, matrix.order))
      add_atom_atom_polarizabilities(routines, results);
  } catch (const std::bad_alloc&) {
    refuse_storage(matrix.order, results);
    return results;
  }
  // The values stay in the results here; only Stop tells the caller that they are not usable.
  if (!results_finite(results)) results.Stop = CalculationStop::kNotFinite;
  return results;
}

}  // namespace

bool is_wanted(Wanted wanted, std::int32_t order) {
  switch (wanted) {
    case Wanted::kAlways:
      return true;
    case Wanted::kNever:
      return false;
    case Wanted::kBySize:
      break;
  }
  // The limit itself is included: 300 atoms give true, 301 false.
  return order <= kAllIndicesAtoms;
}

// Two entries of 1e308 in a row are finite, but their sum is not, so that row is returned. A row
// holding a NaN or an infinity is found the same way. With several such rows, both branches return
// the lowest.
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

HuckelResults calculate(const SquareMatrix& matrix, std::int32_t electrons,
                        const CalculationOptions& options) {
  return calculate_with(matrix, nullptr, electrons, options);
}

// The matrix is passed twice, as input and as work space, so its values may change while
// calculate_fast runs. After that step calculate_with reads only its order. The classic path
// ignores the loan.
HuckelResults calculate_lending(SquareMatrix& matrix, std::int32_t electrons,
                                const CalculationOptions& options) {
  return calculate_with(matrix, &matrix, electrons, options);
}

}  // namespace tavolen
