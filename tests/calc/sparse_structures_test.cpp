// SMILES and molfiles on the sparse path: past --max-atoms (or with --frontier) a structure's
// matrix is built from its atoms and bonds, with the parameter set's h and k, and its frontier
// window is the slice of the dense calculation of the same structure.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::ProgramRun;
using testing::run_in;
using testing::TempDir;

constexpr double kLevelTolerance = 1.0e-8;

ProgramRun calc_in(const TempDir& dir, const std::string& arguments) {
  return run_in(dir, TAVOLEN_CALC_BINARY, arguments);
}

// Pyridine as a molfile, in its Kekulé structure without hydrogens.
constexpr const char* kPyridineMolfile =
    "pyridine\n  hand\n\n  6  6  0  0  0  0  0  0  0  0999 V2000\n"
    "    1.2000    0.7000    0.0000 N   0  0\n"
    "    0.0000    1.4000    0.0000 C   0  0\n"
    "   -1.2000    0.7000    0.0000 C   0  0\n"
    "   -1.2000   -0.7000    0.0000 C   0  0\n"
    "    0.0000   -1.4000    0.0000 C   0  0\n"
    "    1.2000   -0.7000    0.0000 C   0  0\n"
    "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\n  4  5  1  0\n  5  6  2  0\n  6  1  1  0\n"
    "M  END\n";

struct StructureCase {
  std::string name;
  std::string input;    ///< calc's input arguments
  std::string options;  ///< beside them, on both runs
  std::string sparse;   ///< what sends the second run on the sparse path
};

void PrintTo(const StructureCase& c, std::ostream* out) {
  *out << c.name;
}

class SparseStructures : public ::testing::TestWithParam<StructureCase> {};

// Every orbital of the sparse window is the dense calculation's orbital of the same number, with
// the same occupation: the same atoms, h, k and electrons went into both matrices.
TEST_P(SparseStructures, WindowIsTheDenseCalculationsSlice) {
  const StructureCase& c = GetParam();
  TempDir dir;
  dir.write("pyridine.mol", kPyridineMolfile);
  const ProgramRun dense = calc_in(dir, "calc --json - " + c.options + " " + c.input);
  ASSERT_EQ(dense.status, 0) << dense.err;
  const ProgramRun sparse =
      calc_in(dir, "calc --jsonl - " + c.sparse + " " + c.options + " " + c.input);
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  const nlohmann::json full = nlohmann::json::parse(dense.out);
  const nlohmann::json window = nlohmann::json::parse(sparse.out);
  ASSERT_EQ(window["method"], "sparse") << sparse.out;
  EXPECT_EQ(window["params"], full["params"]);
  EXPECT_EQ(window["atom_count"].get<std::size_t>(), full["atoms"].size());
  EXPECT_EQ(window["pi_electrons"], full["pi_electrons"]);
  ASSERT_FALSE(window["orbitals"].empty());
  for (const auto& orbital : window["orbitals"]) {
    const int number = orbital["orbital"];
    const auto& same = full["orbitals"][static_cast<std::size_t>(number - 1)];
    EXPECT_NEAR(orbital["x"].get<double>(), same["x"].get<double>(), kLevelTolerance) << number;
    EXPECT_NEAR(orbital["occupation"].get<double>(), same["occupation"].get<double>(), 1.0e-6)
        << number;
  }
  EXPECT_EQ(window["homo"]["orbital"], full["homo"]["orbital"]);
  EXPECT_NEAR(window["homo_lumo_gap"].get<double>(), full["homo_lumo_gap"].get<double>(),
              kLevelTolerance);
}

std::string case_name(const ::testing::TestParamInfo<StructureCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Structures, SparseStructures,
    ::testing::Values(
        // Counted from the aromatic text before RDKit reads it.
        StructureCase{"aromatic_smiles", "--smiles c1ccc2cc3ccccc3cc2c1", "", "--max-atoms 8"},
        // Counted from the double bonds once read.
        StructureCase{"kekule_smiles", "--smiles C1=CC=C2C=CC=CC2=C1", "", "--max-atoms 8"},
        // Pyrrole's N joins by its lone pair: known only once the pi system is perceived.
        StructureCase{"pyrrole_past_the_count", "--smiles C1=CC=CN1", "", "--max-atoms 4"},
        StructureCase{"heteroatoms", "--smiles 'O=Cc1ccc(N)cn1'", "--params van-catledge",
                      "--max-atoms 5"},
        StructureCase{"molfile", "pyridine.mol", "", "--max-atoms 3"},
        StructureCase{"charge", "--smiles c1ccc2ccccc2c1", "--charge 1", "--frontier 4"}),
    case_name);

