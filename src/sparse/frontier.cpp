#include "sparse/frontier.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "huckel/levels.h"
#include "sparse/band_levels.h"
#include "sparse/factorization.h"
#include "sparse/shift_invert.h"

namespace tavolen {
namespace {

// Up to this order every eigenpair comes from one dense decomposition.
constexpr std::int32_t kDenseOrder = 400;
// Up to this order a search that fails (a level of many identical copies, or a window that
// leaves the Krylov basis no room) is answered by one dense decomposition, exact and done in
// seconds, rather than by further shifts.
constexpr std::int64_t kDenseFallbackOrder = 3000;
// Rounds of the shift-invert search (each after the last one's pairs are deflated) before the
// window is given up.
constexpr int kSearchRounds = 64;
// Shifts tried before the window is given up, and the widest block the later ones take.
constexpr int kAttempts = 4;
constexpr std::int64_t kWidestFallbackBlock = 256;
// Restarts of the first attempt's Krylov searches.
constexpr int kFirstRestarts = 16;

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

// The `wanted` eigenpairs nearest the factorization's shift (more when more have converged), in
// one Krylov search from scratch: pairs found before are not deflated, since a deflated vector's
// error, amplified by the solves as its level is near the shift, would stall the others.
Pairs nearest_pairs(ShiftedFactorization& factorization, Eigen::Index wanted, Eigen::Index order,
                    bool vectors, std::int64_t block, int restarts) {
  const Eigen::Index nev = std::min(wanted, order - 2);
  ShiftInvertOptions options;
  options.block = block;
  options.restarts = restarts;
  if (vectors) options.tolerance = kVectorTolerance;
  const EigenPairs pairs = nearest_eigenpairs(factorization, {}, nev, options);
  const auto count = static_cast<Eigen::Index>(pairs.values.size());
  Pairs found;
  found.values = pairs.values;
  found.vectors = Eigen::Map<const Eigen::MatrixXd>(pairs.vectors.data(), order, count);
  sort_descending(found);
  return found;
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

// Levels, occupations and frontier orbitals of the window by the dense calculation's rule on
// levels grouped over the gaps: the orbitals above it hold two electrons each, the rest are
// placed level by level in it. The HOMO's and the LUMO's x are their levels' (a band symmetric
// about 0 is at 0), and a partly filled HOMO level holds the Fermi level. False when the window
// holds no occupied or no empty orbital.
bool fill_window(FrontierWindow& window, double tolerance) {
  std::vector<BandLevel> levels = group_band_levels(window.x, tolerance);
  const std::int64_t left = window.electrons - 2 * (window.first - 1);
  const BandFilling filling = fill_band_levels(levels, window.x.size(), left);
  if (!filling.occupied || filling.lumo >= window.x.size()) return false;
  window.occupation = filling.occupation;
  window.levels.clear();
  for (const BandLevel& level : levels)
    window.levels.push_back({level.x, level.degeneracy, level.electrons,
                             window.first + static_cast<std::int64_t>(level.first)});
  const FrontierLevel& homo = window.levels[filling.homo_level];
  const FrontierLevel& lumo = window.levels[filling.homo_level + 1];
  window.homo = window.first + static_cast<std::int64_t>(filling.homo);
  window.lumo = window.first + static_cast<std::int64_t>(filling.lumo);
  window.somo = filling.open_shell ? homo.first : 0;
  window.homo_x = homo.x;
  window.lumo_x = lumo.x;
  window.fermi = filling.open_shell ? homo.x : (homo.x + lumo.x) / 2.0;
  window.above = window.first - 1;
  window.below = window.order - window.above - static_cast<std::int64_t>(window.x.size());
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
  // A fifth of a mean level spacing off the even-density point: x = 0 is a band of many zero
  // modes in graphene flakes, and a shift within rounding of a band loses every other level.
  const double spacing = (high - low) / static_cast<double>(order);
  double sigma = high - (high - low) * (target / static_cast<double>(order)) + 0.2345 * spacing;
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

// The found pairs of each near-degenerate group of the window [top, bottom] turned into the
// Ritz pairs of H itself on their span: the eigenvalues then err by the square of the vectors'
// residual over the gap to the next level, not by the residual, so that even the orbitals of a
// band split by 1e-8 come to within 1e-10.
void refine_window(const SparseSymmetricMatrix& matrix, Pairs& found, const Candidate& window,
                   double tolerance) {
  const Eigen::Index n = found.vectors.rows();
  Eigen::Index group = static_cast<Eigen::Index>(window.top);
  const auto bottom = static_cast<Eigen::Index>(window.bottom);
  while (group <= bottom) {
    Eigen::Index end = group + 1;
    while (end <= bottom && found.values[static_cast<std::size_t>(end - 1)] -
                                    found.values[static_cast<std::size_t>(end)] <=
                                tolerance)
      ++end;
    const Eigen::Index width = end - group;
    auto v = found.vectors.middleCols(group, width);
    Eigen::MatrixXd hv(n, width);
    for (Eigen::Index k = 0; k < width; ++k)
      matrix.multiply_rows(v.col(k).data(), hv.col(k).data(), 0, static_cast<std::int32_t>(n));
    const Eigen::MatrixXd g = v.transpose() * hv;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver((g + g.transpose()) / 2.0);
    // Descending, as the found pairs are.
    const Eigen::MatrixXd y = solver.eigenvectors().rowwise().reverse();
    const Eigen::MatrixXd turned = v * y;
    v = turned;
    for (Eigen::Index k = 0; k < width; ++k)
      found.values[static_cast<std::size_t>(group + k)] = solver.eigenvalues()(width - 1 - k);
    group = end;
  }
}

// What one attempt of the window's search starts from: a shift and the count above it, the
// block the Krylov searches take at least and their restarts. Without slices the search goes
// about the shift; with them, about each slice's shift, keeping the pairs on that slice's side
// of the shift: across a wide gap the levels on both edges are all nearly as far from one shift
// in the gap, and a shift at each edge tells them apart.
struct Attempt {
  double sigma = 0.0;
  std::int64_t above = 0;
  std::int64_t block = 4;
  int restarts = 60;
  std::vector<double> slices;
};

// Adds `more` to `found`, descending.
void merge_pairs(Pairs& found, const Pairs& more) {
  const Eigen::Index old = found.vectors.cols();
  const Eigen::Index count = more.vectors.cols();
  found.vectors.conservativeResize(more.vectors.rows(), old + count);
  found.vectors.rightCols(count) = more.vectors;
  found.values.insert(found.values.end(), more.values.begin(), more.values.end());
  sort_descending(found);
}

// The pairs of `pairs` above `sigma` (side > 0) or below it.
Pairs side_of(const Pairs& pairs, double sigma, int side) {
  Pairs kept;
  kept.vectors.resize(pairs.vectors.rows(), 0);
  Pairs one;
  for (std::size_t k = 0; k < pairs.values.size(); ++k) {
    if ((pairs.values[k] > sigma) != (side > 0)) continue;
    one.values = {pairs.values[k]};
    one.vectors = pairs.vectors.col(static_cast<Eigen::Index>(k));
    merge_pairs(kept, one);
  }
  return kept;
}

// The slices' pairs of one round, each slice's shift factorized in turn; every slice takes half
// the wanted pairs and a few more.
Pairs sliced_pairs(const Attempt& attempt, ShiftedFactorization& factorization, Eigen::Index wanted,
                   Eigen::Index order, bool vectors, std::int64_t block) {
  Pairs found;
  found.vectors.resize(order, 0);
  for (const double shift : attempt.slices) {
    eigenvalues_below(factorization, shift);
    const Pairs pairs =
        nearest_pairs(factorization, wanted / 2 + 4, order, vectors, block, attempt.restarts);
    merge_pairs(found, side_of(pairs, attempt.sigma, shift > attempt.sigma ? 1 : -1));
  }
  return found;
}

// Slices at the edges of the gap about `sigma` that `estimates` (the nearest eigenvalues as a
// failed search left them) show: each a third of the way from the nearest estimate on its side
// towards the gap, of the distance to the next one.
std::vector<double> edge_slices(double sigma, const std::vector<double>& estimates) {
  std::vector<double> upper;
  std::vector<double> lower;
  for (const double x : estimates)
    (x > sigma ? upper : lower).push_back(x);
  std::sort(upper.begin(), upper.end());
  std::sort(lower.begin(), lower.end(), std::greater<>());
  std::vector<double> slices;
  for (const std::vector<double>* side : {&upper, &lower}) {
    if (side->empty()) continue;
    const double edge = side->front();
    const double next = side->size() > 1 ? (*side)[1] : edge;
    slices.push_back(edge - (next - edge) / 3.0);
  }
  return slices;
}

// The rest of the problem, the same for every attempt.
struct Problem {
  const SparseSymmetricMatrix& matrix;
  const FrontierOptions& options;
  std::int64_t order;
  std::int64_t electrons;
  std::int64_t homo_number;
  std::int32_t orbitals;
  double tolerance;
  std::pair<double, double> bounds;
  double pad;
};

FrontierWindow search_window(const Problem& p, ShiftedFactorization& factorization,
                             Attempt attempt) {
  double sigma = attempt.sigma;
  std::int64_t above = attempt.above;
  std::int32_t orbitals = p.orbitals;
  // The search reaches from the shift past the HOMO, whichever side it lies on.
  Eigen::Index wanted = orbitals + 6 + 2 * std::llabs(above - p.homo_number);
  std::int64_t block = attempt.block;
  bool factorized_at_sigma = factorization.sigma() == sigma;
  Pairs found;
  bool fresh = true;  // false when the pairs found reach far enough for a wider window
  for (int round = 0; round < kSearchRounds; ++round) {
    if (fresh && attempt.slices.empty() && !factorized_at_sigma) {
      if (!factorization.factorize(sigma)) sigma += p.pad;  // then the next round factorizes again
      factorized_at_sigma = factorization.sigma() == sigma;
      if (!factorized_at_sigma) continue;
    }
    if (fresh) {
      found = attempt.slices.empty()
                  ? nearest_pairs(factorization, wanted, p.order, p.options.vectors, block,
                                  attempt.restarts)
                  : sliced_pairs(attempt, factorization, wanted, p.order, p.options.vectors, block);
    }
    fresh = true;
    const std::int64_t found_above = std::count_if(found.values.begin(), found.values.end(),
                                                   [&](double x) { return x > sigma; });
    const Search search{
        found.values, above - found_above + 1, p.order, p.homo_number, orbitals, p.tolerance,
        p.bounds};
    const std::optional<Candidate> candidate = choose_window(search);
    if (!candidate) {
      wanted *= 2;
      continue;
    }
    const auto size = static_cast<std::int64_t>(candidate->bottom - candidate->top + 1);
    if (size > p.options.largest_window)
      throw SparseError("a band of more than " + std::to_string(p.options.largest_window) +
                        " near-degenerate orbitals reaches the frontier window's edge; the dense "
                        "calculation (--max-atoms " +
                        std::to_string(p.order) + ") finds every level");
    // Counting beyond both edges numbers the window and proves it whole.
    factorized_at_sigma = false;
    const std::int64_t over = p.order - eigenvalues_below(factorization, candidate->top_probe);
    const std::int64_t under = p.order - eigenvalues_below(factorization, candidate->bottom_probe);
    if (under - over != size) {
      // Copies of a degenerate level that one Krylov block could not hold: the count says how
      // many, and the next round's block holds them all.
      const std::int64_t missing = under - over - size;
      wanted = std::max<Eigen::Index>(wanted, under - over + 8);
      block += missing + 2;
      continue;
    }
    const std::int64_t first = over + 1;
    if (p.homo_number < first || p.homo_number >= first + size) {
      // Numbered by the edges' counts, the HOMO lies outside: search wider from the true count.
      const std::int64_t counted = over - static_cast<std::int64_t>(candidate->top) + found_above;
      if (counted == above) wanted *= 2;
      above = counted;
      continue;
    }
    refine_window(p.matrix, found, *candidate, p.tolerance);
    FrontierWindow window = window_of(found, *candidate, first, p.order, p.electrons);
    if (!fill_window(window, p.tolerance)) {
      // A window that is one band: it grows to take the levels beyond, from the pairs found.
      orbitals = static_cast<std::int32_t>(std::min<std::int64_t>(size + 2, p.order));
      fresh = false;
      continue;
    }
    if (p.options.vectors) keep_vectors(found, *candidate, window);
    window.factorizations = factorization.factorizations();
    window.factor_megabytes = factorization.megabytes();
    window.cost = factorization.cost();
    window.search_rounds = round + 1;
    return window;
  }
  throw SearchNotConverged("the frontier window could not be closed after " +
                               std::to_string(kSearchRounds) + " shift-invert rounds",
                           sigma, {});
}

// The window from one dense decomposition of H: exact, and grown until it holds an occupied and
// an empty orbital.
FrontierWindow dense_window(const SparseSymmetricMatrix& matrix, std::int64_t electrons,
                            std::int32_t orbitals, double tolerance,
                            std::pair<double, double> bounds, bool vectors) {
  const std::int64_t order = matrix.order();
  const std::int64_t homo_number = (electrons + 1) / 2;
  const Pairs pairs = dense_pairs(matrix);
  for (;;) {
    const Search search{pairs.values, 1, order, homo_number, orbitals, tolerance, bounds};
    const std::optional<Candidate> candidate = choose_window(search);
    if (!candidate) throw SparseError("the frontier window cannot be closed");
    FrontierWindow window = window_of(
        pairs, *candidate, static_cast<std::int64_t>(candidate->top) + 1, order, electrons);
    if (fill_window(window, tolerance)) {
      if (vectors) keep_vectors(pairs, *candidate, window);
      return window;
    }
    if (orbitals >= order) throw SparseError("the frontier window cannot be closed");
    orbitals = static_cast<std::int32_t>(std::min<std::int64_t>(2 * std::int64_t{orbitals}, order));
  }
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

  if (order <= kDenseOrder)
    return dense_window(matrix, electrons, orbitals, tolerance, bounds, options.vectors);

  ShiftedFactorization factorization(matrix);
  const double pad = 1.0e-8 * (1.0 + std::max(std::fabs(bounds.first), std::fabs(bounds.second)));
  const Problem problem{matrix,   options,   order,  electrons, homo_number,
                        orbitals, tolerance, bounds, pad};
  const auto [sigma, above] =
      shift_near(factorization, bounds, homo_number, orbitals, tolerance, pad);
  // The first attempt gives up early: a slow search is one about a wide gap.
  Attempt attempt{sigma, above, ShiftInvertOptions{}.block, kFirstRestarts, {}};
  // The mean spacing of the levels: a failed attempt's shift moves by a fraction of it.
  const double spacing = (bounds.second - bounds.first) / static_cast<double>(order);
  std::string failure;
  for (int tried = 0; tried < kAttempts; ++tried) {
    try {
      return search_window(problem, factorization, attempt);
    } catch (const NoSearchRoom&) {
      if (order > kDenseFallbackOrder) throw;
      return dense_window(matrix, electrons, orbitals, tolerance, bounds, options.vectors);
    } catch (const SearchNotConverged& error) {
      if (order <= kDenseFallbackOrder)
        return dense_window(matrix, electrons, orbitals, tolerance, bounds, options.vectors);
      failure = error.what();
      attempt.restarts = ShiftInvertOptions{}.restarts;
      if (tried == 0 && attempt.slices.empty()) {
        // Slices at the gap's edges, about the same shift.
        attempt.slices = edge_slices(attempt.sigma, error.estimates());
        continue;
      }
      // Another shift, off the levels that would not converge, and wider blocks.
      const double step = (tried % 2 == 0 ? 1.0 : -1.0) * (0.37 + tried) * spacing;
      attempt.slices.clear();
      attempt.sigma = error.sigma() + step;
      attempt.above = order - eigenvalues_below(factorization, attempt.sigma);
      attempt.sigma = factorization.sigma();
      attempt.block = std::min<std::int64_t>(4 * attempt.block, kWidestFallbackBlock);
    }
  }
  throw SparseError(failure + " (" + std::to_string(kAttempts) +
                    " shifts tried); fewer orbitals (--frontier) or the dense calculation "
                    "(--max-atoms " +
                    std::to_string(order) + ") may answer");
}

}  // namespace tavolen
