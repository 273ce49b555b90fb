// The results do not depend on how a molecule is written: random SMILES of the same molecule
// (other atom orders, other Kekulé structures, other resonance forms) give the same levels, pi
// energy and per-atom values up to the atom permutation, and atoms equivalent by the molecule's
// symmetry get equal values.

#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <GraphMol/new_canon.h>
#include <RDGeneral/utils.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "compute/calculation.h"
#include "inputs/resources.h"
#include "structure/model.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

// Absolute tolerance, applied alike to energies, densities, free valences, charges and h.
constexpr double kTolerance = 1e-8;
constexpr int kSpellings = 6;

// The structure tests' molecules and the groups with equivalent resonance forms.
const char* const kMolecules[] = {
    "c1ccccc1",
    "c1ccc2ccccc2c1",
    "c1ccc2cccc2cc1",
    "C=C1C=CC=C1",
    "C=Cc1ccccc1",
    "c1ccc2cc3ccccc3cc2c1",
    "C=CC=C",
    "C=C[CH2+]",
    "C=C[CH2]",
    "C=C[CH2-]",
    "[cH-]1cccc1",
    "[cH+]1cccccc1",
    "C1=C[CH+]1",
    "[CH2]c1ccccc1",
    "Cc1ccccc1",
    "c1ccncc1",
    "c1ccc[nH]1",
    "c1ccoc1",
    "C=CC=O",
    "Nc1ccccc1",
    "Oc1ccccc1",
    "Clc1ccccc1",
    "c1ccc2ncccc2c1",
    "C=CC=C[O-]",
    "[O-]c1ccccc1",
    "[n-]1cccc1",
    "[O-][n+]1ccccc1",
    "O=[N+]([O-])c1ccccc1",
    "CC(=O)[O-]",
    "[O-]C(=O)c1ccccc1",
    "[O-][N+](=O)[O-]",
    "[O-]C([O-])=O",
    "CC(N)=[NH2+]",
    "NC(=[NH2+])N",
    "CC(=O)[CH-]C(=O)C",
    "[O-]C1=C([O-])C(=O)C1=O",
    "C=C[N+](=O)[O-]",
    "C[N+](C)=CC=CN(C)C",
    "c1cc[nH+]cc1",
};

// Loaded on the first call and kept for the rest of the run, so the many models built here share
// one set. A failed load is recorded as a test failure and leaves an empty set, so callers still
// get a valid reference.
const ParameterSet& streitwieser() {
  static const ParameterSet set = [] {
    std::string error;
    bool usage = false;
    const std::optional<ParameterSet> loaded = load_parameter_set("streitwieser", error, usage);
    EXPECT_TRUE(loaded) << error;
    return loaded ? *loaded : ParameterSet{};
  }();
  return set;
}

// A calculation's per-atom values by the structure atom (from 0) they belong to.
struct AtomValues {
  std::map<int, double> density;
  std::map<int, double> free_valence;
  std::map<int, double> charge;
  std::map<int, double> h;
};

// `original_of` is indexed by the calculation's own structure atom, from 0, and gives the atom
// number to file its values under. Two calculations on different spellings thus end up with the
// same keys and can be compared key by key.
AtomValues values_of(const Calculation& calculation, const std::vector<int>& original_of) {
  AtomValues values;
  const std::vector<double> charges =
      pi_charges(pi_system_of(calculation.model, false, false), calculation.results);
  // Three numberings meet here: `i` counts pi atoms from 0, `r` counts them from 1 for the matrix,
  // and `structure_atom` counts the molecule's atoms from 1, hence the subtraction.
  for (std::size_t i = 0; i < calculation.model.atoms.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const int atom =
        original_of[static_cast<std::size_t>(calculation.model.atoms[i].structure_atom) - 1];
    // The diagonal of the bond order matrix holds the pi electron density of each atom.
    values.density[atom] = calculation.results.BondOrder(r, r);
    values.free_valence[atom] = calculation.results.FreeValence[i];
    // An empty charge list is stored as zeros, so the map still has one entry per pi atom.
    values.charge[atom] = charges.empty() ? 0.0 : charges[i];
    values.h[atom] = calculation.model.atoms[i].h;
  }
  return values;
}

// Equal sizes plus every key of `x` found in `y` mean the same set of atoms. A failed ASSERT
// leaves only this function, and the caller goes on to its next comparison.
void expect_same(const std::map<int, double>& x, const std::map<int, double>& y, const char* what) {
  ASSERT_EQ(x.size(), y.size()) << what;
  for (const auto& [atom, value] : x) {
    ASSERT_TRUE(y.count(atom)) << what << " of atom " << atom + 1;
    EXPECT_NEAR(value, y.at(atom), kTolerance) << what << " of atom " << atom + 1;
  }
}

