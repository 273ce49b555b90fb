#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sparse/matrix.h"
#include "sparse/xyz.h"

namespace tavolen {

/// The C-C bond length of graphene, in ångström.
inline constexpr double kGrapheneBond = 1.42;

/// A graphene flake: its carbons (in the plane z = 0, row by row) and its bonds.
struct GrapheneFlake {
  std::vector<Position> carbons;
  std::vector<std::pair<std::int32_t, std::int32_t>> bonds;  ///< a < b, from 0
};

/// Builds a flake from its description:
///   hexagon:R             the zigzag-edged hexagon of R rings a side (6 R^2 atoms: benzene,
///                         coronene, circumcoronene, ...)
///   triangle:N            the zigzag-edged triangle of N rings a side (N^2 + 4 N + 1 atoms;
///                         N - 1 zero modes: phenalenyl, triangulene, ...)
///   ribbon:zigzag:W:L     W rows of L rings, zigzag edges along its length
///   ribbon:armchair:W:L   W columns of rings across and L rings along, armchair edges along
///                         its length
///   patch:W:H             a rectangle of W x H two-atom cells (2 W H atoms, zigzag edges top
///                         and bottom), the lattice of large calculations
/// Throws SparseError naming the fault of a bad description.
GrapheneFlake build_graphene(const std::string& description);

/// The Hückel matrix of a flake: 1 for each bond and, with `disorder` D > 0, site energies
/// drawn uniformly from [-D/2, D/2], each atom's from `seed` and its number alone.
SparseSymmetricMatrix flake_matrix(const GrapheneFlake& flake, double disorder, std::uint64_t seed);

/// A uniform number in [0, 1) from a seed and an index: the same for the same pair whatever
/// thread or order asks (SplitMix64).
double seeded_uniform(std::uint64_t seed, std::uint64_t index);

}  // namespace tavolen
