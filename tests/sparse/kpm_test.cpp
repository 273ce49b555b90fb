#include "sparse/kpm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sparse/dense_reference.h"
#include "sparse/frontier.h"
#include "sparse/graphene.h"
#include "sparse/kpm_ranks.h"
#include "sparse/kpm_table.h"

namespace tavolen {
namespace {

// A disordered flake of 1,800 atoms: smooth enough a spectrum for the kernel's resolution.
class KpmOnAFlake : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    matrix_ = new SparseSymmetricMatrix(flake_matrix(build_graphene("patch:30:30"), 1.5, 9));
    dense_ = new HuckelResults(testing::dense_reference(*matrix_, matrix_->order()));
  }
  static void TearDownTestSuite() {
    delete matrix_;
    delete dense_;
  }
  static std::int64_t exact_count_below(double x) {
    return std::count_if(dense_->Eigenvalues.begin(), dense_->Eigenvalues.end(),
                         [&](double e) { return e < x; });
  }
  static SparseSymmetricMatrix* matrix_;
  static HuckelResults* dense_;
};

SparseSymmetricMatrix* KpmOnAFlake::matrix_ = nullptr;
HuckelResults* KpmOnAFlake::dense_ = nullptr;

// The integrated density follows the exact counting function within the kernel's resolution
// (about pi times the half width over M) and the stochastic noise.
TEST_F(KpmOnAFlake, CountFollowsTheExactCountingFunction) {
  KpmOptions options;
  options.moments = 256;
  const DensityOfStates dos = kpm_density(*matrix_, options);
  const double n = matrix_->order();
  EXPECT_NEAR(dos.count.back(), n, 1.0e-6 * n);
  EXPECT_NEAR(dos.moments[0], 1.0, 1.0e-12);
  double worst = 0.0;
  for (std::size_t j = 0; j < dos.x.size(); j += 16)
    worst =
        std::max(worst, std::fabs(dos.count[j] - static_cast<double>(exact_count_below(dos.x[j]))));
  EXPECT_LT(worst, 0.02 * n);
  // The density integrates to the count.
  double integral = 0.0;
  for (std::size_t j = 1; j < dos.x.size(); ++j)
    integral += (dos.density[j] + dos.density[j - 1]) / 2.0 * (dos.x[j] - dos.x[j - 1]);
  EXPECT_NEAR(integral, dos.count.back() - dos.count.front(), 0.01 * n);
}

// Past 2,048 moments the curve keeps 4,096 points: each point sums every moment, so that twice
// the moments at each of twice the points would cost four times the time.
TEST(Kpm, TheCurveAndTheMomentsAreBounded) {
  const SparseSymmetricMatrix ring = SparseSymmetricMatrix::from_entries(
      6, {{1, 0, 1.0}, {2, 1, 1.0}, {3, 2, 1.0}, {4, 3, 1.0}, {5, 4, 1.0}, {5, 0, 1.0}});
  KpmOptions options;
  options.moments = 2048;
  EXPECT_EQ(kpm_density(ring, options).x.size(), 4096u);
  options.moments = 8192;
  const DensityOfStates dos = kpm_density(ring, options);
  EXPECT_EQ(dos.x.size(), 4096u);
  EXPECT_NEAR(dos.count.back(), 6.0, 1.0e-6);
  options.moments = kMaxMoments + 1;
  EXPECT_THROW(kpm_density(ring, options), SparseError);
}

// The stochastic moments scatter around the exact ones, Tr T_n(H~) / N from every eigenvalue.
TEST_F(KpmOnAFlake, MomentsAgreeWithTheExactTrace) {
  KpmOptions options;
  options.moments = 64;
  const DensityOfStates dos = kpm_density(*matrix_, options);
  for (std::size_t m = 1; m < dos.moments.size(); m += 7) {
    double exact = 0.0;
    for (const double e : dense_->Eigenvalues)
      exact += std::cos(static_cast<double>(m) * std::acos((e - dos.centre) / dos.half_width));
    exact /= matrix_->order();
    // Rademacher vectors: the trace's error falls as 1 / sqrt(R N).
    EXPECT_NEAR(dos.moments[m], exact, 4.0 / std::sqrt(dos.vectors * matrix_->order())) << m;
  }
}

