#include "analysis/indices.h"

#include <cmath>

#include "analysis/filling.h"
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

// Adds the pairs of the partly filled level [first, last] with every other orbital.
void add_partial_pairs(const HuckelResults& results, const std::vector<double>& occupations,
                       int first, int last, SquareMatrix& pi) {
  const int n = results.Eigenvectors.order;
  const SquareMatrix& c = results.Eigenvectors;
  std::vector<double> product(static_cast<std::size_t>(n));
  for (int p = first; p <= last; ++p) {
    for (int k = 1; k <= n; ++k) {
      if (k >= first && k <= last) continue;
      const double np = occupations[static_cast<std::size_t>(p) - 1];
      const double nk = occupations[static_cast<std::size_t>(k) - 1];
      const int low = std::min(p, k);
      const int high = std::max(p, k);
      const double n_low = low == p ? np : nk;
      const double n_high = low == p ? nk : np;
      const double weight = 2.0 * (n_low - n_high) /
                            (results.Eigenvalues[static_cast<std::size_t>(high) - 1] -
                             results.Eigenvalues[static_cast<std::size_t>(low) - 1]);
      for (int r = 1; r <= n; ++r)
        product[static_cast<std::size_t>(r) - 1] = c(r, p) * c(r, k);
      for (int s = 1; s <= n; ++s) {
        const double ws = weight * product[static_cast<std::size_t>(s) - 1];
        for (int r = 1; r <= n; ++r)
          pi(r, s) += ws * product[static_cast<std::size_t>(r) - 1];
      }
    }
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
  // The full orbitals before the partly filled level and the empty ones after it.
  HuckelResults closed = results;
  closed.Homo = first - 1;
  closed.Lumo = last + 1;
  SquareMatrix pi = routines != nullptr ? atom_atom_polarizabilities(closed, *routines)
                                        : atom_atom_polarizabilities(closed);
  if (pi.order != results.Eigenvectors.order) pi = SquareMatrix(results.Eigenvectors.order);
  add_partial_pairs(results, occupations, first, last, pi);
  // The sums leave the mirrored elements a rounding apart; the writers copy mirrors exactly.
  for (int s = 1; s <= pi.order; ++s)
    for (int r = s + 1; r <= pi.order; ++r)
      pi(r, s) = pi(s, r);
  return pi;
}

void refine_results(const SquareMatrix& matrix, HuckelResults& results, SquareMatrix& atom_atom,
                    const LinearAlgebra* routines) {
  const int n = results.Eigenvectors.order;
  const std::vector<double> occupations = exact_occupations(results.Levels, n);
  for (int k = 1; k <= n; ++k)
    results.Levels.entries[static_cast<std::size_t>(k)].Occupation =
        occupations[static_cast<std::size_t>(k) - 1];
  results.PiEnergyBeta = pi_energy(results, occupations);
  results.BondOrder = coulson_matrix(results, occupations, routines);
  results.FreeValence = free_valences(matrix, results.BondOrder);
  if (!partly_occupied(occupations) || n > kOpenShellPolarizabilityAtoms) return;
  SquareMatrix pi = general_polarizabilities(results, occupations, routines);
  for (int r = 1; r <= n; ++r)
    results.SelfPolarizability[static_cast<std::size_t>(r) - 1] = pi(r, r);
  if (atom_atom.order == n) atom_atom = std::move(pi);
}

}  // namespace tavolen
