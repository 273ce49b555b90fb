#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/aromaticity.h"
#include "analysis/pi_system.h"
#include "analysis/reactivity.h"
#include "analysis/resonance.h"
#include "huckel/run_data.h"
#include "textio/message.h"

namespace tavolen {

/// Past this many pi atoms the polynomials and the TRE are not attempted at all (their
/// coefficients would overflow long before).
inline constexpr int kPolynomialAtoms = 400;

/// What the analyses beyond the indices give for one calculated molecule.
struct Analysis {
  std::optional<LocalizationEnergies> localization;                ///< none past kLocalizationAtoms
  std::optional<Superdelocalizabilities> superdelocalizabilities;  ///< none with x = 0
  std::vector<double> spin_densities;
  std::vector<double> charges;  ///< the net pi charge of each atom; empty without core charges
  int somo = 0;  ///< first orbital of the highest partly filled level; 0 for a closed shell
  std::vector<double> homo_density;  ///< summed over the HOMO's level; empty when none
  std::vector<double> lumo_density;  ///< summed over the LUMO's level; empty when none
  std::optional<std::vector<double>> matching_polynomial;        ///< highest power first
  std::optional<std::vector<double>> characteristic_polynomial;  ///< highest power first
  std::optional<double> tre;
  std::optional<double> percent_tre;
  std::optional<double> repe;
  std::vector<std::optional<double>> bond_lengths;  ///< for each bond of the system, in Å
  /// Kekulé structures, Pauling bond orders and the Clar structure; none where resonance theory
  /// does not apply (a warning says why).
  std::optional<ResonanceTheory> resonance;
  Message resonance_refusal;  ///< why resonance theory does not apply, when it does not
  std::vector<Message> warnings;
};

/// Every analysis of a calculated pi system (`results` the refined ones of refine_results).
Analysis analyse(const PiSystem& system, const HuckelResults& results);

/// The net pi charge of each atom, Z_r - q_r; empty when the core charges are not known.
std::vector<double> pi_charges(const PiSystem& system, const HuckelResults& results);

}  // namespace tavolen