// The pi energy from the moments lies within its error bound of the exact one.
TEST_F(KpmOnAFlake, PiEnergyEstimateIsWithinItsBound) {
  const DensityOfStates dos = kpm_density(*matrix_, {});
  const FrontierWindow window = frontier_window(*matrix_, matrix_->order(), {});
  const EnergyEstimate estimate = kpm_pi_energy(dos, window.fermi, matrix_->order());
  EXPECT_GT(estimate.error, 0.0);
  EXPECT_LT(estimate.error, 0.02 * std::fabs(dense_->PiEnergyBeta));
  EXPECT_NEAR(estimate.value, dense_->PiEnergyBeta, estimate.error);
}

// The bound is honest: on 100 seeds of three random vectors each, the exact pi energy lies within
// it on at least 95 (with three vectors, three standard errors of a normal law would hold on
// about 90: Student's t is what keeps it).
TEST_F(KpmOnAFlake, PiEnergyBoundHoldsOnNinetyFivePercentOfSeeds) {
  const auto homo = static_cast<std::size_t>(dense_->Homo);
  const double fermi = (dense_->Eigenvalues[homo - 1] + dense_->Eigenvalues[homo]) / 2.0;
  KpmOptions options;
  options.moments = 256;
  options.vectors = 3;
  int held = 0;
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    options.seed = seed;
    const EnergyEstimate estimate =
        kpm_pi_energy(kpm_density(*matrix_, options), fermi, matrix_->order());
    const double miss = std::fabs(estimate.value - dense_->PiEnergyBeta);
    if (miss <= estimate.error) ++held;
  }
  EXPECT_GE(held, 95);
}

// Vectors are added until the bound is within the tolerance asked; the first vectors keep their
// moments, so that the estimate of more vectors continues the series of fewer.
TEST_F(KpmOnAFlake, VectorsAreAddedUntilTheBoundIsWithinTheTolerance) {
  KpmOptions options;
  options.moments = 256;
  options.vectors = 2;
  DensityOfStates dos = kpm_density(*matrix_, options);
  const std::vector<double> first_rows = dos.vector_moments;
  const double fermi = 0.0;
  const EnergyEstimate loose = kpm_pi_energy(dos, fermi, matrix_->order());
  KpmTolerance wanted;
  wanted.tolerance = loose.error / 8.0;
  const EnergyEstimate tight = kpm_pi_energy_within(*matrix_, dos, wanted, fermi, matrix_->order());
  EXPECT_LE(tight.error, wanted.tolerance);
  EXPECT_GT(dos.vectors, 2);
  EXPECT_TRUE(std::equal(first_rows.begin(), first_rows.end(), dos.vector_moments.begin()));
  options.vectors = dos.vectors;
  EXPECT_EQ(kpm_density(*matrix_, options).vector_moments, dos.vector_moments);
}

// The random vectors follow from the seed and their indices: the same moments on one core as on
// all of them, bit for bit, and other moments from another seed.
TEST(Kpm, MomentsDependOnTheSeedOnly) {
  const SparseSymmetricMatrix matrix = flake_matrix(build_graphene("patch:60:60"), 1.0, 2);
  KpmOptions options;
  options.moments = 32;
  options.vectors = 2;
  const DensityOfStates first = kpm_density(matrix, options);
  const DensityOfStates again = kpm_density(matrix, options);
  EXPECT_EQ(first.vector_moments, again.vector_moments);
  options.seed = 2;
  EXPECT_NE(kpm_density(matrix, options).vector_moments, first.vector_moments);
}

// Ranks under MPI each compute a run of the vectors: any split into runs gives, row by row, the
// table of all of them at once, bit for bit, and zero rows for the vectors a run leaves out.
TEST(Kpm, AnySplitOfTheVectorsGivesTheSameRows) {
  const SparseSymmetricMatrix matrix = flake_matrix(build_graphene("patch:20:20"), 1.0, 5);
  const auto [low, high] = matrix.spectrum_bounds();
  const KpmProblem problem{matrix, (low + high) / 2.0, (high - low) / 2.0 * 1.01, 24, 7, 19};
  const std::vector<double> whole = kpm_vector_table(problem, 0, problem.vectors);
  const auto moments = static_cast<std::size_t>(problem.moments);
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(problem.vectors) * moments);
  for (const std::vector<std::int32_t>& cuts :
       std::vector<std::vector<std::int32_t>>{{0, 1, 19}, {0, 9, 10, 19}, {0, 4, 8, 12, 19}}) {
    std::vector<double> sum(whole.size(), 0.0);
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
      const std::vector<double> part = kpm_vector_table(problem, cuts[c], cuts[c + 1]);
      for (std::size_t i = 0; i < part.size(); ++i) {
        const auto vector = static_cast<std::int32_t>(i / moments);
        if (vector < cuts[c] || vector >= cuts[c + 1]) {
          EXPECT_EQ(part[i], 0.0) << i;
        }
        sum[i] += part[i];
      }
    }
    EXPECT_EQ(sum, whole) << cuts.size() - 1 << " runs";
  }
}

