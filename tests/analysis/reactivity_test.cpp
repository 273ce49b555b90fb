/*
 * Checks localization energies, superdelocalizabilities, spin densities and frontier densities
 * against values that can be worked out by hand for small chains and rings. The localization
 * energies are computed from the bare matrix, the electron count and the pi energy of the whole
 * system; the other indices read the levels and orbitals of a HuckelResults that calculated() has
 * prepared. Result arrays are indexed from 0, while order_of_attack() and the orbital numbers
 * count from 1. An index without a value comes back as a null optional or, from
 * frontier_density(), as an empty vector.
 */
#include "analysis/reactivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "analysis/filling.h"
#include "analysis/indices.h"
#include "analysis/pi_graphs.h"
#include "huckel/calculate.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::graph_matrix;
using testing::ring_bonds;

// For values known in closed form. Figures quoted to three decimals are compared to 5e-4 instead,
// half a unit of their last digit.
constexpr double kTight = 1e-10;

// The calculation as the calc path refines it: occupations in double precision.
HuckelResults calculated(const SquareMatrix& m, int electrons) {
  // The order matters: refine_results() works on what calculate() has filled in, and the tests
  // compare the refined numbers to kTight.
  HuckelResults results = calculate(m, electrons);
  SquareMatrix none;
  refine_results(m, results, none, nullptr);
  return results;
}

TEST(Localization, BenzeneIsWhelands2536ForEveryKind) {
  const SquareMatrix m = graph_matrix(6, ring_bonds(6));
  // Benzene's levels 2, 1, 1 are full, so E_pi = 2(2 + 1 + 1) = 8. Without one atom a five-atom
  // chain is left, with levels sqrt 3, 1, 0, -1, -sqrt 3; four electrons give 2 sqrt 3 + 2. The
  // fifth and sixth enter the level at 0 and add nothing, hence one value, 2.536, for all three
  // kinds.
  const LocalizationEnergies l = localization_energies(m, 6, 8.0);
  for (int r = 0; r < 6; ++r) {
    for (const auto* kind : {&l.electrophilic, &l.radical, &l.nucleophilic}) {
      ASSERT_TRUE((*kind)[static_cast<std::size_t>(r)]);
      EXPECT_NEAR(*(*kind)[static_cast<std::size_t>(r)], 8.0 - 2.0 - 2.0 * std::sqrt(3.0), kTight);
    }
  }
  EXPECT_NEAR(*l.electrophilic[0], 2.536, 5e-4);
}

TEST(Localization, PairingTheoremMakesTheThreeKindsEqualInAlternants) {
  // Taking one atom from an even alternant leaves an odd one, which has a level at x = 0. The
  // residues with N - 2, N - 1 and N electrons differ only in how full that level is, so their
  // energies agree. In the four-ring the residue is allyl: 4 - 2 sqrt 2 for each kind.
  const std::vector<SquareMatrix> alternants{graph_matrix(10, testing::naphthalene_bonds()),
                                             testing::chain_matrix(6),
                                             graph_matrix(4, ring_bonds(4))};
  for (const SquareMatrix& m : alternants) {
    const int n = m.order;
    const LocalizationEnergies l = localization_energies(m, n, calculated(m, n).PiEnergyBeta);
    for (std::size_t r = 0; r < static_cast<std::size_t>(n); ++r) {
      EXPECT_NEAR(*l.electrophilic[r], *l.radical[r], kTight) << n << " atoms, atom " << r + 1;
      EXPECT_NEAR(*l.nucleophilic[r], *l.radical[r], kTight) << n << " atoms, atom " << r + 1;
    }
  }
}

TEST(Localization, NaphthaleneAttacksAlphaFirst) {
  const SquareMatrix m = graph_matrix(10, testing::naphthalene_bonds());
  const LocalizationEnergies l = localization_energies(m, 10, calculated(m, 10).PiEnergyBeta);
  // Symmetry-equivalent atoms must share one group, and the groups run from the lowest energy, the
  // easiest attack, upwards.
  const std::vector<std::vector<int>> order = order_of_attack(l.electrophilic);
  ASSERT_EQ(order.size(), 3U);
  EXPECT_EQ(order[0], (std::vector<int>{1, 4, 5, 8}));
  EXPECT_EQ(order[1], (std::vector<int>{2, 3, 6, 7}));
  EXPECT_EQ(order[2], (std::vector<int>{9, 10}));
  EXPECT_NEAR(*l.electrophilic[0], 2.299, 5e-4);  // Wheland's alpha value
}

