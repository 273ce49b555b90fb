/*
 * Collects in one Analysis what can be derived from a solved pi system beyond its basic indices.
 * Each helper reads the system and the results and fills its own fields, so none depends on
 * another having run. What cannot be computed stays empty, often with a warning added to the
 * shared list.
 */
#include "analysis/analysis.h"

#include "analysis/bond_lengths.h"
#include "analysis/filling.h"
#include "analysis/polynomials.h"

namespace tavolen {
namespace {

void add_reactivity(const PiSystem& system, const HuckelResults& results, Analysis& analysis) {
  const int n = results.Eigenvectors.order;
  if (n <= kLocalizationAtoms && results.Eigenvectors.order == n) {
    analysis.localization = localization_energies(results.Eigenvalues, results.Eigenvectors,
                                                  system.electrons, results.PiEnergyBeta);
  } else if (n <= kLocalizationAtoms) {
    analysis.localization =
        localization_energies(system.matrix, system.electrons, results.PiEnergyBeta);
  } else {
    analysis.warnings.push_back(
        tr_message("localization energies not computed past %s pi atoms", kLocalizationAtoms));
  }
  // Levels are shared evenly: square cyclobutadiene, with x = 2, 0, 0, -2 and four electrons, has
  // occupations 2, 1, 1, 0. Its x = 0 level also leaves this result empty.
  analysis.superdelocalizabilities =
      superdelocalizabilities(results, exact_occupations(results.Levels, n));
  if (!analysis.superdelocalizabilities) {
    analysis.warnings.push_back(
        tr_message("superdelocalizabilities not defined: a nonbonding orbital (x = 0) would make "
                   "them infinite"));
  }
}

void add_spins(const HuckelResults& results, Analysis& analysis) {
  analysis.spin_densities = spin_densities(results);
  analysis.somo = singly_occupied_orbital(results);
  if (open_shell(results)) {
    analysis.warnings.push_back(
        tr_message("open shell: a degenerate level is partly filled, its electrons are spread "
                   "evenly over its orbitals"));
  }
  analysis.homo_density = frontier_density(results, results.Homo);
  analysis.lumo_density = frontier_density(results, results.Lumo);
}

void add_aromaticity(const PiSystem& system, const HuckelResults& results, Analysis& analysis) {
  const int n = results.Eigenvectors.order;
  std::optional<TopologicalResonance> resonance;
  // Two limits lead to the same warning: past kPolynomialAtoms nothing is tried, and below it
  // topological_resonance may still give up on its own budget. The characteristic polynomial is
  // made only when the matching one exists, so the two appear together or not at all.
  if (n <= kPolynomialAtoms)
    resonance = topological_resonance(system.matrix, system.electrons, results.PiEnergyBeta);
  if (resonance) {
    analysis.tre = resonance->tre;
    analysis.percent_tre = resonance->percent_tre;
    analysis.matching_polynomial = std::move(resonance->matching_polynomial);
    analysis.characteristic_polynomial =
        characteristic_polynomial(system.matrix, results.Eigenvalues);
  } else {
    analysis.warnings.push_back(
        tr_message("matching and characteristic polynomials and TRE not computed: the molecule "
                   "is too large for the matching polynomial's time budget"));
  }
  std::string reason;
  // Tried whether or not the polynomials were computed.
  analysis.repe = hess_schaad_repe(system, results.PiEnergyBeta, reason);
}

void add_bond_lengths(const PiSystem& system, const HuckelResults& results, Analysis& analysis) {
  for (const SystemBond& bond : system.bonds) {
    // Atom numbers in bonds start at 1, the vector at 0. The carbon flags count only when the
    // system has a structure.
    const bool carbons = system.structure &&
                         system.atoms[static_cast<std::size_t>(bond.a) - 1].carbon &&
                         system.atoms[static_cast<std::size_t>(bond.b) - 1].carbon;
    // Every bond gets an entry, empty where no length applies, so that index i here stays bond i
    // of the system. Benzene's order 2/3 gives 1.54 - 0.21 / 1.3825, about 1.388 Å.
    analysis.bond_lengths.push_back(carbons ? coulson_bond_length(results.BondOrder(bond.a, bond.b))
                                            : std::nullopt);
  }
}

void add_resonance(const PiSystem& system, Analysis& analysis) {
  analysis.resonance_refusal = resonance_refusal(system);
  // An empty refusal means the theory applies; only then may resonance be read.
  if (!analysis.resonance_refusal.empty()) return;
  analysis.resonance = resonance_theory(system);
  for (const Message& warning : analysis.resonance->warnings)
    analysis.warnings.push_back(warning);
}

}  // namespace

// Reordering these calls changes only the order of the warnings.
Analysis analyse(const PiSystem& system, const HuckelResults& results) {
  Analysis analysis;
  add_reactivity(system, results, analysis);
  add_spins(results, analysis);
  add_aromaticity(system, results, analysis);
  add_bond_lengths(system, results, analysis);
  analysis.charges = pi_charges(system, results);
  add_resonance(system, analysis);
  return analysis;
}

std::vector<double> pi_charges(const PiSystem& system, const HuckelResults& results) {
  std::vector<double> charges;
  for (std::size_t r = 0; r < system.atoms.size(); ++r) {
    // One unknown core charge empties the whole list, so a caller finds either a charge for every
    // atom or none.
    if (!system.atoms[r].core_charge) return {};
    const int i = static_cast<int>(r) + 1;
    // The diagonal of BondOrder is the atom's pi electron count: a core charge of 2 with 1.6
    // electrons gives +0.4.
    charges.push_back(static_cast<double>(*system.atoms[r].core_charge) - results.BondOrder(i, i));
  }
  return charges;
}

}  // namespace tavolen
