/*
 * Walks the levels in order of descending eigenvalue, turning each level's electron count into
 * orbital numbers counted from 1, then takes the gap from those orbitals' eigenvalues.
 */
#include "huckel/frontier.h"

#include <cstddef>

namespace tavolen {

FrontierOrbitals frontier_orbitals(const HuckelResults& results) {
  FrontierOrbitals frontier;
  const LevelTable& table = results.Levels;
  const int n = static_cast<int>(results.Eigenvalues.size());
  int first = 1;
  int somo_degeneracy = 0;
  for (int level = 1; level <= table.LevelCount && first <= n; ++level) {
    const int degeneracy = table.LevelDegeneracy[static_cast<std::size_t>(level)];
    const int electrons = table.LevelElectrons[static_cast<std::size_t>(level)];
    if (electrons == 2 * degeneracy) {
      // Each later full level overwrites this: degeneracies 1, 2, 1 holding 2, 4, 0 electrons give
      // homo = 2 + 2 - 1 = 3 and lumo = 4.
      frontier.homo = first + degeneracy - 1;
    } else if (electrons > 0) {
      frontier.somo = first;
      somo_degeneracy = degeneracy;
    } else if (frontier.lumo == 0) {
      // Set once, so later empty levels leave the lowest one in place.
      frontier.lumo = first;
    }
    first += degeneracy;
  }
  const auto x = [&](int orbital) {
    return results.Eigenvalues[static_cast<std::size_t>(orbital) - 1];
  };
  // Tested before lumo, so the gap is 0 even with no empty level.
  if (frontier.somo != 0 && somo_degeneracy > 1) {
    frontier.gap = 0.0;
  } else if (frontier.somo != 0 && frontier.lumo != 0) {
    frontier.gap = x(frontier.somo) - x(frontier.lumo);
  } else if (frontier.somo == 0 && frontier.homo != 0 && frontier.lumo != 0) {
    frontier.gap = x(frontier.homo) - x(frontier.lumo);
  }
  return frontier;
}

}  // namespace tavolen
