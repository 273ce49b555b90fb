/*
 * Checks topological resonance energies and Hess-Schaad resonance energies against tabulated
 * values, and the former also against relations that need no table: additivity over unbonded
 * parts, zero for chains, one shared reference for a plain and a twisted ring. The functions under
 * test take the total pi energy as an argument, so pi_energy first derives it from a case's matrix
 * and electron count. Their result may be absent, and some tests expect just that.
 */
#include "analysis/aromaticity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/filling.h"
#include "analysis/pi_graphs.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::graph_matrix;
using testing::ring_bonds;
using testing::TestBond;

// Published to four decimals.
constexpr double kPublishedTre = 6e-5;
// Published to three decimals.
constexpr double kPublishedRepe = 6e-4;

// Energies are in units of beta with alpha as zero. Benzene's levels 2, 1, 1, -1, -1, -2 with 6
// electrons give 2·2 + 4·1 = 8, the figure later tests write as 8.0.
double pi_energy(const SquareMatrix& m, int electrons) {
  return aufbau_energy(descending_eigenvalues(m), electrons);
}

struct TreCase {
  const char* name;
  SquareMatrix matrix;
  int electrons;
  double tre;
};

// Aihara's values; the heterocycles with the parameters of Van-Catledge (N· h 0.51 k 1.02,
// S: h 1.11 k 0.69).
std::vector<TreCase> tre_cases() {
  // The order matters: the test of unbonded parts picks entries by index, 0 benzene, 1
  // naphthalene, 2 azulene, 5 pyridine and 6 thiophene.
  return {
      {"benzene", graph_matrix(6, ring_bonds(6)), 6, 0.2726},
      {"naphthalene", graph_matrix(10, testing::naphthalene_bonds()), 10, 0.3888},
      {"azulene", graph_matrix(10, testing::azulene_bonds()), 10, 0.1511},
      {"pentalene", graph_matrix(8, testing::pentalene_bonds()), 8, -0.2152},
      {"tropylium", graph_matrix(7, ring_bonds(7)), 6, 0.2253},
      {"pyridine",
       graph_matrix(6, {{1, 2, 1.02}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {1, 6, 1.02}}, {{1, 0.51}}),
       6, 0.2685},
      {"thiophene",
       graph_matrix(5, {{1, 2, 0.69}, {2, 3}, {3, 4}, {4, 5}, {1, 5, 0.69}}, {{1, 1.11}}), 6,
       0.1965},
  };
}

TEST(TopologicalResonance, PublishedValues) {
  for (const TreCase& c : tre_cases()) {
    const auto resonance =
        topological_resonance(c.matrix, c.electrons, pi_energy(c.matrix, c.electrons));
    ASSERT_TRUE(resonance) << c.name;
    EXPECT_NEAR(resonance->tre, c.tre, kPublishedTre) << c.name;
  }
}

// The matrix of the molecules side by side, unbonded: a salt, a crystal's asymmetric unit.
SquareMatrix side_by_side(const std::vector<SquareMatrix>& parts) {
  int n = 0;
  for (const SquareMatrix& part : parts)
    n += part.order;
  // The loops below fill just the diagonal blocks, so the elements between two parts keep the
  // constructor's value, which has to be zero for the parts to be unbonded.
  SquareMatrix whole(n);
  int offset = 0;
  for (const SquareMatrix& part : parts) {
    for (int j = 1; j <= part.order; ++j)
      for (int i = 1; i <= part.order; ++i)
        whole(offset + i, offset + j) = part(i, j);
    offset += part.order;
  }
  return whole;
}

TEST(TopologicalResonance, OfUnbondedPartsIsTheSumOfTheirs) {
  // Like parts make the matching polynomial's roots multiple ones, which lose half their digits
  // when found on the whole polynomial.
  constexpr double kSameSum = 1e-12;
  const std::vector<TreCase> cases = tre_cases();
  // The sum relies on the merged levels filling as they do in the separate parts, so no part may
  // have an empty level above another's filled one. The last entry has 20 atoms, 22 electrons and
  // a TRE near 0.1965 + 0.1511 + 0.1965 = 0.5441.
  const std::vector<std::vector<std::size_t>> salts{{0, 0}, {1, 1, 1}, {0, 0, 5, 5}, {6, 2, 6}};
  for (const std::vector<std::size_t>& salt : salts) {
    std::vector<SquareMatrix> parts;
    double tre = 0.0;
    int electrons = 0;
    for (std::size_t i : salt) {
      const TreCase& c = cases[i];
      parts.push_back(c.matrix);
      electrons += c.electrons;
      tre += topological_resonance(c.matrix, c.electrons, pi_energy(c.matrix, c.electrons))->tre;
    }
    const SquareMatrix whole = side_by_side(parts);
    const auto resonance = topological_resonance(whole, electrons, pi_energy(whole, electrons));
    ASSERT_TRUE(resonance);
    EXPECT_NEAR(resonance->tre, tre, kSameSum) << cases[salt[0]].name << " and others";
  }
}

TEST(TopologicalResonance, BenzenePercent) {
  const SquareMatrix m = graph_matrix(6, ring_bonds(6));
  const auto resonance = topological_resonance(m, 6, pi_energy(m, 6));
  ASSERT_TRUE(resonance);
  ASSERT_TRUE(resonance->percent_tre);
  // The percentage is of the reference energy, not the pi energy: 0.2726 / (8 - 0.2726) is 3.528
  // %, while 0.2726 / 8 would give 3.41 %.
  EXPECT_NEAR(*resonance->percent_tre, 3.528, 6e-4);
  // No electrons, no reference energy to take a percentage of.
  const auto empty = topological_resonance(m, 0, 0.0);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->percent_tre);
}

