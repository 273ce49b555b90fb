// The sparse path through the real program: `tavolen build --graphene` writes flakes, `tavolen
// calc` takes them as .mtx and .xyz files, its window agrees with the dense calculation of the
// same file, and bad files and options are refused with the place and the reason.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::ProgramRun;
using testing::read_bytes;
using testing::run_in;
using testing::TempDir;

// Arguments are a single string beginning with the subcommand, and the relative paths in them name
// files in dir, so a build and the calcs after it find each other's files.
ProgramRun calc_in(const TempDir& dir, const std::string& arguments) {
  return run_in(dir, TAVOLEN_CALC_BINARY, arguments);
}

// The dense result's orbitals, found by number, against the sparse window.
void expect_window_matches_dense(const nlohmann::json& sparse, const nlohmann::json& dense) {
  // ASSERT needs a void function and returns from this helper alone, not from the test that called
  // it, so the call should stay the test's last step.
  ASSERT_EQ(sparse["method"], "sparse");
  const auto& orbitals = dense["orbitals"];
  for (const auto& orbital : sparse["orbitals"]) {
    const int number = orbital["orbital"];
    // Orbital numbers count from 1 and the array from 0, so orbital 120 is element 119. The number
    // is the key because the window starts in the middle of the dense list, where positions would
    // not match.
    const auto& same = orbitals[static_cast<std::size_t>(number - 1)];
    EXPECT_NEAR(orbital["x"].get<double>(), same["x"].get<double>(), 1.0e-8) << number;
    EXPECT_NEAR(orbital["occupation"].get<double>(), same["occupation"].get<double>(), 1.0e-6)
        << number;
  }
  EXPECT_EQ(sparse["homo"]["orbital"], dense["homo"]["orbital"]);
  EXPECT_EQ(sparse["lumo"]["orbital"], dense["lumo"]["orbital"]);
  // The window and the two counts around it must cover the dense list without gap or overlap: of
  // 100 orbitals, a window holding 47 to 54 has 46 above, 8 listed and 46 below.
  EXPECT_EQ(sparse["window"]["above"].get<std::size_t>() + sparse["orbitals"].size() +
                sparse["window"]["below"].get<std::size_t>(),
            orbitals.size());
}

