// Whole input files through the reads of a run, in the run's order, with the checks that must
// hold whatever the bytes are.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/run_files.h"
#include "huckel/input_grammar.h"
#include "huckel/run_data.h"
#include "textio/free_read.h"

namespace tavolen {
namespace {

bool is_known_status(int status) {
  switch (status) {
    case kReadOk:
    case kReadEndOfFile:
    case kReadIntegerOverflow:
    case kReadInvalidInteger:
    case kReadRealOverflow:
    case kReadInvalidReal:
    case kReadBadBaseSyntax:
    case kReadBadBase:
    case kReadFailed:
    case kReadZeroRepeat:
    case kReadNestedRepeat:
    case kReadTextForNumber:
      return true;
    default:
      return false;
  }
}

// The read-error box can only name the statuses the reader documents, and the reads only
// move forward: a read that went back or past the end would loop or read freed memory.
bool read(InputFile& input, std::span<const ReadItem> items) {
  const std::size_t before = input.position;
  const int status = FREEREAD(input, items);
  if (!is_known_status(status)) std::abort();
  if (input.position < before || input.position > input.bytes.size()) std::abort();
  return status == kReadOk;
}

// A matrix read straight into place is the general read in every respect: status, every bit of
// every entry, the next line, and the place of a failure.
void check_matrix_read(const InputFile& before, const InputFile& after, int status,
                       const SquareMatrix& matrix, const ReadPlace& place) {
  InputFile direct = before;
  SquareMatrix values(matrix.order);
  ReadPlace direct_place;
  const auto order = static_cast<std::size_t>(std::max(matrix.order, 0));
  const int direct_status = read_matrix_by_rows(direct, values.values, order, &direct_place);
  const bool same_place =
      status == kReadOk ||
      (direct_place.line == place.line && direct_place.column == place.column &&
       direct_place.token == place.token && direct_place.item == place.item &&
       direct_place.kind == place.kind && direct_place.in_repeat_count == place.in_repeat_count);
  if (direct_status != status || direct.position != after.position || !same_place ||
      (!values.values.empty() &&
       std::memcmp(values.data(), matrix.data(), values.values.size() * sizeof(double)) != 0)) {
    std::abort();
  }
}

void read_like_a_run(InputFile& input) {
  HuckelRun run;
  if (!read(input, std::vector<ReadItem>{std::span<char>(run.Title)})) return;
  if (!read(input, std::vector<ReadItem>{&run.NAtoms})) return;
  if (!read(input, std::vector<ReadItem>{&run.NPiel})) return;
  if (run.NAtoms > kMaxAtoms) return;  // refused before the matrix exists
  const std::int32_t n = run.NAtoms;
  run.HuckelMatrix = SquareMatrix(n);
  std::vector<ReadItem> entries;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j)
      entries.emplace_back(&run.HuckelMatrix(i, j));
  }
  const InputFile before = input;
  ReadPlace place;
  const int status = FREEREAD(input, entries, &place);
  check_matrix_read(before, input, status, run.HuckelMatrix, place);
  if (!is_known_status(status)) std::abort();
  if (input.position < before.position || input.position > input.bytes.size()) std::abort();
  if (status != kReadOk) return;
  if (const auto pair = CHECKSYMMETRY(run.HuckelMatrix, n)) {
    const auto [i, j] = *pair;
    if (i < 1 || i >= j || j > n || run.HuckelMatrix(i, j) == run.HuckelMatrix(j, i)) {
      std::abort();
    }
    return;
  }
  read(input, std::vector<ReadItem>{&run.TestFlag});
}

}  // namespace
}  // namespace tavolen

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavolen::InputFile input =
      tavolen::input_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
  tavolen::read_like_a_run(input);
  return 0;
}
