#include "analysis/indices.h"

#include <cmath>

#include "analysis/filling.h"
#include "huckel/fast_indices.h"
#include "huckel/indices.h"
#include "huckel/polarizability.h"

namespace tavolen {
namespace {

// The orbitals of the partly filled level, [first, last], or first > last when none.
std::pair<int, int> partial_level(const std::vector<double>& occupations) {
  int first = 0;
  int last = -1;
  for (std::size_t k = 0; k < occupations.size(); ++k) {
    if (occupations[k] > 0.0 && occupations[k] < 2.0) {
      if (first == 0) first = static_cast<int>(k) + 1;
      last = static_cast<int>(k) + 1;
    }
  }
  return {first, last};
}

void coulson_by_sums(const HuckelResults& results, const std::vector<double>& occupations,
                     SquareMatrix& p) {
  const int n = results.Eigenvectors.order;
  const SquareMatrix& c = results.Eigenvectors;
  std::vector<double> sums(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    // The terms in orbital order, as the classic bond orders add them.
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int k = 1; k <= n; ++k) {
      const double occupation = occupations[static_cast<std::size_t>(k) - 1];
      if (!(occupation > 0.0)) continue;
      const double weighted = c(i, k);
      for (int j = i; j <= n; ++j)
        sums[static_cast<std::size_t>(j)] += weighted * c(j, k) * occupation;
    }
    for (int j = i; j <= n; ++j)
      p(i, j) = p(j, i) = sums[static_cast<std::size_t>(j)];
  }
}

void coulson_by_product(const HuckelResults& results, const std::vector<double>& occupations,
                        const LinearAlgebra& routines, SquareMatrix& p) {
  const int n = results.Eigenvectors.order;
  int occupied = 0;
  for (double occupation : occupations)
    if (occupation > 0.0) ++occupied;
  MatrixValues scaled(static_cast<std::size_t>(n) * static_cast<std::size_t>(occupied));
  int column = 0;
  for (int k = 1; k <= n; ++k) {
    const double occupation = occupations[static_cast<std::size_t>(k) - 1];
    if (!(occupation > 0.0)) continue;
    const double root = std::sqrt(occupation);
    for (int i = 1; i <= n; ++i)
      scaled[static_cast<std::size_t>(column) * static_cast<std::size_t>(n) +
             static_cast<std::size_t>(i) - 1] = root * results.Eigenvectors(i, k);
    ++column;
  }
  const double one = 1.0;
  const double zero = 0.0;
  routines.dsyrk("U", "N", &n, &occupied, &one, scaled.data(), &n, &zero, p.data(), &n, 1, 1);
  for (int j = 1; j <= n; ++j)
    for (int i = j + 1; i <= n; ++i)
      p(i, j) = p(j, i);
}

double pi_energy(const HuckelResults& results, const std::vector<double>& occupations) {
  long double sum = 0.0L;
  for (std::size_t k = 0; k < occupations.size(); ++k)
    sum += results.Eigenvalues[k] * occupations[k];
  return static_cast<double>(sum);
}

std::vector<double> free_valences(const SquareMatrix& matrix, const SquareMatrix& p) {
  const int n = matrix.order;
  std::vector<double> valences(static_cast<std::size_t>(n), kFreeValenceMax);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      if (i == j || matrix(i, j) == 0.0) continue;
      valences[static_cast<std::size_t>(i) - 1] -= matrix(i, j) > 0.0 ? p(i, j) : -p(i, j);
    }
  }
  return valences;
}

// The weight 2 (n_j - n_k) / (x_k - x_j) of the pair of orbitals p and k (j the lower of them).
double pair_weight(const HuckelResults& results, const std::vector<double>& occupations, int p,
                   int k) {
  const int low = std::min(p, k);
  const int high = std::max(p, k);
  return 2.0 *
         (occupations[static_cast<std::size_t>(low) - 1] -
          occupations[static_cast<std::size_t>(high) - 1]) /
         (results.Eigenvalues[static_cast<std::size_t>(high) - 1] -
          results.Eigenvalues[static_cast<std::size_t>(low) - 1]);
}

