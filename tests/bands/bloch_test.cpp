#include "bands/bloch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

#include "bands/band_cells.h"
#include "linalg/routines.h"

namespace tavolen {
namespace {

constexpr double kTolerance = 1e-12;

std::vector<double> bands(const PeriodicCell& cell, const Fraction3& k) {
  return bands_at(cell, k, reference_linear_algebra());
}

// x(k) = +-|k1 + k2 e^{ik}| for the two-atom chain; k1 = k2 = 1 gives +-2|cos(k/2)|.
TEST(Bloch, PolyacetyleneFollowsTheTwoBondChain) {
  struct Case {
    double k1, k2, fraction;
  };
  for (const Case& c :
       {Case{1.0, 1.0, 0.0}, Case{1.0, 1.0, 0.125}, Case{1.0, 1.0, 0.37}, Case{1.0, 1.0, 0.5},
        Case{1.1, 0.9, 0.5}, Case{1.1, 0.9, 0.21}, Case{0.7, 1.3, -0.3}}) {
    const double phase = 2.0 * std::numbers::pi * c.fraction;
    const double expected = std::abs(c.k1 + c.k2 * std::polar(1.0, phase));
    const std::vector<double> x = bands(testing::polyacetylene(c.k1, c.k2), {c.fraction, 0, 0});
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], expected, kTolerance) << c.k1 << " " << c.k2 << " " << c.fraction;
    EXPECT_NEAR(x[1], -expected, kTolerance) << c.k1 << " " << c.k2 << " " << c.fraction;
    if (c.k1 == c.k2) {
      EXPECT_NEAR(x[0], 2.0 * std::fabs(std::cos(phase / 2.0)), kTolerance) << c.fraction;
    }
  }
}

TEST(Bloch, GrapheneAtGammaKAndM) {
  struct Case {
    Fraction3 k;
    double x;
  };
  for (const Case& c : {Case{{0, 0, 0}, 3.0}, Case{{2.0 / 3.0, 1.0 / 3.0, 0}, 0.0},
                        Case{{1.0 / 3.0, 2.0 / 3.0, 0}, 0.0}, Case{{0.5, 0, 0}, 1.0},
                        Case{{0, 0.5, 0}, 1.0}, Case{{0.5, 0.5, 0}, 1.0}}) {
    const std::vector<double> x = bands(testing::graphene(), c.k);
    EXPECT_NEAR(x[0], c.x, 1e-12) << c.k[0] << " " << c.k[1];
    EXPECT_NEAR(x[1], -c.x, 1e-12) << c.k[0] << " " << c.k[1];
  }
}

// The plain sum H_ab(k) = h_a delta_ab + sum of k e^{2 pi i f.R} over the bonds a -> b + R and
// their mirrors, diagonalised as the real symmetric matrix [[Re, -Im], [Im, Re]] of twice the
// order, whose levels are each of H's twice.
std::vector<double> plain_bloch_sum(const PeriodicCell& cell, const Fraction3& k) {
  const auto n = static_cast<std::size_t>(cell.orbitals());
  std::vector<std::complex<double>> h(n * n);
  for (std::size_t a = 0; a < n; ++a)
    h[a * n + a] += cell.h[a];
  for (const Hopping& bond : cell.hoppings) {
    const double phase = 2.0 * std::numbers::pi *
                         (k[0] * bond.shift[0] + k[1] * bond.shift[1] + k[2] * bond.shift[2]);
    const auto a = static_cast<std::size_t>(bond.a);
    const auto b = static_cast<std::size_t>(bond.b);
    h[a * n + b] += bond.k * std::polar(1.0, phase);
    h[b * n + a] += bond.k * std::polar(1.0, -phase);
  }
  const std::size_t m = 2 * n;
  std::vector<double> real(m * m);
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < n; ++b) {
      real[a * m + b] = real[(a + n) * m + b + n] = h[a * n + b].real();
      real[(a + n) * m + b] = h[a * n + b].imag();
      real[a * m + b + n] = -h[a * n + b].imag();
    }
  const int order = static_cast<int>(m);
  std::vector<double> values(m);
  std::vector<double> work(1 + 6 * m + 2 * m * m);
  std::vector<int> iwork(3 + 5 * m);
  const int lwork = static_cast<int>(work.size());
  const int liwork = static_cast<int>(iwork.size());
  int info = 0;
  reference_linear_algebra().dsyevd("N", "L", &order, real.data(), &order, values.data(),
                                    work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
  EXPECT_EQ(info, 0);
  std::vector<double> once;
  for (std::size_t i = 0; i < m; i += 2)
    once.push_back(values[i]);
  std::sort(once.begin(), once.end(), std::greater<>());
  return once;
}

TEST(Bloch, HeteroatomPolymerMatchesAPlainBlochSum) {
  const PeriodicCell cell = testing::hetero_polymer();
  for (const double f : {0.0, 0.1, 0.25, 0.4, 0.5, 0.77}) {
    const std::vector<double> expected = plain_bloch_sum(cell, {f, 0, 0});
    const std::vector<double> x = bands(cell, {f, 0, 0});
    ASSERT_EQ(x.size(), expected.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(x[i], expected[i], 1e-12) << "k " << f << " band " << i;
  }
}

TEST(Bloch, TheMatrixIsHermitianInItsLowerTriangle) {
  const PeriodicCell cell = testing::hetero_polymer();
  std::vector<std::complex<double>> matrix;
  bloch_matrix(cell, {0.3, 0, 0}, matrix);
  const std::size_t n = 4;
  // Column-major: (row, column) at column * n + row; the diagonal is real.
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_EQ(matrix[i * n + i].imag(), 0.0);
  // Bond 3 -> 1 of the next cell (k 0.9) and 2 -> 1 of it (0.2) land in rows 3 and 2 of column 1.
  const std::complex<double> phase = std::polar(1.0, 2.0 * std::numbers::pi * 0.3);
  EXPECT_NEAR(std::abs(matrix[0 * n + 2] - 0.9 * phase), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(matrix[0 * n + 1] - (1.0 + 0.2 * phase)), 0.0, 1e-15);
  // Atom 4's bond to its own image is 2 k cos on the diagonal.
  EXPECT_NEAR(matrix[3 * n + 3].real(), 2.0 + 0.6 * std::cos(2.0 * std::numbers::pi * 0.3), 1e-15);
}

}  // namespace
}  // namespace tavolen
