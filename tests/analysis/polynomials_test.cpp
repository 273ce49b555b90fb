/*
 * Checks two polynomials of a Hückel matrix against values worked out by hand. The matching
 * polynomial comes back as an optional holding coefficients and roots, so the tests assert that it
 * is present before reading either. The characteristic polynomial is built from eigenvalues that
 * the caller computes first. Trees tie the two together, because without rings both polynomials
 * coincide, and sum rules cover a graph too large for hand-counted coefficients.
 */
#include "analysis/polynomials.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/filling.h"
#include "analysis/pi_graphs.h"
#include "support/graphs.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::graph_matrix;
using testing::ring_bonds;

constexpr double kRootTolerance = 1e-10;

TEST(MatchingPolynomial, BenzeneCountsItsMatchings) {
  // 6 single bonds, 9 pairs of disjoint bonds, 2 perfect matchings.
  const auto matching = matching_polynomial(graph_matrix(6, ring_bonds(6)));
  ASSERT_TRUE(matching);
  // Coefficients run from the highest power down, so this reads x^6 - 6x^4 + 9x^2 - 2. The
  // comparison is exact because counts of matchings must come out as whole numbers.
  const std::vector<double> expected{1, 0, -6, 0, 9, 0, -2};
  EXPECT_EQ(matching->coefficients, expected);
}

TEST(MatchingPolynomial, CarriesTheHeteroatomParameters) {
  // Two atoms: (x - h1)(x - h2) - k^2.
  const auto matching = matching_polynomial(graph_matrix(2, {{1, 2, 0.8}}, {{1, 0.5}}));
  ASSERT_TRUE(matching);
  ASSERT_EQ(matching->coefficients.size(), 3U);
  EXPECT_DOUBLE_EQ(matching->coefficients[0], 1.0);
  EXPECT_DOUBLE_EQ(matching->coefficients[1], -0.5);
  // h1 h2 - k^2 = 0 - 0.8^2; the square is not exact in binary, hence the tolerance.
  EXPECT_NEAR(matching->coefficients[2], -0.64, 1e-15);
}

TEST(MatchingPolynomial, OfATreeIsItsCharacteristicPolynomial) {
  // Chains, a branched tree and a heteroatom chain: every root is an eigenvalue.
  const std::vector<SquareMatrix> trees{
      testing::chain_matrix(1), testing::chain_matrix(8), testing::chain_matrix(31),
      graph_matrix(7, {{1, 2}, {2, 3}, {2, 4}, {4, 5}, {4, 6}, {6, 7}}),
      graph_matrix(5, {{1, 2, 0.9}, {2, 3}, {3, 4, 1.1}, {4, 5}}, {{1, 1.5}, {4, -0.3}})};
  for (const SquareMatrix& tree : trees) {
    const auto matching = matching_polynomial(tree);
    ASSERT_TRUE(matching);
    const std::vector<double> eigenvalues = descending_eigenvalues(tree);
    ASSERT_EQ(matching->roots.size(), eigenvalues.size());
    // Roots and eigenvalues are paired by position, so the roots must come back in descending
    // order too.
    for (std::size_t k = 0; k < eigenvalues.size(); ++k)
      EXPECT_NEAR(matching->roots[k], eigenvalues[k], kRootTolerance) << tree.order << " " << k;
  }
}

TEST(MatchingPolynomial, RootsSumToTheTraceAndTheirSquaresToTheWeights) {
  // sum x = sum h, sum x^2 = sum h^2 + 2 sum k^2, for cyclic graphs too.
  const SquareMatrix m = graph_matrix(40,
                                      [] {
                                        auto bonds = ring_bonds(40);
                                        bonds.push_back({1, 20, 0.7});
                                        bonds.push_back({5, 36});
                                        return bonds;
                                      }(),
                                      {{3, 0.5}, {17, 1.2}});
  const auto matching = matching_polynomial(m);
  ASSERT_TRUE(matching);
  double sum = 0.0;
  double squares = 0.0;
  for (double x : matching->roots) {
    sum += x;
    squares += x * x;
  }
  EXPECT_NEAR(sum, 1.7, 1e-9);
  // The diagonal gives 1.69 and the bonds 2 * 41.49 = 82.98, together 84.67. Rings do not disturb
  // this: the smallest has three atoms and first matters at x^(n-3).
  EXPECT_NEAR(squares, 0.25 + 1.44 + 2.0 * (40 + 0.49 + 1), 1e-8);
}

TEST(MatchingPolynomial, GivesUpPastItsBudgetInsteadOfRunningOn) {
  // A large graphene flake has too many partial matchings open at once.
  EXPECT_FALSE(matching_polynomial(testing::graphene_flake(8)));
}

TEST(CharacteristicPolynomial, BenzeneHasIntegerCoefficients) {
  // Eigenvalues 2, 1, 1, -1, -1, -2: (x^2 - 4)(x^2 - 1)^2.
  const SquareMatrix m = graph_matrix(6, ring_bonds(6));
  const std::vector<double> expected{1, 0, -6, 0, 9, 0, -4};
  // The last coefficient is -4 where the matching polynomial has -2, because the ring itself
  // contributes the difference. Equality is exact even though the eigenvalues are floating-point.
  EXPECT_EQ(characteristic_polynomial(m, descending_eigenvalues(m)), expected);
}

TEST(CharacteristicPolynomial, OfAHeteroatomMatrixIsNotRounded) {
  // (x - 0.5) x - 1 = x^2 - 0.5 x - 1.
  const SquareMatrix m = graph_matrix(2, {{1, 2}}, {{1, 0.5}});
  const std::vector<double> polynomial = characteristic_polynomial(m, descending_eigenvalues(m));
  ASSERT_EQ(polynomial.size(), 3U);
  EXPECT_NEAR(polynomial[1], -0.5, 1e-15);
  EXPECT_NEAR(polynomial[2], -1.0, 1e-15);
}

}  // namespace
}  // namespace tavolen
