/*
 * Builds the Hermitian Bloch matrix of a cell at one k point and finds its eigenvalues with
 * ZHEEVD. The matrix is stored by columns with only its lower triangle filled, which is the half
 * the "L" argument makes the solver read. The solver overwrites the matrix, so it must be built
 * again before each solve.
 */
#include "bands/bloch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "linalg/routines.h"

namespace tavolen {

void bloch_matrix(const PeriodicCell& cell, const Fraction3& k,
                  std::vector<std::complex<double>>& matrix) {
  const auto n = static_cast<std::size_t>(cell.orbitals());
  matrix.assign(n * n, std::complex<double>(0.0, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    matrix[i * n + i] = cell.h[i];
  // Terms add up, so two bonds of strength t between the same pair with shifts 0 and 1 give 2t at
  // k = 0 and cancel at k = 1/2.
  for (const Hopping& hopping : cell.hoppings) {
    double phase = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis)
      phase += k[axis] * hopping.shift[axis];
    phase *= 2.0 * std::numbers::pi;
    const std::complex<double> term = std::polar(hopping.k, phase);
    const auto a = static_cast<std::size_t>(hopping.a);
    const auto b = static_cast<std::size_t>(hopping.b);
    if (a == b) {
      // An orbital bonded to its own image: the bond and its mirror add 2 k cos(k.R).
      matrix[a * n + a] += 2.0 * term.real();
    } else if (a > b) {
      matrix[b * n + a] += term;  // row a, column b
    } else {
      matrix[a * n + b] += std::conj(term);  // row b, column a holds H_ba = conj(H_ab)
    }
  }
}

HermitianEigenvalues::HermitianEigenvalues(std::int32_t order, const LinearAlgebra& routines)
    : order_(order), routines_(routines) {
  const int n = order_;
  // A work size of -1 makes ZHEEVD report the sizes it wants without touching the matrix, so
  // single dummy values suffice.
  const int query = -1;
  int info = 0;
  std::complex<double> work_size;
  double real_size = 0.0;
  int integer_size = 0;
  std::complex<double> dummy_matrix;
  double dummy_value = 0.0;
  routines_.zheevd("N", "L", &n, &dummy_matrix, &n, &dummy_value, &work_size, &query, &real_size,
                   &query, &integer_size, &query, &info, 1, 1);
  // The lower bounds are LAPACK's minimum sizes for eigenvalues without vectors: n + 1, n and 1.
  work_.resize(std::max<std::size_t>(static_cast<std::size_t>(work_size.real()),
                                     static_cast<std::size_t>(n) + 1));
  real_work_.resize(
      std::max<std::size_t>(static_cast<std::size_t>(real_size), static_cast<std::size_t>(n)));
  integer_work_.resize(std::max<std::size_t>(static_cast<std::size_t>(integer_size), 1));
}

// Writes the order's number of values, ascending, to `values`. The work arrays are members changed
// by each call, so one object must not serve two threads at once.
void HermitianEigenvalues::eigenvalues(std::vector<std::complex<double>>& matrix, double* values) {
  const int n = order_;
  const int work = static_cast<int>(work_.size());
  const int real_work = static_cast<int>(real_work_.size());
  const int integer_work = static_cast<int>(integer_work_.size());
  int info = 0;
  routines_.zheevd("N", "L", &n, matrix.data(), &n, values, work_.data(), &work, real_work_.data(),
                   &real_work, integer_work_.data(), &integer_work, &info, 1, 1);
  if (info != 0) throw BandsError(tr_message("ZHEEVD failed on the Bloch matrix (info %s)", info));
}

// Sets up a solver for this one point; bands_on reuses one across many.
std::vector<double> bands_at(const PeriodicCell& cell, const Fraction3& k,
                             const LinearAlgebra& routines) {
  std::vector<std::complex<double>> matrix;
  bloch_matrix(cell, k, matrix);
  std::vector<double> values(static_cast<std::size_t>(cell.orbitals()));
  HermitianEigenvalues(cell.orbitals(), routines).eigenvalues(matrix, values.data());
  std::reverse(values.begin(), values.end());
  return values;
}

}  // namespace tavolen
