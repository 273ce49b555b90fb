/*
 * Checks the bond orders, free valences and self-polarizabilities from calculate against closed
 * forms for small Hückel matrices. Each test builds a matrix, passes it with an electron count to
 * indices_of, and reads the results from the returned Indices. The later cases cover a negative
 * matrix entry and degenerate levels that are only partly filled.
 */
#include "huckel/indices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "huckel/calculate.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::chain_matrix;

// Agreement with closed forms after a double-precision decomposition.
constexpr double kTolerance = 1e-12;

// Matrices count atoms from 1 and vectors from 0, so atom i has free_valence[i - 1]. The diagonal
// of bond_order holds the electron densities.
struct Indices {
  SquareMatrix h;
  LevelTable table;
  std::int32_t homo = 0, lumo = 0;
  SquareMatrix bond_order;
  std::vector<double> free_valence, self_polarizability;
};

Indices indices_of(const SquareMatrix& h, std::int32_t electrons) {
  HuckelResults r = calculate(h, electrons);
  // The values are matched to the fields of Indices by position, so both lists must keep the same
  // order.
  return {h,
          std::move(r.Levels),
          r.Homo,
          r.Lumo,
          std::move(r.BondOrder),
          std::move(r.FreeValence),
          std::move(r.SelfPolarizability)};
}

TEST(Indices, Ethylene) {
  const Indices x = indices_of(chain_matrix(2), 2);
  EXPECT_NEAR(x.bond_order(1, 1), 1.0, kTolerance);
  EXPECT_NEAR(x.bond_order(1, 2), 1.0, kTolerance);
  EXPECT_NEAR(x.free_valence[0], std::sqrt(3.0) - 1.0, kTolerance);
  // One occupied-empty pair, with squared coefficients of 0.5 and levels 1 and -1: 4 * 0.5 * 0.5 /
  // (-1 - 1) = -0.5.
  EXPECT_NEAR(x.self_polarizability[0], -0.5, kTolerance);
  EXPECT_NEAR(x.self_polarizability[1], -0.5, kTolerance);
}

TEST(Indices, ButadieneClampsTheAntibondingOneFourPair) {
  const Indices x = indices_of(chain_matrix(4), 4);
  EXPECT_NEAR(x.bond_order(1, 2), 0.8944271909999159, kTolerance);
  EXPECT_NEAR(x.bond_order(3, 4), 0.8944271909999159, kTolerance);
  EXPECT_NEAR(x.bond_order(2, 3), 0.4472135954999579, kTolerance);
  // This bond order vanishes only up to rounding, so it gets a tolerance, while the clamped 1-4
  // value below is exactly zero.
  EXPECT_NEAR(x.bond_order(1, 3), 0.0, kTolerance);
  EXPECT_EQ(x.bond_order(1, 4), 0.0);  // about -0.447, raised to zero
  EXPECT_NEAR(x.free_valence[0], std::sqrt(3.0) - 0.8944271909999159, kTolerance);
  EXPECT_NEAR(x.free_valence[1], std::sqrt(3.0) - 0.8944271909999159 - 0.4472135954999579,
              kTolerance);
}

TEST(Indices, BenzeneIsTheSameOnEveryAtom) {
  const Indices x = indices_of(chain_matrix(6, true), 6);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(x.bond_order(i, i), 1.0, kTolerance);
    // i % 6 + 1 is the next atom round the ring, with 6 followed by 1.
    EXPECT_NEAR(x.bond_order(i, i % 6 + 1), 2.0 / 3.0, kTolerance);
    EXPECT_NEAR(x.free_valence[i - 1], std::sqrt(3.0) - 4.0 / 3.0, kTolerance);
    EXPECT_NEAR(x.self_polarizability[i - 1], -0.39814814814814814, 1e-9);
  }
  // The sum for atoms opposite each other is (1 - 2) / 3 = -1/3, which is raised to zero.
  EXPECT_EQ(x.bond_order(1, 4), 0.0);
}

TEST(Indices, BondOrdersAreSymmetricAndDensitiesSumToTheElectrons) {
  const Indices x = indices_of(chain_matrix(7), 7);
  double electrons = 0.0;
  for (int i = 1; i <= 7; ++i) {
    // The orbitals are normalised, so the densities add up to the occupations, including the
    // single electron in the middle orbital.
    electrons += x.bond_order(i, i);
    for (int j = 1; j <= 7; ++j)
      EXPECT_EQ(x.bond_order(i, j), x.bond_order(j, i));
  }
  EXPECT_NEAR(electrons, 7.0, kTolerance);
}

TEST(Indices, OnlyPositiveMatrixEntriesAreBonds) {
  // A triangle whose 2-3 entry is negative: 2 and 3 share a positive bond order but no bond.
  SquareMatrix h(3);
  h(1, 2) = h(2, 1) = h(1, 3) = h(3, 1) = 1.0;
  h(2, 3) = h(3, 2) = -0.5;
  const Indices x = indices_of(h, 2);
  // Without a clearly positive 2-3 bond order, the free valences below could not show that this
  // pair is left out.
  ASSERT_GT(x.bond_order(2, 3), 0.1);
  EXPECT_NEAR(x.free_valence[0], kFreeValenceMax - x.bond_order(1, 2) - x.bond_order(1, 3),
              kTolerance);
  EXPECT_NEAR(x.free_valence[1], kFreeValenceMax - x.bond_order(1, 2), kTolerance);
  EXPECT_NEAR(x.free_valence[2], kFreeValenceMax - x.bond_order(1, 3), kTolerance);
}

TEST(Indices, PartlyFilledOrbitalsCountInDensitiesAndBondOrders) {
  // Benzene anion: the seventh electron is shared by the empty pair, half on each orbital.
  const Indices x = indices_of(chain_matrix(6, true), 7);
  double electrons = 0.0;
  for (int i = 1; i <= 6; ++i) {
    electrons += x.bond_order(i, i);
    // Over the empty pair, the products of neighbouring coefficients sum to -1/6; half an electron
    // in each orbital makes that -1/12.
    EXPECT_NEAR(x.bond_order(i, i % 6 + 1), 2.0 / 3.0 - 1.0 / 12.0, kTolerance);
  }
  EXPECT_NEAR(electrons, 7.0, kTolerance);
}

TEST(Indices, PartlyFilledLevelCountsFullyInSelfPolarizability) {
  // Benzene cation: the half-filled pair enters the bond orders with 1.5 electrons each, but
  // every occupied-empty pair weighs 4 whatever its electrons, as in neutral benzene.
  const Indices cation = indices_of(chain_matrix(6, true), 5);
  const Indices neutral = indices_of(chain_matrix(6, true), 6);
  double electrons = 0.0;
  for (int i = 1; i <= 6; ++i) {
    electrons += cation.bond_order(i, i);
    // The lowest orbital gives 2 * 1/6 = 1/3 and the pair 1.5 * 1/6 = 1/4, together 7/12.
    EXPECT_NEAR(cation.bond_order(i, i % 6 + 1), 7.0 / 12.0, 1e-12);
    EXPECT_NEAR(cation.self_polarizability[i - 1], neutral.self_polarizability[i - 1], 1e-12);
  }
  EXPECT_NEAR(electrons, 5.0, kTolerance);
}

}  // namespace
}  // namespace tavolen
