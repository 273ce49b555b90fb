#pragma once

#include <string>
#include <vector>

#include "huckel/run_data.h"
#include "pictures/molecule.h"

namespace tavolen::pictures {

/// What the molecular diagram writes at each pi atom.
enum class AtomValue {
  kDensity,  ///< the pi-electron density q
  kCharge,   ///< the pi charge: the atom's own pi electrons less q
};

/// The molecular diagram as SVG: the molecule with the density (or charge) at each pi atom, the
/// pi bond order on each bond between pi atoms, and the free valence as a short arrow pointing
/// from each pi atom into the widest free angle between its bonds.
std::string molecular_diagram_svg(const PictureMolecule& molecule, const HuckelResults& results,
                                  AtomValue value = AtomValue::kDensity);

/// The same with lines of notes under the legend (the orders of attack, say).
std::string molecular_diagram_svg(const PictureMolecule& molecule, const HuckelResults& results,
                                  AtomValue value, const std::vector<std::string>& notes);

}  // namespace tavolen::pictures
