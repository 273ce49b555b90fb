/*
 * Validates a periodic Hückel cell and derives its reciprocal lattice. check_cell goes from the
 * whole to the parts, first periodicity, then orbitals, then each hopping, and throws BandsError
 * at the first failure. It ends by calling reciprocal_vectors, so the test for vectors lying in
 * one plane stands in one place. Neither function changes its argument.
 */
#include "bands/cell.h"

#include <cmath>
#include <numbers>

namespace tavolen {
namespace {

Vector3 cross(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

double dot(const Vector3& u, const Vector3& v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

Message hopping_message(const Hopping& hopping, Message reason) {
  return tr_message("bond %s-%s to cell (%s %s %s): %s", hopping.a + 1, hopping.b + 1,
                    hopping.shift[0], hopping.shift[1], hopping.shift[2], std::move(reason));
}

}  // namespace

int PeriodicCell::dimensions() const {
  int count = 0;
  for (const bool repeats : periodic)
    count += repeats ? 1 : 0;
  return count;
}

std::array<Vector3, 3> reciprocal_vectors(const std::array<Vector3, 3>& lattice) {
  const double volume = dot(lattice[0], cross(lattice[1], lattice[2]));
  double scale = 1.0;
  for (const Vector3& vector : lattice)
    scale *= std::sqrt(dot(vector, vector));
  // A volume this small beside the vectors' lengths leaves them in one plane.
  if (!(std::fabs(volume) > 1e-9 * scale))
    throw BandsError(tr_message("the lattice vectors do not span space (cell volume %s)",
                                std::to_string(volume)));
  // The volume keeps its sign here, so a left-handed lattice still gives a_i . b_i = +2 pi. With
  // orthogonal vectors of lengths 2, 3 and 4 the volume is 24, the first normal has length 12, and
  // b1 has length 2 pi * 12 / 24 = pi.
  const double factor = 2.0 * std::numbers::pi / volume;
  std::array<Vector3, 3> reciprocal{};
  for (std::size_t i = 0; i < 3; ++i) {
    const Vector3 normal = cross(lattice[(i + 1) % 3], lattice[(i + 2) % 3]);
    for (std::size_t axis = 0; axis < 3; ++axis)
      reciprocal[i][axis] = factor * normal[axis];
  }
  return reciprocal;
}

void check_cell(const PeriodicCell& cell) {
  if (cell.dimensions() == 0)
    throw BandsError(tr_message("the cell repeats along no direction (pbc is all F)"));
  if (cell.h.empty()) throw BandsError(tr_message("the cell has no pi atoms"));
  for (std::size_t i = 0; i < cell.h.size(); ++i)
    if (!std::isfinite(cell.h[i]))
      throw BandsError(tr_message("pi atom %s: h is not a finite number", i + 1));
  const std::int32_t orbitals = cell.orbitals();
  for (const Hopping& hopping : cell.hoppings) {
    if (hopping.a < 0 || hopping.a >= orbitals || hopping.b < 0 || hopping.b >= orbitals)
      throw BandsError(hopping_message(hopping, tr_message("no such pi atom")));
    if (!std::isfinite(hopping.k))
      throw BandsError(hopping_message(hopping, tr_message("k is not a finite number")));
    // An orbital may bond to its own image, as in a chain of one atom a cell with shift (1 0 0);
    // only with a zero shift is a == b refused.
    bool home = true;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      if (hopping.shift[axis] != 0 && !cell.periodic[axis])
        throw BandsError(hopping_message(
            hopping, tr_message("the cell does not repeat along lattice vector %s", axis + 1)));
      home = home && hopping.shift[axis] == 0;
    }
    if (home && hopping.a == hopping.b)
      throw BandsError(hopping_message(hopping, tr_message("a pi atom bonded to itself")));
  }
  // Called only for its exception; the vectors themselves are dropped.
  reciprocal_vectors(cell.lattice);
}

}  // namespace tavolen
