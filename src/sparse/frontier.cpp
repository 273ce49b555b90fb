#include "sparse/frontier.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "huckel/levels.h"
#include "sparse/factorization.h"
#include "sparse/shift_invert.h"

namespace tavolen {
namespace {

// Up to this order every eigenpair comes from one dense decomposition.
constexpr std::int32_t kDenseOrder = 400;
// Rounds of the shift-invert search (each after the last one's pairs are deflated) before the
// window is given up.
constexpr int kSearchRounds = 64;

// Eigenpairs found so far, eigenvalues descending.
struct Pairs {
  std::vector<double> values;
  Eigen::MatrixXd vectors;
};

void sort_descending(Pairs& pairs) {
  std::vector<std::size_t> order(pairs.values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return pairs.values[a] > pairs.values[b]; });
  Pairs sorted;
  sorted.vectors.resize(pairs.vectors.rows(), pairs.vectors.cols());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.values.push_back(pairs.values[order[i]]);
    sorted.vectors.col(static_cast<Eigen::Index>(i)) =
        pairs.vectors.col(static_cast<Eigen::Index>(order[i]));
  }
  pairs = std::move(sorted);
}

// Eigenvalues come out of the search within 1e-8 |x - sigma| of the exact ones; a window's
// eigenvectors are handed on, so they are converged to residuals below 1e-9 beta.
constexpr double kVectorTolerance = 1.0e-10;

// Adds the `wanted` eigenpairs nearest the factorization's shift that `found` lacks (more when
// more have converged): a degenerate level's copies beyond one Krylov block come in later rounds.
void shift_invert_round(ShiftedFactorization& factorization, Pairs& found, Eigen::Index wanted,
                        Eigen::Index order, bool vectors) {
  const Eigen::Index room = order - found.vectors.cols();
  const Eigen::Index nev = std::min(wanted, room - 2);
  if (nev < 1) throw SparseError("no room left for the frontier window's shift-invert search");
  ShiftInvertOptions options;
  if (vectors) options.tolerance = kVectorTolerance;
  // The new vectors are orthonormal and orthogonal to those found before.
  const EigenPairs pairs =
      nearest_eigenpairs(factorization, {found.vectors.data(), found.vectors.cols()}, nev, options);
  const Eigen::Index old = found.vectors.cols();
  const auto count = static_cast<Eigen::Index>(pairs.values.size());
  found.vectors.conservativeResize(order, old + count);
  found.vectors.rightCols(count) =
      Eigen::Map<const Eigen::MatrixXd>(pairs.vectors.data(), order, count);
  found.values.insert(found.values.end(), pairs.values.begin(), pairs.values.end());
  sort_descending(found);
}

Pairs dense_pairs(const SparseSymmetricMatrix& matrix) {
  const Eigen::Index n = matrix.order();
  const std::vector<double> dense = matrix.dense();
  const Eigen::Map<const Eigen::MatrixXd> h(dense.data(), n, n);
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(h);
  Pairs pairs;
  for (Eigen::Index i = 0; i < n; ++i)
    pairs.values.push_back(solver.eigenvalues()(i));
  pairs.vectors = solver.eigenvectors();
  sort_descending(pairs);
  return pairs;
}

// A candidate window [top, bottom] of the found pairs (indices into them), with the probes
// beyond its edges that count what lies outside it.
struct Candidate {
  std::size_t top = 0;
  std::size_t bottom = 0;
  double top_probe = 0.0;
  double bottom_probe = 0.0;
};

struct Search {
  const std::vector<double>& x;  ///< found eigenvalues, descending
  std::int64_t first_number;     ///< the number of x[0], as counted at the shift
  std::int64_t order;
  std::int64_t homo_number;  ///< orbital ceil(electrons / 2)
  std::int32_t orbitals;
  double tolerance;
  std::pair<double, double> bounds;
};

