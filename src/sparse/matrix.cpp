/*
 * Builds and reads a symmetric matrix held as compressed rows: one array of row starts, with the
 * columns and values of the rows laid end to end. Both triangles are stored, so a product or a row
 * scan needs only the row itself. A matrix comes either from loose entries, which are mirrored,
 * sorted and merged, or from finished row arrays, which are checked for size and moved in. The
 * reading methods walk the same three arrays and leave them unchanged; the exports give back one
 * triangle or a full square.
 */
#include "sparse/matrix.h"

#include <algorithm>
#include <cmath>

namespace tavolen {

// Each off-diagonal entry is given once, from either triangle, and is mirrored here. Passing both
// (i, j) and (j, i) adds the two values together, as with any repeated entry. An entry outside the
// order throws before anything is placed.
SparseSymmetricMatrix SparseSymmetricMatrix::from_entries(std::int32_t order,
                                                          const std::vector<SparseEntry>& entries) {
  SparseSymmetricMatrix matrix;
  matrix.order_ = order;
  const auto rows = static_cast<std::size_t>(order);
  // Row r is counted in slot r + 1, so that the running sum turns counts into starts: for order 2
  // with entries (0,0) and (0,1), the counts {0, 2, 1} become {0, 2, 3}.
  std::vector<std::int64_t> counts(rows + 1, 0);
  for (const SparseEntry& entry : entries) {
    if (entry.row < 0 || entry.row >= order || entry.column < 0 || entry.column >= order)
      throw SparseError("entry (" + std::to_string(entry.row + 1) + ", " +
                        std::to_string(entry.column + 1) + ") outside the order " +
                        std::to_string(order));
    ++counts[static_cast<std::size_t>(entry.row) + 1];
    if (entry.row != entry.column) ++counts[static_cast<std::size_t>(entry.column) + 1];
  }
  for (std::size_t row = 0; row < rows; ++row)
    counts[row + 1] += counts[row];
  // A moving write position per row; counts itself must stay intact, as the sorting loop below
  // still reads the row limits from it.
  std::vector<std::int64_t> next(counts.begin(), counts.end() - 1);
  std::vector<std::int32_t> columns(static_cast<std::size_t>(counts[rows]));
  std::vector<double> values(columns.size());
  const auto place = [&](std::int32_t row, std::int32_t column, double value) {
    const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(row)]++);
    columns[at] = column;
    values[at] = value;
  };
  for (const SparseEntry& entry : entries) {
    place(entry.row, entry.column, entry.value);
    if (entry.row != entry.column) place(entry.column, entry.row, entry.value);
  }
  // Each row sorted by column, the entries of one place added into one.
  matrix.row_starts_.assign(rows + 1, 0);
  std::vector<std::pair<std::int32_t, double>> row_entries;
  std::size_t kept = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    // The row is copied out before it is written back. Merging only shrinks rows, so kept never
    // passes counts[row] at this point and no unread row is overwritten.
    row_entries.clear();
    for (auto at = static_cast<std::size_t>(counts[row]);
         at < static_cast<std::size_t>(counts[row + 1]); ++at)
      row_entries.emplace_back(columns[at], values[at]);
    std::sort(row_entries.begin(), row_entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < row_entries.size(); ++i) {
      // The first test keeps the merge inside the row: without it, a row 0 ending in column 1
      // would swallow the first entry of a row 1 that starts in column 1.
      if (kept > static_cast<std::size_t>(matrix.row_starts_[row]) &&
          columns[kept - 1] == row_entries[i].first) {
        values[kept - 1] += row_entries[i].second;
        continue;
      }
      columns[kept] = row_entries[i].first;
      values[kept] = row_entries[i].second;
      ++kept;
    }
    matrix.row_starts_[row + 1] = static_cast<std::int64_t>(kept);
  }
  columns.resize(kept);
  values.resize(kept);
  matrix.columns_ = std::move(columns);
  matrix.values_ = std::move(values);
  return matrix;
}

// Checks only that the sizes and the outer row starts agree. The caller answers for the rest:
// starts that never decrease, columns in range and ascending within a row, and both triangles
// present with equal values.
SparseSymmetricMatrix SparseSymmetricMatrix::from_rows(std::int32_t order,
                                                       std::vector<std::int64_t> row_starts,
                                                       std::vector<std::int32_t> columns,
                                                       std::vector<double> values) {
  if (order < 0 || row_starts.size() != static_cast<std::size_t>(order) + 1 ||
      row_starts.front() != 0 || columns.size() != values.size() ||
      row_starts.back() != static_cast<std::int64_t>(columns.size()))
    throw SparseError("rows of a matrix of order " + std::to_string(order) + " do not fit");
  SparseSymmetricMatrix matrix;
  matrix.order_ = order;
  matrix.row_starts_ = std::move(row_starts);
  matrix.columns_ = std::move(columns);
  matrix.values_ = std::move(values);
  return matrix;
}

