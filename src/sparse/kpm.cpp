#include "sparse/kpm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include <boost/math/distributions/students_t.hpp>

#include "huckel/parallel.h"
#include "sparse/graphene.h"
#include "sparse/kpm_ranks.h"
#include "sparse/kpm_table.h"

namespace tavolen {
namespace {

// The confidence of the pi energy's stochastic bound (three standard deviations of a normal
// distribution, for Student's t of the vectors' spread).
constexpr double kBoundConfidence = 0.9973;
// Rows a share of the work takes; the partial sums are added block by block in order, so that
// the moments are the same on any number of threads.
constexpr std::int32_t kBlockRows = 4096;
// The spectrum's bounds widened a little: the Chebyshev expansion needs |t| < 1 strictly.
constexpr double kBoundsMargin = 1.01;
// Random vectors carried through the recurrence together: each pass over the matrix serves them
// all, and their room stays within a few vectors of the matrix's order. A vector's moments do
// not depend on the others beside it, so that any split of the vectors gives the same table.
constexpr std::int32_t kVectorsAtOnce = 8;

// Stands for H~ = (H - centre) / half_width, which is never stored: the shift and scale are
// applied to each row's product. It holds a reference, so the matrix must outlive it.
struct Scaled {
  const SparseSymmetricMatrix& matrix;
  double centre;
  double half_width;
};

// The random vectors interleaved, entry i of vector k at i * count + k: a row's neighbours are
// read once for all the vectors, from one cache line or two.
struct Vectors {
  std::size_t count = 0;
  std::vector<double> current;
  std::vector<double> previous;
};

// Next = 2 H~ current - previous over the rows [begin, end), in place of previous, adding each
// vector's <current, current> and <next, current> of those rows to square and cross. R is the
// number of vectors when known at compile time (the inner loops then unroll), 0 when not.
template <std::size_t R>
void step_rows(const Scaled& h, Vectors& v, std::int32_t begin, std::int32_t end, double* square,
               double* cross) {
  const std::size_t r = R > 0 ? R : v.count;
  const auto& starts = h.matrix.row_starts();
  const auto& columns = h.matrix.columns();
  const auto& values = h.matrix.values();
  const double scale = 2.0 / h.half_width;
  const double* current = v.current.data();
  double* previous = v.previous.data();
  std::array<double, (R > 0 ? R : kVectorsAtOnce)> sums{};
  for (std::int32_t row = begin; row < end; ++row) {
    const auto i = static_cast<std::size_t>(row);
    for (std::size_t k = 0; k < r; ++k)
      sums[k] = 0.0;
    for (auto at = static_cast<std::size_t>(starts[i]);
         at < static_cast<std::size_t>(starts[i + 1]); ++at) {
      const double* neighbour = current + static_cast<std::size_t>(columns[at]) * r;
      const double value = values[at];
      for (std::size_t k = 0; k < r; ++k)
        sums[k] += value * neighbour[k];
    }
    const double* own = current + i * r;
    double* back = previous + i * r;
    for (std::size_t k = 0; k < r; ++k) {
      const double c = own[k];
      const double next = scale * (sums[k] - h.centre * c) - back[k];
      back[k] = next;
      square[k] += c * c;
      cross[k] += next * c;
    }
  }
}

// Next = 2 H~ current - previous, in place of previous, for every vector; returns each vector's
// <current, current> and <next, current>, added block by block.
std::vector<std::pair<double, double>> chebyshev_step(const Scaled& h, Vectors& v) {
  const std::int32_t rows = h.matrix.order();
  const std::int32_t blocks = (rows + kBlockRows - 1) / kBlockRows;
  const std::size_t r = v.count;
  std::vector<double> squares(static_cast<std::size_t>(blocks) * r);
  std::vector<double> crosses(static_cast<std::size_t>(blocks) * r);
  on_every_core(blocks, 2, [&](std::int32_t first, std::int32_t last) {
    for (std::int32_t block = first; block < last; ++block) {
      double* square = squares.data() + static_cast<std::size_t>(block) * r;
      double* cross = crosses.data() + static_cast<std::size_t>(block) * r;
      const std::int32_t begin = block * kBlockRows;
      const std::int32_t end = std::min(rows, begin + kBlockRows);
      switch (r) {
        case 1:
          step_rows<1>(h, v, begin, end, square, cross);
          break;
        case 2:
          step_rows<2>(h, v, begin, end, square, cross);
          break;
        case 4:
          step_rows<4>(h, v, begin, end, square, cross);
          break;
        case 8:
          step_rows<8>(h, v, begin, end, square, cross);
          break;
        default:
          step_rows<0>(h, v, begin, end, square, cross);
          break;
      }
    }
  });
  std::vector<std::pair<double, double>> dots(r, {0.0, 0.0});
  for (std::size_t block = 0; block < static_cast<std::size_t>(blocks); ++block)
    for (std::size_t k = 0; k < r; ++k) {
      dots[k].first += squares[block * r + k];
      dots[k].second += crosses[block * r + k];
    }
  return dots;
}

// The moments of the random vectors `first` .. `first + count - 1`, by the doubling relations
// mu_2n = 2 <v_n, v_n> - mu_0 and mu_2n+1 = 2 <v_n+1, v_n> - mu_1, so that M moments take
// M / 2 products; vector after vector in the result.
std::vector<std::vector<double>> vector_moments(const Scaled& h, std::int32_t moments,
                                                std::uint64_t seed, std::int32_t first,
                                                std::int32_t count) {
  const std::int32_t rows = h.matrix.order();
  const auto n = static_cast<std::size_t>(rows);
  Vectors v;
  v.count = static_cast<std::size_t>(count);
  const std::size_t r = v.count;
  v.current.assign(n * r, 0.0);
  v.previous.assign(n * r, 0.0);
  std::vector<std::vector<double>> mu(r, std::vector<double>(static_cast<std::size_t>(moments)));
  for (std::size_t k = 0; k < r; ++k) {
    const auto vector = static_cast<std::uint64_t>(first) + k;
    for (std::size_t i = 0; i < n; ++i)
      v.previous[i * r + k] = seeded_uniform(seed, (vector << 32) | i) < 0.5 ? -1.0 : 1.0;
  }
  // v_1 = H~ v_0, row by row for all the vectors.
  const auto& starts = h.matrix.row_starts();
  const auto& columns = h.matrix.columns();
  const auto& values = h.matrix.values();
  on_every_core(rows, kBlockRows, [&](std::int32_t begin, std::int32_t end) {
    for (std::int32_t row = begin; row < end; ++row) {
      const auto i = static_cast<std::size_t>(row);
      for (std::size_t k = 0; k < r; ++k) {
        double sum = 0.0;
        for (auto at = static_cast<std::size_t>(starts[i]);
             at < static_cast<std::size_t>(starts[i + 1]); ++at)
          sum += values[at] * v.previous[static_cast<std::size_t>(columns[at]) * r + k];
        v.current[i * r + k] = (sum - h.centre * v.previous[i * r + k]) / h.half_width;
      }
    }
  });
  std::vector<double> mu0(r, 0.0);
  std::vector<double> mu1(r, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < r; ++k) {
      mu0[k] += v.previous[i * r + k] * v.previous[i * r + k];
      mu1[k] += v.previous[i * r + k] * v.current[i * r + k];
    }
  for (std::size_t k = 0; k < r; ++k) {
    mu[k][0] = mu0[k];
    if (moments > 1) mu[k][1] = mu1[k];
  }
  for (std::int32_t step = 1; 2 * step < moments; ++step) {
    const std::vector<std::pair<double, double>> dots = chebyshev_step(h, v);
    std::swap(v.current, v.previous);  // current holds v_step+1 now, previous v_step
    for (std::size_t k = 0; k < r; ++k) {
      mu[k][static_cast<std::size_t>(2 * step)] = 2.0 * dots[k].first - mu0[k];
      if (2 * step + 1 < moments)
        mu[k][static_cast<std::size_t>(2 * step + 1)] = 2.0 * dots[k].second - mu1[k];
    }
  }
  for (std::vector<double>& values_of_vector : mu)
    for (double& value : values_of_vector)
      value /= static_cast<double>(rows);
  return mu;
}

// The kernel-damped expansion coefficients w_0 = g_0 mu_0, w_n = 2 g_n mu_n.
std::vector<double> weights(const std::vector<double>& mu, std::size_t moments) {
  // The kernel is built for the number of moments used, which may be fewer than `mu` holds: a
  // shorter expansion needs its own damping, not the longer one cut off. `mu` must have at least
  // `moments` entries.
  const std::vector<double> g = jackson_kernel(static_cast<std::int32_t>(moments));
  std::vector<double> w(moments);
  for (std::size_t n = 0; n < moments; ++n)
    w[n] = (n == 0 ? 1.0 : 2.0) * g[n] * mu[n];
  return w;
}

// Clamping keeps acos from returning NaN for an x outside the scaled interval; such an x then
// counts as lying at the nearer end.
double t_of(const DensityOfStates& dos, double x) {
  return std::clamp((x - dos.centre) / dos.half_width, -1.0, 1.0);
}

// Integral of T_m(t) / (pi sqrt(1 - t^2)) from t = cos(theta) to 1.
double upper_integral(std::size_t m, double theta) {
  // The general formula would divide by zero here. Over the whole interval, theta = pi, this term
  // gives 1 and the others vanish, so w_0 alone carries the total number of states.
  if (m == 0) return theta / std::numbers::pi;
  return std::sin(static_cast<double>(m) * theta) / (static_cast<double>(m) * std::numbers::pi);
}

double energy_of(const DensityOfStates& dos, const std::vector<double>& w, double fermi,
                 std::int64_t electrons) {
  // Twice the sum of the levels above `fermi`, plus a correction for the electron count. If the
  // expansion finds 49.5 states above `fermi` for 100 electrons, the one electron left over is
  // placed at `fermi` itself; a surplus is taken off the same way.
  const double theta = std::acos(t_of(dos, fermi));
  double states = 0.0;
  double first = 0.0;
  for (std::size_t n = 0; n < w.size(); ++n) {
    states += w[n] * upper_integral(n, theta);
    // Uses t T_n = (T_n+1 + T_|n-1|) / 2 to integrate t times the density. For n = 0 the lower
    // index is |-1| = 1, which an unsigned n - 1 would miss.
    const std::size_t below = n == 0 ? 1 : n - 1;
    first += w[n] * (upper_integral(n + 1, theta) + upper_integral(below, theta)) / 2.0;
  }
  const auto order = static_cast<double>(dos.order);
  states *= order;
  first *= order;
  // Undoes the scaling: x = centre + half_width t, so the sum of the levels is half_width times
  // `first` plus centre times `states`.
  return 2.0 * dos.half_width * first + 2.0 * dos.centre * states +
         fermi * (static_cast<double>(electrons) - 2.0 * states);
}

}  // namespace

// Factors that fall from 1 at n = 0 towards 0 at the last moment. They suppress the ripples a
// cut-off Chebyshev series shows near sharp features, at the price of some broadening; g_0 = 1
// leaves the total number of states unchanged.
std::vector<double> jackson_kernel(std::int32_t moments) {
  const double m = moments;
  const double angle = std::numbers::pi / (m + 1.0);
  std::vector<double> g(static_cast<std::size_t>(moments));
  for (std::int32_t n = 0; n < moments; ++n) {
    const double k = n;
    g[static_cast<std::size_t>(n)] =
        ((m - k + 1.0) * std::cos(angle * k) + std::sin(angle * k) / std::tan(angle)) / (m + 1.0);
  }
  return g;
}

std::int32_t kpm_vectors(const KpmOptions& options, std::int64_t order) {
  if (options.vectors > 0) return options.vectors;
  // Enough vectors for about 200000 random entries in all, within the limits: order 10000 takes
  // 20, order 100 is held to 64 and order 1000000 raised to 4. An order of 0 is treated as 1 in
  // the division.
  const std::int64_t wanted = (200000 + order - 1) / std::max<std::int64_t>(order, 1);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 4, 64));
}

