// The changes a run makes to every model (--charge, --twist, --omega) and the analyses of the
// calculation path on structures read by RDKit: hydrogens, Kekulé bonds and core charges come
// from the structure here.

#include "compute/model_changes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "compute/calculation.h"
#include "inputs/resources.h"
#include "structure/model.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

// ASSERT cannot be used in a function that returns a value, so a failed load is recorded and an
// empty set returned instead of dereferencing an empty optional.
ParameterSet shipped_set(const std::string& name) {
  std::string error;
  bool usage = false;
  std::optional<ParameterSet> set = load_parameter_set(name, error, usage);
  EXPECT_TRUE(set) << error;
  return set ? *set : ParameterSet{};
}

// The SMILES must parse, as the molecule is dereferenced without a check.
HuckelModel model_of(const std::string& smiles, const std::string& set = "streitwieser") {
  return build_model(*parse_smiles(smiles).molecule, shipped_set(set));
}

// Exceptions from the calculation pass through, which the tests of refusals rely on.
Calculation calculated(const std::string& smiles, const ModelChanges& changes = {},
                       const std::string& set = "streitwieser") {
  return calculate_model(model_of(smiles, set), std::nullopt, calc_options(), changes);
}

// Energies are in units of beta, REPE per pi electron. An empty repe means that the calculation
// must give none.
struct Aromatic {
  const char* name;
  const char* smiles;
  const char* set;
  double tre;
  std::optional<double> repe;
};

// Aihara's TRE and Hess and Schaad's REPE, from the structures.
const Aromatic kAromatic[] = {
    {"benzene", "c1ccccc1", "streitwieser", 0.2726, 0.065},
    {"naphthalene", "c1ccc2ccccc2c1", "streitwieser", 0.3888, 0.055},
    {"azulene", "c1cc2cccccc2c1", "streitwieser", 0.1511, 0.023},
    {"cyclobutadiene", "C1=CC=C1", "streitwieser", -1.2263, -0.268},
    {"tropylium", "[cH+]1cccccc1", "streitwieser", 0.2253, std::nullopt},
    {"pyridine", "c1ccncc1", "van-catledge", 0.2685, std::nullopt},
    {"thiophene", "c1ccsc1", "van-catledge", 0.1965, std::nullopt},
};

TEST(StructureAnalysis, PublishedAromaticity) {
  for (const Aromatic& a : kAromatic) {
    const Calculation c = calculated(a.smiles, {}, a.set);
    ASSERT_TRUE(c.analysis.tre) << a.name;
    // The tolerances follow the table's digits: four decimals round by up to 5e-5, and REPE's
    // three by up to 5e-4.
    EXPECT_NEAR(*c.analysis.tre, a.tre, 6e-5) << a.name;
    EXPECT_EQ(c.analysis.repe.has_value(), a.repe.has_value()) << a.name;
    if (a.repe && c.analysis.repe) {
      EXPECT_NEAR(*c.analysis.repe, *a.repe, 6e-4) << a.name;
    }
  }
}

TEST(StructureAnalysis, RepeOnlyForUnsubstitutedNeutralHydrocarbons) {
  for (const char* smiles : {"Cc1ccccc1", "c1ccncc1", "C=C[CH2]", "[cH-]1cccc1"})
    EXPECT_FALSE(calculated(smiles).analysis.repe) << smiles;
  // Benzene itself has a REPE; here the charge comes from the change and not from the SMILES, and
  // must still rule it out.
  ModelChanges cation;
  cation.charge = 1;
  EXPECT_FALSE(calculated("c1ccccc1", cation).analysis.repe);
}

TEST(ModelChanges, ChargeRemovesElectronsAndTheDelocalizationEnergy) {
  ModelChanges changes;
  changes.charge = 1;
  const Calculation cation = calculated("c1ccccc1", changes);
  // Benzene's six pi electrons less one. The odd electron gives a SOMO, and the spin densities add
  // up to that one electron.
  EXPECT_EQ(cation.model.electrons, 5);
  EXPECT_FALSE(cation.delocalization_energy);
  EXPECT_NE(cation.analysis.somo, 0);
  const std::vector<double>& rho = cation.analysis.spin_densities;
  EXPECT_NEAR(std::accumulate(rho.begin(), rho.end(), 0.0), 1.0, 1e-12);
  // Seven is one more than the six electrons there are to remove.
  changes.charge = 7;
  EXPECT_THROW(calculated("c1ccccc1", changes), StructureError);
}

