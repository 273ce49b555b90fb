#pragma once

#include <cstdint>

#include "huckel/matrix.h"
#include "huckel/run_data.h"

namespace tavolen {

struct LinearAlgebra;

/// How the eigenvalue problem is solved.
enum class Solver {
  kClassic,           ///< reference DSYEV with the classic sorts: the classic program's bits
  kDivideAndConquer,  ///< DSYEVD
  kRelativelyRobust,  ///< DSYEVR
};

/// The solver of large calculations: DSYEVD is the faster of the two on OpenBLAS from a few
/// hundred atoms to thousands (bench/large.cpp), at the price of 2 N^2 doubles of work space.
inline constexpr Solver kFastSolver = Solver::kDivideAndConquer;

/// What a calculation beyond the classic program computes, and with which routines.
struct CalculationOptions {
  Solver solver = kFastSolver;              ///< how the eigenvalue problem is solved
  bool atom_atom_polarizabilities = false;  ///< the N x N matrix, into AtomAtomPolarizability
  bool performance_index = true;            ///< the largest scaled residual, O(N^3)
  const LinearAlgebra* routines = nullptr;  ///< null: the reference routines linked in
};

/// The whole simple Hückel calculation of one molecule: the decomposition with its performance
/// index, the orbitals sorted by descending energy and grouped into levels, the levels filled
/// with `electrons`, the frontier orbitals, the pi energy and the reactivity indices. Every front
/// end computes through this one function. A calculation that cannot go on says why in `Stop`
/// and leaves the results after that point empty; the math library's messages come back in
/// `Messages`, nothing is written anywhere.
HuckelResults calculate(const SquareMatrix& matrix, std::int32_t electrons);

/// The same calculation for molecules of any size: the chosen solver, then levels and indices as
/// matrix products (densities and bond orders one rank-k update over the occupied orbitals,
/// polarizabilities O(N^3)). Eigenvalues descend and each eigenvector's first component of
/// largest magnitude is non-negative, as in the classic calculation; inside a degenerate level
/// the vectors are the solver's. Levels, frontier orbitals and the pi energy are those of the
/// classic calculation for the same eigenvalues.
HuckelResults calculate(const SquareMatrix& matrix, std::int32_t electrons,
                        const CalculationOptions& options);

/// The same, `matrix` lent as work space: when it is past the classic capacity and sparse (as a
/// Hückel matrix is, some three entries a row), its storage becomes the eigenvectors' and its
/// nonzero entries are kept aside, so that the calculation holds one N x N matrix less. `matrix`
/// holds the same values again when the function returns.
HuckelResults calculate_lending(SquareMatrix& matrix, std::int32_t electrons,
                                const CalculationOptions& options);

/// The row whose absolute entries sum past the largest double, or 0 when there is none: such a
/// matrix leaves the decomposition and its performance index without meaning.
std::int32_t overflowing_row(const SquareMatrix& matrix);

}  // namespace tavolen