TEST(Invariance, RandomSmilesGiveTheSameResults) {
  // A fixed seed makes the random spellings repeatable, so a failure can be reproduced.
  RDKit::getRandomGenerator(20270105);
  for (const char* smiles : kMolecules) {
    SCOPED_TRACE(smiles);
    const ParsedStructure written = parse_smiles(smiles);
    const Calculation reference =
        calculate_model(build_model(*written.molecule, streitwieser()), std::nullopt);
    // The reference keeps its own numbering, so its map sends each atom to itself.
    std::vector<int> identity(written.molecule->getNumAtoms());
    for (std::size_t i = 0; i < identity.size(); ++i)
      identity[i] = static_cast<int>(i);
    const AtomValues expected = values_of(reference, identity);
    for (int k = 0; k < kSpellings; ++k) {
      RDKit::SmilesWriteParams params;
      params.doRandom = true;
      params.canonical = false;
      const std::string spelling = RDKit::MolToSmiles(*written.molecule, params);
      SCOPED_TRACE(spelling);
      std::vector<unsigned> order;
      // Writing the SMILES leaves this property on the molecule, and the next write replaces it,
      // so it is read before the next spelling is made.
      ASSERT_TRUE(written.molecule->getPropIfPresent(
          RDKit::common_properties::_smilesAtomOutputOrder, order));
      // Entry j is the original atom written at place j, and parsing numbers atoms in the order of
      // the text. With an order of 2, 0, 1, the spelling's structure atom 1 looks up entry 0 and
      // is filed under original atom 2.
      std::vector<int> original_of(order.size());
      for (std::size_t j = 0; j < order.size(); ++j)
        original_of[j] = static_cast<int>(order[j]);
      const Calculation other = calculate_model(
          build_model(*parse_smiles(spelling).molecule, streitwieser()), std::nullopt);
      // Guards the loop below, which compares levels by position and would otherwise index past
      // the shorter list.
      ASSERT_EQ(other.results.Eigenvalues.size(), reference.results.Eigenvalues.size());
      for (std::size_t e = 0; e < other.results.Eigenvalues.size(); ++e)
        EXPECT_NEAR(other.results.Eigenvalues[e], reference.results.Eigenvalues[e], kTolerance);
      EXPECT_NEAR(other.results.PiEnergyBeta, reference.results.PiEnergyBeta, kTolerance);
      // Both spellings must agree on having a value at all; the numbers are compared only when
      // both do.
      EXPECT_EQ(other.delocalization_energy.has_value(),
                reference.delocalization_energy.has_value());
      if (other.delocalization_energy && reference.delocalization_energy) {
        EXPECT_NEAR(*other.delocalization_energy, *reference.delocalization_energy, kTolerance);
      }
      const AtomValues values = values_of(other, original_of);
      expect_same(values.h, expected.h, "h");
      expect_same(values.density, expected.density, "density");
      expect_same(values.free_valence, expected.free_valence, "free valence");
      expect_same(values.charge, expected.charge, "pi charge");
    }
  }
}

TEST(Invariance, SymmetryEquivalentAtomsGetEqualValues) {
  for (const char* smiles : kMolecules) {
    SCOPED_TRACE(smiles);
    const ParsedStructure written = parse_smiles(smiles);
    const Calculation calculation =
        calculate_model(build_model(*written.molecule, streitwieser()), std::nullopt);
    std::vector<unsigned> ranks;
    // The last argument turns tie breaking off, so equivalent atoms share a rank. With ties broken
    // every rank would be unique and nothing would be compared.
    RDKit::Canon::rankMolAtoms(*written.molecule, ranks, false);
    std::vector<int> identity(written.molecule->getNumAtoms());
    for (std::size_t i = 0; i < identity.size(); ++i)
      identity[i] = static_cast<int>(i);
    const AtomValues values = values_of(calculation, identity);
    std::map<unsigned, int> first_of_rank;
    // Only pi atoms have a density, so the others are passed over. In benzene, atom 0 is kept as
    // the first of its rank and atoms 1 to 5 are each compared with it.
    for (const auto& [atom, density] : values.density) {
      const unsigned rank = ranks[static_cast<std::size_t>(atom)];
      // `emplace` leaves an existing entry alone, so `first` points to the earliest atom of the
      // rank whether or not this one went in.
      const auto [first, inserted] = first_of_rank.emplace(rank, atom);
      if (inserted) continue;
      EXPECT_NEAR(density, values.density.at(first->second), kTolerance)
          << "atoms " << first->second + 1 << " and " << atom + 1;
      EXPECT_NEAR(values.free_valence.at(atom), values.free_valence.at(first->second), kTolerance);
      EXPECT_NEAR(values.h.at(atom), values.h.at(first->second), kTolerance);
    }
  }
}

}  // namespace
}  // namespace tavolen
