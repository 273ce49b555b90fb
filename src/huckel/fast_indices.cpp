/*
 * Computes bond orders, free valences and self-polarizabilities from the orbitals, with the heavy
 * sums handed to matrix routines. Bond orders come first, because the free valences subtract them
 * along the neighbours in a BondList. Atoms, orbitals and level entries count from 1, while the
 * raw arrays given to the routines are indexed from 0 through at(). Column k of the eigenvectors
 * must belong to entry k of the level table.
 */
#include "huckel/fast_indices.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "huckel/indices.h"
#include "huckel/parallel.h"

namespace tavolen {
namespace {

// Offset of a 0-based row and column in column-major storage: row 2, column 3 with ld 10 is 32.
// The operands are widened before multiplying, as the product can pass 32 bits for a large matrix.
std::size_t at(std::int32_t row, std::int32_t column, std::int32_t ld) {
  return static_cast<std::size_t>(column) * static_cast<std::size_t>(ld) +
         static_cast<std::size_t>(row);
}

// The upper triangle's entries, negative ones as zero when `clamp`, mirrored into the lower one; a
// tile at a time, since the mirror of a column is a row, n doubles apart.
// The tiles of different columns touch different entries, so they go to every core.
void mirrored_to_lower(SquareMatrix& matrix, bool clamp) {
  constexpr std::int32_t kTile = 64;
  constexpr std::int32_t kThreadedTiles = 16;
  const std::int32_t n = matrix.order;
  double* p = matrix.data();
  // Rounded up so that a partial tile counts: n = 130 gives 3 tiles, the last 2 columns wide.
  const std::int32_t tiles = (n + kTile - 1) / kTile;
  on_every_core(tiles, kThreadedTiles, [p, n, clamp](std::int32_t begin, std::int32_t end) {
    for (std::int32_t first_column = begin * kTile; first_column < std::min(n, end * kTile);
         first_column += kTile) {
      const std::int32_t column_end = std::min(n, first_column + kTile);
      // Only tiles on or above the diagonal are visited; the entries below are written as mirror
      // images.
      for (std::int32_t first_row = 0; first_row <= first_column; first_row += kTile) {
        for (std::int32_t j = first_column; j < column_end; ++j) {
          // Stops at the diagonal, so that a diagonal tile never reads its lower half, which holds
          // no result yet.
          const std::int32_t row_end = std::min(j + 1, first_row + kTile);
          for (std::int32_t i = first_row; i < row_end; ++i) {
            // A NaN fails the comparison and is kept, so a later finite check can still see it.
            const double s = clamp && p[at(i, j, n)] <= 0.0 ? 0.0 : p[at(i, j, n)];
            p[at(i, j, n)] = s;
            p[at(j, i, n)] = s;
          }
        }
      }
    }
  });
}

}  // namespace

// The neighbours of atom i lie from first[i-1] up to, not including, first[i]. A chain 1-2-3 gives
// neighbours 2, 1, 3, 2 and first 0, 1, 3, 4. A positive entry on either side of the diagonal
// makes a bond. The negative list stays empty, which free_valences_over_bonds takes as no sign to
// change.
BondList bond_list(const SquareMatrix& matrix) {
  const std::int32_t n = matrix.order;
  BondList bonds;
  bonds.first.reserve(static_cast<std::size_t>(n) + 1);
  bonds.first.push_back(0);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      if (j != i && (matrix(i, j) > 0.0 || matrix(j, i) > 0.0)) bonds.neighbours.push_back(j);
    }
    bonds.first.push_back(static_cast<std::int32_t>(bonds.neighbours.size()));
  }
  return bonds;
}

// Takes each nonzero off-diagonal entry, negative ones included. The negative list runs parallel
// to neighbours, so both must grow together. Only entry (i, j) is read for atom i, so two atoms
// list each other only when the matrix is symmetric.
BondList signed_bond_list(const SquareMatrix& matrix) {
  const std::int32_t n = matrix.order;
  BondList bonds;
  bonds.first.reserve(static_cast<std::size_t>(n) + 1);
  bonds.first.push_back(0);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      if (j == i || matrix(i, j) == 0.0) continue;
      bonds.neighbours.push_back(j);
      bonds.negative.push_back(matrix(i, j) < 0.0);
    }
    bonds.first.push_back(static_cast<std::int32_t>(bonds.neighbours.size()));
  }
  return bonds;
}

