#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/pi_system.h"
#include "huckel/run_data.h"

namespace tavolen {

/// Past this many pi atoms the localization energies (one decomposition per atom) are not
/// computed.
inline constexpr int kLocalizationAtoms = 150;

/// Wheland localization energies of each atom, in units of beta; none where the residue cannot
/// hold the electrons.
struct LocalizationEnergies {
  std::vector<std::optional<double>> electrophilic;  ///< residue with N - 2 electrons
  std::vector<std::optional<double>> radical;        ///< residue with N - 1 electrons
  std::vector<std::optional<double>> nucleophilic;   ///< residue with N electrons
};

/// L_r = E_pi(molecule) - E_pi(the system without atom r), for every atom r.
LocalizationEnergies localization_energies(const SquareMatrix& matrix, int electrons,
                                           double pi_energy);

/// The same from the matrix's eigenvalues (descending) and orthonormal eigenvectors (column k
/// for eigenvalue k), as a calculation has them already.
LocalizationEnergies localization_energies(const std::vector<double>& eigenvalues,
                                           const SquareMatrix& eigenvectors, int electrons,
                                           double pi_energy);

/// The positions (from 1) from the most reactive (least L) to the least, those within 1e-6 of
/// each other grouped; atoms without a value are left out.
std::vector<std::vector<int>> order_of_attack(const std::vector<std::optional<double>>& energies);

/// Fukui's superdelocalizabilities of each atom, in units of 1/beta.
struct Superdelocalizabilities {
  std::vector<double> electrophilic;  ///< sum over occupied orbitals of n_j c_rj^2 / x_j
  std::vector<double> nucleophilic;   ///< sum over orbitals not full of (2 - n_j) c_rj^2 / -x_j
  std::vector<double> radical;        ///< their mean
};

/// The superdelocalizabilities from the orbitals and their occupations; none when an orbital
/// that enters a sum is nonbonding (x = 0), where they would be infinite.
std::optional<Superdelocalizabilities> superdelocalizabilities(
    const HuckelResults& results, const std::vector<double>& occupations);

/// Unpaired electrons of a level of `degeneracy` orbitals holding `electrons`, high spin.
int unpaired_electrons(int degeneracy, int electrons);

/// Spin density of each atom, Hund's high-spin filling of every level: a level of g orbitals
/// with u unpaired electrons adds u / g times the squared coefficients of its orbitals.
std::vector<double> spin_densities(const HuckelResults& results);

/// The first orbital (from 1) of the highest level partly filled, 0 for a closed shell.
int singly_occupied_orbital(const HuckelResults& results);

/// Whether a degenerate level is partly filled: an open shell.
bool open_shell(const HuckelResults& results);

/// Squared coefficients summed over the whole level of orbital `k` (1 to N): independent of the
/// basis chosen inside a degenerate level. Empty when `k` is no orbital.
std::vector<double> frontier_density(const HuckelResults& results, int k);

}  // namespace tavolen
