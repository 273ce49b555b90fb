#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "textio/free_read.h"

namespace tavolen {

// CHECKSYMMETRY: historical routine name (docs/ARCHITECTURE.md, "Names in the code").

/// Where reading the classic input file stopped.
enum class InputStop {
  kNone,          ///< every group was read
  kReadError,     ///< a read failed with `status`
  kTooManyAtoms,  ///< NAtoms is above the capacity asked for; nothing after NPiel was read
  kAsymmetric,    ///< the matrix is not exactly symmetric at `pair`; the test flag was not read
};

/// The outcome of reading the five groups of the input file.
struct InputReading {
  InputStop stop = InputStop::kNone;
  int status = kReadOk;        ///< the read status, for InputStop::kReadError
  std::pair<int, int> pair{};  ///< the first asymmetric pair (i < j), for kAsymmetric
  ReadPlace place;             ///< where the read failed, for InputStop::kReadError
  std::string item;            ///< the item it was reading then: "NPiel", "HuckelMatrix(2,1)"
};

/// Reads title, atom count, electron count, the Hückel matrix row by row and the test flag, each
/// group from a new line, into `molecule`; a molecule of more than `max_atoms` atoms is refused
/// before any storage is taken for its matrix.
InputReading read_huckel_input(InputFile& input, HuckelInput& molecule, std::int32_t max_atoms);

/// The first pair i < j (row-major scan) with matrix(i, j) != matrix(j, i), or nothing when the
/// matrix is exactly symmetric (0 and -0 count as equal).
std::optional<std::pair<int, int>> CHECKSYMMETRY(const SquareMatrix& matrix, int n);

}  // namespace tavolen
