#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "textio/message.h"

namespace tavolen {

/// Why a sparse input or calculation was refused, with the place when there is one.
class SparseError : public MessageError {
 public:
  using MessageError::MessageError;
};

/// One entry of a symmetric matrix, indexed from 0; an entry off the diagonal stands for its
/// mirror image too.
struct SparseEntry {
  std::int32_t row = 0;
  std::int32_t column = 0;
  double value = 0.0;
};

/// A symmetric Hückel matrix in units of beta (diagonal h_X, off-diagonal k_XY), stored by rows
/// with both triangles, so that a product with a vector reads each row once.
class SparseSymmetricMatrix {
 public:
  SparseSymmetricMatrix() = default;

  /// The matrix of order `order` from entries of either triangle, each pair given once; entries
  /// that name the same place are added.
  static SparseSymmetricMatrix from_entries(std::int32_t order,
                                            const std::vector<SparseEntry>& entries);

  /// The matrix stored by rows as row_starts(), columns() and values() of another give it (both
  /// triangles, each row sorted by column).
  static SparseSymmetricMatrix from_rows(std::int32_t order, std::vector<std::int64_t> row_starts,
                                         std::vector<std::int32_t> columns,
                                         std::vector<double> values);

  /// The number of rows (pi atoms).
  std::int32_t order() const { return order_; }
  /// Stored entries, both triangles.
  std::int64_t stored() const { return static_cast<std::int64_t>(columns_.size()); }
  /// The first stored entry of each row, and one past the last row's.
  const std::vector<std::int64_t>& row_starts() const { return row_starts_; }
  /// The column of each stored entry.
  const std::vector<std::int32_t>& columns() const { return columns_; }
  /// The value of each stored entry.
  const std::vector<double>& values() const { return values_; }

  /// y = H x over rows [begin, end).
  void multiply_rows(const double* x, double* y, std::int32_t begin, std::int32_t end) const;
  /// The diagonal entry of a row (0 when none is stored).
  double diagonal(std::int32_t row) const;
  /// Bounds every eigenvalue lies within (Gershgorin's discs).
  std::pair<double, double> spectrum_bounds() const;
  /// The upper triangle with every diagonal entry, zero or not, indexed from 1 (what a
  /// factorization of H - sigma I takes).
  void upper_triangle(std::vector<std::int32_t>& rows, std::vector<std::int32_t>& columns,
                      std::vector<double>& values) const;
  /// The entries of the lower triangle, diagonal included, row by row.
  std::vector<SparseEntry> lower_entries() const;
  /// The dense matrix by columns, for small orders only.
  std::vector<double> dense() const;

 private:
  std::int32_t order_ = 0;
  std::vector<std::int64_t> row_starts_{0};
  std::vector<std::int32_t> columns_;
  std::vector<double> values_;
};

}  // namespace tavolen