// The columns sqrt|w_pk| (c_p . c_k) of the pairs of orbital p whose weight has the sign asked
// for, into `scaled`; returns how many.
int scaled_products(const HuckelResults& results, const std::vector<double>& occupations, int p,
                    int first, int last, bool positive, MatrixValues& scaled) {
  const int n = results.Eigenvectors.order;
  const SquareMatrix& c = results.Eigenvectors;
  int columns = 0;
  for (int k = 1; k <= n; ++k) {
    if (k >= first && k <= last) continue;
    const double weight = pair_weight(results, occupations, p, k);
    if (weight == 0.0 || (weight > 0.0) != positive) continue;
    const double root = std::sqrt(std::fabs(weight));
    double* column =
        scaled.data() + static_cast<std::size_t>(columns) * static_cast<std::size_t>(n);
    for (int r = 1; r <= n; ++r)
      column[r - 1] = root * c(r, p) * c(r, k);
    ++columns;
  }
  return columns;
}

// Adds the pairs of the partly filled level [first, last] with every other orbital: for each
// orbital p of the level, a rank update of the upper triangle by the products c_p . c_k, as
// one DSYRK for each sign of the weights when `routines` are given.
void add_partial_pairs(const HuckelResults& results, const std::vector<double>& occupations,
                       int first, int last, const LinearAlgebra* routines, SquareMatrix& pi) {
  const int n = results.Eigenvectors.order;
  MatrixValues scaled(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int p = first; p <= last; ++p) {
    for (const bool positive : {true, false}) {
      const int columns = scaled_products(results, occupations, p, first, last, positive, scaled);
      if (columns == 0) continue;
      const double sign = positive ? 1.0 : -1.0;
      if (routines != nullptr) {
        const double one = 1.0;
        routines->dsyrk("U", "N", &n, &columns, &sign, scaled.data(), &n, &one, pi.data(), &n, 1,
                        1);
        continue;
      }
      for (int l = 0; l < columns; ++l) {
        const double* v = scaled.data() + static_cast<std::size_t>(l) * static_cast<std::size_t>(n);
        for (int s = 1; s <= n; ++s)
          for (int r = 1; r <= s; ++r)
            pi(r, s) += sign * v[r - 1] * v[s - 1];
      }
    }
  }
}

// The pairs of the full orbitals before the partly filled level [first, last] with the empty
// ones after it, as the huckel library sums them.
SquareMatrix closed_shell_part(const HuckelResults& results, int first, int last,
                               const LinearAlgebra* routines) {
  const OrbitalSplit split{first - 1, last + 1};
  if (routines == nullptr) return atom_atom_polarizabilities(results, split);
  return atom_atom_polarizabilities(results, split, *routines);
}

// The diagonal of closed_shell_part: the factorised kernel across a clear gap, else one
// product over the pairs.
std::vector<double> closed_shell_diagonal(const HuckelResults& results, int first, int last,
                                          const LinearAlgebra& routines) {
  const OrbitalSplit split{first - 1, last + 1};
  if (has_clear_gap(results, split)) return self_polarizabilities(results, split, routines);
  std::vector<double> pi;
  self_polarizabilities_by_product(results.Levels, results.Eigenvectors, split.last_full,
                                   split.first_empty, routines, pi);
  return pi;
}

