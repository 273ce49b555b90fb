#pragma once

#include <cstdint>

#include "huckel/calculate.h"
#include "huckel/matrix.h"
#include "huckel/run_data.h"

namespace tavolen {

struct LinearAlgebra;

/// The steps of calculate() for a matrix past the classic capacity, on `routines`: the chosen
/// solver (DSYEVD or DSYEVR), the descending order under the classic sign rule, the performance
/// index when asked, the levels and the indices as matrix products, the bond orders in the form
/// asked for. `lendable`, when not null, is
/// `matrix` itself, whose storage the decomposition may take (it holds the same values again on
/// return). Throws std::bad_alloc when the work space cannot be had.
/// What a large calculation computes, as CalculationOptions asks for it.
struct FastChoices {
  Solver solver = kFastSolver;
  bool performance_index = true;
  BondOrderForm bond_orders = BondOrderForm::kClassic;
};
void calculate_fast(const SquareMatrix& matrix, SquareMatrix* lendable, std::int32_t electrons,
                    FastChoices choices, const LinearAlgebra& routines, HuckelResults& results);

/// The atom-atom polarizabilities of finished results, into AtomAtomPolarizability: the direct
/// sum over orbital pairs for small molecules, matrix products on `routines` past them.
void add_atom_atom_polarizabilities(const LinearAlgebra& routines, HuckelResults& results);

}  // namespace tavolen
