#include "huckel/polarizability.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tavolen {
namespace {

// A pivot whose remaining diagonal is below this fraction of its own kernel value adds less
// than rounding to any entry of the kernel.
constexpr double kKernelTolerance = 1e-15;

std::size_t at(std::size_t row, std::size_t column, std::size_t ld) {
  return column * ld + row;
}

// The kernel G(i, j) = 1 / (z_i + z_j) on positive points is positive definite; its pivoted
// Cholesky factor L (column l at factor[l * points]) gives G ~ L L' with as few columns as its
// fast-falling spectrum needs, a few dozen for the energy ranges of Hückel spectra.
std::vector<double> cauchy_factor(const std::vector<double>& z, std::size_t& rank) {
  const std::size_t points = z.size();
  std::vector<double> residual(points);
  for (std::size_t i = 0; i < points; ++i)
    residual[i] = 0.5 / z[i];
  std::vector<double> factor;
  rank = 0;
  while (rank < points) {
    std::size_t pivot = 0;
    double worst = -1.0;
    for (std::size_t i = 0; i < points; ++i) {
      const double relative = residual[i] * 2.0 * z[i];
      if (relative > worst) {
        worst = relative;
        pivot = i;
      }
    }
    if (worst <= kKernelTolerance) break;
    const double root = std::sqrt(residual[pivot]);
    factor.resize((rank + 1) * points);
    double* column = factor.data() + rank * points;
    for (std::size_t i = 0; i < points; ++i) {
      double value = 1.0 / (z[i] + z[pivot]);
      for (std::size_t l = 0; l < rank; ++l)
        value -= factor[at(i, l, points)] * factor[at(pivot, l, points)];
      column[i] = value / root;
    }
    for (std::size_t i = 0; i < points; ++i)
      residual[i] = std::max(0.0, residual[i] - column[i] * column[i]);
    residual[pivot] = 0.0;
    ++rank;
  }
  return factor;
}

// product = sum over the orbitals in [first, first + count) of weight_k c_k c_k' (upper
// triangle), the positive weights and the negative ones each one rank-k update of scaled
// columns gathered in `scaled`.
void weighted_update(const SquareMatrix& c, std::size_t first, std::size_t count,
                     const double* weight, const LinearAlgebra& routines, MatrixValues& scaled,
                     MatrixValues& product) {
  const auto n = static_cast<std::size_t>(c.order);
  std::size_t positive = 0;
  std::size_t negative = count;
  for (std::size_t k = 0; k < count; ++k) {
    const double w = weight[k];
    if (w == 0.0) continue;
    const std::size_t slot = w > 0.0 ? positive++ : --negative;
    const double root = std::sqrt(std::fabs(w));
    const double* source = c.data() + (first + k) * n;
    double* target = scaled.data() + slot * n;
    for (std::size_t i = 0; i < n; ++i)
      target[i] = root * source[i];
  }
  const int order = c.order;
  const int positives = static_cast<int>(positive);
  const int negatives = static_cast<int>(count - negative);
  const double plus = 1.0;
  const double minus = -1.0;
  const double zero = 0.0;
  routines.dsyrk("U", "N", &order, &positives, &plus, scaled.data(), &order, &zero, product.data(),
                 &order, 1, 1);
  if (negatives > 0)
    routines.dsyrk("U", "N", &order, &negatives, &minus, scaled.data() + negative * n, &order,
                   &plus, product.data(), &order, 1, 1);
}

}  // namespace

SquareMatrix atom_atom_polarizabilities(const HuckelResults& results) {
  return atom_atom_polarizabilities(results, frontier_split(results));
}

SquareMatrix atom_atom_polarizabilities(const HuckelResults& results, OrbitalSplit split) {
  const SquareMatrix& c = results.Eigenvectors;
  const std::int32_t n = c.order;
  const auto& e = results.Levels.entries;
  SquareMatrix pi(n);
  std::vector<double> products(static_cast<std::size_t>(n > 0 ? n : 0));
  for (std::int32_t j = 1; j <= split.last_full; ++j) {
    for (std::int32_t k = split.first_empty; k <= n; ++k) {
      const double weight =
          4.0 / (e[static_cast<std::size_t>(k)].Energy - e[static_cast<std::size_t>(j)].Energy);
      for (std::int32_t r = 1; r <= n; ++r)
        products[static_cast<std::size_t>(r - 1)] = c(r, j) * c(r, k);
      for (std::int32_t s = 1; s <= n; ++s) {
        const double scaled = weight * products[static_cast<std::size_t>(s - 1)];
        for (std::int32_t r = 1; r <= s; ++r)
          pi(r, s) += scaled * products[static_cast<std::size_t>(r - 1)];
      }
    }
  }
  // pi_rs = pi_sr: the half above the diagonal is summed, the other is its copy.
  for (std::int32_t s = 1; s <= n; ++s)
    for (std::int32_t r = s + 1; r <= n; ++r)
      pi(r, s) = pi(s, r);
  return pi;
}

}  // namespace tavolen

