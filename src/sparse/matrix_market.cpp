/*
 * Converts between coordinate text and SparseSymmetricMatrix. Reading goes banner, size line,
 * entries, and stops at the first problem with a SparseError that carries a line number. Each
 * entry is folded onto an unordered index pair, so that after sorting, repeats and mirror images
 * are neighbours and one pass can check them. Only then is one triangle handed to from_entries.
 * Writing takes the lower entries back out and shifts the indices from 0-based to 1-based.
 */
#include "sparse/matrix_market.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/memory.h"
#include "sparse/text_numbers.h"

namespace tavolen {
namespace {

// Past this order the 32-bit indices of the factorization would overflow.
constexpr std::int64_t kLargestOrder = std::numeric_limits<std::int32_t>::max() / 2;
// The least the sparse path holds for each row beside the entries: the row starts, the vectors
// of the Chebyshev recurrence and of the window's solves, the results of each atom.
constexpr std::uint64_t kBytesPerRow = 256;

std::string gigabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1.0e9);
  return text;
}

// A few bytes of size line declare an order whose rows alone may outgrow the machine: refused
// before anything of that size is made.
void check_memory(std::int64_t order, std::int64_t line) {
  const std::uint64_t memory = physical_memory();
  const auto rows = static_cast<std::uint64_t>(order);
  // Dividing the memory, not multiplying the rows, keeps the comparison free of overflow. With
  // 16e9 bytes, 62,500,000 rows pass and one more is refused. A physical_memory() of 0 skips the
  // check.
  if (memory == 0 || rows <= memory / kBytesPerRow) return;
  throw SparseError(line_message(
      line, tr_message("order %s needs at least %s of memory, more than this machine's %s", order,
                       gigabytes(rows * kBytesPerRow), gigabytes(memory))));
}

