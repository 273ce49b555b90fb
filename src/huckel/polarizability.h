#pragma once

#include <cstdint>
#include <vector>

#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "linalg/routines.h"

namespace tavolen {

/// The orbitals a polarizability sum pairs: the full ones 1..last_full with the empty ones
/// first_empty..N, each pair with weight 4. A partly filled level between them is left out.
struct OrbitalSplit {
  std::int32_t last_full = 0;
  std::int32_t first_empty = 0;
};

/// The split at the frontier orbitals, Homo and Lumo: the classic sums.
OrbitalSplit frontier_split(const HuckelResults& results);

/// Atom-atom polarizabilities pi_rs (the change of the pi-electron density on atom r as alpha of
/// atom s changes, in units of 1/beta) over every occupied-empty pair of orbitals, weight 4 each:
/// the sign convention of SELFPOLAR, whose values are the diagonal. Needs a calculation that
/// reached its end (CalculationStop::kNone).
SquareMatrix atom_atom_polarizabilities(const HuckelResults& results);
/// The same sums over the pairs of `split`.
SquareMatrix atom_atom_polarizabilities(const HuckelResults& results, OrbitalSplit split);

/// The same matrix in O(N^3) through matrix products, to about 1e-12 of its largest entries:
/// 1 / (x_j - x_k) over the occupied-empty pairs is a positive definite Cauchy kernel of low
/// numerical rank, and each term of its factorisation turns the sum into a Hadamard product of
/// two symmetric rank-k updates. Work space: three N x N matrices besides the result.
SquareMatrix atom_atom_polarizabilities(const HuckelResults& results,
                                        const LinearAlgebra& routines);
/// The same products over the pairs of `split`.
SquareMatrix atom_atom_polarizabilities(const HuckelResults& results, OrbitalSplit split,
                                        const LinearAlgebra& routines);

/// Gaps narrower than this (in units of beta) are left to the direct sums: the factorisation's
/// kernel grows as 1 / gap.
inline constexpr double kClearGap = 1e-8;

/// Whether the HOMO and the LUMO are next to each other and more than kClearGap apart, as the
/// factorised self-polarizabilities need.
bool has_clear_gap(const HuckelResults& results);
/// Whether the last full orbital of `split` is more than kClearGap above its first empty one.
bool has_clear_gap(const HuckelResults& results, OrbitalSplit split);

/// The self-polarizabilities pi_rr, the diagonal of the atom-atom matrix, through the same
/// factorisation of the Cauchy kernel: two products of the squared coefficients with its few
/// columns, O(N^2 r) instead of the O(N^3) of the sums over every occupied-empty pair, to about
/// 1e-12 of the largest. Needs has_clear_gap(results).
std::vector<double> self_polarizabilities(const HuckelResults& results,
                                          const LinearAlgebra& routines);
/// The same over the pairs of `split`, which needs has_clear_gap(results, split).
std::vector<double> self_polarizabilities(const HuckelResults& results, OrbitalSplit split,
                                          const LinearAlgebra& routines);

}  // namespace tavolen
