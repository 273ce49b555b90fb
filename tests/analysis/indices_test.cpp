#include "analysis/indices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/filling.h"
#include "analysis/omega.h"
#include "analysis/pi_graphs.h"
#include "huckel/calculate.h"
#include "support/graphs.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::graph_matrix;
using testing::ring_bonds;

// Whatever atom_atom held is discarded: it is resized to the order of m before refine_results
// writes the atom-atom polarizabilities into it and updates the results in place.
HuckelResults refined(const SquareMatrix& m, int electrons, SquareMatrix& atom_atom) {
  HuckelResults results = calculate(m, electrons);
  atom_atom = SquareMatrix(m.order);
  refine_results(m, results, atom_atom, nullptr);
  return results;
}

TEST(CoulsonMatrix, ButadieneKeepsItsNegativeElement) {
  SquareMatrix atom_atom;
  const HuckelResults results = refined(testing::chain_matrix(4), 4, atom_atom);
  // Atoms 1 and 4 are not bonded, yet the element is kept with its sign: 2 (0.3717² - 0.6015²) =
  // -0.447 from the two filled levels.
  EXPECT_NEAR(results.BondOrder(1, 4), -0.447, 5e-4);
  EXPECT_NEAR(results.BondOrder(1, 2), 0.894, 5e-4);
}

TEST(CoulsonMatrix, ProductMatchesTheSums) {
  const SquareMatrix m = testing::graphene_flake(2);
  const HuckelResults results = calculate(m, m.order);
  const std::vector<double> occupations = exact_occupations(results.Levels, m.order);
  const SquareMatrix sums = coulson_matrix(results, occupations, nullptr);
  const SquareMatrix product = coulson_matrix(results, occupations, &reference_linear_algebra());
  for (std::size_t i = 0; i < sums.values.size(); ++i)
    EXPECT_NEAR(sums.values[i], product.values[i], 1e-13);
}

TEST(Occupations, DoublePrecisionSumsToTheElectrons) {
  // C60 with 64 electrons: four in the threefold LUMO of the neutral molecule.
  const SquareMatrix m = testing::c60_matrix();
  HuckelResults results = calculate(m, 64);
  SquareMatrix none;
  refine_results(m, results, none, nullptr);
  double sum = 0.0;
  bool third = false;
  for (int k = 1; k <= 60; ++k) {
    const double occupation = results.Levels.entries[static_cast<std::size_t>(k)].Occupation;
    sum += occupation;
    // The comparison is exact on purpose: 4 electrons over 3 equal levels must give the double
    // nearest 4/3, and a value rounded to fewer digits would not match.
    third = third || occupation == 4.0 / 3.0;
  }
  EXPECT_TRUE(third);
  EXPECT_NEAR(sum, 64.0, 1e-12);
}

// -d q_r / d h_s by central differences, the densities of levels spread evenly.
double finite_difference(const SquareMatrix& m, int electrons, int r, int s, double step) {
  SquareMatrix up = m;
  SquareMatrix down = m;
  up(s, s) += step;
  down(s, s) -= step;
  // Densities are indexed from 0 while r and s count from 1 like the matrix.
  const double q_up = pi_densities(up, electrons)[static_cast<std::size_t>(r) - 1];
  const double q_down = pi_densities(down, electrons)[static_cast<std::size_t>(r) - 1];
  return -(q_up - q_down) / (2.0 * step);
}

// The step is set per case because shifting one atom can split equal levels. Benzene's seventh
// electron sits in such a pair, so its shift is 1e-8 to keep the two as good as equal; the other
// cases use 1e-5.
struct OpenShellCase {
  const char* name;
  SquareMatrix matrix;
  int electrons;
  double step;
};

TEST(Polarizability, OpenShellsAgreeWithFiniteDifferences) {
  const std::vector<OpenShellCase> cases{
      {"fulvene, 7 electrons", graph_matrix(6, testing::fulvene_bonds()), 7, 1e-5},
      {"allyl radical", testing::chain_matrix(3), 3, 1e-5},
      {"pyridine-like radical anion", graph_matrix(6, ring_bonds(6), {{1, 0.5}}), 7, 1e-5},
      {"benzene radical anion", graph_matrix(6, ring_bonds(6)), 7, 1e-8},
      {"closed-shell naphthalene", graph_matrix(10, testing::naphthalene_bonds()), 10, 1e-5},
  };
  for (const OpenShellCase& c : cases) {
    SquareMatrix replaced;
    const HuckelResults results = refined(c.matrix, c.electrons, replaced);
    const SquareMatrix pi = general_polarizabilities(
        results, exact_occupations(results.Levels, c.matrix.order), nullptr);
    for (int r = 1; r <= c.matrix.order; ++r) {
      // The value stored by refine_results has to match the diagonal of the full matrix, which is
      // computed separately here.
      EXPECT_NEAR(results.SelfPolarizability[static_cast<std::size_t>(r) - 1], pi(r, r), 1e-12);
      for (int s = 1; s <= c.matrix.order; ++s)
        EXPECT_NEAR(pi(r, s), finite_difference(c.matrix, c.electrons, r, s, c.step), 2e-6)
            << c.name << " pi(" << r << ", " << s << ")";
    }
  }
}

