#pragma once

#include <cstdint>

#include "huckel/matrix.h"
#include "huckel/run_data.h"

namespace tavolen {

struct LinearAlgebra;

/// How the eigenvalue problem is solved.
enum class Solver {
  kBySize,            ///< the classic one up to kMaxAtoms, kFastSolver past them
  kClassic,           ///< reference DSYEV with the classic sorts: the classic program's bits
  kDivideAndConquer,  ///< DSYEVD
  kRelativelyRobust,  ///< DSYEVR
};

/// The solver of large calculations: DSYEVD is the faster of the two on OpenBLAS from a few
/// hundred atoms to thousands (bench/large.cpp), at the price of 2 N^2 doubles of work space.
inline constexpr Solver kFastSolver = Solver::kDivideAndConquer;

/// Up to this many pi atoms a calculation has every N x N result; past it the atom-atom
/// polarizabilities and the coefficients, which grow as N^2 (a 4,000-atom molecule writes some
/// 350 MB of each), only when asked for.
inline constexpr std::int32_t kAllIndicesAtoms = 300;

/// Whether an N x N result that is costly for large molecules is wanted.
enum class Wanted {
  kBySize,  ///< up to kAllIndicesAtoms
  kAlways,
  kNever,
};

/// The bond orders a calculation past the classic capacity gives.
enum class BondOrderForm {
  kClassic,  ///< BONDORDERS: negative elements as zero, a partly filled level's occupation in
             ///< single precision
  kCoulson,  ///< the Coulson matrix: negative elements kept, occupations in double precision;
             ///< free valences over every bond, a twisted one (k < 0) by its sign
};

/// Everything a caller chooses about a calculation; the rest (which solver, which routines run
/// the large one, how its memory is laid out) the calculation chooses from the matrix.
struct CalculationOptions {
  Solver solver = Solver::kBySize;
  Wanted atom_atom_polarizabilities = Wanted::kNever;  ///< into AtomAtomPolarizability
  Wanted coefficients = Wanted::kAlways;               ///< the orbitals' coefficients, to be shown
  bool performance_index = true;  ///< the largest scaled residual, O(N^3) when dense
  /// Past the classic capacity (up to it the bond orders are the classic ones).
  BondOrderForm bond_orders = BondOrderForm::kClassic;
  /// The routines of a calculation past the classic capacity, looked up only when one is made
  /// (loading an optimized library takes milliseconds); null: `routines`.
  const LinearAlgebra& (*fast_routines)() = nullptr;
  const LinearAlgebra* routines = nullptr;  ///< null: the reference routines linked in
};

/// Whether `wanted` asks for an N x N result of a molecule of `order` atoms.
bool is_wanted(Wanted wanted, std::int32_t order);

/// The whole simple Hückel calculation of one molecule: the decomposition with its performance
/// index, the orbitals sorted by descending energy and grouped into levels, the levels filled
/// with `electrons`, the frontier orbitals, the pi energy and the reactivity indices. Every front
/// end computes through this one function. Up to kMaxAtoms (and with Solver::kClassic) it is the
/// classic calculation, bit for bit; past them the fast solver, with the indices as matrix
/// products (densities and bond orders one rank-k update over the occupied orbitals). Eigenvalues
/// descend and each eigenvector's first component of largest magnitude is non-negative either
/// way; inside a degenerate level the vectors are the solver's. A calculation that cannot go on
/// says why in `Stop` and leaves the results after that point empty; the math library's messages
/// come back in `Messages`, nothing is written anywhere.
HuckelResults calculate(const SquareMatrix& matrix, std::int32_t electrons,
                        const CalculationOptions& options = {});

/// The same, `matrix` lent as work space: when it is past the classic capacity and sparse (as a
/// Hückel matrix is, some three entries a row), its storage becomes the eigenvectors' and its
/// nonzero entries are kept aside, so that the calculation holds one N x N matrix less. `matrix`
/// holds the same values again when the function returns.
HuckelResults calculate_lending(SquareMatrix& matrix, std::int32_t electrons,
                                const CalculationOptions& options = {});

/// The row whose absolute entries sum past the largest double, or 0 when there is none: such a
/// matrix leaves the decomposition and its performance index without meaning.
std::int32_t overflowing_row(const SquareMatrix& matrix);

}  // namespace tavolen
