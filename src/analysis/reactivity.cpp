/*
 * Turns the orbitals of a pi system into measures of where each atom reacts. Localization energies
 * set the given pi energy against that of the system with one atom struck out, and order_of_attack
 * ranks and groups such energies into positions. The other functions start from finished results
 * and weight squared eigenvector coefficients by orbital occupations or by the electrons of a
 * level. Atoms, orbitals and level table entries count from 1 while the plain vectors start at 0,
 * hence the many shifts by one.
 */
#include "analysis/reactivity.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/filling.h"
#include "analysis/secular.h"

namespace tavolen {
namespace {

// Orbitals closer to x = 0 than this are taken as nonbonding.
constexpr double kNonbonding = 1e-8;
// Localization energies closer than this are taken as one position's.
constexpr double kSameReactivity = 1e-6;

// The residue's highest levels are enough for its energy: `electrons` fill at most half of them.
std::optional<double> localization(double pi_energy, const std::vector<double>& residue,
                                   int orbitals, int electrons) {
  // The check has to come first: the caller passes N - 2 and N - 1, which are negative for very
  // small N, and N electrons may be too many for one orbital fewer.
  if (!electrons_fit(electrons, orbitals)) return std::nullopt;
  return pi_energy - aufbau_energy(residue, electrons);
}

double squared(double value) {
  return value * value;
}

}  // namespace

LocalizationEnergies localization_energies(const SquareMatrix& matrix, int electrons,
                                           double pi_energy) {
  std::vector<double> eigenvalues;
  SquareMatrix eigenvectors;
  if (matrix.order > 0) decompose_symmetric(matrix, eigenvalues, eigenvectors);
  return localization_energies(eigenvalues, eigenvectors, electrons, pi_energy);
}

// The residue's levels come from the molecule's own orbitals through the secular equation: no
// decomposition for each atom, N^3 instead of N^4.
LocalizationEnergies localization_energies(const std::vector<double>& eigenvalues,
                                           const SquareMatrix& eigenvectors, int electrons,
                                           double pi_energy) {
  // With no atoms the three lists stay empty; otherwise each gets one entry per atom, in atom
  // order, even where the entry holds no value.
  LocalizationEnergies energies;
  const int n = eigenvectors.order;
  if (n == 0) return energies;
  // The residue of N - 1 orbitals holds the most electrons, N, in its highest (N + 1) / 2.
  const int wanted = std::min(n - 1, (std::max(electrons, 0) + 1) / 2);
  std::vector<double> weights(static_cast<std::size_t>(n));
  // The poles depend only on the eigenvalues and on how many levels are wanted, so they are built
  // once; the weights alone change from atom to atom.
  const SecularPoles poles(eigenvalues, wanted);
  for (int r = 1; r <= n; ++r) {
    // Row r of the eigenvectors, squared, gives the weights of atom r. The levels left after
    // striking it out are the roots x of the sum over j of c_rj^2 / (x - x_j) = 0.
    for (int j = 1; j <= n; ++j)
      weights[static_cast<std::size_t>(j) - 1] = squared(eigenvectors(r, j));
    // One set of levels serves all three attacks, since they differ only in the electrons filled
    // in. With 6 atoms and 6 electrons, wanted is min(5, 7 / 2) = 3, enough for the 4, 5 and 6
    // electrons below.
    const std::vector<double> residue = struck_out_levels(poles, weights, wanted);
    energies.electrophilic.push_back(localization(pi_energy, residue, n - 1, electrons - 2));
    energies.radical.push_back(localization(pi_energy, residue, n - 1, electrons - 1));
    energies.nucleophilic.push_back(localization(pi_energy, residue, n - 1, electrons));
  }
  return energies;
}

std::vector<std::vector<int>> order_of_attack(const std::vector<std::optional<double>>& energies) {
  std::vector<int> positions;
  for (std::size_t r = 0; r < energies.size(); ++r)
    if (energies[r]) positions.push_back(static_cast<int>(r) + 1);
  // Stable, so equal energies stay in atom order; dereferencing is sound because positions holds
  // only atoms that have a value.
  std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
    return *energies[static_cast<std::size_t>(a) - 1] < *energies[static_cast<std::size_t>(b) - 1];
  });
  std::vector<std::vector<int>> groups;
  double first = 0.0;
  for (int r : positions) {
    const double value = *energies[static_cast<std::size_t>(r) - 1];
    // Each value is compared with the first of its group, not with its neighbour, so a group never
    // spreads past the tolerance. Energies 1.0, 1.0000008 and 1.0000016 give two groups: the third
    // is close to the second but 1.6e-6 from the first.
    if (groups.empty() || value - first > kSameReactivity) {
      groups.emplace_back();
      first = value;
    }
    groups.back().push_back(r);
  }
  // Inside a group the atoms stand by energy, whose tiny differences mean nothing here, so they
  // are put in numerical order.
  for (std::vector<int>& group : groups)
    std::sort(group.begin(), group.end());
  return groups;
}

