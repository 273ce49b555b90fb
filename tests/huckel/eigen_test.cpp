/*
 * Checks the classic eigenvalue steps on small symmetric matrices: DEVCSF decomposes, DEPISF rates
 * the pairs, SORTEIGEN puts them in descending order. The Decomposition tests run all three
 * through decompose and compare against known eigensystems or against the general properties
 * tested by expect_eigensystem. The remaining tests call one routine directly with hand-made
 * values and vectors, so that ties, thresholds and bad input can be set exactly. Messages collect
 * in a LibraryMessages window and are compared as the text shown returns.
 */
#include "huckel/eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "huckel/matrix.h"
#include "report/library_message.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::chain_matrix;

// Numerical agreement expected of a converged double-precision eigensolver on small matrices.
constexpr double kTolerance = 1e-12;

// Column k of vectors, counted from 1, belongs to values[k - 1], counted from 0. The index and the
// messages describe the pairs as they stood before sorting.
struct Decomposition {
  std::vector<double> values;
  SquareMatrix vectors;
  double index = 0.0;
  LibraryMessages window;
};

// The messages as the text window shows them.
std::string shown(const LibraryMessages& messages) {
  // The buffer yields CR LF line ends, so the expected texts below spell them out.
  CrLfBuffer window;
  write_library_messages(window, messages);
  return window.bytes();
}

// Takes the entries row by row, as a matrix is written on paper, and stores them through the
// 1-based accessor. With n = 3, m(2, 3) comes from rows[1 * 3 + 2] = rows[5].
SquareMatrix from_rows(int n, std::vector<double> rows) {
  SquareMatrix m(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      m(i, j) = rows[static_cast<std::size_t>((i - 1) * n + (j - 1))];
  }
  return m;
}

// Fills d through a reference and returns void because ASSERT_TRUE can only be used in a void
// function. DEPISF needs the values and vectors DEVCSF has just written, and SORTEIGEN must move
// values and columns together or the pairs come apart.
void decompose(const SquareMatrix& h, Decomposition& d) {
  const int n = h.order;
  d.values.assign(static_cast<std::size_t>(n), 0.0);
  d.vectors = SquareMatrix(n);
  ASSERT_TRUE(DEVCSF(n, h.data(), n, d.values.data(), d.vectors.data(), n, d.window));
  d.index = DEPISF(n, n, h.data(), n, d.values.data(), d.vectors.data(), n, d.window);
  SORTEIGEN(d.values.data(), d.vectors.data(), n, n);
}

// Orthonormal columns, each an eigenvector of its eigenvalue, largest component non-negative.
void expect_eigensystem(const SquareMatrix& h, const Decomposition& d) {
  const int n = h.order;
  for (int k = 1; k <= n; ++k) {
    // The full range of l covers both the unit length of column k (l = k) and its orthogonality to
    // the others.
    for (int l = 1; l <= n; ++l) {
      double dot = 0.0;
      for (int i = 1; i <= n; ++i)
        dot += d.vectors(i, k) * d.vectors(i, l);
      EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, kTolerance) << k << "," << l;
    }
    int largest = 1;
    for (int i = 1; i <= n; ++i) {
      double hv = 0.0;
      for (int l = 1; l <= n; ++l)
        hv += h(i, l) * d.vectors(l, k);
      EXPECT_NEAR(hv, d.values[k - 1] * d.vectors(i, k), kTolerance);
      // The strict comparison keeps the first of equally large components, the one the sign rule
      // goes by.
      if (std::fabs(d.vectors(i, k)) > std::fabs(d.vectors(largest, k))) largest = i;
    }
    EXPECT_GE(d.vectors(largest, k), 0.0) << "column " << k;
    if (k > 1) {
      EXPECT_GE(d.values[k - 2], d.values[k - 1]);
    }
  }
}

TEST(Decomposition, EthyleneGivesBondingThenAntibonding) {
  const SquareMatrix h = chain_matrix(2);
  Decomposition d;
  decompose(h, d);
  EXPECT_DOUBLE_EQ(d.values[0], 1.0);
  EXPECT_DOUBLE_EQ(d.values[1], -1.0);
  EXPECT_NEAR(d.vectors(1, 1), std::sqrt(0.5), kTolerance);
  EXPECT_NEAR(d.vectors(2, 1), std::sqrt(0.5), kTolerance);
  // Both components have the same magnitude, so rounding may settle which counts as largest and
  // with it the sign of the column. Hence the test asks for the magnitude and for opposite signs,
  // not for a fixed sign.
  EXPECT_NEAR(std::fabs(d.vectors(1, 2)), std::sqrt(0.5), kTolerance);
  EXPECT_NEAR(d.vectors(1, 2), -d.vectors(2, 2), kTolerance);
  expect_eigensystem(h, d);
  EXPECT_LT(d.index, 1.0);
  EXPECT_TRUE(shown(d.window).empty());
}

