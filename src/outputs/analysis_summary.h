#pragma once

#include <string>

#include "compute/calculation.h"

namespace tavolen {

/// Appends the analyses' lines of the readable summary: the orders of attack by localization
/// energy, the open shell's spin densities and SOMO, aromaticity and the omega technique's end.
void append_analysis_summary(std::string& out, const Calculation& calculation);

/// One line for each kind of attack, "electrophilic attack: 1 = 4 > 2 = 3", for the molecular
/// diagram; none without localization energies.
std::vector<std::string> attack_notes(const Calculation& calculation);

/// The positions from the most to the least reactive, "1 = 4 > 2 = 3", from order_of_attack.
std::string attack_order_text(const std::vector<std::vector<int>>& groups);

}  // namespace tavolen
