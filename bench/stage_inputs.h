#pragma once

#include <cstdint>
#include <string>

#include "huckel/matrix.h"

namespace tavolen::bench {

/// A molecule the stage benchmarks run on: its Hückel matrix and the input file text that holds
/// it, so that reading it gives the same bits.
struct BenchInput {
  SquareMatrix matrix;
  std::int32_t electrons = 0;
  std::string text;
};

/// A dense random symmetric matrix of order n, entries in [-1, 1] with three decimals, as typed.
/// The same n always gives the same matrix.
BenchInput random_input(int n);

/// The cyclic polyene of n atoms with n pi electrons: doubly degenerate levels throughout.
BenchInput ring_input(int n);

}  // namespace tavolen::bench
