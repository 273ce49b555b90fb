#pragma once

#include <cstdint>
#include <memory>

#include "sparse/kpm_ranks.h"
#include "sparse/matrix.h"

namespace tavolen {

/// The work a factorization has done, for the benchmarks' break-down.
struct FactorizationCost {
  double analysis_seconds = 0.0;       ///< the ordering and symbolic analysis
  double factorization_seconds = 0.0;  ///< every numerical factorization
  double solve_seconds = 0.0;          ///< every solve
  std::int64_t solved_vectors = 0;     ///< right-hand sides solved
  std::int64_t solve_calls = 0;        ///< passes over the factors
};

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
  /// Replaces the `count` vectors stored one after another in `vectors` with (H - sigma I)^-1
  /// times each, in one pass over the factors.
  void solve_block(double* vectors, int count);
  /// Numerical factorizations carried out so far.
  int factorizations() const { return factorizations_; }
  /// Where the time went so far.
  const FactorizationCost& cost() const { return cost_; }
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
  FactorizationCost cost_;
};

/// A helper rank's side of one of rank 0's MUMPS calls: the same JOB on its own instance of
/// MUMPS's parallel build. SparseError when that build cannot be loaded.
void follow_mumps_order(const MumpsOrder& order);

/// The number of eigenvalues of `matrix` below `sigma`, from one factorization (sigma moved by a
/// few rounding units when it is an eigenvalue).
std::int64_t eigenvalues_below(ShiftedFactorization& factorization, double sigma);

}  // namespace tavolen
