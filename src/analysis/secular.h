#pragma once

#include <vector>

namespace tavolen {

/// The `count` highest eigenvalues, descending, of a symmetric matrix with one atom's row and
/// column struck out, from the whole matrix's eigenvalues `descending` and `weights`, the
/// squares of that atom's coefficients in the orthonormal eigenvectors. They are the roots of
/// the secular equation sum_j w_j / (x - x_j) = 0, the k-th between x_(k+1) and x_k; `count`
/// is at most one less than the eigenvalues.
std::vector<double> struck_out_levels(const std::vector<double>& descending,
                                      const std::vector<double>& weights, int count);

}  // namespace tavolen