namespace tavolen {

// Energies measured from the middle of the gap, full ones upwards and empty ones downwards, so
// that x_j - x_k = z_j + z_k with every z positive: the points of the Cauchy kernel.
std::vector<double> gap_distances(const HuckelResults& results, OrbitalSplit split) {
  const auto& e = results.Levels.entries;
  const auto full = static_cast<std::size_t>(split.last_full);
  const auto first_empty = static_cast<std::size_t>(split.first_empty);
  const std::size_t empty = static_cast<std::size_t>(results.Eigenvectors.order) + 1 - first_empty;
  const double middle = 0.5 * (e[full].Energy + e[first_empty].Energy);
  std::vector<double> z(full + empty);
  for (std::size_t j = 0; j < full; ++j)
    z[j] = e[j + 1].Energy - middle;
  for (std::size_t k = 0; k < empty; ++k)
    z[full + k] = middle - e[first_empty + k].Energy;
  return z;
}

SquareMatrix atom_atom_polarizabilities(const HuckelResults& results,
                                        const LinearAlgebra& routines) {
  return atom_atom_polarizabilities(results, frontier_split(results), routines);
}

SquareMatrix atom_atom_polarizabilities(const HuckelResults& results, OrbitalSplit split,
                                        const LinearAlgebra& routines) {
  const SquareMatrix& c = results.Eigenvectors;
  const std::int32_t n = c.order;
  SquareMatrix pi(n);
  if (split.last_full < 1 || split.first_empty > n) return pi;
  const auto size = static_cast<std::size_t>(n);
  const auto occupied = static_cast<std::size_t>(split.last_full);
  const auto first_empty = static_cast<std::size_t>(split.first_empty) - 1;  // its column
  const std::size_t empty = size - first_empty;
  const std::vector<double> z = gap_distances(results, split);
  std::size_t rank = 0;
  const std::vector<double> factor = cauchy_factor(z, rank);

  // Work space: the scaled columns, and the occupied and the empty update of one term.
  MatrixValues scaled(size * std::max(occupied, empty));
  MatrixValues from_occupied(size * size);
  MatrixValues from_empty(size * size);
  for (std::size_t l = 0; l < rank; ++l) {
    const double* column = factor.data() + l * z.size();
    weighted_update(c, 0, occupied, column, routines, scaled, from_occupied);
    weighted_update(c, first_empty, empty, column + occupied, routines, scaled, from_empty);
    // pi_rs = 4 sum c_rj c_sj c_rk c_sk / (x_k - x_j) = -4 sum ... G_jk.
    for (std::size_t s = 0; s < size; ++s) {
      for (std::size_t r = 0; r <= s; ++r)
        pi.values[at(r, s, size)] -=
            4.0 * from_occupied[at(r, s, size)] * from_empty[at(r, s, size)];
    }
  }
  for (std::size_t s = 0; s < size; ++s) {
    for (std::size_t r = 0; r < s; ++r)
      pi.values[at(s, r, size)] = pi.values[at(r, s, size)];
  }
  return pi;
}

OrbitalSplit frontier_split(const HuckelResults& results) {
  return {results.Homo, results.Lumo};
}

bool has_clear_gap(const HuckelResults& results) {
  return results.Lumo == results.Homo + 1 && has_clear_gap(results, frontier_split(results));
}

bool has_clear_gap(const HuckelResults& results, OrbitalSplit split) {
  const std::int32_t n = results.Eigenvectors.order;
  if (split.last_full < 1 || split.first_empty > n || split.first_empty <= split.last_full)
    return false;
  const auto& e = results.Levels.entries;
  return e[static_cast<std::size_t>(split.last_full)].Energy -
             e[static_cast<std::size_t>(split.first_empty)].Energy >
         kClearGap;
}

std::vector<double> self_polarizabilities(const HuckelResults& results,
                                          const LinearAlgebra& routines) {
  return self_polarizabilities(results, frontier_split(results), routines);
}

std::vector<double> self_polarizabilities(const HuckelResults& results, OrbitalSplit split,
                                          const LinearAlgebra& routines) {
  const SquareMatrix& c = results.Eigenvectors;
  const std::int32_t n = c.order;
  const auto size = static_cast<std::size_t>(n);
  std::vector<double> pi(size, 0.0);
  const auto occupied = static_cast<std::size_t>(split.last_full);
  const auto first_empty = static_cast<std::size_t>(split.first_empty) - 1;  // its column
  const std::size_t empty = size - first_empty;
  const std::vector<double> z = gap_distances(results, split);
  std::size_t rank = 0;
  const std::vector<double> factor = cauchy_factor(z, rank);
  if (rank == 0) return pi;
  // squares(r, j) = c_rj^2 of the full orbitals, then of the empty ones; then
  // from_occupied(r, l) = sum over full j of c_rj^2 L_jl, from_empty likewise over empty k.
  MatrixValues squares(size * (occupied + empty));
  const double* full_columns = c.data();
  const double* empty_columns = c.data() + first_empty * size;
  for (std::size_t index = 0; index < occupied * size; ++index)
    squares[index] = full_columns[index] * full_columns[index];
  for (std::size_t index = 0; index < empty * size; ++index)
    squares[occupied * size + index] = empty_columns[index] * empty_columns[index];
  std::vector<double> from_occupied(size * rank);
  std::vector<double> from_empty(size * rank);
  const int order = n;
  const int terms = static_cast<int>(rank);
  const int points = static_cast<int>(z.size());
  const int occupied_count = static_cast<int>(occupied);
  const int empty_count = static_cast<int>(empty);
  const double one = 1.0;
  const double zero = 0.0;
  routines.dgemm("N", "N", &order, &terms, &occupied_count, &one, squares.data(), &order,
                 factor.data(), &points, &zero, from_occupied.data(), &order, 1, 1);
  routines.dgemm("N", "N", &order, &terms, &empty_count, &one, squares.data() + occupied * size,
                 &order, factor.data() + occupied, &points, &zero, from_empty.data(), &order, 1, 1);
  // pi_rr = 4 sum c_rj^2 c_rk^2 / (x_k - x_j) = -4 sum over l of the two products' terms.
  for (std::size_t l = 0; l < rank; ++l)
    for (std::size_t r = 0; r < size; ++r)
      pi[r] -= 4.0 * from_occupied[at(r, l, size)] * from_empty[at(r, l, size)];
  return pi;
}

}  // namespace tavolen
