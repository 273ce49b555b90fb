#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/pi_system.h"

namespace tavolen {

/// Aihara's topological resonance energy, in units of beta.
struct TopologicalResonance {
  double tre = 0.0;                   ///< E_pi less the energy of the matching polynomial's roots
  std::optional<double> percent_tre;  ///< 100 TRE / that reference energy; none when it is 0
  std::vector<double> matching_polynomial;  ///< highest power first
};

/// The TRE of `electrons` in the pi system of `matrix` with pi energy `pi_energy`: the
/// reference electrons fill the roots of the matching polynomial two to a root from the most
/// bonding down. None past the matching polynomial's budgets.
std::optional<TopologicalResonance> topological_resonance(const SquareMatrix& matrix, int electrons,
                                                          double pi_energy);

/// Hess-Schaad reference energy (in beta) of a bond of a Kekulé structure between carbons with
/// `hydrogens_a` and `hydrogens_b` hydrogens; none for a pair without a value.
std::optional<double> hess_schaad_bond_energy(bool double_bond, int hydrogens_a, int hydrogens_b);

/// Hess-Schaad resonance energy per pi electron: (E_pi - the sum of the reference bond energies
/// of one Kekulé structure) / N. None, with the reason in `reason`, for anything but a neutral
/// closed-shell hydrocarbon whose every carbon is a pi atom.
std::optional<double> hess_schaad_repe(const PiSystem& system, double pi_energy,
                                       std::string& reason);

}  // namespace tavolen
