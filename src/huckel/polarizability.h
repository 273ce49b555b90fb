#pragma once

#include "huckel/matrix.h"
#include "huckel/run_data.h"

namespace tavolen {

/// Atom-atom polarizabilities pi_rs (the change of the pi-electron density on atom r as alpha of
/// atom s changes, in units of 1/beta) over every occupied-empty pair of orbitals, weight 4 each:
/// the sign convention of SELFPOLAR, whose values are the diagonal. Needs a calculation that
/// reached its end (CalculationStop::kNone).
SquareMatrix atom_atom_polarizabilities(const HuckelResults& results);

}  // namespace tavolen
