/*
 * Checks two steps on a molecule's input: read_huckel_input, which must say exactly where and why
 * reading stopped, and CHECKSYMMETRY, which returns the first unequal pair of atoms or nothing.
 * Both are driven mostly by tables of cases, with the failing input or the rule named in the
 * trace.
 */
#include "huckel/input_grammar.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavolen {
namespace {

// Takes the entries row by row: with n = 4, matrix(2, 3) comes from rows[4 + 2] = rows[6].
SquareMatrix matrix_of(int n, const std::vector<double>& rows) {
  SquareMatrix matrix(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      matrix(i, j) = rows[static_cast<std::size_t>((i - 1) * n + j - 1)];
  }
  return matrix;
}

using Pair = std::optional<std::pair<int, int>>;
// NaN is unequal even to itself, so it shows which entries are compared: on the diagonal it goes
// unnoticed, in a pair it counts as a difference.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(InputReading, ReadErrorNamesItsItemPlaceAndToken) {
  struct Case {
    std::string input;
    int status;
    std::string item;
    std::size_t line;
    std::size_t column;
    std::string token;
    ReadKind kind;
  };
  // LF, CR LF and a lone CR each end one line, and lines and columns count from 1. When the input
  // runs out after a line end, the place is column 1 of the next line with an empty token. A
  // repeated item is reported whole, as in 2*'ab', and matrix items carry their row and column.
  for (const Case& c : std::vector<Case>{
           {"", kReadEndOfFile, "Title", 1, 1, "", ReadKind::kText},
           {"'t'\n  3x\n", kReadInvalidInteger, "NAtoms", 2, 3, "3x", ReadKind::kInteger},
           {"'t'\r\n2\r\n4.5x\r\n", kReadInvalidInteger, "NPiel", 3, 1, "4.5x", ReadKind::kInteger},
           {"'t'\r2\r2\r0 1\r1 zz\r", kReadInvalidReal, "HuckelMatrix(2,2)", 5, 3, "zz",
            ReadKind::kReal},
           {"'t'\n2\n2\n0 1\n", kReadEndOfFile, "HuckelMatrix(2,1)", 5, 1, "", ReadKind::kReal},
           {"'t'\n2\n2\n0,2*'ab'\n", kReadTextForNumber, "HuckelMatrix(1,2)", 4, 3, "2*'ab'",
            ReadKind::kReal},
           {"'t'\n2\n2\n0 1 1 0\n0*1\n", kReadZeroRepeat, "TestFlag", 5, 1, "0*1",
            ReadKind::kInteger},
       }) {
    SCOPED_TRACE(c.input);
    InputFile input{c.input, 0};
    HuckelInput molecule;
    const InputReading reading = read_huckel_input(input, molecule, 50);
    // The stop is the same for all these cases; the status tells the reasons apart.
    EXPECT_EQ(reading.stop, InputStop::kReadError);
    EXPECT_EQ(reading.status, c.status);
    EXPECT_EQ(reading.item, c.item);
    EXPECT_EQ(reading.place.line, c.line);
    EXPECT_EQ(reading.place.column, c.column);
    EXPECT_EQ(reading.place.token, c.token);
    EXPECT_EQ(reading.place.kind, c.kind);
  }
}

TEST(SymmetryCheck, ExactComparisonOfEachPair) {
  struct Case {
    const char* rule;
    int n;
    std::vector<double> rows;
    Pair first_difference;
  };
  for (const Case& c : std::vector<Case>{
           {"symmetric", 3, {0, 1, 0, 1, 0, 1, 0, 1, 0}, std::nullopt},
           {"1 against 1.0000001", 2, {0, 1, 1.0000001, 0}, std::make_pair(1, 2)},
           {"reported with i < j", 2, {0, 1, 0, 0}, std::make_pair(1, 2)},
           {"last pair", 3, {0, 1, 0, 1, 0, 1, 0, 2, 0}, std::make_pair(2, 3)},
           {"zero and minus zero", 2, {0, 0.0, -0.0, 0}, std::nullopt},
           {"diagonal not looked at", 2, {kNaN, 1, 1, 5}, std::nullopt},
           {"NaN pair differs", 2, {0, kNaN, kNaN, 0}, std::make_pair(1, 2)},
           {"one atom", 1, {7}, std::nullopt},
       }) {
    SCOPED_TRACE(c.rule);
    // Exact comparison means that 1 and 1.0000001 differ while 0.0 and -0.0 agree. A pair is given
    // with the smaller atom number first.
    EXPECT_EQ(CHECKSYMMETRY(matrix_of(c.n, c.rows), c.n), c.first_difference);
  }
}

TEST(SymmetryCheck, ScansRowByRow) {
  // (1,4) comes before (2,3) row by row, after it column by column.
  const SquareMatrix matrix = matrix_of(4, {0, 1, 1, 9, 1, 0, 9, 1, 1, 1, 0, 1, 1, 1, 1, 0});
  // Both (1,4) and (2,3) hold 9 against 1, so the answer depends on the scan order alone.
  EXPECT_EQ(CHECKSYMMETRY(matrix, 4), std::make_pair(1, 4));
}

}  // namespace
}  // namespace tavolen
