#include "sparse/kpm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "huckel/parallel.h"
#include "sparse/graphene.h"

namespace tavolen {
namespace {

// Rows a share of the work takes; the partial sums are added block by block in order, so that
// the moments are the same on any number of threads.
constexpr std::int32_t kBlockRows = 4096;
// The spectrum's bounds widened a little: the Chebyshev expansion needs |t| < 1 strictly.
constexpr double kBoundsMargin = 1.01;

struct Scaled {
  const SparseSymmetricMatrix& matrix;
  double centre;
  double half_width;
};

// Next = 2 H~ current - previous, in place of previous; returns <current, current> and
// <next, current> added block by block.
std::pair<double, double> chebyshev_step(const Scaled& h, const std::vector<double>& current,
                                         std::vector<double>& previous) {
  const std::int32_t rows = h.matrix.order();
  const std::int32_t blocks = (rows + kBlockRows - 1) / kBlockRows;
  std::vector<double> squares(static_cast<std::size_t>(blocks));
  std::vector<double> crosses(static_cast<std::size_t>(blocks));
  const auto& starts = h.matrix.row_starts();
  const auto& columns = h.matrix.columns();
  const auto& values = h.matrix.values();
  on_every_core(blocks, 2, [&](std::int32_t first, std::int32_t last) {
    for (std::int32_t block = first; block < last; ++block) {
      double square = 0.0;
      double cross = 0.0;
      const std::int32_t end = std::min(rows, (block + 1) * kBlockRows);
      for (std::int32_t row = block * kBlockRows; row < end; ++row) {
        const auto r = static_cast<std::size_t>(row);
        double sum = 0.0;
        for (auto at = static_cast<std::size_t>(starts[r]);
             at < static_cast<std::size_t>(starts[r + 1]); ++at)
          sum += values[at] * current[static_cast<std::size_t>(columns[at])];
        const double next = 2.0 * (sum - h.centre * current[r]) / h.half_width - previous[r];
        previous[r] = next;
        square += current[r] * current[r];
        cross += next * current[r];
      }
      squares[static_cast<std::size_t>(block)] = square;
      crosses[static_cast<std::size_t>(block)] = cross;
    }
  });
  double square = 0.0;
  double cross = 0.0;
  for (std::size_t block = 0; block < squares.size(); ++block) {
    square += squares[block];
    cross += crosses[block];
  }
  return {square, cross};
}

// The moments of one random vector, by the doubling relations mu_2n = 2 <v_n, v_n> - mu_0 and
// mu_2n+1 = 2 <v_n+1, v_n> - mu_1, so that M moments take M / 2 products.
std::vector<double> vector_moments(const Scaled& h, std::int32_t moments, std::uint64_t seed,
                                   std::int32_t vector) {
  const std::int32_t rows = h.matrix.order();
  const auto n = static_cast<std::size_t>(rows);
  std::vector<double> mu(static_cast<std::size_t>(moments), 0.0);
  std::vector<double> current(n);
  std::vector<double> previous(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t index = (static_cast<std::uint64_t>(vector) << 32) | i;
    previous[i] = seeded_uniform(seed, index) < 0.5 ? -1.0 : 1.0;
  }
  // v_1 = H~ v_0: half of the step from v_-1 = -v_1... computed directly.
  on_every_core(rows, kBlockRows, [&](std::int32_t first, std::int32_t last) {
    h.matrix.multiply_rows(previous.data(), current.data(), first, last);
    for (std::int32_t row = first; row < last; ++row) {
      const auto r = static_cast<std::size_t>(row);
      current[r] = (current[r] - h.centre * previous[r]) / h.half_width;
    }
  });
  double mu0 = 0.0;
  double mu1 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    mu0 += previous[i] * previous[i];
    mu1 += previous[i] * current[i];
  }
  mu[0] = mu0;
  if (moments > 1) mu[1] = mu1;
  for (std::int32_t step = 1; 2 * step < moments; ++step) {
    const auto [square, cross] = chebyshev_step(h, current, previous);
    std::swap(current, previous);  // current is v_step+1 now, previous v_step
    mu[static_cast<std::size_t>(2 * step)] = 2.0 * square - mu0;
    if (2 * step + 1 < moments) mu[static_cast<std::size_t>(2 * step + 1)] = 2.0 * cross - mu1;
  }
  for (double& value : mu)
    value /= static_cast<double>(rows);
  return mu;
}

// The kernel-damped expansion coefficients w_0 = g_0 mu_0, w_n = 2 g_n mu_n.
std::vector<double> weights(const std::vector<double>& mu, std::size_t moments) {
  const std::vector<double> g = jackson_kernel(static_cast<std::int32_t>(moments));
  std::vector<double> w(moments);
  for (std::size_t n = 0; n < moments; ++n)
    w[n] = (n == 0 ? 1.0 : 2.0) * g[n] * mu[n];
  return w;
}

double t_of(const DensityOfStates& dos, double x) {
  return std::clamp((x - dos.centre) / dos.half_width, -1.0, 1.0);
}

// Integral of T_m(t) / (pi sqrt(1 - t^2)) from t = cos(theta) to 1.
double upper_integral(std::size_t m, double theta) {
  if (m == 0) return theta / std::numbers::pi;
  return std::sin(static_cast<double>(m) * theta) / (static_cast<double>(m) * std::numbers::pi);
}

double energy_of(const DensityOfStates& dos, const std::vector<double>& w, double fermi,
                 std::int64_t electrons) {
  const double theta = std::acos(t_of(dos, fermi));
  double states = 0.0;
  double first = 0.0;
  for (std::size_t n = 0; n < w.size(); ++n) {
    states += w[n] * upper_integral(n, theta);
    const std::size_t below = n == 0 ? 1 : n - 1;
    first += w[n] * (upper_integral(n + 1, theta) + upper_integral(below, theta)) / 2.0;
  }
  const auto order = static_cast<double>(dos.order);
  states *= order;
  first *= order;
  return 2.0 * dos.half_width * first + 2.0 * dos.centre * states +
         fermi * (static_cast<double>(electrons) - 2.0 * states);
}

}  // namespace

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
  const std::int64_t wanted = (200000 + order - 1) / std::max<std::int64_t>(order, 1);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 4, 64));
}

