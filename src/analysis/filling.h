#pragma once

#include <vector>

#include "huckel/matrix.h"
#include "huckel/run_data.h"

namespace tavolen {

/// Eigenvalues of the symmetric matrix `matrix`, descending; empty for order 0.
std::vector<double> descending_eigenvalues(const SquareMatrix& matrix);

/// Eigenvalues (descending) and eigenvectors (column k for eigenvalue k) of `matrix`.
void decompose_symmetric(const SquareMatrix& matrix, std::vector<double>& eigenvalues,
                         SquareMatrix& eigenvectors);

/// The pi energy (coefficient of beta) of `electrons` placed two to an orbital from the most
/// bonding of `descending` down; the split inside a degenerate level does not change it.
double aufbau_energy(const std::vector<double>& descending, int electrons);

/// Whether `electrons` fit into `orbitals` orbitals (0 to 2 per orbital).
bool electrons_fit(int electrons, int orbitals);

/// Electrons per orbital, in double precision: each level's electrons spread evenly over its
/// orbitals. Index k - 1 is orbital k.
std::vector<double> exact_occupations(const LevelTable& levels, int orbitals);

/// The orbitals of each level: entry L - 1 lists the orbitals (from 1) of level L.
std::vector<std::vector<int>> level_orbitals(const LevelTable& levels, int orbitals);

}  // namespace tavolen
