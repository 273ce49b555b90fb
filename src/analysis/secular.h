#pragma once

#include <cstddef>
#include <vector>

namespace tavolen {

/// The `count` highest eigenvalues, descending, of a symmetric matrix with one atom's row and
/// column struck out, from the whole matrix's eigenvalues `descending` and `weights`, the
/// squares of that atom's coefficients in the orthonormal eigenvectors. They are the roots of
/// the secular equation sum_j w_j / (x - x_j) = 0, the k-th between x_(k+1) and x_k; `count`
/// is at most one less than the eigenvalues.
std::vector<double> struck_out_levels(const std::vector<double>& descending,
                                      const std::vector<double>& weights, int count);

/// The eigenvalues taken from each of the `count` + 1 highest, as the roots of the secular
/// equation below them are sought: the same for every atom struck out, formed once.
class SecularPoles {
 public:
  SecularPoles(const std::vector<double>& descending, int count);
  const std::vector<double>& descending() const { return descending_; }
  /// The eigenvalues less eigenvalue `pole` (from 0), at most `count`.
  const double* from(std::size_t pole) const { return shifted_.data() + pole * size_; }

 private:
  const std::vector<double>& descending_;
  std::size_t size_;
  std::vector<double> shifted_;
};

/// The same levels, the poles shifted once for every atom.
std::vector<double> struck_out_levels(const SecularPoles& poles, const std::vector<double>& weights,
                                      int count);

}  // namespace tavolen
