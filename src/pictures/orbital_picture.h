#pragma once

#include <string>
#include <vector>

#include "huckel/run_data.h"
#include "pictures/molecule.h"

namespace tavolen::pictures {

/// Orbital `orbital` (from 1, the report's order) drawn on the molecule as SVG: on each pi atom
/// a circle whose area is proportional to the square of the atom's coefficient, filled dark when
/// the coefficient is positive and open when negative; the orbital's number, x and occupation
/// below.
std::string orbital_svg(const PictureMolecule& molecule, const HuckelResults& results, int orbital);

/// Every orbital on one sheet, the HOMO and the LUMO first, on one scale.
std::string orbital_sheet_svg(const PictureMolecule& molecule, const HuckelResults& results);

/// The orbitals (from 1) in the sheet's order: the HOMO's level, the LUMO's level, then the
/// others by number.
std::vector<int> sheet_order(const HuckelResults& results);

}  // namespace tavolen::pictures
