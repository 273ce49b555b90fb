/*
 * Groups orbital energies into degenerate levels, fills these with electrons from the first level
 * on, and derives the frontier orbitals and the pi energy. fill_levels runs the steps in the order
 * they depend on: occupations need the levels, and the frontier and energy need the occupations.
 * Energies must arrive sorted, since only consecutive orbitals can share a level.
 */
#include "huckel/levels.h"

#include <algorithm>
#include <cmath>

namespace tavolen {

void BUILDLEVELS(const std::vector<double>& Eigenvalues, std::int32_t n, LevelTable& table) {
  // Room for orbitals and levels 1..n, and for the one level a table of no orbitals has.
  const auto slots = static_cast<std::size_t>(n > 0 ? n : 0) + 2;
  // Orbital 1 keeps the default LevelNumber; the later numbers count up from it.
  table.entries.assign(slots, OrbitalLevel{});
  table.LevelDegeneracy.assign(slots, 1);
  table.LevelElectrons.assign(slots, 0);
  table.LevelCount = 1;
  for (std::int32_t k = 1; k <= n; ++k)
    table.entries[static_cast<std::size_t>(k)].Energy =
        Eigenvalues[static_cast<std::size_t>(k - 1)];

  std::int32_t first = 1;
  std::int32_t level = 1;
  auto& e = table.entries;
  for (std::int32_t j = 2; j <= n; ++j) {
    // Compared with the level's first orbital, not the previous one, so small steps cannot chain:
    // at 0, -0.8 and -1.6 tolerances the third orbital opens a new level.
    const double d = std::fabs(e[first].Energy - e[j].Energy);
    if (d <= kDegeneracyTolerance) {
      e[j].LevelNumber = e[first].LevelNumber;
      ++e[first].Degeneracy;
      table.LevelDegeneracy[level] = e[first].Degeneracy;
      for (std::int32_t k = first + 1; k <= j; ++k)
        e[k].Degeneracy = e[first].Degeneracy;
    } else {
      ++level;
      ++table.LevelCount;
      e[j].LevelNumber = e[first].LevelNumber + 1;
      first = j;
    }
  }
}

void FILLLEVELS(std::int32_t NPiel, std::int32_t n, LevelTable& table) {
  std::fill(table.LevelElectrons.begin(), table.LevelElectrons.end(), 0);
  std::int32_t left = NPiel;
  for (std::int32_t level = 1; level <= table.LevelCount; ++level) {
    const std::int32_t room = 2 * table.LevelDegeneracy[level];
    // Five electrons over degeneracies 1, 2 and 2 are placed as 2, 3 and 0, so the second level's
    // orbitals hold 1.5 each. Electrons beyond 2n stay unplaced.
    const std::int32_t placed = left > 0 ? (left < room ? left : room) : 0;
    table.LevelElectrons[level] = placed;
    left -= placed;
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    OrbitalLevel& orbital = table.entries[k];
    // The quotient is a single-precision one: 4/3 is stored as 1.3333333730697632.
    const float share = static_cast<float>(table.LevelElectrons[orbital.LevelNumber]) /
                        static_cast<float>(orbital.Degeneracy);
    orbital.Occupation = static_cast<double>(share);
  }
}

void FINDFRONTIER(const LevelTable& table, std::int32_t n, std::int32_t& Homo, std::int32_t& Lumo) {
  // With no empty orbital Lumo stays n + 1; if the first is empty, Homo becomes 0. fill_levels
  // tests for both values.
  Lumo = n + 1;
  for (std::int32_t k = 1; k <= n; ++k) {
    if (table.entries[k].Occupation < kEmptyThreshold) {
      Lumo = k;
      break;
    }
  }
  Homo = Lumo - 1;
}

double PIENERGY(const LevelTable& table, std::int32_t n) {
  // Each product is rounded to double first; only the running sum is kept in long double.
  long double sum = 0.0L;
  for (std::int32_t k = 1; k <= n; ++k) {
    const double term = table.entries[k].Energy * table.entries[k].Occupation;
    sum += term;
  }
  return static_cast<double>(sum);
}

CalculationStop fill_levels(std::int32_t n, std::int32_t electrons, HuckelResults& results) {
  BUILDLEVELS(results.Eigenvalues, n, results.Levels);
  FILLLEVELS(electrons, n, results.Levels);
  FINDFRONTIER(results.Levels, n, results.Homo, results.Lumo);
  // Either stop returns before PiEnergyBeta is set, though the levels and frontier are already
  // stored.
  if (results.Homo < 1) return CalculationStop::kNoOccupiedOrbital;
  if (results.Lumo > n) return CalculationStop::kNoEmptyOrbital;
  results.PiEnergyBeta = PIENERGY(results.Levels, n);
  return CalculationStop::kNone;
}

}  // namespace tavolen
