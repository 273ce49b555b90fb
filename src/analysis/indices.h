#pragma once

#include <optional>
#include <vector>

#include "huckel/calculate.h"
#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "linalg/routines.h"

namespace tavolen {

/// Past this many atoms the atom-atom polarizabilities of an open shell keep the closed-shell
/// formula: the terms of the partly filled level cost N^3 each. Their diagonal, the
/// self-polarizabilities, costs only N^2 more and follows the general formula at any size.
inline constexpr int kOpenShellPolarizabilityAtoms = 2000;

/// The Coulson matrix sum_j n_j c_rj c_sj with its negative elements, densities on the
/// diagonal; `routines` (null: plain sums in orbital order) for a large matrix.
SquareMatrix coulson_matrix(const HuckelResults& results, const std::vector<double>& occupations,
                            const LinearAlgebra* routines);

/// Whether some orbital is partly occupied (neither empty nor full).
bool partly_occupied(const std::vector<double>& occupations);

/// Atom-atom polarizabilities pi_rs = sum over orbital pairs j < k of
/// 2 (n_j - n_k) c_rj c_sj c_rk c_sk / (x_k - x_j), in the sign convention of the classic ones,
/// for any occupations: the closed-shell pairs as the huckel library sums them (through
/// `routines` when given), the pairs with the partly filled level added.
SquareMatrix general_polarizabilities(const HuckelResults& results,
                                      const std::vector<double>& occupations,
                                      const LinearAlgebra* routines);

/// The self-polarizabilities of the general formula, the diagonal of general_polarizabilities
/// without the matrix: the closed-shell ones of the pairs across the partly filled level, and
/// its own pairs with the other orbitals, O(N^2) for each orbital of the level.
std::vector<double> general_self_polarizabilities(const HuckelResults& results,
                                                  const std::vector<double>& occupations,
                                                  const LinearAlgebra& routines);

/// The results of the calculation path beyond the classic report: occupations in double
/// precision and the pi energy from them, the Coulson matrix with its negative elements, free
/// valences from it over every bond (a twisted one by the sign of its k), and for an open
/// shell the self-polarizabilities of the general formula. `atom_atom`, when of order N, is
/// replaced by the general atom-atom polarizabilities for an open shell (up to
/// kOpenShellPolarizabilityAtoms). Bond orders that are already the Coulson matrix are kept,
/// with the free valences that came with them.
void refine_results(const SquareMatrix& matrix, HuckelResults& results, SquareMatrix& atom_atom,
                    const LinearAlgebra* routines,
                    BondOrderForm bond_orders = BondOrderForm::kClassic);

}  // namespace tavolen