// Covers open chains, rings with degenerate levels, and a matrix with unequal diagonal and
// off-diagonal entries. The bound of 100 is the index above which DEPISF warns.
TEST(Decomposition, MoleculesMeetTheContract) {
  for (const SquareMatrix& h :
       {chain_matrix(3), chain_matrix(4), chain_matrix(6, true), chain_matrix(10, true),
        chain_matrix(50, true), from_rows(3, {0.5, 1, 0, 1, 0, 0.8, 0, 0.8, -0.3})}) {
    Decomposition d;
    decompose(h, d);
    expect_eigensystem(h, d);
    EXPECT_LT(d.index, 100.0);
  }
}

TEST(Decomposition, BenzeneEigenvaluesAndHuckelMatrixUntouched) {
  const SquareMatrix h = chain_matrix(6, true);
  const SquareMatrix copy = h;
  Decomposition d;
  decompose(h, d);
  const std::vector<double> expected = {2, 1, 1, -1, -1, -2};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(d.values[k], expected[k], kTolerance);
  // LAPACK's symmetric eigensolvers overwrite the matrix they are given. The caller's matrix must
  // survive, since DEPISF reads it again after DEVCSF.
  EXPECT_EQ(h.values, copy.values);
}

TEST(Decomposition, OneAtom) {
  const SquareMatrix h = from_rows(1, {-0.75});
  Decomposition d;
  decompose(h, d);
  EXPECT_EQ(d.values[0], -0.75);
  EXPECT_EQ(d.vectors(1, 1), 1.0);
  // The residual is -0.75 * 1 - (-0.75) * 1, exactly zero, so the index is zero as well.
  EXPECT_EQ(d.index, 0.0);
  EXPECT_TRUE(shown(d.window).empty());
}

