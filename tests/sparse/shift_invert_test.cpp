#include "sparse/shift_invert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sparse/dense_reference.h"
#include "sparse/graphene.h"

namespace tavolen {
namespace {

// The search converges eigenvalues to 1e-8 |x - sigma|; the dense solver differs by rounding.
constexpr double kEigenvalueTolerance = 1.0e-9;
// Vectors converged at the default tolerance: residuals below 1e-8 times |H - sigma I|.
constexpr double kResidualTolerance = 1.0e-7;
constexpr double kOrthogonalityTolerance = 1.0e-10;

// The dense eigenvalues of `matrix`, nearest `sigma` first.
std::vector<double> nearest_first(const SparseSymmetricMatrix& matrix, double sigma) {
  const HuckelResults dense = testing::dense_reference(matrix, 2);
  std::vector<double> values(dense.Eigenvalues.begin(), dense.Eigenvalues.begin() + matrix.order());
  std::stable_sort(values.begin(), values.end(),
                   [&](double a, double b) { return std::fabs(a - sigma) < std::fabs(b - sigma); });
  return values;
}

double largest_residual(const SparseSymmetricMatrix& matrix, const EigenPairs& pairs) {
  const auto n = static_cast<std::size_t>(matrix.order());
  std::vector<double> product(n);
  double largest = 0.0;
  for (std::size_t k = 0; k < pairs.values.size(); ++k) {
    const double* v = pairs.vectors.data() + k * n;
    matrix.multiply_rows(v, product.data(), 0, matrix.order());
    double squares = 0.0;
    for (std::size_t i = 0; i < n; ++i)
      squares += (product[i] - pairs.values[k] * v[i]) * (product[i] - pairs.values[k] * v[i]);
    largest = std::max(largest, std::sqrt(squares));
  }
  return largest;
}

// The largest |u . v - delta| over the vectors of `a` and `b` (the same set or two).
double overlap(const EigenPairs& a, const EigenPairs& b, std::size_t n, bool same) {
  double largest = 0.0;
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    for (std::size_t j = 0; j < b.values.size(); ++j) {
      double dot = 0.0;
      for (std::size_t r = 0; r < n; ++r)
        dot += a.vectors[i * n + r] * b.vectors[j * n + r];
      largest = std::max(largest, std::fabs(dot - (same && i == j ? 1.0 : 0.0)));
    }
  }
  return largest;
}

double orthogonality_loss(const EigenPairs& pairs, std::size_t n) {
  return overlap(pairs, pairs, n, true);
}

struct NearestCase {
  const char* name;
  const char* flake;
  double disorder;
  double sigma;
  std::int64_t wanted;
  std::int64_t block;
};

void PrintTo(const NearestCase& c, std::ostream* out) {
  *out << c.name;
}

class NearestEigenpairs : public ::testing::TestWithParam<NearestCase> {};

// The pairs are the dense spectrum's nearest to the shift, none skipped, with vectors that are
// orthonormal eigenvectors.
TEST_P(NearestEigenpairs, AreTheDenseSpectrumsNearestToTheShift) {
  const NearestCase& c = GetParam();
  const SparseSymmetricMatrix matrix = flake_matrix(build_graphene(c.flake), c.disorder, 5);
  ShiftedFactorization factorization(matrix);
  eigenvalues_below(factorization, c.sigma);
  ShiftInvertOptions options;
  options.block = c.block;
  const EigenPairs pairs = nearest_eigenpairs(factorization, {}, c.wanted, options);

  const auto n = static_cast<std::size_t>(matrix.order());
  ASSERT_GE(static_cast<std::int64_t>(pairs.values.size()), c.wanted);
  ASSERT_EQ(pairs.vectors.size(), n * pairs.values.size());
  std::vector<double> found = pairs.values;
  std::stable_sort(found.begin(), found.end(), [&](double a, double b) {
    return std::fabs(a - factorization.sigma()) < std::fabs(b - factorization.sigma());
  });
  const std::vector<double> dense = nearest_first(matrix, factorization.sigma());
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_NEAR(found[i], dense[i], kEigenvalueTolerance) << i;
  EXPECT_LT(largest_residual(matrix, pairs), kResidualTolerance);
  EXPECT_LT(orthogonality_loss(pairs, n), kOrthogonalityTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Flakes, NearestEigenpairs,
    ::testing::Values(NearestCase{"disordered_patch", "patch:25:25", 0.5, 0.013, 12, 4},
                      NearestCase{"lone_vectors", "patch:25:25", 0.5, -0.21, 8, 1},
                      NearestCase{"wide_block", "ribbon:armchair:9:30", 0.3, 0.4, 10, 16},
                      NearestCase{"clean_degenerate_pairs", "hexagon:10", 0.0, 0.05, 10, 4}),
    [](const ::testing::TestParamInfo<NearestCase>& param) { return param.param.name; });

// Deflating the pairs of a first search, a second one finds the next nearest, orthogonal to them.
TEST(NearestEigenpairs, SkipTheDeflatedPairs) {
  const SparseSymmetricMatrix matrix = flake_matrix(build_graphene("patch:20:25"), 0.7, 9);
  ShiftedFactorization factorization(matrix);
  eigenvalues_below(factorization, 0.02);
  const EigenPairs first = nearest_eigenpairs(factorization, {}, 6);
  const auto count = static_cast<std::int64_t>(first.values.size());
  const EigenPairs second = nearest_eigenpairs(factorization, {first.vectors.data(), count}, 6);

  std::vector<double> both = first.values;
  both.insert(both.end(), second.values.begin(), second.values.end());
  const double sigma = factorization.sigma();
  std::stable_sort(both.begin(), both.end(),
                   [&](double a, double b) { return std::fabs(a - sigma) < std::fabs(b - sigma); });
  const std::vector<double> dense = nearest_first(matrix, sigma);
  for (std::size_t i = 0; i < both.size(); ++i)
    EXPECT_NEAR(both[i], dense[i], kEigenvalueTolerance) << i;
  EXPECT_LT(overlap(first, second, static_cast<std::size_t>(matrix.order()), false),
            kOrthogonalityTolerance);
}

// Disconnected ethylenes of five bond strengths have ten distinct eigenvalues, each forty times
// over: the Krylov space closes after a few blocks, and the directions that vanish are replaced
// by fresh ones, so the search still ends with true, orthonormal eigenpairs.
TEST(NearestEigenpairs, SurviveAKrylovSpaceThatCloses) {
  std::vector<SparseEntry> entries;
  constexpr std::int32_t kEthylenes = 200;
  for (std::int32_t e = 0; e < kEthylenes; ++e)
    entries.push_back({2 * e + 1, 2 * e, 1.0 + 0.1 * (e % 5)});
  const SparseSymmetricMatrix matrix = SparseSymmetricMatrix::from_entries(2 * kEthylenes, entries);
  ShiftedFactorization factorization(matrix);
  eigenvalues_below(factorization, 1.13);
  const EigenPairs pairs = nearest_eigenpairs(factorization, {}, 6);

  ASSERT_GE(pairs.values.size(), 6U);
  for (const double x : pairs.values) {
    double distance = 1.0;
    for (int strength = 0; strength < 5; ++strength)
      distance = std::min(distance, std::fabs(std::fabs(x) - (1.0 + 0.1 * strength)));
    EXPECT_LT(distance, kEigenvalueTolerance) << x;
  }
  EXPECT_LT(largest_residual(matrix, pairs), kResidualTolerance);
  EXPECT_LT(orthogonality_loss(pairs, static_cast<std::size_t>(matrix.order())),
            kOrthogonalityTolerance);
}

TEST(NearestEigenpairs, RefuseAMatrixWithoutRoomForTheSearch) {
  const SparseSymmetricMatrix matrix = flake_matrix(build_graphene("hexagon:1"), 0.0, 0);
  ShiftedFactorization factorization(matrix);
  eigenvalues_below(factorization, 0.5);
  EXPECT_THROW(nearest_eigenpairs(factorization, {}, 5), SparseError);
}

}  // namespace
}  // namespace tavolen
