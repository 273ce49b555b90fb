#pragma once

#include <cstdint>
#include <vector>

#include "huckel/matrix.h"
#include "huckel/run_data.h"

namespace tavolen {

// BUILDLEVELS, FILLLEVELS, FINDFRONTIER and PIENERGY: historical routine names
// (docs/ARCHITECTURE.md, "Names in the code").

/// Largest energy difference that still counts as degenerate (single precision 1.0E-6).
inline constexpr double kDegeneracyTolerance = static_cast<double>(1.0e-6f);
/// Occupations below this count as empty (single precision 1.0E-6).
inline constexpr double kEmptyThreshold = static_cast<double>(1.0e-6f);

/// Fills the energies of orbitals 1..n and groups them into levels, each orbital compared with
/// the first orbital of the current level.
void BUILDLEVELS(const std::vector<double>& Eigenvalues, std::int32_t n, LevelTable& table);

/// Places `NPiel` electrons level by level, two per orbital, and sets every orbital's occupation.
void FILLLEVELS(std::int32_t NPiel, std::int32_t n, LevelTable& table);

/// Lumo is the first orbital without electrons and Homo the one before it. When every orbital
/// holds electrons, Lumo is n + 1 (no such orbital) and Homo is n.
void FINDFRONTIER(const LevelTable& table, std::int32_t n, std::int32_t& Homo, std::int32_t& Lumo);

/// Coefficient of beta in the total pi energy: the occupation-weighted sum of the energies,
/// accumulated in extended precision.
double PIENERGY(const LevelTable& table, std::int32_t n);

/// BUILDLEVELS, FILLLEVELS, FINDFRONTIER and PIENERGY on the sorted eigenvalues of `results`;
/// says why the indices cannot follow when no orbital is occupied or none is empty.
CalculationStop fill_levels(std::int32_t n, std::int32_t electrons, HuckelResults& results);

}  // namespace tavolen
