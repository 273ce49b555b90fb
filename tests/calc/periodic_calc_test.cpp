// tavolen calc and build on periodic systems: the cells build --periodic writes, their bands in
// the JSON document, and the inputs and options refused with the place and the reason.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::ProgramRun;
using testing::run_in;
using testing::TempDir;

// The subcommand is part of the arguments, so this serves build as well as calc. Unlike a shell
// redirection into one file, the result keeps the two streams and the status apart.
ProgramRun calc_in(const TempDir& dir, const std::string& arguments) {
  return run_in(dir, TAVOLEN_CALC_BINARY, arguments);
}

// The document goes to standard output and is parsed whole. After a failed run the test is marked
// as failed and a null value comes back, since parsing an empty or partial text would throw and
// hide the program's own message.
nlohmann::json document(const TempDir& dir, const std::string& arguments) {
  const ProgramRun run = calc_in(dir, "calc --json - " + arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.status == 0 ? nlohmann::json::parse(run.out) : nlohmann::json{};
}

TEST(PeriodicCalc, TheSheetBuiltPeriodicIsGrapheneOnItsHexagonalPath) {
  TempDir dir;
  const ProgramRun built = calc_in(dir, "build --graphene sheet --periodic -o sheet.xyz");
  ASSERT_EQ(built.status, 0) << built.err;
  const nlohmann::json json = document(dir, "sheet.xyz --bands=30");
  EXPECT_EQ(json["method"], "periodic");
  EXPECT_EQ(json["cell"]["pbc"], nlohmann::json::parse("[true, true, false]"));
  const nlohmann::json& path = json["bands"]["path"];
  ASSERT_EQ(path.size(), 4u);
  // With equal bonds the two bands lie at plus and minus the size of a sum of three phases, one
  // for each neighbour: 1+1+1 = 3 at G, 0 at K and 1+1-1 = 1 at M. The path's index finds the
  // corner's row in the list of k points, and column 0 holds the positive band.
  const std::pair<const char*, double> corners[] = {{"G", 3.0}, {"K", 0.0}, {"M", 1.0}};
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(path[c]["label"], corners[c].first);
    const auto at = path[c]["index"].get<std::size_t>();
    EXPECT_NEAR(json["bands"]["x"][at][0].get<double>(), corners[c].second, 1e-9);
    EXPECT_NEAR(json["bands"]["x"][at][1].get<double>(), -corners[c].second, 1e-9);
  }
  EXPECT_EQ(json["bands"]["k"].size(), json["bands"]["distance"].size());
  EXPECT_TRUE(json["band_gap"]["metallic"].get<bool>());
  EXPECT_EQ(json["band_gap"]["valence"]["label"], "K");
  EXPECT_NEAR(json["fermi_x"].get<double>(), 0.0, 1e-9);
  // Two carbons give two pi electrons a cell, each counting alpha once.
  EXPECT_EQ(json["pi_energy_per_cell"]["alpha"], 2);
}

// The armchair ribbons' gap, W columns of rings being W + 2 dimer lines: none for 3p + 2.
TEST(PeriodicCalc, ArmchairRibbonsCloseTheirGapEveryThirdWidth) {
  TempDir dir;
  // These widths give 3 to 8 dimer lines, so the gap must close at w = 3 (5 lines) and w = 6 (8
  // lines) and stay open at the other four.
  for (int w = 1; w <= 6; ++w) {
    const std::string file = "armchair-" + std::to_string(w) + ".xyz";
    const ProgramRun built = calc_in(
        dir, "build --graphene ribbon:armchair:" + std::to_string(w) + " --periodic -o " + file);
    ASSERT_EQ(built.status, 0) << built.err;
    const nlohmann::json json = document(dir, file + " --kmesh 30");
    // Without --bands there is no path to report; the gap comes from the mesh alone.
    EXPECT_EQ(json["bands"], nullptr);
    // Each dimer line adds two atoms to the cell: w = 1 has 3 lines and 6 atoms.
    EXPECT_EQ(json["cell"]["pi_atoms"], 2 * (w + 2));
    const double gap = json["band_gap"]["x"].get<double>();
    if ((w + 2) % 3 == 2) {
      EXPECT_LT(gap, 1e-9) << file;
    } else {
      // The bound is far below the real gaps: for w = 5, 7 lines, the level nearest zero is 1 +
      // 2cos(5pi/8) = 0.235, a gap of about 0.47.
      EXPECT_GT(gap, 0.1) << file;
    }
  }
}

TEST(PeriodicCalc, RepeatUnitsHaveTheirGapsWhereTheChainsHaveThem) {
  TempDir dir;
  // Equal bonds: the bands touch at X.
  const nlohmann::json chain = document(dir, "--smiles '[*]C=C[*]' --bands=10");
  EXPECT_NEAR(chain["band_gap"]["x"].get<double>(), 0.0, 1e-12);
  EXPECT_EQ(chain["band_gap"]["valence"]["label"], "X");
  EXPECT_EQ(chain["bands"]["k_unit"], "1/a");
  // The filled band is 2|cos(ka/2)|, whose mean over the zone is 4/pi; two electrons make 8/pi,
  // about 2.546. The tolerance is wider than the gap's because this is a sum over a finite set of
  // k points.
  EXPECT_NEAR(chain["pi_energy_per_cell"]["beta"].get<double>(), 8.0 / M_PI, 1e-3);
  // Polythiophene's gap is direct at G.
  const nlohmann::json thiophene =
      document(dir, "--smiles '[*]c1ccc([*])s1' --params van-catledge --bands=4");
  EXPECT_TRUE(thiophene["band_gap"]["direct"].get<bool>());
  EXPECT_EQ(thiophene["band_gap"]["valence"]["label"], "G");
  EXPECT_GT(thiophene["band_gap"]["x"].get<double>(), 0.1);
}