// One flake to build and the options for calculating it. The extension of file decides which
// format build writes and calc reads.
struct FlakeFile {
  std::string shape;
  std::string options;  ///< build's
  std::string file;
  std::string calc;  ///< calc's options beside --frontier
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a failing case;
// it has to stay in the struct's namespace.
void PrintTo(const FlakeFile& c, std::ostream* out) {
  *out << c.file;
}

class SparseCalc : public ::testing::TestWithParam<FlakeFile> {};

// Builds the flake once and calculates it twice, so that both runs read the same bytes, random
// disorder included, and can differ only by the path taken.
TEST_P(SparseCalc, WindowIsTheDenseCalculationsSlice) {
  const FlakeFile& c = GetParam();
  TempDir dir;
  ASSERT_EQ(calc_in(dir, "build --graphene " + c.shape + " " + c.options + " -o " + c.file).status,
            0);
  const ProgramRun dense = calc_in(dir, "calc --json - " + c.calc + " " + c.file);
  ASSERT_EQ(dense.status, 0) << dense.err;
  // Only --frontier separates this run from the dense one. An option such as --electrons must go
  // to both, or occupations and the HOMO would differ for a reason unrelated to the path.
  const ProgramRun sparse = calc_in(dir, "calc --json - --frontier 8 " + c.calc + " " + c.file);
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  expect_window_matches_dense(nlohmann::json::parse(sparse.out), nlohmann::json::parse(dense.out));
}

// GoogleTest accepts only letters, digits and underscores in these names, so patch.mtx becomes
// patch_mtx. Each file needs exactly one dot, as the position found is used directly as an index,
// and the names must be unique.
std::string flake_name(const ::testing::TestParamInfo<FlakeFile>& param) {
  std::string name = param.param.file;
  name[name.find('.')] = '_';
  return name;
}

// Both formats appear with an even and an odd electron count where given: 241 and 129 electrons
// cannot all sit in doubly filled orbitals, so occupations other than 0 and 2 are compared too.
INSTANTIATE_TEST_SUITE_P(
    Flakes, SparseCalc,
    ::testing::Values(FlakeFile{"patch:16:16", "--disorder 0.8 --seed 4", "patch.mtx", ""},
                      FlakeFile{"patch:15:16", "--disorder 0.4", "odd.mtx", "--electrons 241"},
                      FlakeFile{"triangle:8", "", "triangle.xyz", ""},
                      FlakeFile{"ribbon:zigzag:4:12", "", "ribbon.xyz", "--electrons 129"}),
    flake_name);

// No --frontier here: 216 atoms against --max-atoms 100 must be enough to choose the sparse path.
TEST(SparseCalcPath, FilesPastTheDenseLimitTakeIt) {
  TempDir dir;
  ASSERT_EQ(calc_in(dir, "build --graphene hexagon:6 -o flake.xyz").status, 0);
  const ProgramRun run = calc_in(dir, "calc --max-atoms 100 --jsonl - flake.xyz");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["method"], "sparse");
  EXPECT_EQ(result["atom_count"], 216);
  EXPECT_GE(result["orbitals"].size(), 10U);
  // Above counts the orbitals before the window, so with 103 above, the first one listed is number
  // 104.
  EXPECT_EQ(result["window"]["above"].get<int>() + 1, result["orbitals"][0]["orbital"].get<int>());
  // The second run reads the same flake but asks for a summary and a picture, which the JSON run
  // does not exercise.
  const ProgramRun summary =
      calc_in(dir, "calc --max-atoms 100 --dos=128 --svg pictures --summary flake.xyz");
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_NE(read_bytes(dir.file("pictures/dos.svg")).find("<path"), std::string::npos);
  EXPECT_NE(summary.out.find("frontier window: orbitals "), std::string::npos) << summary.out;
  EXPECT_NE(summary.out.find("density of states: 128 Chebyshev moments"), std::string::npos);
}

// With --coefficients the window's orbitals carry their coefficients, signed as the dense
// calculation signs them (the largest coefficient positive), so that the two paths agree.
TEST(SparseCalcPath, CoefficientsAreTheDenseOnes) {
  TempDir dir;
  // Coefficients can be compared one by one only where a level holds a single orbital, since equal
  // levels allow any mixture of their vectors. Disorder breaks the symmetry that would make levels
  // coincide.
  ASSERT_EQ(calc_in(dir, "build --graphene patch:6:6 --disorder 0.7 --seed 3 -o p.mtx").status, 0);
  const ProgramRun dense = calc_in(dir, "calc --coefficients --json - p.mtx");
  ASSERT_EQ(dense.status, 0) << dense.err;
  const ProgramRun sparse = calc_in(dir, "calc --frontier 2 --coefficients --json - p.mtx");
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  const nlohmann::json window = nlohmann::json::parse(sparse.out);
  const nlohmann::json all = nlohmann::json::parse(dense.out);
  ASSERT_EQ(window["method"], "sparse");
  // Without this an empty window would skip the loop and pass.
  ASSERT_GE(window["orbitals"].size(), 2U);
  for (const auto& orbital : window["orbitals"]) {
    const int number = orbital["orbital"];
    const auto& same = all["orbitals"][static_cast<std::size_t>(number - 1)]["coefficients"];
    ASSERT_TRUE(orbital["coefficients"].is_array()) << number;
    // The sizes must agree before the loop, which indexes both arrays by the dense length; reading
    // past the end of a const JSON array is undefined.
    ASSERT_EQ(orbital["coefficients"].size(), same.size()) << number;
    for (std::size_t r = 0; r < same.size(); ++r)
      EXPECT_NEAR(orbital["coefficients"][r].get<double>(), same[r].get<double>(), 1.0e-8)
          << "orbital " << number << ", atom " << r + 1;
  }
}