std::vector<double> kpm_vector_table(const KpmProblem& problem, std::int32_t first,
                                     std::int32_t last) {
  const Scaled h{problem.matrix, problem.centre, problem.half_width};
  const auto moments = static_cast<std::size_t>(problem.moments);
  std::vector<double> table(static_cast<std::size_t>(problem.vectors) * moments, 0.0);
  for (std::int32_t start = first; start < last; start += kVectorsAtOnce) {
    const std::int32_t count = std::min(kVectorsAtOnce, last - start);
    const std::vector<std::vector<double>> mu =
        vector_moments(h, problem.moments, problem.seed, start, count);
    for (std::size_t k = 0; k < mu.size(); ++k)
      std::copy(mu[k].begin(), mu[k].end(),
                table.begin() + static_cast<std::ptrdiff_t>((start + k) * moments));
  }
  return table;
}

namespace {

DensityOfStates bounds_of(const SparseSymmetricMatrix& matrix, const KpmOptions& options) {
  if (options.moments < 2) throw SparseError("the density of states needs at least 2 moments");
  if (options.moments > kMaxMoments)
    throw SparseError("the density of states takes at most " + std::to_string(kMaxMoments) +
                      " moments, not " + std::to_string(options.moments));
  if (options.vectors > kMaxVectors)
    throw SparseError("the density of states takes at most " + std::to_string(kMaxVectors) +
                      " random vectors, not " + std::to_string(options.vectors));
  DensityOfStates dos;
  dos.order = matrix.order();
  const auto [low, high] = matrix.spectrum_bounds();
  dos.centre = (low + high) / 2.0;
  dos.half_width = std::max((high - low) / 2.0 * kBoundsMargin, 1.0e-6);
  dos.vectors = kpm_vectors(options, dos.order);
  return dos;
}

// Takes the scaling and the settled vector count from `dos`, so bounds_of must have run;
// options.vectors may still hold a value that means choose for me.
KpmProblem problem_of(const SparseSymmetricMatrix& matrix, const KpmOptions& options,
                      const DensityOfStates& dos) {
  return {matrix, dos.centre, dos.half_width, options.moments, options.seed, dos.vectors};
}

// The curve and the count from the vectors' moments table.
void expand(DensityOfStates& dos, const KpmOptions& options) {
  const auto moments = static_cast<std::size_t>(options.moments);
  dos.moments.assign(moments, 0.0);
  for (std::size_t vector = 0; vector < static_cast<std::size_t>(dos.vectors); ++vector)
    for (std::size_t n = 0; n < moments; ++n)
      dos.moments[n] += dos.vector_moments[vector * moments + n] / dos.vectors;
  const std::vector<double> w = weights(dos.moments, moments);
  const std::int32_t points =
      options.points > 0 ? options.points : std::min(2 * options.moments, kMaxCurvePoints);
  const auto order = static_cast<double>(dos.order);
  for (std::int32_t j = 0; j < points; ++j) {
    const double t = -1.0 + (2.0 * j + 1.0) / points;
    const double theta = std::acos(t);
    double density = 0.0;
    double count = w[0] * (1.0 - theta / std::numbers::pi);
    for (std::size_t n = 0; n < moments; ++n) {
      density += w[n] * std::cos(static_cast<double>(n) * theta);
      if (n > 0) count -= w[n] * upper_integral(n, theta);
    }
    dos.x.push_back(dos.centre + dos.half_width * t);
    dos.density.push_back(order * density /
                          (std::numbers::pi * std::sqrt(1.0 - t * t) * dos.half_width));
    dos.count.push_back(order * count);
  }
}

}  // namespace

