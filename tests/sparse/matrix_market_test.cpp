/*
 * Feeds Matrix Market text to the reader from memory and checks either the dense matrix that
 * results or the exact message of the SparseError it raises. Accepted inputs go through read_text
 * and are compared entry by entry. Refused ones go through refusal_of, which turns the exception
 * into a string, so that a table of malformed files can be checked by one parameterized test. A
 * written flake is also read back, which ties the writer to the reader.
 */
#include "sparse/matrix_market.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/memory.h"
#include "sparse/graphene.h"

namespace tavolen {
namespace {

SparseSymmetricMatrix read_text(const std::string& text) {
  std::istringstream in(text);
  return read_matrix_market(in);
}

// Only SparseError is turned into text; an exception of another type escapes and fails the test. A
// file that is read without complaint gives "accepted", which matches no expected reason, so a
// missing refusal shows up as a plain string mismatch.
std::string refusal_of(const std::string& text) {
  try {
    read_text(text);
  } catch (const SparseError& error) {
    return error.what();
  }
  return "accepted";
}

constexpr const char* kHeader = "%%MatrixMarket matrix coordinate real symmetric\n";

TEST(MatrixMarket, ReadsTheLowerTriangleOfASymmetricFile) {
  const SparseSymmetricMatrix m =
      read_text(std::string(kHeader) + "% allyl\n3 3 3\n2 1 1\n3 2 1.0\n1 1 -0.5\n");
  ASSERT_EQ(m.order(), 3);
  const std::vector<double> dense = m.dense();
  // Each off-diagonal entry shows up on both sides of the diagonal: "2 1 1" fills (1, 2) and (2,
  // 1). Diagonal places the file leaves out, (2, 2) and (3, 3), read as 0.
  EXPECT_EQ(dense, (std::vector<double>{-0.5, 1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST(MatrixMarket, TakesAGeneralFileWhoseEntriesComeInEqualPairs) {
  const SparseSymmetricMatrix m = read_text(
      "%%MatrixMarket matrix coordinate real general\n2 2 3\n1 2 1.5\n2 1 1.5\n2 2 0.25\n");
  // The pair (1, 2) and (2, 1) is one matrix element given twice, so it stays 1.5 and is not
  // summed to 3. The diagonal entry needs no partner.
  EXPECT_EQ(m.dense(), (std::vector<double>{0, 1.5, 1.5, 0.25}));
}

TEST(MatrixMarket, WritesWhatItReadsBack) {
  const SparseSymmetricMatrix flake = flake_matrix(build_graphene("hexagon:3"), 0.7, 11);
  std::ostringstream out;
  write_matrix_market(out, flake, "circumcoronene");
  const SparseSymmetricMatrix back = read_text(out.str());
  // The comparison is exact, so the written text must carry enough digits for every value to parse
  // back to the same double.
  EXPECT_EQ(back.dense(), flake.dense());
}

// Sixty-five bytes that declare an order of a thousand million: refused from the size line,
// before rows of that order are made.
TEST(MatrixMarket, AnOrderPastTheMachinesMemoryIsRefusedFromTheSizeLine) {
  // The refusal expected below counts 256 bytes a row: 256 x 1,000,000,000 bytes is 256.0 GB in
  // decimal units. A machine with that much memory would not refuse the order.
  if (physical_memory() / 256 >= 1000000000) GTEST_SKIP() << "a machine of over 256 GB";
  const std::string reason = refusal_of(
      "%%MatrixMarket matrix coordinate real symmetric\n1000000000 1000000000 1\n1 1 1\n");
  // Only the start is compared, since the message goes on with this machine's own memory size.
  EXPECT_TRUE(
      reason.starts_with("line 2: order 1000000000 needs at least 256.0 GB of memory, "
                         "more than this machine's "))
      << reason;
}

struct BadFile {
  std::string name;
  std::string text;
  std::string reason;  ///< the whole message, line included
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
void PrintTo(const BadFile& c, std::ostream* out) {
  *out << c.name;
}

class MatrixMarketRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(MatrixMarketRefuses, WithTheLineAndTheReason) {
  EXPECT_EQ(refusal_of(GetParam().text), GetParam().reason);
}

// The name of each case becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, MatrixMarketRefuses,
    ::testing::Values(
        BadFile{"not_matrix_market", "3 3 1\n",
                "line 1: not a Matrix Market file: it does not start with %%MatrixMarket"},
        BadFile{"pattern_only", "%%MatrixMarket matrix coordinate pattern symmetric\n2 2 1\n2 1\n",
                "line 1: a pattern-only file holds no values; the Hückel matrix needs them "
                "(write it as real)"},
        BadFile{"complex", "%%MatrixMarket matrix coordinate complex hermitian\n",
                "line 1: field 'complex': the matrix must be real"},
        BadFile{"array", "%%MatrixMarket matrix array real general\n",
                "line 1: format 'array': only coordinate files are read"},
        BadFile{"skew", "%%MatrixMarket matrix coordinate real skew-symmetric\n",
                "line 1: symmetry 'skew-symmetric': the matrix must be symmetric"},
        BadFile{"not_square", std::string(kHeader) + "3 4 1\n",
                "line 2: the matrix is not square (3 x 4)"},
        BadFile{"row_out_of_range", std::string(kHeader) + "3 3 2\n2 1 1\n4 1 1\n",
                "line 4: index (4, 1) out of range 1..3"},
        BadFile{"zero_index", std::string(kHeader) + "3 3 1\n0 1 1\n",
                "line 3: index (0, 1) out of range 1..3"},
        BadFile{"zero_column", std::string(kHeader) + "3 3 1\n1 0 1\n",
                "line 3: index (1, 0) out of range 1..3"},
        BadFile{"general_entry_twice",
                "%%MatrixMarket matrix coordinate real general\n2 2 2\n2 1 1\n2 1 1\n",
                "line 4: entry (2, 1) given again (first on line 3)"},
        BadFile{"general_not_symmetric",
                "%%MatrixMarket matrix coordinate real general\n2 2 2\n1 2 1\n2 1 0.5\n",
                "line 4: the matrix is not symmetric: entry (2, 1) differs from (1, 2) on line 3"},
        BadFile{"general_one_sided",
                "%%MatrixMarket matrix coordinate real general\n3 3 1\n3 1 1\n",
                "line 3: the matrix is not symmetric: entry (3, 1) has no entry (1, 3)"},
        BadFile{"entry_twice", std::string(kHeader) + "2 2 2\n2 1 1\n2 1 1\n",
                "line 4: entry (2, 1) given again (first on line 3)"},
        BadFile{"not_a_number", std::string(kHeader) + "2 2 1\n2 1 x\n",
                "line 3: value 'x' is not a finite number"},
        BadFile{"infinite", std::string(kHeader) + "2 2 1\n2 1 inf\n",
                "line 3: value 'inf' is not a finite number"},
        BadFile{"too_few", std::string(kHeader) + "2 2 2\n2 1 1\n",
                "line 3: the file ends after 1 of 2 entries"},
        BadFile{"too_many", std::string(kHeader) + "2 2 1\n2 1 1\n1 1 1\n",
                "line 4: more entries than the 1 the size line says"},
        BadFile{"no_size", std::string(kHeader) + "% only a comment\n", "line 2: no size line"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return param.param.name; });

}  // namespace
}  // namespace tavolen
