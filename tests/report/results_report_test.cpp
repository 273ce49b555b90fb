/*
 * Renders a HuckelRun as the results report and checks the text byte for byte or line by line.
 * Runs come from two sources: the ethylene test sets eigenvalues and eigenvectors by hand and lets
 * complete derive the rest, while ring_run builds a ring matrix and has calculate solve it. render
 * then writes the report into a memory buffer, which the tests compare with a golden file or split
 * into lines.
 */
#include "report/results_report.h"

#include <gtest/gtest.h>

#include <cmath>

#include "huckel/calculate.h"
#include "huckel/indices.h"
#include "huckel/levels.h"
#include "support/files.h"

namespace tavolen {
namespace {

using testing::crlf_lines;
using testing::first_difference;
using testing::read_bytes;

// Everything after the input, computed the way the run does it.
void complete(HuckelRun& run) {
  // The order matters: levels are built from the eigenvalues and filled with electrons before the
  // frontier and the energy are taken from them. The free valences need the bond orders, and the
  // self-polarizabilities need Homo and Lumo.
  const int n = run.NAtoms;
  BUILDLEVELS(run.Eigenvalues, n, run.Levels);
  FILLLEVELS(run.NPiel, n, run.Levels);
  FINDFRONTIER(run.Levels, n, run.Homo, run.Lumo);
  run.PiEnergyBeta = PIENERGY(run.Levels, n);
  run.BondOrder = SquareMatrix(n);
  run.FreeValence.assign(n, 0.0);
  run.SelfPolarizability.assign(n, 0.0);
  BONDORDERS(run.Levels, run.Eigenvectors, n, run.BondOrder);
  FREEVALENCES(run.HuckelMatrix, run.BondOrder, n, run.FreeValence);
  SELFPOLAR(run.Levels, run.Eigenvectors, n, run.Homo, run.Lumo, run.SelfPolarizability);
}

std::string render(const HuckelRun& run) {
  CrLfBuffer report;
  // The run is passed twice because it carries both the input and the computed results.
  write_results_report(report, run, run);
  return report.bytes();
}

// Builds a ring of n atoms, numbered from 1, with equal bonds between neighbours.
HuckelRun ring_run(int n, int electrons) {
  HuckelRun run;
  run.Title = make_fixed_text("Anillo");
  run.NAtoms = n;
  run.NPiel = electrons;
  run.HuckelMatrix = SquareMatrix(n);
  for (int i = 1; i <= n; ++i) {
    // The remainder closes the ring: for n = 6, atom 5 is joined to 6, and atom 6 to 6 % 6 + 1 =
    // 1.
    const int j = i % n + 1;
    run.HuckelMatrix(i, j) = run.HuckelMatrix(j, i) = 1.0;
  }
  // Assigning through the base reference replaces only the HuckelResults part and leaves the run's
  // other fields as set above.
  static_cast<HuckelResults&>(run) = calculate(run.HuckelMatrix, electrons);
  return run;
}

TEST(ResultsReport, EthyleneMatchesTheGoldenFile) {
  HuckelRun run;
  run.Title = make_fixed_text("Etileno");
  run.NAtoms = 2;
  run.NPiel = 2;
  run.HuckelMatrix = SquareMatrix(2);
  run.HuckelMatrix(1, 2) = run.HuckelMatrix(2, 1) = 1.0;
  const double s = std::sqrt(0.5);
  // An eigenvector's sign is arbitrary, so values set by hand fix the signs in the golden text.
  // The coefficient matrix is symmetric, so it reads the same by rows and by columns.
  run.Eigenvalues = {1.0, -1.0};
  run.Eigenvectors = SquareMatrix(2);
  run.Eigenvectors.values = {s, s, s, -s};
  run.PerformanceIndex = 0.0;
  complete(run);
  const std::string expected = read_bytes(TAVOLEN_FIXTURES_DIR "/ethylene.report");
  const std::string actual = render(run);
  EXPECT_EQ(actual, expected) << first_difference(actual, expected);
}

TEST(ResultsReport, BenzeneListBlocksAndSharedLevelHeading) {
  const auto lines = crlf_lines(render(ring_run(6, 6)));
  auto count = [&](std::string_view piece) {
    int found = 0;
    for (const auto& line : lines) {
      // Counts occurrences rather than lines, since one line can hold up to five entries.
      for (auto at = line.find(piece); at != std::string::npos; at = line.find(piece, at + 1)) {
        ++found;
      }
    }
    return found;
  };
  EXPECT_EQ(count("Tipo  "), 4 + 2);  // four levels, plus the HOMO and LUMO lines
  // The HOMO line also names level 2 but ends after the degeneracy, so only the level list
  // matches.
  EXPECT_EQ(count("Tipo    2 Degeneracion   2 Ocupacion 2.00"), 1);
  EXPECT_EQ(count("q_i("), 6);
  // The value fits the square root of 3 less the two bond orders at the atom: 1.732 - 2 * 0.667 =
  // 0.399.
  EXPECT_EQ(count("Fr( 6)= .399"), 1);
  EXPECT_EQ(count("Pirr( 1)=-.398"), 1);
  // Two electrons at 2 beta and four at 1 beta give 8 beta.
  EXPECT_EQ(count("E_pi =   6.0000 alfa + (   8.0000) beta"), 1);

  // The densities: empty, five entries, empty, the sixth entry.
  const auto heading =
      std::find(lines.begin(), lines.end(), " Densidad electrones pi sobre atomos");
  ASSERT_NE(heading, lines.end());
  EXPECT_EQ(*(heading + 1), "");
  EXPECT_EQ(*(heading + 2),
            "      q_i( 1)=1.000  q_i( 2)=1.000  q_i( 3)=1.000  q_i( 4)=1.000  q_i( 5)=1.000");
  EXPECT_EQ(*(heading + 3), "");
  EXPECT_EQ(*(heading + 4), "      q_i( 6)=1.000");
  EXPECT_EQ(*(heading + 5), "");  // first line of the bond-order heading

  // Bond orders of atom 1: five entries fill a line, so the block ends with an empty line.
  const auto orders = std::find(lines.begin(), lines.end(), " Orden de enlace pi ");
  ASSERT_NE(orders, lines.end());
  EXPECT_EQ(*(orders + 2),
            "      p_ij( 1, 2)= .667  p_ij( 1, 3)= .000  p_ij( 1, 4)= .000  p_ij( 1, 5)= .000"
            "  p_ij( 1, 6)= .667");
  EXPECT_EQ(*(orders + 3), "");
  EXPECT_EQ(*(orders + 4), "");
  // A pair is listed once, under its lower atom number, so atom 2 has four entries and 1-2 is not
  // repeated.
  EXPECT_EQ(*(orders + 5),
            "      p_ij( 2, 3)= .667  p_ij( 2, 4)= .000  p_ij( 2, 5)= .000"
            "  p_ij( 2, 6)= .000");
}

TEST(ResultsReport, MatrixAndCoefficientLinesHaveFixedWidth) {
  const HuckelRun run = ring_run(12, 12);
  const auto lines = crlf_lines(render(run));
  const auto matrix = std::find(lines.begin(), lines.end(), "Matriz de Huckel ");
  ASSERT_NE(matrix, lines.end());
  // The twelve matrix rows start two lines below the heading; each has twelve fields of eight
  // characters, 96 in all.
  for (int i = 2; i <= 13; ++i)
    EXPECT_EQ((matrix + i)->size(), 8u * 12) << *(matrix + i);
  const auto coefficients = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("     E = alfa + ( 2.000) beta");
  });
  ASSERT_NE(coefficients, lines.end());
  // The lowest level of a ring lies at 2 beta and is not degenerate. The line after its heading
  // holds its twelve coefficients behind four more characters, 100 in all.
  EXPECT_EQ((coefficients + 1)->size(), 4u + 8 * 12);
}