// Without a ring the matching polynomial is the characteristic polynomial, so the reference equals
// the pi energy at any filling. For n = 2 the counts are 2, 1 and 4, the last filling both levels.
TEST(TopologicalResonance, OfAnAcyclicSystemIsZero) {
  for (int n : {2, 5, 12, 30}) {
    for (int electrons : {n, n - 1, n + 2}) {
      const SquareMatrix m = testing::chain_matrix(n);
      const auto resonance = topological_resonance(m, electrons, pi_energy(m, electrons));
      ASSERT_TRUE(resonance);
      EXPECT_NEAR(resonance->tre, 0.0, 1e-10) << n << " atoms, " << electrons << " electrons";
    }
  }
}

TEST(TopologicalResonance, OfTheMobiusRingMatchesItsOwnSpectrum) {
  // A twist leaves the matching polynomial (k^2) as it is: Möbius benzene's TRE is its own
  // pi energy, 4 sqrt(3), less benzene's reference.
  const SquareMatrix plain = graph_matrix(6, ring_bonds(6));
  auto bonds = ring_bonds(6);
  bonds.back().k = -1.0;
  const SquareMatrix twisted = graph_matrix(6, bonds);
  const auto a = topological_resonance(plain, 6, pi_energy(plain, 6));
  const auto b = topological_resonance(twisted, 6, pi_energy(twisted, 6));
  ASSERT_TRUE(a && b);
  // Each bracket is one ring's pi energy less its TRE, near 7.7274 for both. The twisted ring's
  // TRE is therefore about 6.9282 - 7.7274 = -0.7992.
  EXPECT_NEAR((8.0 - a->tre) - (4.0 * std::sqrt(3.0) - b->tre), 0.0, 1e-12);
}

// The arguments are whether the bond is double, then the hydrogens on its two carbons. A single
// bond to a carbon with two hydrogens has no value, since that carbon's one carbon neighbour is
// double-bonded to it.
TEST(HessSchaad, BondEnergiesByHydrogens) {
  EXPECT_EQ(hess_schaad_bond_energy(true, 1, 2), 2.0000);
  EXPECT_EQ(hess_schaad_bond_energy(true, 0, 1), 2.1083);
  EXPECT_EQ(hess_schaad_bond_energy(true, 0, 0), 2.1716);
  EXPECT_EQ(hess_schaad_bond_energy(false, 0, 1), 0.4362);
  EXPECT_EQ(hess_schaad_bond_energy(false, 0, 0), 0.4358);
  EXPECT_FALSE(hess_schaad_bond_energy(false, 2, 1));
}

struct RepeCase {
  const char* name;
  PiSystem system;
  double repe;
};

// The pairs are the double bonds of one structure, each atom in exactly one pair; the last list
// holds the hydrogens per atom. Its zeros are the carbons shared by two rings.
std::vector<RepeCase> repe_cases() {
  using testing::hydrocarbon;
  return {
      {"benzene", hydrocarbon(6, ring_bonds(6), {{1, 2}, {3, 4}, {5, 6}}, {1, 1, 1, 1, 1, 1}),
       0.065},
      {"naphthalene",
       hydrocarbon(10, testing::naphthalene_bonds(), {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}},
                   {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}),
       0.055},
      {"azulene",
       hydrocarbon(10, testing::azulene_bonds(), {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}},
                   {1, 1, 1, 0, 1, 1, 1, 1, 1, 0}),
       0.023},
      {"cyclobutadiene", hydrocarbon(4, ring_bonds(4), {{1, 2}, {3, 4}}, {1, 1, 1, 1}), -0.268},
  };
}

TEST(HessSchaad, PublishedValues) {
  for (const RepeCase& c : repe_cases()) {
    std::string reason;
    const auto repe =
        hess_schaad_repe(c.system, pi_energy(c.system.matrix, c.system.electrons), reason);
    ASSERT_TRUE(repe) << c.name << ": " << reason;
    EXPECT_NEAR(*repe, c.repe, kPublishedRepe) << c.name;
  }
}

TEST(HessSchaad, OnlyForNeutralHydrocarbonsOfAStructure) {
  PiSystem benzene =
      testing::hydrocarbon(6, ring_bonds(6), {{1, 2}, {3, 4}, {5, 6}}, {1, 1, 1, 1, 1, 1});
  std::string reason;
  // Each refused system is a fresh copy of benzene with one field changed, so the refusal can be
  // put down to that field; the final call shows the unchanged copy accepted.
  PiSystem matrix_only = benzene;
  matrix_only.structure = false;
  EXPECT_FALSE(hess_schaad_repe(matrix_only, 8.0, reason));
  PiSystem hetero = benzene;
  hetero.atoms[0].carbon = false;
  EXPECT_FALSE(hess_schaad_repe(hetero, 8.0, reason));
  PiSystem ion = benzene;
  ion.electrons_changed = true;
  EXPECT_FALSE(hess_schaad_repe(ion, 8.0, reason));
  PiSystem substituted = benzene;
  substituted.atoms[0].hydrogens = 0;  // toluene's ring: a methyl outside the pi system
  EXPECT_FALSE(hess_schaad_repe(substituted, 8.0, reason));
  EXPECT_TRUE(hess_schaad_repe(benzene, 8.0, reason));
}

}  // namespace
}  // namespace tavolen