// The window of at least `orbitals` found orbitals nearest the gap after orbital homo_number,
// grown to whole bands; nothing when the found pairs do not reach far enough.
std::optional<Candidate> choose_window(const Search& s) {
  const std::int64_t found = static_cast<std::int64_t>(s.x.size());
  const std::int64_t homo = s.homo_number - s.first_number;
  if (homo < 0 || homo + 1 >= found) return std::nullopt;
  const double fermi =
      (s.x[static_cast<std::size_t>(homo)] + s.x[static_cast<std::size_t>(homo + 1)]) / 2.0;
  std::int64_t top = homo;
  std::int64_t bottom = homo + 1;
  // A bipartite lattice's levels come in pairs x and -x about a Fermi level of 0, whose distances
  // then differ by rounding alone: within the tolerance the window grows upward, so that its
  // edges do not depend on the rounding of one run (the threads', the ranks').
  while (bottom - top + 1 < s.orbitals) {
    const bool up = top > 0;
    const bool down = bottom + 1 < found;
    if (!up && !down) return std::nullopt;
    if (up && (!down || s.x[static_cast<std::size_t>(top - 1)] - fermi <=
                            fermi - s.x[static_cast<std::size_t>(bottom + 1)] + s.tolerance)) {
      --top;
    } else {
      ++bottom;
    }
  }
  const auto at = [&](std::int64_t i) { return s.x[static_cast<std::size_t>(i)]; };
  while (top > 0 && at(top - 1) - at(top) <= s.tolerance)
    --top;
  while (bottom + 1 < found && at(bottom) - at(bottom + 1) <= s.tolerance)
    ++bottom;
  const bool spectrum_top = s.first_number + top == 1;
  const bool spectrum_bottom = s.first_number + bottom == s.order;
  if ((top == 0 && !spectrum_top) || (bottom + 1 == found && !spectrum_bottom)) return std::nullopt;
  const double pad =
      1.0e-8 * (1.0 + std::max(std::fabs(s.bounds.first), std::fabs(s.bounds.second)));
  Candidate candidate;
  candidate.top = static_cast<std::size_t>(top);
  candidate.bottom = static_cast<std::size_t>(bottom);
  candidate.top_probe =
      spectrum_top ? s.bounds.second + pad : at(top) + (at(top - 1) - at(top) + s.tolerance) / 2.0;
  candidate.bottom_probe = spectrum_bottom
                               ? s.bounds.first - pad
                               : at(bottom) - (at(bottom) - at(bottom + 1) + s.tolerance) / 2.0;
  return candidate;
}

// Levels, occupations and frontier orbitals of the window by the classic rule: the orbitals above
// it hold two electrons each, the rest are placed level by level in it. False when the window
// holds no empty orbital.
bool fill_window(FrontierWindow& window) {
  const auto n = static_cast<std::int32_t>(window.x.size());
  LevelTable table;
  BUILDLEVELS(window.x, n, table);
  const std::int64_t left = window.electrons - 2 * (window.first - 1);
  FILLLEVELS(static_cast<std::int32_t>(left), n, table);
  std::int32_t homo = 0;
  std::int32_t lumo = 0;
  FINDFRONTIER(table, n, homo, lumo);
  if (homo < 1 || lumo > n) return false;
  window.occupation.clear();
  window.levels.clear();
  for (std::int32_t k = 1; k <= n; ++k) {
    const OrbitalLevel& orbital = table.entries[static_cast<std::size_t>(k)];
    window.occupation.push_back(orbital.Occupation);
    if (k == 1 ||
        orbital.LevelNumber != table.entries[static_cast<std::size_t>(k - 1)].LevelNumber) {
      window.levels.push_back({orbital.Energy, orbital.Degeneracy,
                               table.LevelElectrons[static_cast<std::size_t>(orbital.LevelNumber)],
                               window.first + k - 1});
    }
  }
  window.homo = window.first + homo - 1;
  window.lumo = window.first + lumo - 1;
  window.homo_x = window.x[static_cast<std::size_t>(homo - 1)];
  window.lumo_x = window.x[static_cast<std::size_t>(lumo - 1)];
  window.fermi = (window.homo_x + window.lumo_x) / 2.0;
  window.above = window.first - 1;
  window.below = window.order - window.above - n;
  return true;
}

