#pragma once

#include <cstdint>
#include <vector>

#include "bands/cell.h"

namespace tavolen::testing {

/// Polyacetylene's two-atom cell with bonds k1 (inside the cell) and k2 (to the next cell).
inline PeriodicCell polyacetylene(double k1 = 1.0, double k2 = 1.0) {
  PeriodicCell cell;
  cell.lattice = {{{2.46, 0.0, 0.0}, {0.0, 10.0, 0.0}, {0.0, 0.0, 10.0}}};
  cell.h = {0.0, 0.0};
  cell.hoppings = {{0, 1, {0, 0, 0}, k1}, {1, 0, {1, 0, 0}, k2}};
  cell.electrons = 2;
  return cell;
}

/// Graphene's two-atom cell: A bonded to B of its own cell and of the cells -a2 and a1 - a2.
inline PeriodicCell graphene() {
  PeriodicCell cell;
  const double d = 1.42;
  cell.lattice = {{{1.7320508075688772 * d, 0.0, 0.0},
                   {0.8660254037844386 * d, 1.5 * d, 0.0},
                   {0.0, 0.0, 10.0}}};
  cell.periodic = {true, true, false};
  cell.h = {0.0, 0.0};
  cell.hoppings = {{0, 1, {0, 0, 0}, 1.0}, {0, 1, {0, -1, 0}, 1.0}, {0, 1, {1, -1, 0}, 1.0}};
  cell.electrons = 2;
  return cell;
}

/// A heteroatom polymer of four pi atoms (one N-like, one O-like), bonds of unequal k, one to
/// its own image and two to the next cell: every kind of term of a Bloch sum.
inline PeriodicCell hetero_polymer() {
  PeriodicCell cell;
  cell.lattice = {{{3.9, 0.3, 0.0}, {0.0, 10.0, 0.0}, {0.0, 0.0, 10.0}}};
  cell.h = {0.0, 0.5, 0.0, 2.0};
  cell.hoppings = {{0, 1, {0, 0, 0}, 1.0}, {1, 2, {0, 0, 0}, 0.8}, {2, 3, {0, 0, 0}, 0.8},
                   {2, 0, {1, 0, 0}, 0.9}, {3, 3, {1, 0, 0}, 0.3}, {1, 0, {1, 0, 0}, 0.2},
                   {0, 3, {1, 0, 0}, 0.4}};
  cell.electrons = 6;
  return cell;
}

}  // namespace tavolen::testing
