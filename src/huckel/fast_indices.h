#pragma once

#include <cstdint>
#include <vector>

#include "huckel/calculate.h"
#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "linalg/routines.h"

namespace tavolen {

/// The bonds of a Hückel matrix, atom by atom: the atoms j != i with a positive entry (i, j) or
/// (j, i), ascending, for atom i (counted from 1) at neighbours[first[i - 1] .. first[i] - 1].
struct BondList {
  std::vector<std::int32_t> first;
  std::vector<std::int32_t> neighbours;
  std::vector<bool> negative;  ///< for each neighbour, when the bonds carry their signs
};

/// The bonds of `matrix`, found once in O(N^2).
BondList bond_list(const SquareMatrix& matrix);

/// Every nonzero entry (i, j != i) of each row i as a bond, with its sign: a twisted bond (k < 0)
/// counts in the free valences by its sign, as the Coulson matrix's free valences count it.
BondList signed_bond_list(const SquareMatrix& matrix);

/// BONDORDERS as one symmetric rank-k update over the occupied orbitals scaled by the square
/// root of their occupation; a negative bond order is stored as 0, as there. In the Coulson
/// form the negative ones are kept and a partly filled level's occupation is the exact quotient
/// of its electrons by its orbitals.
void bond_orders_by_update(const LevelTable& table, const SquareMatrix& eigenvectors,
                           const LinearAlgebra& routines, SquareMatrix& bond_order,
                           BondOrderForm form = BondOrderForm::kClassic);

/// FREEVALENCES over the bonds only, subtracting in the same order; a bond marked negative adds its
/// bond order instead.
void free_valences_over_bonds(const BondList& bonds, const SquareMatrix& bond_order,
                              std::vector<double>& free_valence);

/// SELFPOLAR in O(N occ vir) through one matrix product: pi_rr = 4 sum_j c_rj^2 sum_k W_jk c_rk^2
/// with W_jk = 1 / (x_k - x_j), j occupied, k empty.
void self_polarizabilities_by_product(const LevelTable& table, const SquareMatrix& eigenvectors,
                                      std::int32_t homo, std::int32_t lumo,
                                      const LinearAlgebra& routines,
                                      std::vector<double>& self_polarizability);

}  // namespace tavolen
