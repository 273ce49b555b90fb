#pragma once

#include <cstddef>
#include <vector>

namespace tavolen {

/// An N x N matrix of 64-bit floats stored by columns (leading dimension N), indexed from 1
/// as (row, column), the way LAPACK and the chemist's input both see it.
struct SquareMatrix {
  int order = 0;
  std::vector<double> values;

  SquareMatrix() = default;
  /// A zero-filled matrix of the given order.
  explicit SquareMatrix(int n)
      : order(n), values(static_cast<std::size_t>(n > 0 ? n : 0) * (n > 0 ? n : 0), 0.0) {}

  /// Element (row, column), both counted from 1.
  double& operator()(int row, int column) {
    return values[static_cast<std::size_t>(column - 1) * order + (row - 1)];
  }
  double operator()(int row, int column) const {
    return values[static_cast<std::size_t>(column - 1) * order + (row - 1)];
  }
  double* data() { return values.data(); }
  const double* data() const { return values.data(); }
};

}  // namespace tavolen
