#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace RDKit {
class ROMol;
}

namespace tavolen {

/// A structure's atoms in three dimensions, for a view the molecule can be turned in.
struct Geometry {
  bool embedded = false;              ///< RDKit's embedding; false for the input's own coordinates
  std::vector<std::string> elements;  ///< by structure atom (from 1: index + 1)
  std::vector<std::array<double, 3>> positions;  ///< in ångström, by structure atom
  std::vector<std::pair<int, int>> bonds;        ///< structure atoms from 1
};

/// The largest structure embedded in three dimensions: past it the embedding takes seconds.
inline constexpr unsigned kMaxEmbeddedAtoms = 200;

/// The structure's atoms where its input places them in three dimensions, else where RDKit's
/// distance-geometry embedding does (the same places every time); nothing when the input is
/// flat and the structure has more than kMaxEmbeddedAtoms atoms or cannot be embedded.
std::optional<Geometry> geometry_of(const RDKit::ROMol& molecule);

}  // namespace tavolen