KpmInProgress::KpmInProgress(const SparseSymmetricMatrix& matrix, const KpmOptions& options)
    : matrix_(matrix), options_(options), dos_(bounds_of(matrix, options)) {
  // When ranks share the work, the shared table is set up here and collected in take(). Otherwise
  // the constructor finds only the bounds, and the moments are computed in take().
  if (ranks_share_work())
    shared_ = std::make_unique<SharedKpmTable>(problem_of(matrix_, options_, dos_), true);
}

// Defined here because destroying a std::unique_ptr's object needs its complete type.
KpmInProgress::~KpmInProgress() = default;

DensityOfStates KpmInProgress::take() {
  // The result takes over dos_, so the problem below must be described from the local `dos`.
  DensityOfStates dos = std::move(dos_);
  dos.vector_moments = shared_
                           ? shared_->take()
                           : kpm_vector_table(problem_of(matrix_, options_, dos), 0, dos.vectors);
  // Lets go of the shared table before the curve is expanded.
  shared_.reset();
  expand(dos, options_);
  return dos;
}

// Does in one call what KpmInProgress spreads over its constructor and take(), through the same
// bounds and expansion.
DensityOfStates kpm_density(const SparseSymmetricMatrix& matrix, const KpmOptions& options) {
  DensityOfStates dos = bounds_of(matrix, options);
  dos.vector_moments = ranks_share_work()
                           ? shared_kpm_table(problem_of(matrix, options, dos))
                           : kpm_vector_table(problem_of(matrix, options, dos), 0, dos.vectors);
  expand(dos, options);
  return dos;
}

