/*
 * Checks that the levels of a matrix with one atom struck out can be found from the full matrix's
 * eigenvalues and that atom's squared coefficients alone. The reference answer deletes the row and
 * column and diagonalizes what is left. The sample matrices include degenerate levels, zero
 * weights and a far-off diagonal entry, where root finding between poles is most delicate.
 */
#include "analysis/secular.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/filling.h"
#include "analysis/pi_graphs.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::graph_matrix;
using testing::ring_bonds;

// The roots are found to the eigensolver's own precision: a few eps times the matrix's norm
// (at most some 300 here).
constexpr double kRootTolerance = 1e-12;

// Copies the matrix without one row and column; ir and jr advance past kept indices only, so with
// atom 2 of 3 removed, entry (3, 1) lands at (2, 1). `removed` must lie in 1..order, otherwise
// nothing is skipped and the copy outgrows the residue.
SquareMatrix struck_out(const SquareMatrix& matrix, int removed) {
  SquareMatrix residue(matrix.order - 1);
  for (int j = 1, jr = 1; j <= matrix.order; ++j) {
    if (j == removed) continue;
    for (int i = 1, ir = 1; i <= matrix.order; ++i)
      if (i != removed) residue(ir++, jr) = matrix(i, j);
    ++jr;
  }
  return residue;
}

SquareMatrix random_symmetric(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  SquareMatrix m(n);
  // Each value is drawn once and written to both halves, which keeps the matrix exactly symmetric.
  for (int j = 1; j <= n; ++j)
    for (int i = j; i <= n; ++i)
      m(i, j) = m(j, i) = value(generator);
  return m;
}

// A star: one centre bonded to n - 1 atoms, whose residue without the centre is n - 1 isolated
// atoms: every root sits on a pole of weight zero or inside a degenerate level.
SquareMatrix star(int n) {
  // For n = 9 the levels are +-sqrt(8) and seven zeros. Striking the centre leaves eight zeros;
  // striking a leaf leaves +-sqrt(7) and six zeros.
  std::vector<testing::TestBond> bonds;
  for (int i = 2; i <= n; ++i)
    bonds.push_back({1, i});
  return graph_matrix(n, bonds);
}

struct Case {
  std::string name;
  SquareMatrix matrix;
};

TEST(StruckOutLevels, AreTheEigenvaluesOfTheMatrixWithoutTheAtom) {
  const std::vector<Case> cases{
      {"benzene (degenerate levels)", graph_matrix(6, ring_bonds(6))},
      {"naphthalene (bridgeheads on nodes)", graph_matrix(10, testing::naphthalene_bonds())},
      {"azulene", graph_matrix(10, testing::azulene_bonds())},
      {"pyridine-like ring", graph_matrix(6, ring_bonds(6), {{1, 0.5}, {4, -0.3}})},
      {"hexatriene", testing::chain_matrix(6)},
      {"a ring with one atom far off", graph_matrix(6, ring_bonds(6), {{2, 300.0}})},
      {"star of 9", star(9)},
      {"two atoms", testing::chain_matrix(2)},
      {"random 40", random_symmetric(40, 7)},
      {"random 90", random_symmetric(90, 11)},
  };
  for (const Case& c : cases) {
    const int n = c.matrix.order;
    std::vector<double> eigenvalues;
    SquareMatrix vectors;
    decompose_symmetric(c.matrix, eigenvalues, vectors);
    for (int r = 1; r <= n; ++r) {
      // Weight j is the squared coefficient of atom r in orbital j and must stay aligned with
      // eigenvalue j. The levels sought solve sum w_j / (x - e_j) = 0: for two atoms, 0.5 / (x -
      // 1) + 0.5 / (x + 1) = 0 gives x = 0, the lone atom's level.
      std::vector<double> weights;
      for (int j = 1; j <= n; ++j)
        weights.push_back(vectors(r, j) * vectors(r, j));
      const std::vector<double> expected = descending_eigenvalues(struck_out(c.matrix, r));
      const std::vector<double> levels = struck_out_levels(eigenvalues, weights, n - 1);
      ASSERT_EQ(levels.size(), expected.size()) << c.name;
      for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(levels[k], expected[k], kRootTolerance)
            << c.name << ", atom " << r << ", level " << k + 1;
    }
  }
}

TEST(StruckOutLevels, OnlyTheHighestWhenFewerAreAsked) {
  const SquareMatrix m = random_symmetric(12, 3);
  std::vector<double> eigenvalues;
  SquareMatrix vectors;
  decompose_symmetric(m, eigenvalues, vectors);
  std::vector<double> weights;
  for (int j = 1; j <= 12; ++j)
    weights.push_back(vectors(5, j) * vectors(5, j));
  const std::vector<double> all = struck_out_levels(eigenvalues, weights, 11);
  // Asking for 4 of the 11 levels must give the same leading values bit for bit, so the count may
  // not influence how a root is found.
  const std::vector<double> some = struck_out_levels(eigenvalues, weights, 4);
  ASSERT_EQ(some.size(), 4U);
  for (std::size_t k = 0; k < some.size(); ++k)
    EXPECT_EQ(some[k], all[k]);
}

}  // namespace
}  // namespace tavolen