TEST(Localization, NullWhereTheResidueCannotHoldTheElectrons) {
  // Ethylene's dianion: the one-atom residue holds at most two electrons.
  const SquareMatrix m = testing::chain_matrix(2);
  // The residue would hold 2, 3 and 4 electrons for the three kinds, and only the first fits. E_pi
  // is 0 because both levels, +1 and -1, are full.
  const LocalizationEnergies l = localization_energies(m, 4, 0.0);
  EXPECT_TRUE(l.electrophilic[0]);
  EXPECT_FALSE(l.radical[0]);
  EXPECT_FALSE(l.nucleophilic[0]);
  // Two electrons on a single atom: no residue at all for the nucleophile, none for N - 2 < 0.
  const LocalizationEnergies one = localization_energies(testing::chain_matrix(1), 1, 0.0);
  EXPECT_FALSE(one.electrophilic[0]);
  EXPECT_TRUE(one.nucleophilic[0] == std::nullopt);
}

// Open shells: the residue of the allyl radical's end atom is ethylene (x = +-1), of its middle
// atom two lone atoms (x = 0); E_pi = 2 sqrt 2. The residue holds 1, 2 or 3 electrons for the
// electrophile, the radical and the nucleophile, so it needs both its levels.
TEST(Localization, AllylRadicalAgainstItsResidues) {
  const SquareMatrix m = testing::chain_matrix(3);
  const double e_pi = 2.0 * std::sqrt(2.0);
  const LocalizationEnergies l = localization_energies(m, 3, e_pi);
  struct Expected {
    std::size_t atom;
    double electrophilic, radical, nucleophilic;
  };
  // With 1, 2 and 3 electrons ethylene has the energies 1, 2 and 2 - 1 = 1, which are subtracted
  // for atom 0. The lone atoms left by atom 1 contribute 0 however they are filled.
  for (const Expected& e :
       {Expected{0, e_pi - 1.0, e_pi - 2.0, e_pi - 1.0}, Expected{1, e_pi, e_pi, e_pi}}) {
    SCOPED_TRACE(e.atom + 1);
    ASSERT_TRUE(l.electrophilic[e.atom] && l.radical[e.atom] && l.nucleophilic[e.atom]);
    EXPECT_NEAR(*l.electrophilic[e.atom], e.electrophilic, kTight);
    EXPECT_NEAR(*l.radical[e.atom], e.radical, kTight);
    EXPECT_NEAR(*l.nucleophilic[e.atom], e.nucleophilic, kTight);
  }
}

TEST(Superdelocalizability, EthyleneClosedForm) {
  // c^2 = 1/2 in both orbitals, x = +-1: S(E) sums n_j c^2 / x over the occupied orbitals,
  // S(N) sums (2 - n_j) c^2 / -x over those not full.
  struct Case {
    int electrons;
    double electrophilic, nucleophilic;
  };
  // With one electron the half-filled orbital counts in both sums: S(E) = 1 * 0.5 / 1 = 0.5, and
  // S(N) = 1 * 0.5 / -1 + 2 * 0.5 / 1 = 0.5.
  for (const Case& c : {Case{2, 1.0, 1.0}, Case{1, 0.5, 0.5}}) {
    SCOPED_TRACE(c.electrons);
    const HuckelResults results = calculated(testing::chain_matrix(2), c.electrons);
    // The 2 follows the length of the chain, not c.electrons: it is the same in the one-electron
    // case.
    const auto s = superdelocalizabilities(results, exact_occupations(results.Levels, 2));
    ASSERT_TRUE(s);
    for (std::size_t r = 0; r < 2; ++r) {
      EXPECT_NEAR(s->electrophilic[r], c.electrophilic, kTight);
      EXPECT_NEAR(s->nucleophilic[r], c.nucleophilic, kTight);
      EXPECT_NEAR(s->radical[r], 0.5 * (c.electrophilic + c.nucleophilic), kTight);
    }
  }
}