// The result is a smooth estimate and need not be whole. An x beyond the upper end gives 0, one
// beyond the lower end the full order, up to rounding.
double kpm_states_above(const DensityOfStates& dos, double x) {
  const std::vector<double> w = weights(dos.moments, dos.moments.size());
  const double theta = std::acos(t_of(dos, x));
  double states = 0.0;
  for (std::size_t n = 0; n < w.size(); ++n)
    states += w[n] * upper_integral(n, theta);
  return static_cast<double>(dos.order) * states;
}

double student_t_factor(std::int32_t vectors) {
  if (vectors < 2) return std::numeric_limits<double>::infinity();
  const boost::math::students_t distribution(static_cast<double>(vectors - 1));
  return boost::math::quantile(distribution, 1.0 - (1.0 - kBoundConfidence) / 2.0);
}

EnergyEstimate kpm_pi_energy(const DensityOfStates& dos, double fermi, std::int64_t electrons) {
  const std::size_t moments = dos.moments.size();
  EnergyEstimate estimate;
  estimate.value = energy_of(dos, weights(dos.moments, moments), fermi, electrons);
  // The estimate is the mean of the vectors' own estimates (it is linear in the moments): their
  // spread gives its standard error, which Student's t widens for the few vectors it comes from.
  if (dos.vectors > 1) {
    double sum = 0.0;
    double squares = 0.0;
    for (std::int32_t vector = 0; vector < dos.vectors; ++vector) {
      const auto begin = dos.vector_moments.begin() + static_cast<std::ptrdiff_t>(moments) * vector;
      const std::vector<double> mu(begin, begin + static_cast<std::ptrdiff_t>(moments));
      const double e = energy_of(dos, weights(mu, moments), fermi, electrons);
      sum += e;
      squares += e * e;
    }
    const double r = dos.vectors;
    const double variance = std::max(0.0, (squares - sum * sum / r) / (r - 1.0));
    estimate.stochastic = student_t_factor(dos.vectors) * std::sqrt(variance / r);
  } else {
    estimate.stochastic = std::numeric_limits<double>::infinity();
  }
  // The kernel's resolution: what halving the moments changes.
  const std::size_t half = std::max<std::size_t>(moments / 2, 2);
  const double coarse = energy_of(dos, weights(dos.moments, half), fermi, electrons);
  estimate.resolution = std::fabs(estimate.value - coarse);
  estimate.error = estimate.stochastic + estimate.resolution;
  return estimate;
}