TEST(Polarizability, ProductsMatchTheSumsForAnOpenShell) {
  // A flake of 15 atoms with as many electrons: a partly filled level between the others.
  const SquareMatrix m = testing::graphene_flake(2);
  const HuckelResults results = calculate(m, m.order);
  const std::vector<double> occupations = exact_occupations(results.Levels, m.order);
  // Guards the test's purpose: with closed shells alone, the terms for a partly filled level would
  // go unchecked.
  ASSERT_TRUE(partly_occupied(occupations));
  const SquareMatrix sums = general_polarizabilities(results, occupations, nullptr);
  const SquareMatrix products =
      general_polarizabilities(results, occupations, &reference_linear_algebra());
  for (std::size_t i = 0; i < sums.values.size(); ++i)
    EXPECT_NEAR(sums.values[i], products.values[i], 1e-11);
}

// The tolerance of the factorised sums is 1e-12 of the largest self-polarizability: a level
// close to the partly filled one makes them thousands.
double largest_diagonal(const SquareMatrix& pi) {
  double largest = 1.0;
  for (int r = 1; r <= pi.order; ++r)
    largest = std::max(largest, std::fabs(pi(r, r)));
  return largest;
}

struct DiagonalCase {
  const char* name;
  SquareMatrix matrix;
  int electrons;
};

// The diagonal alone against the whole matrix's, summed pair by pair: flakes whose zero modes
// make up the partly filled level, with electrons to spare and missing, and degenerate levels
// partly filled at the top and inside the occupied ones.
TEST(Polarizability, DiagonalAloneMatchesTheWholeMatrix) {
  // The flakes' zero modes: one orbital for 2 and 6 rings, a pair for 10.
  std::vector<DiagonalCase> cases;
  for (const auto& [rings, extras] : std::vector<std::pair<int, std::vector<int>>>{
           {2, {-2, 0, 2}}, {6, {-2, 0, 2}}, {10, {-2, 0}}}) {
    const SquareMatrix flake = testing::graphene_flake(rings);
    for (const int extra : extras)
      cases.push_back({"graphene flake", flake, flake.order + extra});
  }
  cases.push_back({"benzene cation", testing::chain_matrix(6, true), 5});
  cases.push_back({"C60 with 64 electrons", testing::c60_matrix(), 64});
  cases.push_back({"C60 with 4 electrons", testing::c60_matrix(), 4});
  for (const DiagonalCase& c : cases) {
    const HuckelResults results = calculate(c.matrix, c.electrons);
    const std::vector<double> occupations = exact_occupations(results.Levels, c.matrix.order);
    ASSERT_TRUE(partly_occupied(occupations)) << c.name << ", " << c.electrons;
    const SquareMatrix whole = general_polarizabilities(results, occupations, nullptr);
    const std::vector<double> diagonal =
        general_self_polarizabilities(results, occupations, reference_linear_algebra());
    ASSERT_EQ(diagonal.size(), static_cast<std::size_t>(c.matrix.order));
    const double largest = largest_diagonal(whole);
    for (int r = 1; r <= c.matrix.order; ++r)
      EXPECT_NEAR(diagonal[static_cast<std::size_t>(r) - 1], whole(r, r), 1e-12 * largest)
          << c.name << " of " << c.matrix.order << " atoms, " << c.electrons << " electrons, atom "
          << r;
  }
}

TEST(Polarizability, LargeOpenShellRefinedWithoutTheMatrix) {
  // Past the classic capacity with no atom-atom matrix asked for: the same diagonal, from the
  // large calculation's Coulson bond orders and free valences, which are the ones of the sums.
  for (const auto& [rings, twisted] : {std::pair{6, false}, {10, false}, {6, true}}) {
    SquareMatrix m = testing::graphene_flake(rings);
    if (twisted) m(1, 2) = m(2, 1) = -1.0;  // a Möbius-like bond, counted by its sign
    CalculationOptions options;
    options.bond_orders = BondOrderForm::kCoulson;
    HuckelResults fast = calculate(m, m.order, options);
    SquareMatrix none;
    refine_results(m, fast, none, &reference_linear_algebra(), BondOrderForm::kCoulson);
    HuckelResults classic = calculate(m, m.order);
    SquareMatrix whole(m.order);
    refine_results(m, classic, whole, &reference_linear_algebra());
    ASSERT_TRUE(partly_occupied(exact_occupations(classic.Levels, m.order)));
    const double largest = largest_diagonal(whole);
    for (int r = 1; r <= m.order; ++r) {
      const auto i = static_cast<std::size_t>(r) - 1;
      EXPECT_NEAR(fast.SelfPolarizability[i], whole(r, r), 1e-12 * largest)
          << rings << " rings, " << r;
      EXPECT_NEAR(fast.FreeValence[i], classic.FreeValence[i], 1e-13) << rings << " rings, " << r;
      for (int s = 1; s <= m.order; ++s)
        EXPECT_NEAR(fast.BondOrder(r, s), classic.BondOrder(r, s), 1e-13);
    }
  }
}

TEST(Polarizability, FulveneWithSevenElectrons) {
  SquareMatrix pi;
  const HuckelResults results = refined(graph_matrix(6, testing::fulvene_bonds()), 7, pi);
  EXPECT_NEAR(results.SelfPolarizability[0], -0.394, 5e-4);
  EXPECT_EQ(pi(1, 1), results.SelfPolarizability[0]);  // the atom-atom matrix replaced too
}

TEST(FreeValence, IsTheMaximumLessTheBondOrders) {
  SquareMatrix none;
  const HuckelResults results = refined(testing::chain_matrix(4), 4, none);
  // Atom 1 of the chain has one neighbour, so a single bond order is subtracted: 1.732 - 0.894 =
  // 0.838.
  EXPECT_NEAR(results.FreeValence[0], std::sqrt(3.0) - results.BondOrder(1, 2), 1e-15);
}

}  // namespace
}  // namespace tavolen
