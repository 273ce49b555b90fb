#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "bands/cell.h"

namespace tavolen {

struct LinearAlgebra;

/// A point of the Brillouin zone in fractions of the reciprocal vectors: k = f1 b1 + f2 b2 + f3 b3.
using Fraction3 = std::array<double, 3>;

/// The Bloch matrix H(k) = sum over R of H_R e^{i k.R} of `cell` at `k`, complex Hermitian and
/// column-major, of which the lower triangle is filled (and the upper left as zeros).
void bloch_matrix(const PeriodicCell& cell, const Fraction3& k,
                  std::vector<std::complex<double>>& matrix);

/// The eigenvalues of complex Hermitian matrices of one order, one after the other, with
/// ZHEEVD's workspace kept between them; one a thread.
class HermitianEigenvalues {
 public:
  /// Workspace for matrices of order `order`, computed with `routines`.
  HermitianEigenvalues(std::int32_t order, const LinearAlgebra& routines);

  /// The eigenvalues of `matrix` (its lower triangle, destroyed), ascending, into `values`;
  /// throws BandsError when ZHEEVD fails.
  void eigenvalues(std::vector<std::complex<double>>& matrix, double* values);

 private:
  std::int32_t order_;
  const LinearAlgebra& routines_;
  std::vector<std::complex<double>> work_;
  std::vector<double> real_work_;
  std::vector<int> integer_work_;
};

/// The band energies x at `k` (E = alpha + x beta), descending: the most bonding band first, as
/// the orbitals of a molecule are numbered.
std::vector<double> bands_at(const PeriodicCell& cell, const Fraction3& k,
                             const LinearAlgebra& routines);

}  // namespace tavolen