std::string lower(std::string_view word) {
  std::string text(word);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 127 are where char is signed.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct Header {
  // True when the file spells out both triangles, so that each off-diagonal entry needs its mirror
  // image.
  bool general = false;
};

// Each next_word call takes one word off `rest`, so the five calls must stay in banner order.
// Words after the fifth are not looked at.
Header read_header(const std::string& line) {
  std::string_view rest = line;
  const std::string banner = lower(next_word(rest));
  if (banner != "%%matrixmarket")
    throw SparseError(line_message(
        1, tr_message("not a Matrix Market file: it does not start with %%%%MatrixMarket")));
  const std::string object = lower(next_word(rest));
  const std::string format = lower(next_word(rest));
  const std::string field = lower(next_word(rest));
  const std::string symmetry = lower(next_word(rest));
  if (object != "matrix")
    throw SparseError(line_message(1, tr_message("object '%s' is not a matrix", object)));
  if (format != "coordinate")
    throw SparseError(
        line_message(1, tr_message("format '%s': only coordinate files are read", format)));
  // Tested before the general field check so that a pattern file gets the message that says how to
  // mend it.
  if (field == "pattern")
    throw SparseError(line_message(1, tr_message("a pattern-only file holds no values; the "
                                                 "H\xC3\xBC"
                                                 "ckel matrix needs them (write it as real)")));
  if (field != "real" && field != "integer" && field != "double")
    throw SparseError(line_message(1, tr_message("field '%s': the matrix must be real", field)));
  if (symmetry != "symmetric" && symmetry != "general")
    throw SparseError(
        line_message(1, tr_message("symmetry '%s': the matrix must be symmetric", symmetry)));
  return {symmetry == "general"};
}

// One entry with its position folded: (5, 2) and (2, 5) in the file both become low 1, high 4, and
// differ only in `lower`.
struct Placed {
  std::int32_t low = 0;   ///< the smaller index, from 0
  std::int32_t high = 0;  ///< the larger index, from 0
  bool lower = false;     ///< given below the diagonal (row > column)
  double value = 0.0;
  // Line of the file, used in messages and to order entries of the same place.
  std::int64_t line = 0;
};

std::string place_text(const Placed& entry, bool mirrored) {
  // Mirroring flips the triangle. For low 1, high 4, lower true this gives "(5, 2)", and "(2, 5)"
  // when mirrored.
  const bool below = entry.lower != mirrored;
  const std::int32_t row = below ? entry.high : entry.low;
  const std::int32_t column = below ? entry.low : entry.high;
  // Appended piece by piece: "(" + std::string makes GCC 12 warn of a memcpy that cannot be.
  std::string text = "(";
  text += std::to_string(row + 1);
  text += ", ";
  text += std::to_string(column + 1);
  text += ')';
  return text;
}

// Sorted by place; a symmetric file gives each pair once, a general one twice with equal values.
void check_pairs(std::vector<Placed>& entries, bool general) {
  // std::sort is not stable, so the line number breaks ties: the first entry of a group is then
  // the earliest in the file, as the messages say.
  std::sort(entries.begin(), entries.end(), [](const Placed& a, const Placed& b) {
    return a.low != b.low ? a.low < b.low : a.high != b.high ? a.high < b.high : a.line < b.line;
  });
  // Each round handles one group [i, j) of entries that share a place.
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && entries[j].low == entries[i].low &&
           entries[j].high == entries[i].high)
      ++j;
    const Placed& first = entries[i];
    // A diagonal entry is its own mirror image, so even a general file may give it only once.
    const bool paired = general && first.low != first.high;
    // The first entry that repeats a place (and, in a general file, a triangle) before it.
    for (std::size_t k = i + 1; k < j; ++k) {
      // The one repeat allowed is the second of a pair, from the other triangle. In a general file
      // (3, 1), (1, 3), (3, 1) fails at the third, and in a symmetric file any second entry fails.
      if (!paired || k > i + 1 || entries[k].lower == first.lower)
        throw SparseError(
            line_message(entries[k].line, tr_message("entry %s given again (first on line %s)",
                                                     place_text(entries[k], false), first.line)));
    }
    if (paired && j - i == 1)
      throw SparseError(line_message(
          first.line, tr_message("the matrix is not symmetric: entry %s has no entry %s",
                                 place_text(first, false), place_text(first, true))));
    // Past the checks above a paired group has exactly two entries, so i + 1 is valid. The
    // comparison is exact: values that differ in the last bit are refused.
    if (paired && entries[i + 1].value != first.value)
      throw SparseError(line_message(
          entries[i + 1].line,
          tr_message("the matrix is not symmetric: entry %s differs from %s on line %s",
                     place_text(entries[i + 1], false), place_text(first, false), first.line)));
    i = j;
  }
}

}  // namespace

