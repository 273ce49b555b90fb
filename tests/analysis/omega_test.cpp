#include "analysis/omega.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/pi_graphs.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::graph_matrix;
using testing::ring_bonds;

TEST(Omega, AnAlternantHydrocarbonIsAlreadySelfConsistent) {
  // Every density is 1 = Z: h stays 0, no step is taken.
  const OmegaRun run =
      omega_technique(graph_matrix(6, ring_bonds(6)), 6, std::vector<int>(6, 1), kDefaultOmega);
  EXPECT_TRUE(run.converged);
  EXPECT_EQ(run.iterations, 0);
  for (int r = 1; r <= 6; ++r)
    EXPECT_NEAR(run.matrix(r, r), 0.0, 1e-12);
}

TEST(Omega, ConvergedMatrixIsItsOwnFixedPoint) {
  // Fulvene, pyridine, the allyl cation and azulene-like rings: h = h0 + w (Z - q(h)).
  struct Case {
    SquareMatrix m;
    int electrons;
    std::vector<int> z;
  };
  const std::vector<Case> cases{
      {graph_matrix(6, testing::fulvene_bonds()), 6, std::vector<int>(6, 1)},
      {graph_matrix(6, ring_bonds(6), {{1, 0.5}}), 6, std::vector<int>(6, 1)},
      {testing::chain_matrix(3), 2, std::vector<int>(3, 1)},
      // The allyl anion: every change is negative or zero, so the size of a step is its magnitude.
      {testing::chain_matrix(3), 4, std::vector<int>(3, 1)},
      {graph_matrix(10, testing::azulene_bonds()), 10, std::vector<int>(10, 1)},
  };
  for (const Case& c : cases) {
    for (double w : {kDefaultOmega, 3.0}) {
      const OmegaRun run = omega_technique(c.m, c.electrons, c.z, w);
      ASSERT_TRUE(run.converged) << c.m.order << " atoms, w " << w;
      EXPECT_LE(run.last_change, kOmegaTolerance);
      const std::vector<double> q = pi_densities(run.matrix, c.electrons);
      for (int r = 1; r <= c.m.order; ++r) {
        const auto i = static_cast<std::size_t>(r) - 1;
        EXPECT_NEAR(run.matrix(r, r), c.m(r, r) + w * (c.z[i] - q[i]), 1e-9);
      }
    }
  }
}

TEST(Omega, TheAllylCationSpreadsItsChargeLess) {
  // Plain Hückel puts +1/2 on each end; the omega technique draws electrons there.
  const OmegaRun run = omega_technique(testing::chain_matrix(3), 2, {1, 1, 1}, kDefaultOmega);
  ASSERT_TRUE(run.converged);
  const std::vector<double> q = pi_densities(run.matrix, 2);
  EXPECT_GT(q[0], 0.5);
  EXPECT_LT(q[1], 1.0);
  EXPECT_NEAR(q[0] + q[1] + q[2], 2.0, 1e-12);
}

}  // namespace
}  // namespace tavolen
