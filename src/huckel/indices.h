#pragma once

#include <cstdint>
#include <vector>

#include "huckel/matrix.h"
#include "huckel/run_data.h"

namespace tavolen {

// BONDORDERS, FREEVALENCES and SELFPOLAR: historical routine names (docs/ARCHITECTURE.md, "Names in
// the code").

/// Square root of 3: the free valence of an atom with no pi bonds.
inline constexpr double kFreeValenceMax = 1.7320508075688772;

/// Pi bond orders of every pair (i, j) and pi-electron densities on the diagonal; a negative sum
/// (an antibonding pair) is stored as 0.
void BONDORDERS(const LevelTable& table, const SquareMatrix& Eigenvectors, std::int32_t n,
                SquareMatrix& BondOrder);

/// Free valence of each atom: sqrt(3) less the bond orders to the atoms it is bonded to (a
/// positive matrix entry either way).
void FREEVALENCES(const SquareMatrix& HuckelMatrix, const SquareMatrix& BondOrder, std::int32_t n,
                  std::vector<double>& FreeValence);

/// Atom self-polarizabilities over every occupied-empty pair of orbitals, weight 4 each.
void SELFPOLAR(const LevelTable& table, const SquareMatrix& Eigenvectors, std::int32_t n,
               std::int32_t Homo, std::int32_t Lumo, std::vector<double>& SelfPolarizability);

}  // namespace tavolen