void keep_vectors(const Pairs& pairs, const Candidate& candidate, FrontierWindow& window) {
  const Eigen::Index n = pairs.vectors.rows();
  window.vectors.clear();
  window.vectors.reserve(static_cast<std::size_t>(n) * window.x.size());
  for (std::size_t k = candidate.top; k <= candidate.bottom; ++k) {
    Eigen::VectorXd v = pairs.vectors.col(static_cast<Eigen::Index>(k));
    Eigen::Index largest = 0;
    for (Eigen::Index i = 1; i < n; ++i)
      if (std::fabs(v(i)) > std::fabs(v(largest)) + 1.0e-12) largest = i;
    if (v(largest) < 0.0) v = -v;
    window.vectors.insert(window.vectors.end(), v.data(), v.data() + n);
  }
}

FrontierWindow window_of(const Pairs& pairs, const Candidate& candidate, std::int64_t first,
                         std::int64_t order, std::int64_t electrons) {
  FrontierWindow window;
  window.order = order;
  window.electrons = electrons;
  window.first = first;
  window.x.assign(pairs.values.begin() + static_cast<std::ptrdiff_t>(candidate.top),
                  pairs.values.begin() + static_cast<std::ptrdiff_t>(candidate.bottom) + 1);
  return window;
}

void check_electrons(std::int64_t order, std::int64_t electrons) {
  if (electrons < 1) throw SparseError("no occupied orbital: no pi electrons");
  if (electrons > 2 * order)
    throw SparseError(std::to_string(electrons) + " pi electrons are more than " +
                      std::to_string(order) + " orbitals hold");
  if ((electrons + 1) / 2 >= order)
    throw SparseError("no empty orbital: " + std::to_string(electrons) + " pi electrons fill all " +
                      std::to_string(order) + " orbitals");
}

// A shift whose count of eigenvalues above it is within reach of `homo` (counted from the top),
// and that count: first where the HOMO would lie in a spectrum of even density, then by regula
// falsi on the count (the Illinois variant, which halves a stale end's weight), each step one
// factorization. A band narrower than the tolerance that holds the HOMO stops it too.
std::pair<double, std::int64_t> shift_near(ShiftedFactorization& factorization,
                                           std::pair<double, double> bounds, std::int64_t homo,
                                           std::int32_t orbitals, double tolerance, double pad) {
  const std::int64_t order = factorization.order();
  const std::int64_t reach = std::max<std::int64_t>(8, orbitals);
  const double target = static_cast<double>(homo) + 0.5;
  double low = bounds.first - pad;    // every eigenvalue above it
  double high = bounds.second + pad;  // none above it
  double f_low = static_cast<double>(order) - target;
  double f_high = -target;
  // A little off the even-density point: shifts such as 0 are eigenvalues of many flakes.
  double sigma = high - (high - low) * (target / static_cast<double>(order)) + 1.234567e-7 * pad;
  int kept = 0;  // which end stayed last: -1 low, +1 high
  for (int step = 0; step < 200; ++step) {
    const std::int64_t above = order - eigenvalues_below(factorization, sigma);
    sigma = factorization.sigma();
    if (std::llabs(above - homo) <= reach || high - low < tolerance / 4) return {sigma, above};
    const double f = static_cast<double>(above) - target;
    if (f > 0) {
      low = sigma;
      f_low = f;
      if (kept == -1) f_high /= 2;
      kept = -1;
    } else {
      high = sigma;
      f_high = f;
      if (kept == 1) f_low /= 2;
      kept = 1;
    }
    sigma = low + (high - low) * f_low / (f_low - f_high);
  }
  return {sigma, order - eigenvalues_below(factorization, sigma)};
}

}  // namespace

