#pragma once

#include <cstdint>
#include <memory>

#include "sparse/matrix.h"

namespace tavolen {

/// H - sigma I factorized as L D L^T with pivoting (1 x 1 and 2 x 2 blocks) and a fill-reducing
/// ordering by MUMPS. The ordering of the matrix's pattern is found once; each shift costs one
/// numerical factorization. By Sylvester's law of inertia the negative pivots are the
/// eigenvalues below sigma.
class ShiftedFactorization {
 public:
  /// Analyses the pattern of `matrix`, which must outlive this object.
  explicit ShiftedFactorization(const SparseSymmetricMatrix& matrix);
  ~ShiftedFactorization();
  ShiftedFactorization(const ShiftedFactorization&) = delete;
  ShiftedFactorization& operator=(const ShiftedFactorization&) = delete;

  /// Factorizes H - sigma I; false when it is singular (sigma an eigenvalue). Throws SparseError
  /// when MUMPS fails otherwise.
  bool factorize(double sigma);
  /// The order of the matrix.
  std::int64_t order() const { return matrix_.order(); }
  /// The shift of the last factorization.
  double sigma() const { return sigma_; }
  /// The eigenvalues of H below the shift (negative pivots of the last factorization).
  std::int64_t eigenvalues_below() const { return below_; }
  /// Replaces `vector` (of the matrix's order) with (H - sigma I)^-1 times it.
  void solve(double* vector);
  /// Numerical factorizations carried out so far.
  int factorizations() const { return factorizations_; }
  /// The entries of the factors (MUMPS's INFOG(29)) and its memory in megabytes (INFOG(22)).
  std::int64_t factor_entries() const;
  std::int64_t megabytes() const;

 private:
  struct Solver;
  const SparseSymmetricMatrix& matrix_;
  std::unique_ptr<Solver> solver_;
  double sigma_ = 0.0;
  std::int64_t below_ = 0;
  int factorizations_ = 0;
};

/// The number of eigenvalues of `matrix` below `sigma`, from one factorization (sigma moved by a
/// few rounding units when it is an eigenvalue).
std::int64_t eigenvalues_below(ShiftedFactorization& factorization, double sigma);

}  // namespace tavolen