// One run that must fail. An empty file means that nothing is written first, as for SMILES input
// and the build cases.
struct Refusal {
  std::string name;
  std::string file;
  std::string text;
  std::string arguments;
  // The cases expect 64 for options that are missing, malformed or do not go together, and 2 for
  // refused file contents, flake shapes and sizes.
  int status;
  std::string message;  ///< a piece of standard error
};

void PrintTo(const Refusal& c, std::ostream* out) {
  *out << c.name;
}

class SparseRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(SparseRefusals, NameThePlaceAndTheReason) {
  const Refusal& c = GetParam();
  TempDir dir;
  if (!c.file.empty()) dir.write(c.file, c.text);
  const ProgramRun run = calc_in(dir, c.arguments);
  // EXPECT rather than ASSERT, so a wrong status still lets the message be checked.
  EXPECT_EQ(run.status, c.status) << run.err;
  // A substring search: a message that ends in a newline also fixes where its line ends, while one
  // without leaves the rest of the wording free.
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

std::string refusal_name(const ::testing::TestParamInfo<Refusal>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    BadInputs, SparseRefusals,
    ::testing::Values(
        Refusal{"non_symmetric", "m.mtx",
                "%%MatrixMarket matrix coordinate real general\n2 2 2\n1 2 1\n2 1 2\n",
                "calc m.mtx", 2,
                "tavolen: m.mtx: line 4: the matrix is not symmetric: entry (2, 1) differs from "
                "(1, 2) on line 3\n"},
        Refusal{"pattern", "m.mtx", "%%MatrixMarket matrix coordinate pattern symmetric\n",
                "calc --frontier 4 m.mtx", 2, "tavolen: m.mtx: line 1: a pattern-only file"},
        Refusal{"out_of_range", "m.mtx",
                "%%MatrixMarket matrix coordinate real symmetric\n2 2 1\n3 1 1\n",
                "calc --json - m.mtx", 2,
                "tavolen: m.mtx: line 3: index (3, 1) out of range 1..2\n"},
        Refusal{"on_top", "a.xyz", "2\n\nC 0 0 0\nC 0 0 0.1\n", "calc a.xyz", 2,
                "tavolen: a.xyz: line 4: atom 2 lies on top of atom 1 (line 3, 0.100 angstrom "
                "apart)\n"},
        Refusal{"report", "", "", "calc --frontier 4 --report r.out --smiles c1ccccc1", 64,
                "--report needs the dense calculation"},
        Refusal{"bad_frontier", "", "", "calc --frontier 1 --smiles C=C", 64,
                "bad value '1' for --frontier"},
        Refusal{"disorder_xyz", "", "", "build --graphene hexagon:2 --disorder 1 -o f.xyz", 64,
                "--disorder needs -o FILE.mtx"},
        Refusal{"bad_shape", "", "", "build --graphene circle:3 -o f.mtx", 2,
                "tavolen: unknown flake 'circle:3'"},
        Refusal{"bad_output", "", "", "build --graphene hexagon:2 -o f.dat", 64,
                "'f.dat': build --graphene writes FILE.xyz or FILE.mtx\n"
                "Try 'tavolen build --help' for more information.\n"},
        Refusal{"no_output", "", "", "build --graphene hexagon:0", 64,
                "build --graphene needs -o FILE.xyz or -o FILE.mtx\n"
                "Try 'tavolen build --help' for more information.\n"},
        Refusal{"size_zero", "", "", "build --graphene hexagon:0 -o f.xyz", 2,
                "tavolen: bad size '0' in 'hexagon:0' (a whole number from 1)\n"}),
    refusal_name);

}  // namespace
}  // namespace tavolen