// The localized reference of a five-membered heterocycle: two isolated C=C bonds (2 beta each)
// and the heteroatom's lone pair, two electrons at alpha + h beta.
TEST(StructureAnalysis, LonePairsCountTwiceTheirHInTheLocalizedReference) {
  for (const char* smiles : {"c1cc[nH]c1", "c1ccoc1"}) {
    const Calculation c = calculated(smiles);
    ASSERT_TRUE(c.delocalization_energy) << smiles;
    double lone_pairs = 0.0;
    for (const PiAtom& atom : c.model.atoms)
      if (atom.electrons == 2) lone_pairs += 2.0 * atom.h;
    // Guards the next check: if no atom gave two electrons, the sum would stay 0 and only the two
    // C=C bonds would be tested.
    ASSERT_GT(lone_pairs, 0.0) << smiles;
    EXPECT_NEAR(c.results.PiEnergyBeta - *c.delocalization_energy, 4.0 + lone_pairs, 1e-12)
        << smiles;
  }
}

// Comparisons are exact because a zero charge must leave the same arithmetic, for a closed shell,
// a lone pair and a radical alike.
TEST(ModelChanges, ChargeZeroChangesNothing) {
  ModelChanges neutral;
  neutral.charge = 0;
  for (const char* smiles : {"c1ccccc1", "c1cc[nH]c1", "C=C[CH2]"}) {
    const Calculation plain = calculated(smiles);
    const Calculation charged = calculated(smiles, neutral);
    EXPECT_EQ(charged.model.electrons, plain.model.electrons) << smiles;
    EXPECT_EQ(charged.delocalization_energy, plain.delocalization_energy) << smiles;
    EXPECT_EQ(charged.model.localized_energy, plain.model.localized_energy) << smiles;
  }
}

TEST(ModelChanges, TwistMakesTheMoebiusRing) {
  ModelChanges changes;
  changes.twists = {{6, 1}};
  const Calculation moebius = calculated("c1ccccc1", changes);
  const std::vector<double>& x = moebius.results.Eigenvalues;
  const double root3 = std::sqrt(3.0);
  // One reversed bond in a ring of six gives x = 2 cos((2j + 1) pi / 6): sqrt 3, 0 and -sqrt 3,
  // each twice, hence three levels.
  const double expected[] = {root3, root3, 0.0, 0.0, -root3, -root3};
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_NEAR(x[k], expected[k], 1e-12);
  EXPECT_EQ(moebius.results.Levels.LevelCount, 3);
  EXPECT_EQ(moebius.model.matrix(1, 6), -1.0);
  EXPECT_EQ(moebius.model.matrix(6, 1), -1.0);
  // Every atom is alike in the Moebius ring: the twisted bond's order is negative with its k, and
  // each free valence is sqrt 3 less two bond orders of 1/sqrt 3.
  for (std::size_t r = 0; r < 6; ++r)
    EXPECT_NEAR(moebius.results.FreeValence[r], 1.0 / root3, 1e-12) << r + 1;
  // Atoms 1 and 3 of benzene share no bond that could be twisted.
  changes.twists = {{1, 3}};
  EXPECT_THROW(calculated("c1ccccc1", changes), UsageRefusal);
}