// Adds to pi_rr the pairs of each orbital p of the partly filled level [first, last] with every
// orbital outside it, c_rp^2 sum_k w_pk c_rk^2: one pass over the coefficients for the level.
void add_partial_diagonal(const HuckelResults& results, const std::vector<double>& occupations,
                          int first, int last, std::vector<double>& pi) {
  const int n = results.Eigenvectors.order;
  const auto size = static_cast<std::size_t>(n);
  const auto level = static_cast<std::size_t>(last - first + 1);
  const double* c = results.Eigenvectors.data();
  // sums(r, p - first) = sum over k of w_pk c_rk^2.
  std::vector<double> sums(size * level, 0.0);
  for (int k = 1; k <= n; ++k) {
    if (k >= first && k <= last) continue;
    const double* column = c + static_cast<std::size_t>(k - 1) * size;
    for (int p = first; p <= last; ++p) {
      const double weight = pair_weight(results, occupations, p, k);
      if (weight == 0.0) continue;
      double* sum = sums.data() + static_cast<std::size_t>(p - first) * size;
      for (std::size_t r = 0; r < size; ++r)
        sum[r] += weight * column[r] * column[r];
    }
  }
  for (int p = first; p <= last; ++p) {
    const double* column = c + static_cast<std::size_t>(p - 1) * size;
    const double* sum = sums.data() + static_cast<std::size_t>(p - first) * size;
    for (std::size_t r = 0; r < size; ++r)
      pi[r] += column[r] * column[r] * sum[r];
  }
}

}  // namespace

SquareMatrix coulson_matrix(const HuckelResults& results, const std::vector<double>& occupations,
                            const LinearAlgebra* routines) {
  SquareMatrix p(results.Eigenvectors.order);
  if (routines != nullptr)
    coulson_by_product(results, occupations, *routines, p);
  else
    coulson_by_sums(results, occupations, p);
  return p;
}

bool partly_occupied(const std::vector<double>& occupations) {
  const auto [first, last] = partial_level(occupations);
  return first <= last;
}

SquareMatrix general_polarizabilities(const HuckelResults& results,
                                      const std::vector<double>& occupations,
                                      const LinearAlgebra* routines) {
  const auto [first, last] = partial_level(occupations);
  if (first > last) {
    return routines != nullptr ? atom_atom_polarizabilities(results, *routines)
                               : atom_atom_polarizabilities(results);
  }
  SquareMatrix pi = closed_shell_part(results, first, last, routines);
  add_partial_pairs(results, occupations, first, last, routines, pi);
  // The partly filled level's pairs went into the upper triangle: the lower one mirrors it.
  for (int s = 1; s <= pi.order; ++s)
    for (int r = s + 1; r <= pi.order; ++r)
      pi(r, s) = pi(s, r);
  return pi;
}

std::vector<double> general_self_polarizabilities(const HuckelResults& results,
                                                  const std::vector<double>& occupations,
                                                  const LinearAlgebra& routines) {
  const auto [first, last] = partial_level(occupations);
  if (first > last) return self_polarizabilities(results, frontier_split(results), routines);
  std::vector<double> pi = closed_shell_diagonal(results, first, last, routines);
  add_partial_diagonal(results, occupations, first, last, pi);
  return pi;
}

void refine_results(const SquareMatrix& matrix, HuckelResults& results, SquareMatrix& atom_atom,
                    const LinearAlgebra* routines, BondOrderForm bond_orders) {
  const int n = results.Eigenvectors.order;
  const std::vector<double> occupations = exact_occupations(results.Levels, n);
  for (int k = 1; k <= n; ++k)
    results.Levels.entries[static_cast<std::size_t>(k)].Occupation =
        occupations[static_cast<std::size_t>(k) - 1];
  results.PiEnergyBeta = pi_energy(results, occupations);
  if (bond_orders == BondOrderForm::kClassic) {
    results.BondOrder = coulson_matrix(results, occupations, routines);
    results.FreeValence = free_valences(matrix, results.BondOrder);
  }
  if (!partly_occupied(occupations)) return;
  const bool whole_matrix = atom_atom.order == n && n <= kOpenShellPolarizabilityAtoms;
  if (routines != nullptr && !whole_matrix) {
    // The diagonal alone costs O(N^2) beyond the closed shell's.
    results.SelfPolarizability = general_self_polarizabilities(results, occupations, *routines);
    return;
  }
  if (n > kOpenShellPolarizabilityAtoms) return;
  SquareMatrix pi = general_polarizabilities(results, occupations, routines);
  for (int r = 1; r <= n; ++r)
    results.SelfPolarizability[static_cast<std::size_t>(r) - 1] = pi(r, r);
  if (whole_matrix) atom_atom = std::move(pi);
}

}  // namespace tavolen