DensityOfStates kpm_density(const SparseSymmetricMatrix& matrix, const KpmOptions& options) {
  if (options.moments < 2) throw SparseError("the density of states needs at least 2 moments");
  DensityOfStates dos;
  dos.order = matrix.order();
  const auto [low, high] = matrix.spectrum_bounds();
  dos.centre = (low + high) / 2.0;
  dos.half_width = std::max((high - low) / 2.0 * kBoundsMargin, 1.0e-6);
  dos.vectors = kpm_vectors(options, dos.order);
  const Scaled h{matrix, dos.centre, dos.half_width};
  const auto moments = static_cast<std::size_t>(options.moments);
  dos.moments.assign(moments, 0.0);
  for (std::int32_t vector = 0; vector < dos.vectors; ++vector) {
    const std::vector<double> mu = vector_moments(h, options.moments, options.seed, vector);
    dos.vector_moments.insert(dos.vector_moments.end(), mu.begin(), mu.end());
    for (std::size_t n = 0; n < moments; ++n)
      dos.moments[n] += mu[n] / dos.vectors;
  }
  const std::vector<double> w = weights(dos.moments, moments);
  const std::int32_t points = options.points > 0 ? options.points : 2 * options.moments;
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
  return dos;
}

double kpm_states_above(const DensityOfStates& dos, double x) {
  const std::vector<double> w = weights(dos.moments, dos.moments.size());
  const double theta = std::acos(t_of(dos, x));
  double states = 0.0;
  for (std::size_t n = 0; n < w.size(); ++n)
    states += w[n] * upper_integral(n, theta);
  return static_cast<double>(dos.order) * states;
}

EnergyEstimate kpm_pi_energy(const DensityOfStates& dos, double fermi, std::int64_t electrons) {
  const std::size_t moments = dos.moments.size();
  EnergyEstimate estimate;
  estimate.value = energy_of(dos, weights(dos.moments, moments), fermi, electrons);
  // The spread over the random vectors.
  double spread = 0.0;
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
    spread = std::sqrt(variance / r);
  }
  // The kernel's resolution: what halving the moments changes.
  const std::size_t half = std::max<std::size_t>(moments / 2, 2);
  const double coarse = energy_of(dos, weights(dos.moments, half), fermi, electrons);
  estimate.error = 3.0 * spread + std::fabs(estimate.value - coarse);
  return estimate;
}

}  // namespace tavolen