TEST(ModelChanges, OmegaNeedsAtomTypesAndConverges) {
  ModelChanges changes;
  changes.omega = 1.4;
  const Calculation acrolein = calculated("C=CC=O", changes);
  ASSERT_TRUE(acrolein.omega);
  EXPECT_GT(acrolein.omega->iterations, 0);
  for (int r = 1; r <= 4; ++r) {
    const auto i = static_cast<std::size_t>(r) - 1;
    const double z = *core_charge(acrolein.model.atoms[i]);
    // At convergence each h must agree with the populations it produces. With z = 1 and a
    // population of 0.8, h rises by 1.4 * 0.2 = 0.28. The diagonal of BondOrder is the atom's pi
    // population, counted from 1, while the vectors count from 0.
    EXPECT_NEAR(acrolein.omega->h[i],
                acrolein.model.atoms[i].h + 1.4 * (z - acrolein.results.BondOrder(r, r)), 1e-9);
  }
  // A bare matrix says nothing of its atoms' elements. The omega is still the 1.4 that converged
  // above, so the refusal comes from the missing types.
  HuckelInput input;
  input.NAtoms = 2;
  input.NPiel = 2;
  input.HuckelMatrix = SquareMatrix(2);
  input.HuckelMatrix(1, 2) = input.HuckelMatrix(2, 1) = 1.0;
  EXPECT_THROW(calculate_model(model_of_input(input), std::nullopt, calc_options(), changes),
               UsageRefusal);
  changes.omega = 1000.0;  // far past any contraction the damping can reach
  EXPECT_THROW(calculated("C=CC=O", changes), StructureError);
}

TEST(CoreCharges, ChargesOfIonsSpreadOverTheirCarbons) {
  // The allyl cation +1/2, 0, +1/2; tropylium +1/7 on every carbon.
  const Calculation allyl = calculated("C=C[CH2+]");
  // Two electrons fill the lowest orbital, with coefficients 1/2, 1/sqrt 2, 1/2. The populations
  // are 0.5, 1 and 0.5, and each carbon's core charge of 1 less these gives the charges.
  const std::vector<double> q = pi_charges(pi_system_of(allyl.model, false, false), allyl.results);
  ASSERT_EQ(q.size(), 3U);
  EXPECT_NEAR(q[0], 0.5, 1e-12);
  EXPECT_NEAR(q[1], 0.0, 1e-12);
  EXPECT_NEAR(q[2], 0.5, 1e-12);
  const Calculation tropylium = calculated("[cH+]1cccccc1");
  for (double charge : pi_charges(pi_system_of(tropylium.model, false, false), tropylium.results))
    EXPECT_NEAR(charge, 1.0 / 7.0, 1e-12);
  const HuckelModel pyrrole = model_of("c1cc[nH]c1");
  // The nitrogen is the fourth atom of the SMILES, index 3, and gives both electrons of its lone
  // pair to the pi system.
  EXPECT_EQ(core_charge(pyrrole.atoms[3]), 2);
}

TEST(ClassicReport, KeepsTheClassicNumbers) {
  // The cube's threefold level x = 1 with two electrons: the report's occupations stay single
  // precision, the calc path's are exact.
  HuckelInput cube;
  cube.NAtoms = 8;
  cube.NPiel = 4;
  cube.HuckelMatrix = SquareMatrix(8);
  // Corners are numbered in three bits, and flipping one bit leads along an edge: corner 0 joins
  // 1, 2 and 4, which are atoms 2, 3 and 5. Every edge is met from both ends, so the matrix comes
  // out symmetric.
  for (int a = 0; a < 8; ++a)
    for (int bit : {1, 2, 4})
      cube.HuckelMatrix(a + 1, (a ^ bit) + 1) = 1.0;
  const Calculation c = calculate_model(model_of_input(cube), std::nullopt);
  // Entries count from 1. Two of the four electrons fill x = 3, and the other two spread over the
  // three orbitals of level 2, 2/3 each. The float and double quotients differ, so exact equality
  // tells them apart.
  EXPECT_EQ(report_results(c).Levels.entries[2].Occupation, static_cast<double>(2.0f / 3.0f));
  EXPECT_EQ(c.results.Levels.entries[2].Occupation, 2.0 / 3.0);
  const Calculation butadiene = calculated("C=CC=C");
  // Atoms 1 and 4 are not bonded: the report shows 0 for the pair, while the calculation keeps its
  // value of about -0.447.
  EXPECT_EQ(report_results(butadiene).BondOrder(1, 4), 0.0);
  EXPECT_LT(butadiene.results.BondOrder(1, 4), -0.4);
}

}  // namespace
}  // namespace tavolen