// Each frontier line names its own orbital's level: two electrons in benzene leave a HOMO of
// degeneracy 1 and a LUMO of degeneracy 2; cyclobutadiene's half-filled pair is its HOMO, the
// single level above it its LUMO.
TEST(ResultsReport, FrontierLinesNameTheirOwnLevels) {
  struct Case {
    int n, electrons;
    const char* homo;
    const char* lumo;
  };
  // The four-ring has levels at 2, 0 (twice) and -2. Two of its four electrons fill the lowest,
  // and the other two half fill the pair, which is therefore level 2 and the HOMO.
  const Case cases[] = {
      {6, 2, "     HOMO: Tipo    1 Degeneracion   1", "     LUMO: Tipo    2 Degeneracion   2"},
      {6, 6, "     HOMO: Tipo    2 Degeneracion   2", "     LUMO: Tipo    3 Degeneracion   2"},
      {4, 4, "     HOMO: Tipo    2 Degeneracion   2", "     LUMO: Tipo    3 Degeneracion   1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " atoms, " + std::to_string(c.electrons) + " electrons");
    const auto lines = crlf_lines(render(ring_run(c.n, c.electrons)));
    // Whole lines are compared, so nothing may follow the degeneracy.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.homo), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.lumo), lines.end());
  }
}

TEST(ResultsReport, TitleFillsColumnsNineToEighty) {
  HuckelRun run = ring_run(3, 2);
  run.Title = make_fixed_text(std::string(72, 'T'));
  const auto lines = crlf_lines(render(run));
  // Eight blanks and 72 letters make exactly 80 columns, so a title of this length must be neither
  // cut nor padded.
  EXPECT_EQ(lines[0], std::string(8, ' ') + std::string(72, 'T'));
}

}  // namespace
}  // namespace tavolen
