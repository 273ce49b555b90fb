#pragma once

#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "linalg/routines.h"

namespace tavolen {

/// Atom-atom polarizabilities pi_rs (the change of the pi-electron density on atom r as alpha of
/// atom s changes, in units of 1/beta) over every occupied-empty pair of orbitals, weight 4 each:
/// the sign convention of SELFPOLAR, whose values are the diagonal. Needs a calculation that
/// reached its end (CalculationStop::kNone).
SquareMatrix atom_atom_polarizabilities(const HuckelResults& results);

/// The same matrix in O(N^3) through matrix products, to about 1e-12 of its largest entries:
/// 1 / (x_j - x_k) over the occupied-empty pairs is a positive definite Cauchy kernel of low
/// numerical rank, and each term of its factorisation turns the sum into a Hadamard product of
/// two symmetric rank-k updates. Work space: three N x N matrices besides the result.
SquareMatrix atom_atom_polarizabilities(const HuckelResults& results,
                                        const LinearAlgebra& routines);

}  // namespace tavolen