std::optional<Superdelocalizabilities> superdelocalizabilities(
    const HuckelResults& results, const std::vector<double>& occupations) {
  const int n = results.Eigenvectors.order;
  const auto size = static_cast<std::size_t>(n);
  Superdelocalizabilities s{std::vector<double>(size, 0.0), std::vector<double>(size, 0.0),
                            std::vector<double>(size, 0.0)};
  for (int j = 1; j <= n; ++j) {
    const double x = results.Eigenvalues[static_cast<std::size_t>(j) - 1];
    const double held = occupations[static_cast<std::size_t>(j) - 1];
    // A partly filled orbital is both occupied and not full, and enters both sums. Every
    // occupation from 0 to 2 meets at least one of the tests, which is why the nonbonding check
    // below need not ask which sum is concerned.
    const bool occupied = held > 0.0;
    const bool not_full = held < 2.0;
    if (std::fabs(x) < kNonbonding) return std::nullopt;
    for (int r = 1; r <= n; ++r) {
      const double c2 = squared(results.Eigenvectors(r, j));
      // For two orbitals at x = 1 and x = -1 with c^2 = 0.5 and occupations 2 and 0, the first
      // adds 2 * 0.5 / 1 = 1 here and the second adds 2 * 0.5 / 1 = 1 to the nucleophilic sum.
      if (occupied) s.electrophilic[static_cast<std::size_t>(r) - 1] += held * c2 / x;
      if (not_full) s.nucleophilic[static_cast<std::size_t>(r) - 1] += (2.0 - held) * c2 / -x;
    }
  }
  for (std::size_t r = 0; r < size; ++r)
    s.radical[r] = 0.5 * (s.electrophilic[r] + s.nucleophilic[r]);
  return s;
}

// Up to half filling every electron has an orbital to itself; beyond it each further one pairs up.
// Two orbitals give 1, 2, 1 and 0 unpaired for 1, 2, 3 and 4 electrons.
int unpaired_electrons(int degeneracy, int electrons) {
  return std::min(electrons, 2 * degeneracy - electrons);
}

std::vector<double> spin_densities(const HuckelResults& results) {
  const int n = results.Eigenvectors.order;
  const LevelTable& levels = results.Levels;
  std::vector<double> rho(static_cast<std::size_t>(n), 0.0);
  const std::vector<std::vector<int>> members = level_orbitals(levels, n);
  for (std::size_t level = 0; level < members.size(); ++level) {
    const int g = static_cast<int>(members[level].size());
    const int u = unpaired_electrons(g, levels.LevelElectrons[level + 1]);
    if (u == 0) continue;
    // Spreading the unpaired electrons evenly over the level keeps the result independent of the
    // basis chosen within it. As the eigenvectors are normalized, the densities add up to the
    // total of unpaired electrons.
    const double share = static_cast<double>(u) / static_cast<double>(g);
    for (int k : members[level])
      for (int r = 1; r <= n; ++r)
        rho[static_cast<std::size_t>(r) - 1] += share * squared(results.Eigenvectors(r, k));
  }
  return rho;
}

int singly_occupied_orbital(const HuckelResults& results) {
  const int n = results.Eigenvectors.order;
  const std::vector<std::vector<int>> members = level_orbitals(results.Levels, n);
  // The test comes before the decrement, so the unsigned index reaches 0 without wrapping and an
  // empty list is skipped.
  for (std::size_t level = members.size(); level-- > 0;) {
    const int g = static_cast<int>(members[level].size());
    if (unpaired_electrons(g, results.Levels.LevelElectrons[level + 1]) > 0)
      return members[level].front();
  }
  return 0;
}

bool open_shell(const HuckelResults& results) {
  const int n = results.Eigenvectors.order;
  const std::vector<std::vector<int>> members = level_orbitals(results.Levels, n);
  for (std::size_t level = 0; level < members.size(); ++level) {
    const int g = static_cast<int>(members[level].size());
    // A single orbital with one electron does not count here, although singly_occupied_orbital
    // reports it.
    if (g > 1 && unpaired_electrons(g, results.Levels.LevelElectrons[level + 1]) > 0) return true;
  }
  return false;
}

std::vector<double> frontier_density(const HuckelResults& results, int k) {
  const int n = results.Eigenvectors.order;
  if (k < 1 || k > n) return {};
  const int level = results.Levels.entries[static_cast<std::size_t>(k)].LevelNumber;
  std::vector<double> density(static_cast<std::size_t>(n), 0.0);
  for (int j = 1; j <= n; ++j) {
    // All orbitals sharing the level are added, so any k of a degenerate pair gives the same
    // densities, which sum to 2 over the atoms.
    if (results.Levels.entries[static_cast<std::size_t>(j)].LevelNumber != level) continue;
    for (int r = 1; r <= n; ++r)
      density[static_cast<std::size_t>(r) - 1] += squared(results.Eigenvectors(r, j));
  }
  return density;
}

}  // namespace tavolen