// Under MPI the ranks from the first sharing one on each take a run of the vectors: the runs
// follow each other, cover every vector once, and differ in length by one at most.
TEST(Kpm, VectorSharesCoverEveryVectorOnce) {
  for (std::int32_t ranks = 1; ranks <= 5; ++ranks) {
    for (std::int32_t first_rank = 0; first_rank < ranks; ++first_rank) {
      for (std::int32_t vectors : {1, 4, 10, 19}) {
        SCOPED_TRACE(::testing::Message()
                     << ranks << " ranks from " << first_rank << ", " << vectors << " vectors");
        std::int32_t next = 0;
        std::int32_t shortest = vectors;
        std::int32_t longest = 0;
        for (std::int32_t rank = 0; rank < ranks; ++rank) {
          const auto [first, last] = kpm_vector_share(rank, ranks, first_rank, vectors);
          if (rank < first_rank) {
            EXPECT_EQ(first, last) << rank;
            continue;
          }
          EXPECT_EQ(first, next) << rank;
          next = last;
          shortest = std::min(shortest, last - first);
          longest = std::max(longest, last - first);
        }
        EXPECT_EQ(next, vectors);
        EXPECT_LE(longest - shortest, 1);
      }
    }
  }
}

// Gershgorin's discs bound the spectrum whatever the signs of the hoppings: with every hopping
// -1 a flake's spectrum is the same (the graph is bipartite), and so are its bounds.
TEST(Kpm, SpectrumBoundsHoldForNegativeHoppings) {
  const SparseSymmetricMatrix flake = flake_matrix(build_graphene("patch:16:16"), 0.0, 0);
  std::vector<SparseEntry> negated = flake.lower_entries();
  for (SparseEntry& entry : negated)
    if (entry.row != entry.column) entry.value = -entry.value;
  const SparseSymmetricMatrix matrix = SparseSymmetricMatrix::from_entries(flake.order(), negated);
  const HuckelResults dense = testing::dense_reference(matrix, matrix.order());
  const auto [low, high] = matrix.spectrum_bounds();
  EXPECT_LE(low, dense.Eigenvalues.back());
  EXPECT_GE(high, dense.Eigenvalues.front());
  EXPECT_EQ(std::pair(low, high), flake.spectrum_bounds());
}

// Site energies alone, one level of 100 at x = 2 and one at x = 1, hold 60 electrons: the Fermi
// level lies in the partly filled upper level, and the estimate needs its correction there for
// the electrons the smoothed count places above it. Rademacher vectors see a diagonal matrix's
// trace exactly, so only the kernel's smoothing is left.
TEST(Kpm, PiEnergyOfAPartlyFilledLevelWithoutNoise) {
  std::vector<SparseEntry> sites;
  for (std::int32_t i = 0; i < 200; ++i)
    sites.push_back({i, i, i < 100 ? 2.0 : 1.0});
  const SparseSymmetricMatrix matrix = SparseSymmetricMatrix::from_entries(200, sites);
  KpmOptions options;
  options.moments = 512;
  const DensityOfStates dos = kpm_density(matrix, options);
  const EnergyEstimate estimate = kpm_pi_energy(dos, 2.0, 60);
  EXPECT_NEAR(estimate.value, 120.0, 1.0);
}

TEST(Kpm, JacksonKernelStartsAtOneAndDecays) {
  const std::vector<double> g = jackson_kernel(128);
  EXPECT_NEAR(g[0], 1.0, 1.0e-12);
  for (std::size_t n = 1; n < g.size(); ++n)
    EXPECT_LT(g[n], g[n - 1]) << n;
  EXPECT_GT(g.back(), 0.0);
}

}  // namespace
}  // namespace tavolen
