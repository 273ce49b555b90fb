/*
 * Computes two resonance energies, both as the pi energy less a reference energy in units of beta.
 * The topological one takes its reference from the roots of the matching polynomial and needs only
 * a matrix and an electron count. The Hess-Schaad one adds up tabulated bond energies over a
 * Kekulé structure, so it first rejects each system the table does not cover.
 */
#include "analysis/aromaticity.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/filling.h"
#include "analysis/polynomials.h"

namespace tavolen {
namespace {

// The reference bond energies of B. A. Hess and L. J. Schaad, J. Am. Chem. Soc. 93, 305 (1971),
// by the hydrogens on the two carbons (the more hydrogens first). Ethylene's H2C=CH2 is that of
// the other terminal double bonds, 2 beta.
struct BondEnergy {
  bool double_bond;
  int more;
  int fewer;
  double energy;
};

// Single bonds have no row with 2 hydrogens on a carbon: such a carbon has one pi neighbour only,
// and a Kekulé structure makes that bond the double one.
constexpr std::array<BondEnergy, 9> kBondEnergies{{
    {true, 2, 2, 2.0000},
    {true, 2, 1, 2.0000},
    {true, 2, 0, 2.0000},
    {true, 1, 1, 2.0699},
    {true, 1, 0, 2.1083},
    {true, 0, 0, 2.1716},
    {false, 1, 1, 0.4660},
    {false, 1, 0, 0.4362},
    {false, 0, 0, 0.4358},
}};

}  // namespace

std::optional<TopologicalResonance> topological_resonance(const SquareMatrix& matrix, int electrons,
                                                          double pi_energy) {
  std::optional<MatchingPolynomial> polynomial = matching_polynomial(matrix);
  if (!polynomial) return std::nullopt;
  TopologicalResonance resonance;
  // For benzene the roots 1.932, 1.414 and 0.518 hold two electrons each, which gives 7.727; with
  // a pi energy of 8 the TRE is 0.273, or 3.5 percent.
  const double reference = aufbau_energy(polynomial->roots, electrons);
  resonance.tre = pi_energy - reference;
  if (reference != 0.0) resonance.percent_tre = 100.0 * resonance.tre / reference;
  resonance.matching_polynomial = std::move(polynomial->coefficients);
  return resonance;
}

std::optional<double> hess_schaad_bond_energy(bool double_bond, int hydrogens_a, int hydrogens_b) {
  // Sorting the counts lets one row serve both directions of a bond: (1, 2) and (2, 1) both find
  // the row 2, 1.
  const int more = std::max(hydrogens_a, hydrogens_b);
  const int fewer = std::min(hydrogens_a, hydrogens_b);
  for (const BondEnergy& entry : kBondEnergies)
    if (entry.double_bond == double_bond && entry.more == more && entry.fewer == fewer)
      return entry.energy;
  return std::nullopt;
}

std::optional<double> hess_schaad_repe(const PiSystem& system, double pi_energy,
                                       std::string& reason) {
  reason.clear();
  if (!system.structure) {
    reason = "a matrix without a structure";
    return std::nullopt;
  }
  if (system.electrons_changed || system.twisted) {
    reason = system.twisted ? "a twisted bond" : "a changed electron count";
    return std::nullopt;
  }
  constexpr int kCarbonBonds = 3;
  std::vector<int> pi_neighbours(system.atoms.size(), 0);
  for (const SystemBond& bond : system.bonds) {
    ++pi_neighbours[static_cast<std::size_t>(bond.a) - 1];
    ++pi_neighbours[static_cast<std::size_t>(bond.b) - 1];
  }
  for (std::size_t i = 0; i < system.atoms.size(); ++i) {
    const SystemAtom& atom = system.atoms[i];
    // Past this test every atom's hydrogens has a value, which the dereferences below and in the
    // bond loop rely on.
    if (!atom.carbon || atom.formal_charge != 0 || atom.electrons != 1 || !atom.hydrogens) {
      reason = "not a neutral closed-shell hydrocarbon";
      return std::nullopt;
    }
    // A carbon of the pi system has three sigma bonds, and all must go to hydrogens or pi
    // neighbours. In benzene 1 + 2 = 3 passes; the substituted ring carbon of toluene has 0 + 2 =
    // 2 and is refused.
    if (*atom.hydrogens + pi_neighbours[i] != kCarbonBonds) {
      reason = "a carbon bears a substituent outside the pi system";
      return std::nullopt;
    }
  }
  if (system.electrons % 2 != 0) {
    reason = "not a neutral closed-shell hydrocarbon";
    return std::nullopt;
  }
  double reference = 0.0;
  std::vector<int> doubles(system.atoms.size(), 0);
  for (const SystemBond& bond : system.bonds) {
    const auto a = static_cast<std::size_t>(bond.a) - 1;
    const auto b = static_cast<std::size_t>(bond.b) - 1;
    const std::optional<double> energy = hess_schaad_bond_energy(
        bond.kekule_double, *system.atoms[a].hydrogens, *system.atoms[b].hydrogens);
    if (!energy) {
      reason = "a bond without a reference energy";
      return std::nullopt;
    }
    reference += *energy;
    if (bond.kekule_double) ++doubles[a], ++doubles[b];
  }
  // In a full Kekulé structure each carbon has exactly one double bond; a count of 0 or 2 means
  // the sum above is no valid reference.
  if (std::any_of(doubles.begin(), doubles.end(), [](int d) { return d != 1; })) {
    reason = "no Kekul\xC3\xA9 structure";
    return std::nullopt;
  }
  // Benzene: three double bonds at 2.0699 and three single ones at 0.4660 sum to 7.6077, so (8 -
  // 7.6077) / 6 gives about 0.065 per electron.
  return (pi_energy - reference) / static_cast<double>(system.electrons);
}

}  // namespace tavolen
