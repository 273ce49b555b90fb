#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "huckel/matrix.h"

namespace tavolen {

/// How much work the matching polynomial may take: coefficient operations of its recursion.
inline constexpr double kMatchingWorkBudget = 1.5e7;
/// The most partial polynomials kept side by side while it is computed.
inline constexpr std::size_t kMatchingStateBudget = 20000;

/// A matching polynomial with its roots.
struct MatchingPolynomial {
  std::vector<double> coefficients;  ///< highest power first
  std::vector<double> roots;         ///< descending, all real
};

/// The arithmetic the sums over matchings are carried out in.
enum class MatchingArithmetic {
  kFastest,    ///< exact 64-bit integers where the factors are whole (scaled by 2 or 4), else
               ///< double-double, some 32 digits on the hardware's own arithmetic
  kQuadruple,  ///< quadruple precision in software, the check of the others
};

/// The matching (acyclic) polynomial of the weighted graph of `matrix`:
/// M(G) = (x - h_v) M(G - v) - sum over the neighbours u of v of k_uv^2 M(G - v - u). Computed
/// as a sum over matchings along a narrow ordering of the atoms, one layer of partial
/// polynomials per atom, in `arithmetic`, from which the roots are found and polished in
/// double-double; none when that would take more than the budgets above.
std::optional<MatchingPolynomial> matching_polynomial(
    const SquareMatrix& matrix, MatchingArithmetic arithmetic = MatchingArithmetic::kFastest);

/// The characteristic polynomial det(x I - H) of `matrix` from its eigenvalues, highest power
/// first; the coefficients of a matrix of integers are rounded to the integers they are.
std::vector<double> characteristic_polynomial(const SquareMatrix& matrix,
                                              const std::vector<double>& eigenvalues);

}  // namespace tavolen