void add_vectors(const SparseSymmetricMatrix& matrix, DensityOfStates& dos, std::uint64_t seed,
                 std::int32_t vectors, std::int32_t points) {
  if (vectors <= dos.vectors) return;
  const auto moments = static_cast<std::int32_t>(dos.moments.size());
  const KpmProblem problem{matrix, dos.centre, dos.half_width, moments, seed, vectors};
  const std::vector<double> table = kpm_vector_table(problem, dos.vectors, vectors);
  const auto from = static_cast<std::ptrdiff_t>(dos.vectors) * moments;
  dos.vector_moments.insert(dos.vector_moments.end(), table.begin() + from, table.end());
  dos.vectors = vectors;
  KpmOptions options;
  options.moments = moments;
  options.points = points;
  dos.x.clear();
  dos.density.clear();
  dos.count.clear();
  expand(dos, options);
}

EnergyEstimate kpm_pi_energy_within(const SparseSymmetricMatrix& matrix, DensityOfStates& dos,
                                    const KpmTolerance& wanted, double fermi,
                                    std::int64_t electrons) {
  EnergyEstimate estimate = kpm_pi_energy(dos, fermi, electrons);
  const auto points = static_cast<std::int32_t>(dos.x.size());
  while (estimate.error > wanted.tolerance && dos.vectors < wanted.most_vectors &&
         estimate.resolution < wanted.tolerance) {
    // The standard error falls as 1 / sqrt(R): the vectors the room left needs, a fifth more,
    // at most four times as many as now a step.
    const double room = wanted.tolerance - estimate.resolution;
    const double ratio = estimate.stochastic / room;
    const double needed = 1.2 * dos.vectors * ratio * ratio;
    const auto next = static_cast<std::int32_t>(
        std::clamp<double>(std::ceil(needed), dos.vectors + 1.0,
                           std::min<double>(4.0 * dos.vectors, wanted.most_vectors)));
    add_vectors(matrix, dos, wanted.seed, next, points);
    estimate = kpm_pi_energy(dos, fermi, electrons);
  }
  return estimate;
}

}  // namespace tavolen