// Both sums divide by x, so allyl's level at 0 leaves them without a value. Butadiene's levels,
// +-1.618 and +-0.618, keep clear of it.
TEST(Superdelocalizability, NullWithANonbondingOrbital) {
  const HuckelResults allyl = calculated(testing::chain_matrix(3), 3);
  EXPECT_FALSE(superdelocalizabilities(allyl, exact_occupations(allyl.Levels, 3)));
  const HuckelResults butadiene = calculated(testing::chain_matrix(4), 4);
  EXPECT_TRUE(superdelocalizabilities(butadiene, exact_occupations(butadiene.Levels, 4)));
}

TEST(SpinDensity, AllylRadicalHalfZeroHalf) {
  // The unpaired electron sits in the nonbonding orbital (1, 0, -1) / sqrt 2, whose squares are
  // the expected densities.
  const std::vector<double> rho = spin_densities(calculated(testing::chain_matrix(3), 3));
  EXPECT_NEAR(rho[0], 0.5, kTight);
  EXPECT_NEAR(rho[1], 0.0, kTight);
  EXPECT_NEAR(rho[2], 0.5, kTight);
}

TEST(SpinDensity, SumsToTheUnpairedElectrons) {
  struct Case {
    SquareMatrix m;
    int electrons;
    int unpaired;
  };
  // The count depends on degenerate pairs: benzene's eighth electron joins the seventh in a pair
  // of equal levels and both stay unpaired, whereas five electrons in a ring of five put three
  // into such a pair and leave one.
  const std::vector<Case> cases{
      {graph_matrix(6, ring_bonds(6)), 6, 0}, {graph_matrix(6, ring_bonds(6)), 7, 1},
      {graph_matrix(6, ring_bonds(6)), 8, 2}, {graph_matrix(4, ring_bonds(4)), 4, 2},
      {graph_matrix(5, ring_bonds(5)), 5, 1}, {graph_matrix(7, ring_bonds(7)), 7, 1},
      {graph_matrix(6, ring_bonds(6)), 5, 1}, {testing::chain_matrix(5), 5, 1},
  };
  for (const Case& c : cases) {
    const std::vector<double> rho = spin_densities(calculated(c.m, c.electrons));
    EXPECT_NEAR(std::accumulate(rho.begin(), rho.end(), 0.0), c.unpaired, kTight)
        << c.m.order << " atoms, " << c.electrons << " electrons";
  }
}

TEST(SpinDensity, OpenShellsAndTheirSomo) {
  const HuckelResults cyclobutadiene = calculated(graph_matrix(4, ring_bonds(4)), 4);
  EXPECT_TRUE(open_shell(cyclobutadiene));
  // The first orbital of the half-filled pair is reported, counted from 1; 0 means that there is
  // none.
  EXPECT_EQ(singly_occupied_orbital(cyclobutadiene), 2);
  const HuckelResults anion = calculated(graph_matrix(6, ring_bonds(6)), 7);
  EXPECT_TRUE(open_shell(anion));
  EXPECT_EQ(singly_occupied_orbital(anion), 4);
  const HuckelResults benzene = calculated(graph_matrix(6, ring_bonds(6)), 6);
  EXPECT_FALSE(open_shell(benzene));
  EXPECT_EQ(singly_occupied_orbital(benzene), 0);
  const HuckelResults allyl = calculated(testing::chain_matrix(3), 3);
  // An unpaired electron alone does not make an open shell here: allyl's sits in a nondegenerate
  // level, while the systems above that count as open have a partly filled degenerate one.
  EXPECT_FALSE(open_shell(allyl));
  EXPECT_EQ(singly_occupied_orbital(allyl), 2);
}

TEST(FrontierDensity, BenzeneIsAThirdOnEveryAtomWhateverTheBasis) {
  const HuckelResults benzene = calculated(graph_matrix(6, ring_bonds(6)), 6);
  // Both levels are degenerate pairs, and the solver may return any mixture of the two orbitals.
  // One orbital alone could give 1/3 on an atom and 1/12 on the next; the other then gives 0 and
  // 1/4, so only the pair's sum is fixed.
  for (int k : {benzene.Homo, benzene.Lumo}) {
    const std::vector<double> f = frontier_density(benzene, k);
    ASSERT_EQ(f.size(), 6U);
    for (double value : f)
      EXPECT_NEAR(value, 1.0 / 3.0, kTight);
  }
  EXPECT_TRUE(frontier_density(benzene, 7).empty());
}

}  // namespace
}  // namespace tavolen
