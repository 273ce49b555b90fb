#pragma once

#include <string>
#include <string_view>

#include "huckel/run_data.h"

namespace tavolen::pictures {

/// The energy-level diagram of a calculation as SVG: an axis in units of beta about alpha with
/// the bonding levels below alpha (beta < 0), one bar per orbital, degenerate orbitals side by
/// side, the electrons as half-arrows spread over a degenerate level before they pair, the x of
/// each level, HOMO and LUMO marked. Levels too close to draw apart are moved apart just enough,
/// a leader joining each to its true height on the axis.
std::string level_diagram_svg(const HuckelResults& results, std::string_view title);

}  // namespace tavolen::pictures
