#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sparse/factorization.h"

namespace tavolen {

/// How the block shift-invert search runs.
struct ShiftInvertOptions {
  /// Right-hand sides solved together: one pass over the factors serves them all, each at a third
  /// of a lone vector's cost on a graphene patch; wider blocks cost less a vector but need more
  /// of them.
  std::int64_t block = 4;
  /// A Ritz pair theta of (H - sigma I)^-1 is converged when its residual is below this times
  /// |theta|: then its eigenvalue sigma + 1 / theta is within this times |x - sigma| of the exact
  /// one, and the vector's residual under H is below this times the norm of H - sigma I.
  double tolerance = 1.0e-8;
  int restarts = 60;  ///< restarts of the Krylov basis before the search gives up
};

/// The search did not converge: another shift or a wider block may.
class SearchNotConverged : public SparseError {
 public:
  SearchNotConverged(const std::string& text, double sigma, std::vector<double> estimates)
      : SparseError(text), sigma_(sigma), estimates_(std::move(estimates)) {}
  /// The shift it searched about.
  double sigma() const { return sigma_; }
  /// Where the eigenvalues nearest the shift seemed to be when it gave up, nearest first.
  const std::vector<double>& estimates() const { return estimates_; }

 private:
  double sigma_;
  std::vector<double> estimates_;
};

/// The matrix is too small beside the pairs wanted for a Krylov basis to hold them and room to
/// grow: a dense decomposition answers such a problem.
class NoSearchRoom : public SparseError {
 public:
  using SparseError::SparseError;
};

/// Eigenpairs of H, eigenvalues in no particular order.
struct EigenPairs {
  std::vector<double> values;
  std::vector<double> vectors;  ///< by columns, each of the matrix's order
};

/// Orthonormal vectors of the matrix's order stored by columns, `count` of them from `data`.
struct Deflated {
  const double* data = nullptr;
  std::int64_t count = 0;
};

/// At least `wanted` eigenpairs of H nearest the factorization's shift, orthogonal to the
/// `deflated` vectors: block Krylov-Schur on (H - sigma I)^-1, each block of
/// vectors one solve with the factors, restarted with the wanted Ritz vectors. Throws NoSearchRoom
/// when the matrix leaves no room for the search, SearchNotConverged when it does not converge.
EigenPairs nearest_eigenpairs(ShiftedFactorization& factorization, Deflated deflated,
                              std::int64_t wanted, const ShiftInvertOptions& options = {});

}  // namespace tavolen