FrontierWindow frontier_window(const SparseSymmetricMatrix& matrix, std::int64_t electrons,
                               const FrontierOptions& options) {
  const std::int64_t order = matrix.order();
  check_electrons(order, electrons);
  const std::int64_t homo_number = (electrons + 1) / 2;
  // A window wider than the spectrum is the whole spectrum.
  std::int32_t orbitals = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::max<std::int32_t>(options.orbitals, 2), order));
  const std::pair<double, double> bounds = matrix.spectrum_bounds();
  const double tolerance = std::max(options.band_tolerance, kDegeneracyTolerance);

  if (order <= kDenseOrder) {
    const Pairs pairs = dense_pairs(matrix);
    for (;;) {
      const Search search{pairs.values, 1, order, homo_number, orbitals, tolerance, bounds};
      const std::optional<Candidate> candidate = choose_window(search);
      if (!candidate) throw SparseError("the frontier window cannot be closed");
      FrontierWindow window = window_of(
          pairs, *candidate, static_cast<std::int64_t>(candidate->top) + 1, order, electrons);
      if (fill_window(window)) {
        if (options.vectors) keep_vectors(pairs, *candidate, window);
        return window;
      }
      if (orbitals >= order) throw SparseError("the frontier window cannot be closed");
      orbitals =
          static_cast<std::int32_t>(std::min<std::int64_t>(2 * std::int64_t{orbitals}, order));
    }
  }

  ShiftedFactorization factorization(matrix);
  const double pad = 1.0e-8 * (1.0 + std::max(std::fabs(bounds.first), std::fabs(bounds.second)));
  const auto [sigma_found, above_found] =
      shift_near(factorization, bounds, homo_number, orbitals, tolerance, pad);
  double sigma = sigma_found;
  std::int64_t above = above_found;

  Pairs found;
  found.vectors.resize(order, 0);
  // The search reaches from the shift past the HOMO, whichever side it lies on.
  Eigen::Index wanted = orbitals + 6 + 2 * std::llabs(above - homo_number);
  bool factorized_at_sigma = true;
  std::int64_t missing = 0;  // eigenvalues the last count found inside the window, not yet seen
  for (int round = 0; round < kSearchRounds; ++round) {
    if (!factorized_at_sigma) {
      if (!factorization.factorize(sigma)) sigma += pad;  // then the next round factorizes again
      factorized_at_sigma = factorization.sigma() == sigma;
      if (!factorized_at_sigma) continue;
    }
    // A degenerate level's copies come one Krylov space at a time: a round for each.
    const std::size_t before = found.values.size();
    shift_invert_round(factorization, found, wanted, order, options.vectors);
    missing -= static_cast<std::int64_t>(found.values.size() - before) > 0 ? 1 : 0;
    if (missing > 0) continue;
    const std::int64_t found_above = std::count_if(found.values.begin(), found.values.end(),
                                                   [&](double x) { return x > sigma; });
    const Search search{
        found.values, above - found_above + 1, order, homo_number, orbitals, tolerance, bounds};
    const std::optional<Candidate> candidate = choose_window(search);
    if (!candidate) {
      wanted *= 2;
      continue;
    }
    const auto size = static_cast<std::int64_t>(candidate->bottom - candidate->top + 1);
    if (size > options.largest_window)
      throw SparseError("a band of more than " + std::to_string(options.largest_window) +
                        " near-degenerate orbitals reaches the frontier window's edge");
    // Counting beyond both edges numbers the window and proves it whole.
    factorized_at_sigma = false;
    const std::int64_t over = order - eigenvalues_below(factorization, candidate->top_probe);
    const std::int64_t under = order - eigenvalues_below(factorization, candidate->bottom_probe);
    if (under - over != size) {
      missing = under - over - size;
      continue;
    }
    FrontierWindow window = window_of(found, *candidate, over + 1, order, electrons);
    if (homo_number < window.first || homo_number >= window.first + size) {
      // Numbered by the edges' counts, the HOMO lies outside: search wider from the true count.
      const std::int64_t counted = over - static_cast<std::int64_t>(candidate->top) + found_above;
      if (counted == above) wanted *= 2;
      above = counted;
      continue;
    }
    if (!fill_window(window)) {
      orbitals =
          static_cast<std::int32_t>(std::min<std::int64_t>(2 * std::int64_t{orbitals}, order));
      continue;
    }
    if (options.vectors) keep_vectors(found, *candidate, window);
    window.factorizations = factorization.factorizations();
    window.factor_megabytes = factorization.megabytes();
    window.cost = factorization.cost();
    window.search_rounds = round + 1;
    return window;
  }
  throw SparseError("the frontier window could not be closed after " +
                    std::to_string(kSearchRounds) + " shift-invert rounds");
}

}  // namespace tavolen
