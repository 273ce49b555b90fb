/*
 * Reads a molecule group by group and stops at the first problem, which the returned reading
 * describes. The order is fixed: the atom count sizes the matrix, and the matrix must pass the
 * symmetry check before the test flag is read. The helpers return false once they have recorded a
 * failure, so callers just pass the reading on.
 */
#include "huckel/input_grammar.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {
namespace {

// Sets the status, place and stop but not the item, which only the caller can name.
bool read_group(InputFile& input, std::span<const ReadItem> items, InputReading& reading) {
  reading.status = FREEREAD(input, items, &reading.place);
  if (reading.status == kReadOk) return true;
  reading.stop = InputStop::kReadError;
  return false;
}

bool read_one(InputFile& input, ReadItem item, std::string_view name, InputReading& reading) {
  const ReadItem items[] = {item};
  if (read_group(input, items, reading)) return true;
  reading.item = name;
  return false;
}

bool read_matrix(InputFile& input, HuckelInput& molecule, InputReading& reading) {
  const std::int32_t n = molecule.NAtoms;
  // Entries a null value leaves unset read as zero.
  molecule.HuckelMatrix = SquareMatrix(n);
  MatrixValues& entries = molecule.HuckelMatrix.values;
  const auto order = static_cast<std::size_t>(std::max(n, 0));
  reading.status = read_matrix_by_rows(input, entries, order, &reading.place);
  if (reading.status == kReadOk) return true;
  reading.stop = InputStop::kReadError;
  // The place counts entries from 0 along the rows, and the cap keeps it on the last entry if it
  // points past the end. For n = 3, entry 5 gives 5 / 3 + 1 = 2 and 5 % 3 + 1 = 3, hence
  // "HuckelMatrix(2,3)".
  const auto entry = static_cast<std::int32_t>(std::min(reading.place.item, entries.size() - 1));
  reading.item =
      "HuckelMatrix(" + std::to_string(entry / n + 1) + "," + std::to_string(entry % n + 1) + ")";
  return false;
}

}  // namespace

InputReading read_huckel_input(InputFile& input, HuckelInput& molecule, std::int32_t max_atoms) {
  InputReading reading;
  if (!read_one(input, std::span<char>(molecule.Title), "Title", reading) ||
      !read_one(input, &molecule.NAtoms, "NAtoms", reading) ||
      !read_one(input, &molecule.NPiel, "NPiel", reading)) {
    return reading;
  }
  if (molecule.NAtoms > max_atoms) {
    reading.stop = InputStop::kTooManyAtoms;
    return reading;
  }
  if (!read_matrix(input, molecule, reading)) return reading;
  if (const auto pair = CHECKSYMMETRY(molecule.HuckelMatrix, molecule.NAtoms)) {
    reading.stop = InputStop::kAsymmetric;
    reading.pair = *pair;
    return reading;
  }
  // The result needs no test: a failure is already recorded in the reading returned next.
  read_one(input, &molecule.TestFlag, "TestFlag", reading);
  return reading;
}

std::optional<std::pair<int, int>> CHECKSYMMETRY(const SquareMatrix& matrix, int n) {
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      // Negated equality also reports a pair holding a NaN, which a test with < or > would let
      // through.
      if (!(matrix(i, j) == matrix(j, i))) return std::make_pair(i, j);
    }
  }
  return std::nullopt;
}

}  // namespace tavolen
