#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/message.h"

namespace tavolen {

/// Why a periodic input or its band calculation was refused, with the place when there is one.
class BandsError : public MessageError {
 public:
  using MessageError::MessageError;
};

/// A vector of three Cartesian components (ångström, or the cell's own length unit).
using Vector3 = std::array<double, 3>;

/// A whole number of lattice vectors along each of the three axes: the image of the home cell.
using CellShift = std::array<std::int32_t, 3>;

/// The resonance integral k (in beta) between orbital `a` of the home cell and orbital `b` of
/// the cell `shift` away: <a, 0 | H | b, shift> = k. Each bond is listed once; its mirror
/// <b, 0 | H | a, -shift> is implied.
struct Hopping {
  std::int32_t a = 0;
  std::int32_t b = 0;
  CellShift shift{};
  double k = 1.0;
};

/// The Hückel model of a crystal, a ribbon or a polymer: one cell of orbitals with their h, the
/// bonds inside it and to its neighbouring images, and the lattice that repeats it.
struct PeriodicCell {
  std::string title;
  /// The lattice vectors a1, a2, a3 (Cartesian, one a row). A direction that does not repeat
  /// keeps a vector of its own (vacuum), so that the three always span space.
  std::array<Vector3, 3> lattice{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
  std::array<bool, 3> periodic{true, false, false};  ///< which lattice vectors repeat the cell
  std::vector<double> h;                             ///< each orbital's alpha_r = alpha + h beta
  std::vector<Hopping> hoppings;
  std::int64_t electrons = 0;  ///< pi electrons a cell brings
  /// Each orbital's atom number in its input (from 1); empty when they are numbered in order.
  std::vector<std::int32_t> input_atoms;

  /// The orbitals of a cell.
  std::int32_t orbitals() const { return static_cast<std::int32_t>(h.size()); }
  /// How many lattice directions repeat (1 for a polymer or a ribbon, 2 for a sheet).
  int dimensions() const;
};

/// The reciprocal vectors b1, b2, b3 of `lattice` (b_i . a_j = 2 pi delta_ij, one a row); throws
/// BandsError when the three vectors do not span space.
std::array<Vector3, 3> reciprocal_vectors(const std::array<Vector3, 3>& lattice);

/// Checks that the cell can be calculated: at least one periodic direction and one orbital,
/// hoppings between existing orbitals, no shift along a direction that does not repeat, finite
/// parameters, and no hopping of an orbital to itself in the home cell. Throws BandsError with
/// the hopping (its orbitals numbered from 1) and the reason.
void check_cell(const PeriodicCell& cell);

}  // namespace tavolen
