#pragma once

#include <string>

#include "compute/calculation.h"
#include "outputs/document.h"

namespace tavolen {

/// Appends the readable summary of a calculation: pi atoms, the levels with a text level
/// diagram, HOMO, LUMO, gap, pi and delocalization energy, densities and bond orders.
void append_summary(std::string& out, const MoleculeOrigin& origin, const Calculation& calculation);

}  // namespace tavolen
