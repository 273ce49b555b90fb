// Resonance theory on pi graphs: Kekulé counts past 64 bits, Pauling bond orders, Clar
// structures, the work budgets and the systems the theory does not apply to.

#include "analysis/resonance.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "analysis/pi_graphs.h"

namespace tavolen {
namespace {

using testing::hydrocarbon;
using testing::naphthalene_bonds;
using testing::ring_bonds;
using testing::TestBond;

// Bonds name their atoms from 1, so the tests subtract 1 before indexing by atom.
PiSystem carbons(int n, const std::vector<TestBond>& bonds) {
  return hydrocarbon(n, bonds, {}, std::vector<int>(static_cast<std::size_t>(n), 1));
}

// A catacondensed chain of `rings` hexagons, each fused angularly to the one before (a
// fibonacene): F(rings + 2) Kekulé structures.
PiSystem fibonacene(int rings) {
  // `ring` keeps the newest hexagon's atoms in cyclic order. Each further hexagon shares two atoms
  // and brings four atoms and five bonds, which makes 4 * rings + 2 atoms in all.
  std::vector<TestBond> bonds;
  std::array<int, 6> ring{1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i)
    bonds.push_back(
        {ring[static_cast<std::size_t>(i)], ring[static_cast<std::size_t>((i + 1) % 6)]});
  int atoms = 6;
  for (int r = 1; r < rings; ++r) {
    // Fuse on the edge two places on from the one shared with the ring before, turning alike.
    const int a = ring[2];
    const int b = ring[3];
    // The shared edge must come first, at places 0 and 1, so that places 2 and 3 are again an
    // angular edge for the next round. Places 3 and 4 lie opposite the shared edge and would give
    // a straight chain. The second ring is {4, 3, 7, 8, 9, 10}, and the third is fused on 7-8.
    const std::array<int, 6> next{b, a, atoms + 1, atoms + 2, atoms + 3, atoms + 4};
    bonds.push_back({a, atoms + 1});
    bonds.push_back({atoms + 1, atoms + 2});
    bonds.push_back({atoms + 2, atoms + 3});
    bonds.push_back({atoms + 3, atoms + 4});
    bonds.push_back({atoms + 4, b});
    atoms += 4;
    ring = next;
  }
  return carbons(atoms, bonds);
}

BigCount fibonacci(int k) {
  // After i steps a is F(i) and b is F(i + 1), so k = 0 gives 0 and k = 3 gives 2, benzene's
  // count.
  BigCount a = 0;
  BigCount b = 1;
  for (int i = 0; i < k; ++i) {
    const BigCount c = a + b;
    a = b;
    b = c;
  }
  return a;
}

TEST(Resonance, FibonacenesCountPastSixtyFourBits) {
  // 92 rings is the first length past 64 bits: F(93) still fits, F(94) does not.
  for (const int rings : {1, 2, 3, 10, 92, 120}) {
    SCOPED_TRACE(rings);
    const ResonanceTheory theory = resonance_theory(fibonacene(rings));
    ASSERT_TRUE(theory.kekule_structures);
    EXPECT_EQ(*theory.kekule_structures, fibonacci(rings + 2));
  }
  const BigCount past = *resonance_theory(fibonacene(92)).kekule_structures;
  EXPECT_GT(past, BigCount(~std::uint64_t{0}));
  EXPECT_EQ(decimal_text(past), "19740274219868223167");
}

TEST(Resonance, NaphthalenesPaulingBondOrders) {
  // Numbered 1-2-3-4-10-5-6-7-8-9 round the periphery, bridgeheads 9 and 10.
  const PiSystem naphthalene = carbons(10, naphthalene_bonds());
  const ResonanceTheory theory = resonance_theory(naphthalene);
  ASSERT_EQ(theory.pauling.size(), naphthalene.bonds.size());
  // Naphthalene has three Kekulé structures, and an order is the share of them in which the bond
  // is double: 1-2 in two, the other three bonds in one each.
  const struct {
    int a, b;
    double order;
  } expected[] = {{1, 2, 2.0 / 3}, {2, 3, 1.0 / 3}, {1, 9, 1.0 / 3}, {9, 10, 1.0 / 3}};
  for (const auto& row : expected) {
    for (std::size_t i = 0; i < naphthalene.bonds.size(); ++i) {
      const SystemBond& bond = naphthalene.bonds[i];
      // Rows match only in the order in which the bond stores its atoms, so a new row has to name
      // them that way round.
      if (bond.a == row.a && bond.b == row.b) {
        EXPECT_NEAR(theory.pauling[i], row.order, 1e-15) << row.a << "-" << row.b;
      }
    }
  }
}

TEST(Resonance, EachAtomIsInOneDoubleBondOfEveryKekuleStructure) {
  for (const PiSystem& system : {carbons(10, naphthalene_bonds()), fibonacene(30)}) {
    const ResonanceTheory theory = resonance_theory(system);
    std::vector<double> sums(system.atoms.size(), 0.0);
    for (std::size_t i = 0; i < system.bonds.size(); ++i) {
      // pauling runs parallel to bonds, and each order counts for both ends. Every structure pairs
      // an atom with exactly one neighbour, so an atom's orders add up to 1.
      sums[static_cast<std::size_t>(system.bonds[i].a) - 1] += theory.pauling[i];
      sums[static_cast<std::size_t>(system.bonds[i].b) - 1] += theory.pauling[i];
    }
    for (const double sum : sums)
      EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

TEST(Resonance, ClarStructureCoversEveryAtomOnce) {
  const PiSystem chain = fibonacene(7);  // angular chains alternate sextets: 4 of 7
  const ResonanceTheory theory = resonance_theory(chain);
  ASSERT_TRUE(theory.clar);
  EXPECT_EQ(theory.clar->number, 4);
  // Sextets and double bonds must not overlap or leave an atom out: of the 30 atoms, four sextets
  // take 24 and three double bonds the other 6.
  std::vector<int> covered(chain.atoms.size(), 0);
  for (const std::vector<int>& ring : theory.clar->sextets)
    for (const int atom : ring)
      ++covered[static_cast<std::size_t>(atom) - 1];
  for (const auto& [a, b] : theory.clar->doubles) {
    ++covered[static_cast<std::size_t>(a) - 1];
    ++covered[static_cast<std::size_t>(b) - 1];
  }
  for (const int count : covered)
    EXPECT_EQ(count, 1);
}

TEST(Resonance, OddAndNonKekuleSystemsHaveNone) {
  const ResonanceTheory allyl = resonance_theory(carbons(3, {{1, 2}, {2, 3}}));
  ASSERT_TRUE(allyl.kekule_structures);
  // Zero is a known count and therefore present; a null count is what exceeding the budget gives.
  // With no structure to average over, there are no bond orders.
  EXPECT_EQ(*allyl.kekule_structures, 0);
  EXPECT_TRUE(allyl.pauling.empty());
  EXPECT_FALSE(allyl.clar);
  // Benzene's two Kekulé structures, cyclobutadiene's two, and one sextet only in benzene.
  const ResonanceTheory benzene = resonance_theory(carbons(6, ring_bonds(6)));
  EXPECT_EQ(*benzene.kekule_structures, 2);
  EXPECT_EQ(benzene.clar->number, 1);
  const ResonanceTheory cyclobutadiene = resonance_theory(carbons(4, ring_bonds(4)));
  EXPECT_EQ(*cyclobutadiene.kekule_structures, 2);
  // The Clar structure exists here too, with no sextet, because the ring has four atoms.
  EXPECT_EQ(cyclobutadiene.clar->number, 0);
}

TEST(Resonance, PastTheBudgetTheCountIsLeftOutWithAWarning) {
  // The first budget limits the Kekulé count, the second the Clar search. When the count is given
  // up, the bond orders and the Clar structure go with it, under a single warning.
  const ResonanceTheory theory = resonance_theory(fibonacene(40), 100, 100);
  EXPECT_FALSE(theory.kekule_structures);
  EXPECT_TRUE(theory.pauling.empty());
  EXPECT_FALSE(theory.clar);
  ASSERT_EQ(theory.warnings.size(), 1u);
  EXPECT_NE(theory.warnings[0].english().find("more than 100 states"), std::string::npos);
  // With only the Clar budget small, the count survives and the one warning concerns the Clar
  // structure.
  const ResonanceTheory clar_past = resonance_theory(fibonacene(40), kKekuleStates, 100);
  EXPECT_TRUE(clar_past.kekule_structures);
  EXPECT_FALSE(clar_past.clar);
  ASSERT_EQ(clar_past.warnings.size(), 1u);
  EXPECT_NE(clar_past.warnings[0].english().find("Clar structure not found"), std::string::npos);
}

TEST(Resonance, OnlyStructuresWhoseEveryAtomGivesOneElectron) {
  // Each refused system starts from a plain ring and has one thing changed. An empty refusal means
  // that the theory applies, as the unchanged six-ring confirms at the end.
  PiSystem pyrrole = carbons(5, ring_bonds(5));
  pyrrole.atoms[0] = {false, 1, 2, 2, 0};
  EXPECT_EQ(resonance_refusal(pyrrole).english(), "pi atom 1 gives 2 electrons, not one");
  PiSystem charged = carbons(6, ring_bonds(6));
  charged.electrons_changed = true;
  EXPECT_FALSE(resonance_refusal(charged).empty());
  PiSystem matrix = carbons(6, ring_bonds(6));
  matrix.structure = false;
  EXPECT_FALSE(resonance_refusal(matrix).empty());
  EXPECT_TRUE(resonance_refusal(carbons(6, ring_bonds(6))).empty());
}

}  // namespace
}  // namespace tavolen