// Pyridine's geometry, hydrogens included.
constexpr const char* kPyridineXyz =
    "11\npyridine\n"
    "N 1.3930 0.0000 0\nC 0.6965 1.2064 0\nC -0.6965 1.2064 0\nC -1.3930 0.0000 0\n"
    "C -0.6965 -1.2064 0\nC 0.6965 -1.2064 0\nH 1.2350 2.1390 0\nH -1.2350 2.1390 0\n"
    "H -2.4700 0.0000 0\nH -1.2350 -2.1390 0\nH 1.2350 -2.1390 0\n";

TEST(SparseStructurePath, AnXyzFilesHeteroatomsTakeTheNamedSet) {
  TempDir dir;
  dir.write("pyridine.xyz", kPyridineXyz);
  const ProgramRun dense = calc_in(dir, "calc --json - --params van-catledge --smiles c1ccncc1");
  ASSERT_EQ(dense.status, 0) << dense.err;
  const ProgramRun sparse =
      calc_in(dir, "calc --json - --params van-catledge --frontier 4 pyridine.xyz");
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  const nlohmann::json full = nlohmann::json::parse(dense.out);
  const nlohmann::json window = nlohmann::json::parse(sparse.out);
  EXPECT_EQ(window["params"], "van-catledge");
  for (const auto& orbital : window["orbitals"]) {
    const int number = orbital["orbital"];
    EXPECT_NEAR(orbital["x"].get<double>(),
                full["orbitals"][static_cast<std::size_t>(number - 1)]["x"].get<double>(),
                kLevelTolerance);
  }
  const ProgramRun refused = calc_in(dir, "calc --frontier 4 pyridine.xyz");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("pyridine.xyz: line 3: element 'N'"), std::string::npos)
      << refused.err;
}

TEST(SparseStructurePath, SingleJsonOfAStructurePastTheLimitTakesIt) {
  TempDir dir;
  const ProgramRun run = calc_in(dir, "calc --json - --max-atoms 4 --smiles C1=CC=CN1");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["method"], "sparse");
  EXPECT_EQ(result["atom_count"], 5);
  EXPECT_EQ(result["pi_electrons"], 6);
}

// The classic report needs the dense calculation: a structure past the limit is refused for it.
TEST(SparseStructurePath, TheClassicReportOfAStructurePastTheLimitIsRefused) {
  TempDir dir;
  const ProgramRun run = calc_in(dir, "calc --report r.out --max-atoms 4 --smiles c1ccccc1");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("6 pi atoms are more than --max-atoms 4"), std::string::npos) << run.err;
}

TEST(SparseStructurePath, AStructureWithinTheLimitStaysDense) {
  TempDir dir;
  const ProgramRun run = calc_in(dir, "calc --jsonl - --max-atoms 5 --smiles C1=CC=CN1");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(nlohmann::json::parse(run.out).contains("method")) << run.out;
}

TEST(SparseStructurePath, RefusalsOfTheModelStayRefusals) {
  TempDir dir;
  const ProgramRun run = calc_in(dir, "calc --jsonl - --max-atoms 2 --smiles C=C=C");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("a cumulene"), std::string::npos) << run.err;
}

// The omega technique and a twist change the dense model; the sparse path refuses them as a
// usage error instead of computing the matrix they were meant to change.
TEST(SparseStructurePath, ChangesOfTheDenseModelAreRefused) {
  struct Case {
    std::string arguments;
    std::string reason;
  };
  const Case cases[] = {
      {"--jsonl - --omega --max-atoms 4 --smiles c1ccccc1", "--omega needs the dense"},
      {"--json - --omega --max-atoms 4 --smiles c1ccccc1", "--omega needs the dense"},
      {"--jsonl - --twist 1-2 --frontier 2 --smiles c1ccccc1", "--twist needs the dense"},
      {"--json - --twist 1-2 --max-atoms 4 --smiles c1ccccc1", "--twist needs the dense"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const ProgramRun run = calc_in(dir, "calc " + c.arguments);
    EXPECT_EQ(run.status, 64) << c.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.arguments << "\n" << run.err;
  }
}

// A molfile's coordinates place its atoms in the orbital pictures; a SMILES has none.
TEST(SparseStructurePath, AMolfilesCoordinatesPlaceItsOrbitalPictures) {
  TempDir dir;
  dir.write("pyridine.mol", kPyridineMolfile);
  const ProgramRun run = calc_in(dir, "calc --max-atoms 3 --png pics pyridine.mol");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::read_bytes(dir.file("pics/homo.png")).substr(0, 4), "\x89PNG");
  EXPECT_EQ(testing::read_bytes(dir.file("pics/lumo.png")).substr(0, 4), "\x89PNG");
  const ProgramRun smiles = calc_in(dir, "calc --max-atoms 3 --png smiles --smiles c1ccncc1");
  ASSERT_EQ(smiles.status, 0) << smiles.err;
  EXPECT_NE(smiles.err.find("orbital pictures need the atoms' places"), std::string::npos);
}

}  // namespace
}  // namespace tavolen
