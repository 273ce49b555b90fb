#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sparse/matrix.h"

namespace tavolen {

/// The most Chebyshev moments a density of states takes: each point of the curve sums them all.
inline constexpr std::int32_t kMaxMoments = 16384;
/// The most points of the curve when KpmOptions::points leaves them to the moments.
inline constexpr std::int32_t kMaxCurvePoints = 4096;
/// The most random vectors a density of states takes (their moments are kept, a row each).
inline constexpr std::int32_t kMaxVectors = 4096;

/// How the kernel polynomial method estimates a density of states.

struct KpmOptions {
  std::int32_t moments = 1024;  ///< Chebyshev moments M
  /// Random vectors of the stochastic trace; 0 picks max(4, min(64, ceil(200000 / N))), so that
  /// the relative noise 1 / sqrt(R N) stays near 0.2 % on small systems too.
  std::int32_t vectors = 0;
  std::uint64_t seed = 1;   ///< each vector's entries follow from the seed and their indices alone
  std::int32_t points = 0;  ///< points of the curve; 0 for 2 M, at most kMaxCurvePoints
};

/// The number of random vectors `options` asks for on a matrix of `order`.
std::int32_t kpm_vectors(const KpmOptions& options, std::int64_t order);

/// A density of states by the kernel polynomial method.
struct DensityOfStates {
  std::int64_t order = 0;
  double centre = 0.0;  ///< x = centre + half_width t maps the spectrum into t in (-1, 1)
  double half_width = 1.0;
  std::int32_t vectors = 0;
  /// The moments mu_n = Tr T_n(t) / N of each random vector, vector after vector.
  std::vector<double> vector_moments;
  std::vector<double> moments;  ///< their mean
  std::vector<double> x;        ///< the curve's points, ascending
  std::vector<double> density;  ///< states per unit of x (beta), integrating to N
  std::vector<double> count;    ///< states below each point
};

/// The density of states of H with M moments, the Jackson kernel and R seeded random vectors
/// (Rademacher, +-1) on every core; the moments and so the curve do not depend on the number of
/// threads. The curve's points are spaced evenly over the spectrum's bounds.
DensityOfStates kpm_density(const SparseSymmetricMatrix& matrix, const KpmOptions& options = {});

class SharedKpmTable;

/// A density of states begun before other work: under mpirun the other ranks compute its
/// moments meanwhile, and rank 0 takes them when it is done; in one process they are computed
/// when taken. Either way the same moments as kpm_density's.
class KpmInProgress {
 public:
  /// Begins the density of states of `matrix`, which must outlive this.
  KpmInProgress(const SparseSymmetricMatrix& matrix, const KpmOptions& options);
  /// Lets the other ranks finish when the density was never taken.
  ~KpmInProgress();
  KpmInProgress(const KpmInProgress&) = delete;
  KpmInProgress& operator=(const KpmInProgress&) = delete;

  /// The density of states, once.
  DensityOfStates take();

 private:
  const SparseSymmetricMatrix& matrix_;
  KpmOptions options_;
  DensityOfStates dos_;  ///< the bounds and the number of vectors, so far
  std::unique_ptr<SharedKpmTable> shared_;
};

/// The states above `x` that the moments give (the integrated density, Jackson kernel).
double kpm_states_above(const DensityOfStates& dos, double x);

/// The total pi energy (coefficient of beta) of `electrons` estimated from the moments, the
/// orbitals above `fermi` doubly occupied, with a bound on its error.
struct EnergyEstimate {
  double value = 0.0;
  double error = 0.0;       ///< stochastic + resolution
  double stochastic = 0.0;  ///< 99.73 % Student-t bound from the vectors' spread (R - 1 degrees)
  double resolution = 0.0;  ///< what halving the moments changes
};

/// The pi energy of `electrons` from the moments of `dos`, filled up to `fermi`; with fewer than
/// two vectors the stochastic bound is infinite.
EnergyEstimate kpm_pi_energy(const DensityOfStates& dos, double fermi, std::int64_t electrons);

/// Student's t quantile of the stochastic bound for `vectors` random vectors.
double student_t_factor(std::int32_t vectors);

/// How far a pi energy's bound is to be brought by adding random vectors.
struct KpmTolerance {
  double tolerance = 0.0;                   ///< the bound wanted, in beta
  std::int32_t most_vectors = kMaxVectors;  ///< never more vectors than these
  std::uint64_t seed = 1;  ///< the density's seed (the new vectors continue its series)
};

/// Adds random vectors of the series of `seed` to `dos` (of `matrix`) up to `vectors` in all,
/// its curve redrawn with `points` points; the vectors it had keep their moments.
void add_vectors(const SparseSymmetricMatrix& matrix, DensityOfStates& dos, std::uint64_t seed,
                 std::int32_t vectors, std::int32_t points);

/// The pi energy as kpm_pi_energy gives it, random vectors added to `dos` until its bound is
/// within the tolerance, the resolution of the moments alone exceeds it, or the most vectors are
/// reached (the caller compares the bound with the tolerance to tell).
EnergyEstimate kpm_pi_energy_within(const SparseSymmetricMatrix& matrix, DensityOfStates& dos,
                                    const KpmTolerance& wanted, double fermi,
                                    std::int64_t electrons);

/// The Jackson kernel's damping factors g_0 ... g_{M-1}.
std::vector<double> jackson_kernel(std::int32_t moments);

}  // namespace tavolen