// Writes y[begin] to y[end - 1] and nothing else, so disjoint row ranges can be computed at the
// same time. It reads x at any column, so x must be full length and must not overlap y.
void SparseSymmetricMatrix::multiply_rows(const double* x, double* y, std::int32_t begin,
                                          std::int32_t end) const {
  for (std::int32_t row = begin; row < end; ++row) {
    double sum = 0.0;
    const auto last = static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row) + 1]);
    for (auto at = static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row)]); at < last;
         ++at)
      sum += values_[at] * x[columns_[at]];
    y[row] = sum;
  }
}

double SparseSymmetricMatrix::diagonal(std::int32_t row) const {
  const auto first = static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row)]);
  const auto last = static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row) + 1]);
  const auto begin = columns_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = columns_.begin() + static_cast<std::ptrdiff_t>(last);
  // The binary search relies on ascending columns; a diagonal that is not stored reads as zero.
  const auto found = std::lower_bound(begin, end, row);
  return found != end && *found == row ? values_[static_cast<std::size_t>(found - columns_.begin())]
                                       : 0.0;
}

// Gershgorin's circles: every eigenvalue lies within some row's diagonal plus or minus the sum of
// its off-diagonal magnitudes. A row with diagonal 0 and two neighbours of -1 gives -2 to 2. Order
// 0 gives {0, 0}.
std::pair<double, double> SparseSymmetricMatrix::spectrum_bounds() const {
  double low = 0.0;
  double high = 0.0;
  for (std::int32_t row = 0; row < order_; ++row) {
    double radius = 0.0;
    double centre = 0.0;
    for (auto at = static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row)]);
         at < static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row) + 1]); ++at) {
      if (columns_[at] == row) {
        centre = values_[at];
      } else {
        radius += std::fabs(values_[at]);
      }
    }
    // Row 0 sets both bounds outright, otherwise the initial zeros would stay in a range that does
    // not contain zero.
    if (row == 0 || centre - radius < low) low = centre - radius;
    if (row == 0 || centre + radius > high) high = centre + radius;
  }
  return {low, high};
}

// Triplets with indices counted from 1, row by row, with every diagonal place present.
void SparseSymmetricMatrix::upper_triangle(std::vector<std::int32_t>& rows,
                                           std::vector<std::int32_t>& columns,
                                           std::vector<double>& values) const {
  rows.clear();
  columns.clear();
  values.clear();
  // An upper limit that still holds when no diagonal is stored: order 3 with the single pair (0,1)
  // has 2 stored values, reserves 5 and fills 4.
  const auto count = static_cast<std::size_t>((stored() + order_) / 2 + order_);
  rows.reserve(count);
  columns.reserve(count);
  values.reserve(count);
  for (std::int32_t row = 0; row < order_; ++row) {
    bool diagonal_stored = false;
    for (auto at = static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row)]);
         at < static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row) + 1]); ++at) {
      if (columns_[at] < row) continue;
      if (columns_[at] == row) diagonal_stored = true;
      rows.push_back(row + 1);
      columns.push_back(columns_[at] + 1);
      values.push_back(values_[at]);
    }
    // An explicit zero stands in for a missing diagonal, after the row's other entries.
    if (!diagonal_stored) {
      rows.push_back(row + 1);
      columns.push_back(row + 1);
      values.push_back(0.0);
    }
  }
}

// Indices count from 0 and each off-diagonal pair appears once, so from_entries rebuilds the same
// matrix from the result.
std::vector<SparseEntry> SparseSymmetricMatrix::lower_entries() const {
  std::vector<SparseEntry> entries;
  entries.reserve(static_cast<std::size_t>((stored() + order_) / 2));
  for (std::int32_t row = 0; row < order_; ++row)
    for (auto at = static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row)]);
         at < static_cast<std::size_t>(row_starts_[static_cast<std::size_t>(row) + 1]); ++at)
      if (columns_[at] <= row) entries.push_back({row, columns_[at], values_[at]});
  return entries;
}

// Column-major, n * n values, so memory grows with the square of the order.
std::vector<double> SparseSymmetricMatrix::dense() const {
  const auto n = static_cast<std::size_t>(order_);
  std::vector<double> matrix(n * n, 0.0);
  for (std::size_t row = 0; row < n; ++row)
    for (auto at = static_cast<std::size_t>(row_starts_[row]);
         at < static_cast<std::size_t>(row_starts_[row + 1]); ++at)
      matrix[static_cast<std::size_t>(columns_[at]) * n + row] = values_[at];
  return matrix;
}

}  // namespace tavolen