TEST(PeriodicCalc, SeveralCellsGoToTheJsonLinesAndTheSummary) {
  TempDir dir;
  dir.write("units.smi", "[*]C=C[*] polyacetylene\n[*]c1ccc([*])cc1 ppp\nC=C[*] broken\n");
  const ProgramRun lines = calc_in(dir, "calc units.smi --jsonl - --bands=5");
  // One refused unit sets the exit status to 2, yet the other records are still written, and the
  // refused one keeps its place with an error field.
  EXPECT_EQ(lines.status, 2) << lines.err;
  std::vector<nlohmann::json> records;
  // Only text ended by a newline counts as a record, so a last line without one would fail the
  // count below.
  for (std::size_t start = 0, end; (end = lines.out.find('\n', start)) != std::string::npos;
       start = end + 1)
    records.push_back(nlohmann::json::parse(lines.out.substr(start, end - start)));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["name"], "polyacetylene");
  EXPECT_EQ(records[1]["cell"]["pi_atoms"], 6);
  EXPECT_NE(records[2]["error"].get<std::string>().find("it has 1"), std::string::npos);
  const ProgramRun summary = calc_in(dir, "calc --smiles '[*]c1ccc([*])cc1'");
  EXPECT_EQ(summary.status, 0) << summary.err;
  // The exact value is 2(sqrt(2) - 1) = 0.828427.
  EXPECT_NE(summary.out.find("band gap: 0.828427"), std::string::npos) << summary.out;
}

TEST(PeriodicCalc, DrawsTheBandsAndTheDensityOfStates) {
  TempDir dir;
  const ProgramRun run = calc_in(dir, "calc --smiles '[*]C=C[*]' --bands --svg pictures");
  ASSERT_EQ(run.status, 0) << run.err;
  // A single input puts its pictures straight into the folder, with no subfolder for the molecule.
  const std::string bands = testing::read_bytes(dir.file("pictures/bands.svg"));
  EXPECT_NE(bands.find("E_F"), std::string::npos);
  EXPECT_NE(bands.find("\xCE\x93"), std::string::npos);  // the Gamma label
  EXPECT_NE(testing::read_bytes(dir.file("pictures/dos.svg")).find("<svg"), std::string::npos);
}

TEST(PeriodicCalc, RefusesBadCellsAndOptionsWithTheReason) {
  // The status tells two refusals apart: 64 where the command line itself is wrong, 2 where the
  // cell cannot be read or cannot give what was asked.
  struct Case {
    const char* arguments;
    int status;
    const char* message;
  };
  TempDir dir;
  dir.write("flat.xyz", "1\nLattice=\"1.4 0 0 0 9 0 0 0 9\" pbc=\"F F F\"\nC 0 0 0\n");
  dir.write("plain.xyz", "2\nethylene\nC 0 0 0\nC 1.34 0 0\n");
  // The atoms are 2.3 apart inside the cell, but the image of atom 1 at 2.5 is only 0.2 from atom
  // 2.
  dir.write("overlap.xyz",
            "2\nLattice=\"2.5 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nC 0 0 0\nC 2.3 0 0\n");
  // With a period of 0.7 the image two cells away lies at 1.4, a bond's length, so a bond would
  // skip past the neighbouring cell.
  dir.write("far.xyz", "1\nLattice=\"0.7 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nC 0 0 0\n");
  // The last row asks for five electrons from a unit of two pi atoms, which hold at most four.
  const Case cases[] = {
      {"flat.xyz --bands", 2,
       "flat.xyz: line 2: pbc=\"F F F\": the cell repeats along no direction"},
      {"plain.xyz --bands", 2, "line 2: no Lattice="},
      {"overlap.xyz", 2, "line 4: atom 2 lies on top of the image of atom 1"},
      {"far.xyz", 2, "bonds may reach only the neighbouring cells"},
      {"--smiles 'C=C[*]' --bands", 2, "it has 1"},
      {"--smiles c1ccccc1 --bands", 2, "it has 0"},
      {"--smiles '[*]C=C[*]' --kpath 'G 0 0 0'", 64, "--kpath needs at least two corners"},
      {"--smiles '[*]C=C[*]' --kpath 'G 0 0 0, Y 0 0.5 0'", 2, "which does not repeat"},
      {"--smiles '[*]C=C[*]' --kmesh 0", 64, "bad value '0' for --kmesh"},
      {"--smiles '[*]C=C[*]' --report r.out", 64, "--report needs a molecule"},
      {"--smiles '[*]C=C[*]' --twist 1-2", 64, "--twist does not go with a periodic cell"},
      {"--smiles '[*]C=C[*]' --electrons 5", 2, "5 pi electrons a cell"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = calc_in(dir, std::string("calc --json - ") + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
  }
  // The second number is a length, which a ribbon that repeats without end does not have.
  const ProgramRun flake = calc_in(dir, "build --graphene ribbon:zigzag:3:4 --periodic -o r.xyz");
  EXPECT_EQ(flake.status, 2);
  EXPECT_NE(flake.err.find("a periodic ribbon takes its width alone"), std::string::npos)
      << flake.err;
  const ProgramRun matrix = calc_in(dir, "build --graphene sheet --periodic -o sheet.mtx");
  EXPECT_EQ(matrix.status, 64);
  EXPECT_NE(matrix.err.find("-o FILE.xyz"), std::string::npos) << matrix.err;
}

}  // namespace
}  // namespace tavolen