void bond_orders_by_update(const LevelTable& table, const SquareMatrix& eigenvectors,
                           const LinearAlgebra& routines, SquareMatrix& bond_order,
                           BondOrderForm form) {
  const std::int32_t n = eigenvectors.order;
  const auto& e = table.entries;
  // The doubly occupied orbitals come first: twice their products straight from the
  // eigenvectors. Only the few orbitals of a partly filled level are weighted, in a copy.
  std::int32_t doubly = 0;
  // Relies on the filled orbitals standing first: occupations 2, 2, 1, 1, 0 give doubly = 2 and
  // leave two orbitals to be weighted. The bound is tested before the entry is read.
  while (doubly < n && e[static_cast<std::size_t>(doubly) + 1].Occupation == 2.0)
    ++doubly;
  std::vector<double> weighted;
  std::int32_t partly = 0;
  for (std::int32_t k = doubly + 1; k <= n; ++k) {
    const OrbitalLevel& orbital = e[static_cast<std::size_t>(k)];
    if (!(orbital.Occupation > 0.0)) continue;
    // The Coulson form divides again in double precision: 3 electrons in a twofold level give 1.5
    // for each orbital.
    const double occupation =
        form == BondOrderForm::kClassic
            ? orbital.Occupation
            : static_cast<double>(
                  table.LevelElectrons[static_cast<std::size_t>(orbital.LevelNumber)]) /
                  static_cast<double>(orbital.Degeneracy);
    // The update multiplies each column by itself, so a root on both factors restores the full
    // occupation.
    const double weight = std::sqrt(occupation);
    for (std::int32_t i = 1; i <= n; ++i)
      weighted.push_back(weight * eigenvectors(i, k));
    ++partly;
  }
  const double two = 2.0;
  const double one = 1.0;
  const double zero = 0.0;
  const int order = n;
  const int ld = n;
  // Beta zero overwrites whatever bond_order held before.
  routines.dsyrk("U", "N", &order, &doubly, &two, eigenvectors.data(), &ld, &zero,
                 bond_order.data(), &ld, 1, 1);
  // Adds to the doubly occupied part, or overwrites when there is none.
  if (partly > 0) {
    routines.dsyrk("U", "N", &order, &partly, &one, weighted.data(), &ld, doubly > 0 ? &one : &zero,
                   bond_order.data(), &ld, 1, 1);
  }
  // The updates fill only the upper triangle, while free_valences_over_bonds reads both.
  mirrored_to_lower(bond_order, form == BondOrderForm::kClassic);
}

// An atom without neighbours keeps kFreeValenceMax. Needs the full bond order matrix, not just one
// triangle.
void free_valences_over_bonds(const BondList& bonds, const SquareMatrix& bond_order,
                              std::vector<double>& free_valence) {
  const std::int32_t n = bond_order.order;
  free_valence.assign(static_cast<std::size_t>(n), 0.0);
  for (std::int32_t i = 1; i <= n; ++i) {
    double f = kFreeValenceMax;
    for (auto b = bonds.first[static_cast<std::size_t>(i - 1)];
         b < bonds.first[static_cast<std::size_t>(i)]; ++b) {
      const auto at = static_cast<std::size_t>(b);
      const double p = bond_order(i, bonds.neighbours[at]);
      // Across a negative matrix entry the sign is turned: a bond order of -0.6 there lowers the
      // free valence by 0.6.
      f = f - (!bonds.negative.empty() && bonds.negative[at] ? -p : p);
    }
    free_valence[static_cast<std::size_t>(i - 1)] = f;
  }
}

// For atom r, sums c_rj^2 c_rk^2 / (E_k - E_j) over occupied j and empty k, times 4. With one pair
// at energies 1 and -1 and squares of 0.5, the weight is -0.5 and the result -0.5.
void self_polarizabilities_by_product(const LevelTable& table, const SquareMatrix& eigenvectors,
                                      std::int32_t homo, std::int32_t lumo,
                                      const LinearAlgebra& routines,
                                      std::vector<double>& self_polarizability) {
  const std::int32_t n = eigenvectors.order;
  const std::int32_t occupied = homo;
  // Orbitals lumo to n: n = 6 and lumo = 4 give 3.
  const std::int32_t empty = n - lumo + 1;
  self_polarizability.assign(static_cast<std::size_t>(n), 0.0);
  // Without an occupied or an empty orbital there is no pair to sum, and the zeros stand.
  if (occupied < 1 || empty < 1) return;
  const auto& e = table.entries;
  const auto size = static_cast<std::size_t>(n);
  // Squares of the coefficients: occupied orbitals in columns 0..occupied-1, empty ones after.
  MatrixValues squares(size * size);
  for (std::size_t index = 0; index < squares.size(); ++index) {
    const double c = eigenvectors.values[index];
    squares[index] = c * c;
  }
  // One row for each occupied orbital, one column for each empty one.
  std::vector<double> weights(static_cast<std::size_t>(occupied) * static_cast<std::size_t>(empty));
  for (std::int32_t k = 0; k < empty; ++k) {
    const double empty_energy = e[static_cast<std::size_t>(lumo + k)].Energy;
    for (std::int32_t j = 0; j < occupied; ++j)
      weights[at(j, k, occupied)] =
          1.0 / (empty_energy - e[static_cast<std::size_t>(j + 1)].Energy);
  }
  // sums(r, j) = sum over k of c_rk^2 W_jk.
  MatrixValues sums(size * static_cast<std::size_t>(occupied));
  const double one = 1.0;
  const double zero = 0.0;
  // The weights go in transposed so that the empty orbitals are summed away, leaving atoms by
  // occupied orbitals. Column lumo - 1 is the first empty one, counted from 0.
  routines.dgemm("N", "T", &n, &occupied, &empty, &one, squares.data() + at(0, lumo - 1, n), &n,
                 weights.data(), &occupied, &zero, sums.data(), &n, 1, 1);
  // The occupied squares are multiplied in entry by entry, down the columns as they lie in memory.
  for (std::int32_t j = 0; j < occupied; ++j) {
    for (std::int32_t r = 0; r < n; ++r)
      self_polarizability[static_cast<std::size_t>(r)] += squares[at(r, j, n)] * sums[at(r, j, n)];
  }
  for (double& p : self_polarizability)
    p *= 4.0;
}

}  // namespace tavolen
