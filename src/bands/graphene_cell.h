#pragma once

#include <array>
#include <string>
#include <vector>

#include "bands/cell.h"
#include "sparse/xyz.h"

namespace tavolen {

/// One cell of a periodic graphene structure: its carbons and its lattice.
struct GrapheneCell {
  std::vector<Position> carbons;
  std::array<Vector3, 3> lattice{};
  std::array<bool, 3> periodic{};
};

/// The cell of a periodic graphene structure:
///   sheet                the two-atom cell of the sheet (periodic in the plane)
///   ribbon:zigzag:W      W rows of rings, infinite along its zigzag edges: 2 (W + 1) atoms
///   ribbon:armchair:W    W columns of rings, infinite along its armchair edges: W + 2
///                        dimer lines across, 2 (W + 2) atoms
/// W counts as the finite ribbons of build_graphene do. The directions that do not repeat keep
/// 10 angstrom of vacuum past the atoms. Throws SparseError or BandsError naming the fault.
GrapheneCell build_graphene_cell(const std::string& description);

}  // namespace tavolen