SparseSymmetricMatrix read_matrix_market(std::istream& in) {
  std::string line;
  std::int64_t number = 0;
  if (!std::getline(in, line)) throw SparseError(line_message(1, tr_message("empty file")));
  ++number;
  const Header header = read_header(line);
  // The size line, after the comments.
  std::int64_t rows = 0;
  std::int64_t columns = 0;
  std::int64_t count = 0;
  for (;;) {
    if (!std::getline(in, line))
      throw SparseError(line_message(number, tr_message("no size line")));
    ++number;
    std::string_view rest = line;
    const std::string_view first = next_word(rest);
    if (first.empty() || first.front() == '%') continue;
    const auto r = whole_number(first);
    const auto c = whole_number(next_word(rest));
    const auto k = whole_number(next_word(rest));
    // A fourth word is refused too, so an entry line standing where the size line belongs is not
    // misread if it has extra words.
    if (!r || !c || !k || !next_word(rest).empty())
      throw SparseError(
          line_message(number, tr_message("expected the size line 'ROWS COLUMNS ENTRIES'")));
    rows = *r;
    columns = *c;
    count = *k;
    break;
  }
  if (rows != columns)
    throw SparseError(
        line_message(number, tr_message("the matrix is not square (%s x %s)", rows, columns)));
  // This bound also keeps rows * (rows + 1) below within 64 bits and lets the indices narrow to 32
  // bits.
  if (rows < 1 || rows > kLargestOrder)
    throw SparseError(
        line_message(number, tr_message("order %s out of range 1..%s", rows, kLargestOrder)));
  check_memory(rows, number);
  if (count < 0 || count > rows * (rows + 1))
    throw SparseError(
        line_message(number, tr_message("entry count %s out of range for order %s", count, rows)));
  std::vector<Placed> entries;
  // The count is only a claim so far, so at most 2^26 entries are reserved ahead; beyond that the
  // vector grows as entries really arrive.
  entries.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, std::int64_t{1} << 26)));
  while (std::getline(in, line)) {
    ++number;
    std::string_view rest = line;
    const std::string_view first = next_word(rest);
    if (first.empty() || first.front() == '%') continue;
    // Tested only for lines that hold something, so blank and comment lines may follow the last
    // entry.
    if (static_cast<std::int64_t>(entries.size()) == count)
      throw SparseError(
          line_message(number, tr_message("more entries than the %s the size line says", count)));
    const auto i = whole_number(first);
    const auto j = whole_number(next_word(rest));
    const std::string_view value_word = next_word(rest);
    const auto value = finite_number(value_word);
    if (!i || !j)
      throw SparseError(line_message(number, tr_message("expected 'ROW COLUMN VALUE'")));
    // Checked on the 64-bit numbers, before the narrowing below could change them.
    if (*i < 1 || *i > rows || *j < 1 || *j > rows)
      throw SparseError(
          line_message(number, tr_message("index (%s, %s) out of range 1..%s", *i, *j, rows)));
    if (value_word.empty())
      throw SparseError(line_message(number, tr_message("entry without a value")));
    if (!value)
      throw SparseError(
          line_message(number, tr_message("value '%s' is not a finite number", value_word)));
    if (!next_word(rest).empty())
      throw SparseError(
          line_message(number, tr_message("more than 'ROW COLUMN VALUE' on the line")));
    const auto a = static_cast<std::int32_t>(*i - 1);
    const auto b = static_cast<std::int32_t>(*j - 1);
    entries.push_back({std::min(a, b), std::max(a, b), a > b, *value, number});
  }
  // getline ends the loop on a read error as well as at the end of the file. Asking here first
  // keeps a failed read from being reported as a file with too few entries.
  if (in.bad()) throw SparseError(line_message(number, tr_message("read error")));
  if (static_cast<std::int64_t>(entries.size()) < count)
    throw SparseError(line_message(
        number, tr_message("the file ends after %s of %s entries", entries.size(), count)));
  // Must precede the filter below, which drops the upper half of a general file and relies on its
  // values equalling the lower ones.
  check_pairs(entries, header.general);
  std::vector<SparseEntry> kept;
  kept.reserve(entries.size());
  for (const Placed& entry : entries)
    if (!header.general || entry.low == entry.high || entry.lower)
      kept.push_back({entry.high, entry.low, entry.value});
  // Swapping with an empty vector gives the storage back before the matrix is built; clear() would
  // keep it.
  std::vector<Placed>().swap(entries);
  return SparseSymmetricMatrix::from_entries(static_cast<std::int32_t>(rows), kept);
}

void write_matrix_market(std::ostream& out, const SparseSymmetricMatrix& matrix,
                         const std::string& comment) {
  // Taken first because the size line needs the number of entries before any is written.
  const std::vector<SparseEntry> entries = matrix.lower_entries();
  out << "%%MatrixMarket matrix coordinate real symmetric\n";
  if (!comment.empty()) out << "% " << comment << '\n';
  out << matrix.order() << ' ' << matrix.order() << ' ' << entries.size() << '\n';
  std::string line;
  for (const SparseEntry& entry : entries) {
    // Clearing keeps the string's capacity, so one buffer serves all the entries.
    line.clear();
    line += std::to_string(entry.row + 1);
    line += ' ';
    line += std::to_string(entry.column + 1);
    line += ' ';
    line += shortest_digits(entry.value);
    line += '\n';
    out << line;
  }
}

}  // namespace tavolen
