#pragma once

#include <cstdint>

#include "huckel/matrix.h"

namespace tavolen::testing {

/// Hückel matrix of C60 (alfa = 0, beta = 1 on its 90 bonds): the truncated icosahedron, built
/// by cutting each vertex of an icosahedron off, so that each of its 30 edges gives two atoms
/// joined by a bond and each of its 12 vertices a pentagon of five atoms.
SquareMatrix c60_matrix();

/// A connected Hückel matrix of n atoms: a chain with n / 4 extra bonds of 0.5 to 1.5 beta and
/// heteroatom-like diagonal terms on about one atom in five. The same seed gives the same matrix.
SquareMatrix random_molecule(int n, std::uint32_t seed);

/// A hexagonal nanographene flake of `rings` rings across each side of a parallelogram
/// (rings x rings hexagons), (2 rings + 1)(rings + 1) atoms.
SquareMatrix graphene_flake(int rings);

}  // namespace tavolen::testing