TEST(Decomposition, DiagonalMatrixGivesUnitVectorsLargestFirst) {
  const SquareMatrix h = from_rows(3, {0.2, 0, 0, 0, 1.5, 0, 0, 0, -1});
  Decomposition d;
  decompose(h, d);
  EXPECT_EQ(d.values, (std::vector<double>{1.5, 0.2, -1}));
  // The values lie column by column: 0, 1, 0 is the unit vector of atom 2, which carries 1.5,
  // followed by those of atoms 1 and 3.
  EXPECT_EQ(d.vectors.values, (MatrixValues{0, 1, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(Decomposition, DegenerateLevelKeepsTheOrderOfTheMagnitudeSort) {
  // LAPACK gives 1, 1, 2 with e1, e2, e3; by decreasing magnitude e3, e1, e2; the re-sort then
  // takes the later of the two equal values first.
  const SquareMatrix h = from_rows(3, {1, 0, 0, 0, 1, 0, 0, 0, 2});
  Decomposition d;
  decompose(h, d);
  EXPECT_EQ(d.values, (std::vector<double>{2, 1, 1}));
  EXPECT_EQ(d.vectors.values, (MatrixValues{0, 0, 1, 0, 1, 0, 1, 0, 0}));
}

TEST(Decomposition, ZeroMatrixWarnsAndSortsUnitVectorsLastAtomFirst) {
  const SquareMatrix h(3);
  Decomposition d;
  decompose(h, d);
  EXPECT_EQ(d.values, (std::vector<double>{0, 0, 0}));
  // The scaled residual divides by the norm, which is zero here, so the largest double stands in
  // for the index.
  EXPECT_EQ(d.index, std::numeric_limits<double>::max());
  // Every comparison in the re-sort is between equal values: atoms 3, 1, 2.
  EXPECT_EQ(d.vectors.values, (MatrixValues{0, 0, 1, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(shown(d.window),
            "\r\n *** WARNING  ERROR 3 from DEPISF.  The argument matrix A is zero.\r\n");
}

// The matrix pointer is null, so the order has to be refused before any entry is read.
TEST(Decomposition, OrderBelowOneIsTerminal) {
  for (int n : {0, -5}) {
    LibraryMessages window;
    double value = 0.0;
    double vector = 0.0;
    EXPECT_FALSE(DEVCSF(n, nullptr, n, &value, &vector, n, window));
    EXPECT_EQ(shown(window),
              "\r\n *** TERMINAL ERROR 1 from DEVCSF.  The argument N = " + std::to_string(n) +
                  ".  The order of the\r\n ***          matrix must be at least "
                  "1.\r\n");
  }
}

TEST(PerformanceIndex, ScaledResidualOfGivenPairs) {
  // A = [[2, 1], [1, 2]]: norm 3. The pair (3, (1, 0)) leaves the residual (-1, 1), |r| = 2,
  // |v| = 1: rho = 2 / (2 * 1 * eps * 3) * 0.1.
  const SquareMatrix a = from_rows(2, {2, 1, 1, 2});
  const std::vector<double> values = {3.0, 1.0};
  const double s = std::sqrt(0.5);
  const std::vector<double> good = {s, s, s, -s};
  const std::vector<double> poor = {1, 0, s, -s};
  LibraryMessages window;
  EXPECT_LT(DEPISF(2, 2, a.data(), 2, values.data(), good.data(), 2, window), 1.0);
  const double index = DEPISF(2, 2, a.data(), 2, values.data(), poor.data(), 2, window);
  // Exact equality holds only if the factors are multiplied in this order. The second pair, 1 with
  // (s, -s), is a true eigenpair, so the first one sets the maximum.
  EXPECT_EQ(index, 2.0 / (2.0 * 1.0 * kMachineEpsilon * 3.0) * 0.1);
  EXPECT_NE(shown(window).find("WARNING  ERROR 1 from DEPISF.  The performance index ="),
            std::string::npos);
}

TEST(PerformanceIndex, OnlyAboveOneHundredIsPoor) {
  // For a = (1) and v = (1) the index is |1 - lambda| / eps * 0.1: exactly 100 for
  // lambda = 1 - 1000 eps.
  const double a = 1.0;
  const double v = 1.0;
  // 1000 steps give 1000 * 0.1 = 100 and no message; 1001 give about 100.1 and a warning. The
  // limit itself still passes.
  for (const double steps : {1000.0, 1001.0}) {
    SCOPED_TRACE(steps);
    const double lambda = 1.0 - steps * kMachineEpsilon;
    LibraryMessages window;
    const double index = DEPISF(1, 1, &a, 1, &lambda, &v, 1, window);
    const bool poor = steps > 1000.0;
    if (poor) {
      EXPECT_GT(index, 100.0);
    } else {
      EXPECT_EQ(index, 100.0);
    }
    EXPECT_EQ(shown(window).empty(), !poor) << shown(window);
  }
}

TEST(PerformanceIndex, NormReadsTheUpperTriangleOnly) {
  // The lower triangle is never read: garbage there changes nothing.
  SquareMatrix a = from_rows(2, {0, 1, 99, 0});
  const std::vector<double> values = {1.0, -1.0};
  const double s = std::sqrt(0.5);
  const std::vector<double> vectors = {s, s, s, -s};
  LibraryMessages window;
  // The vectors are eigenvectors of [[0, 1], [1, 0]]. If the product used the 99, the first pair
  // would leave 99s - s = 98s in its second row instead of zero.
  const double index = DEPISF(2, 2, a.data(), 2, values.data(), vectors.data(), 2, window);
  a(2, 1) = 1.0;
  EXPECT_EQ(index, DEPISF(2, 2, a.data(), 2, values.data(), vectors.data(), 2, window));
}

TEST(PerformanceIndex, ZeroVectorWarnsWithItsNumber) {
  const SquareMatrix a = from_rows(2, {0, 1, 1, 0});
  const std::vector<double> values = {1.0, -1.0};
  // Column 1 is no eigenvector either: A(0.6, 0.8) = (0.8, 0.6) leaves a residual of 0.4, far
  // above the warning limit. The expected text still holds just the zero-vector warning, with the
  // column counted from 1.
  const std::vector<double> vectors = {0.6, 0.8, 0, 0};
  LibraryMessages window;
  EXPECT_EQ(DEPISF(2, 2, a.data(), 2, values.data(), vectors.data(), 2, window),
            std::numeric_limits<double>::max());
  EXPECT_EQ(shown(window),
            "\r\n *** WARNING  ERROR 2 from DEPISF.  Eigenvector number 2 is zero.\r\n");
}

TEST(Sort, DescendingWithHighestIndexFirstAmongEqualValues) {
  std::vector<double> values = {-1, 2, 2, 0};
  // Column k holds k + 1 in every row, to follow the moves.
  std::vector<double> vectors;
  for (double label : {1, 2, 3, 4})
    vectors.insert(vectors.end(), 4, label);
  // The expected order fits a selection that swaps the last of the largest remaining values into
  // place: labels 1, 2, 3, 4 become 3, 2, 1, 4, then 2 stays, then 4 and 1 change places.
  SORTEIGEN(values.data(), vectors.data(), 4, 4);
  EXPECT_EQ(values, (std::vector<double>{2, 2, 0, -1}));
  std::vector<double> labels;
  for (std::size_t k = 0; k < 4; ++k)
    labels.push_back(vectors[4 * k]);
  EXPECT_EQ(labels, (std::vector<double>{3, 2, 4, 1}));
}

// The two values tie in magnitude, so the signed value must decide, and the columns (1, 2) and (3,
// 4) change places with them.
TEST(Sort, AlternantPairComesPositiveFirst) {
  std::vector<double> values = {-0.618, 0.618};
  std::vector<double> vectors = {1, 2, 3, 4};
  SORTEIGEN(values.data(), vectors.data(), 2, 2);
  EXPECT_EQ(values, (std::vector<double>{0.618, -0.618}));
  EXPECT_EQ(vectors, (std::vector<double>{3, 4, 1, 2}));
}

TEST(SignRule, FirstLargestComponentDecides) {
  // Column 1: -0.6 and 0.6 tie; the first one decides and is negative, so the column flips.
  // Column 2: the largest component is positive already.
  std::vector<double> vectors = {-0.6, 0.6, 0.8, -0.6};
  // A flip negates the whole column, which keeps it an eigenvector; the -0.6 in column 2 stays
  // because 0.8 outweighs it.
  apply_sign_rule(vectors.data(), 2, 2);
  EXPECT_EQ(vectors, (std::vector<double>{0.6, -0.6, 0.8, -0.6}));
}

}  // namespace
}  // namespace tavolen
