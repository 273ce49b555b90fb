#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tavolen {

/// Asks the kernel to back `bytes` at `start` with huge pages when there are more than a few
/// megabytes of them, before they are first touched: a large molecule's matrix then costs a
/// few hundred page faults instead of tens of thousands. Only advice; smaller blocks are left
/// as they are.
void advise_huge_pages(void* start, std::size_t bytes);

/// The standard allocator, with the advice above for the blocks it hands out.
template <typename T>
struct LargeBlockAllocator {
  using value_type = T;

  LargeBlockAllocator() = default;
  template <typename U>
  explicit LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    T* block = std::allocator<T>{}.allocate(count);
    advise_huge_pages(block, count * sizeof(T));
    return block;
  }
  void deallocate(T* block, std::size_t count) noexcept {
    std::allocator<T>{}.deallocate(block, count);
  }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

/// Values of a size that grows as N^2.
using MatrixValues = std::vector<double, LargeBlockAllocator<double>>;

/// An N x N matrix of 64-bit floats stored by columns (leading dimension N), indexed from 1
/// as (row, column), the way LAPACK and the chemist's input both see it.
struct SquareMatrix {
  int order = 0;
  MatrixValues values;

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
