// `tavolen calc` and `tavolen build` through the real programs: bad input of every kind, the
// order of results on several threads, and the classic report and input file they write.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::ProgramRun;
using testing::read_bytes;
using testing::run_in;
using testing::TempDir;

// Reads one JSON value per line. parse throws on a blank or malformed line and gtest turns the
// exception into a failure of the running test, so stray text among the results cannot pass as a
// molecule.
std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The counts line announces 4 atoms and 3 bonds in both forms. The truncated form stops after the
// third atom, so the reader runs out of text inside the atom block; the full form adds the last
// atom, the bonds of a butadiene chain and the end mark.
std::string molfile(const std::string& title, bool truncated) {
  std::string text = title +
                     "\n  test\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n"
                     "    0.0000    0.0000    0.0000 C   0  0\n"
                     "    1.2000    0.0000    0.0000 C   0  0\n"
                     "    2.4000    0.0000    0.0000 C   0  0\n";
  if (truncated) return text;
  return text +
         "    3.6000    0.0000    0.0000 C   0  0\n"
         "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\nM  END\n";
}

struct BadInput {
  const char* name;
  const char* file;
  std::string bytes;
  int status;
  const char* message;  // a part of standard error
  int computed;         // molecules computed in the JSON lines
  int refused;          // error objects in their places
};

// The explicit length is needed because the first byte is null: built from a plain C string, the
// value would be empty. The 16 bytes include the literal's own terminating null. The newline
// inside splits them into two lines, which is why the SMILES row expects two refusals. Keep this
// above kBadInputs, which copies it during its own initialisation.
const std::string kGarbage = std::string("\x00\xFF\x13garbage\x00\x80\n\x7F\xFE", 16);

// In each row, computed plus refused is the number of records the program must answer for, and a
// row with a refusal expects status 2 even when other molecules succeed. The malformed SMILES row
// has three lines: two are computed and one is refused, giving status 2. Comments and blank lines
// count as neither, so that row expects two computed, none refused and status 0.
const BadInput kBadInputs[] = {
    {"malformed SMILES", "in.smi", "c1ccccc1 benzene\nC1=CC( broken\nC=C ethylene\n", 2,
     "in.smi:2 (broken): cannot read SMILES 'C1=CC('", 2, 1},
    {"blank and comment lines", "in.smi", "C=C\n\n  \t\n# a comment\nC=CC=C\n", 0, "", 2, 0},
    {"no pi system", "in.smi", "CCCC butane\nC=C\n", 2, "in.smi:1 (butane): no pi system", 1, 1},
    {"element without parameters", "in.smi", "c1ccsc1 thiophene\n", 2,
     "atom 4 (S, type S:) has no parameters in set streitwieser; try --params van-catledge", 0, 1},
    {"truncated molfile", "in.mol", molfile("butadiene", true), 2,
     "in.mol (butadiene): cannot read molfile", 0, 1},
    {"bad SD record in the middle", "in.sdf",
     molfile("first", false) + "$$$$\n" + molfile("second", true) + "$$$$\n" +
         molfile("third", false) + "$$$$\n",
     2, "in.sdf:", 2, 1},
    {"binary garbage as SMILES", "in.smi", kGarbage, 2, "cannot read SMILES", 0, 2},
    {"binary garbage as a classic file", "in.dat", kGarbage, 2,
     "in.dat: line 2, column 1: expected an integer for NAtoms, found '?\xC3\xBE?'", 0, 1},
    {"very long line", "in.smi", "C=C\n" + std::string(200000, 'C') + "\nC=C\n", 2,
     "in.smi:2: line longer than 100000 characters", 2, 1},
    {"classic file ending early", "in.dat", "'Etileno'\n2\n2\n0 1\n", 2,
     "in.dat: line 5, column 1: expected a real for HuckelMatrix(2,1), found the end of the file",
     0, 1},
    {"classic file with a bad number", "in.dat", "'Etileno'\n2\n2\n0 1\n1 x\n0\n", 2,
     "in.dat: line 5, column 3: expected a real for HuckelMatrix(2,2), found 'x'", 0, 1},
    {"SMILES in a file of another name", "list.txt", "c1ccccc1 benzene\nC1=CC( broken\n", 2,
     "list.txt:2 (broken): cannot read SMILES 'C1=CC('", 1, 1},
};

TEST(CalcCommand, BadInputIsRefusedAndTheRestComputed) {
  for (const BadInput& row : kBadInputs) {
    SCOPED_TRACE(row.name);
    // A new folder for each row, so that no input of an earlier row is there to be read.
    TempDir dir;
    dir.write(row.file, row.bytes);
    const ProgramRun run = run_in(dir, TAVOLEN_BINARY, std::string("calc --jsonl - ") + row.file);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // RDKit's own log lines never reach the terminal: every line is the program's, the closing
    // count of several molecules last.
    const std::string count = std::to_string(row.computed + row.refused) +
                              " molecules: " + std::to_string(row.computed) + " computed, " +
                              std::to_string(row.refused) + " refused (streitwieser)\n";
    // A single molecule gets no closing count, so its standard error must consist of messages
    // alone.
    const bool several = row.computed + row.refused > 1;
    if (several) {
      EXPECT_TRUE(run.err.ends_with(count)) << run.err;
    }
    // The count does not start with the program's prefix and is cut off before the prefix check.
    // If standard error were shorter than the count, the unsigned subtraction would wrap to a huge
    // length and substr would keep the whole text, so the failure above is still reported without
    // a crash.
    std::istringstream lines(several ? run.err.substr(0, run.err.size() - count.size()) : run.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.starts_with("tavolen: ")) << line;
    int computed = 0;
    int refused = 0;
    // A refused molecule still takes up a line of its own, told from a result by its "error" key.
    for (const nlohmann::json& line : json_lines(run.out)) {
      line.contains("error") ? ++refused : ++computed;
    }
    EXPECT_EQ(computed, row.computed);
    EXPECT_EQ(refused, row.refused);
  }
}

// Status 64 stands for a command line that cannot be carried out as given, 1 for a file that
// cannot be read or written. Both differ from the 2 of a run with refused molecules, so a script
// can tell the three apart.
TEST(CalcCommand, UsageAndFileErrorsHaveTheirStatus) {
  TempDir dir;
  dir.write("two.smi", "C=C\nC=CC=C\n");
  dir.write("notes.txt", "benzene, then naphthalene\n");
  const std::pair<std::string, int> rows[] = {
      {"calc --json - two.smi", 64},
      {"calc --frobnicate", 64},
      {"calc", 64},
      {"calc --params nosuchset --smiles C=C", 64},
      {"calc -j 0 --smiles C=C", 64},
      {"calc missing.smi", 1},
      {"calc notes.txt", 1},
      {"calc --jsonl /no/such/folder/out.jsonl --smiles C=C", 1},
      {"build --smiles C=C", 64},
      {"calc --report r.out --jsonl - --smiles C=C", 64},
  };
  for (const auto& [arguments, status] : rows) {
    const ProgramRun run = run_in(dir, TAVOLEN_CALC_BINARY, arguments);
    EXPECT_EQ(run.status, status) << arguments << "\n" << run.err;
    EXPECT_TRUE(run.err.starts_with("tavolen: ")) << arguments << "\n" << run.err;
    // Standard output must stay empty even for rows that send results there with "-", so a
    // consumer of the pipe never sees the start of a result followed by an error.
    EXPECT_TRUE(run.out.empty()) << arguments;
  }
}

// Molecules of very different sizes (coronene beside ethylene), many more than the threads hold
// at once, so that slots are reused while earlier molecules are still being computed.
TEST(CalcCommand, ThreadsKeepInputOrder) {
  TempDir dir;
  const char* molecules[] = {"c1ccc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61",
                             "C=C",
                             "c1ccncc1",
                             "CCCC",
                             "c1ccc2ccccc2c1",
                             "C=O",
                             "C=C",
                             "C=CC=C"};
  std::string smiles;
  for (unsigned i = 0; i < 3000; ++i) {
    // Seven steps through all eight molecules, and i / 5 shifts the pattern by one after every
    // five entries: the indices start 0, 7, 6, 5, 4, then 4, 3, 2, 1, 0. The sequence repeats only
    // after 40 entries, so large and small molecules meet in changing combinations.
    smiles += molecules[(i * 7 + i / 5) % 8];
    smiles += " m";
    smiles += std::to_string(i);
    smiles += '\n';
  }
  dir.write("many.smi", smiles);
  const ProgramRun one = run_in(dir, TAVOLEN_CALC_BINARY, "calc -j 1 --jsonl - many.smi");
  // Butane is in the mix and has no pi system, so the run as a whole ends with 2. Its records
  // still appear in the output, and the count of 3000 includes them.
  EXPECT_EQ(one.status, 2);
  const std::vector<nlohmann::json> lines = json_lines(one.out);
  ASSERT_EQ(lines.size(), 3000u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Names are "m" and the input index, so record 17 must be called m17. This holds for error
    // objects as well, which therefore have to carry the name.
    EXPECT_EQ(lines[i]["name"].get<std::string>().substr(1), std::to_string(i));
  }
  // The single-threaded output, its order just checked, is the reference. Thread timing differs
  // from run to run, so one matching run would say little; the comparison is byte for byte and
  // stops at the first mismatch.
  for (int repeat = 0; repeat < 5; ++repeat) {
    const ProgramRun many = run_in(dir, TAVOLEN_CALC_BINARY, "calc -j 8 --jsonl - many.smi");
    ASSERT_EQ(many.out, one.out) << "repeat " << repeat;
  }
}

// Three routes must give the same report, byte for byte: the built input file through the batch
// program, the SMILES directly through calc, and the built file through calc. The build has to run
// first, because the batch program and the last calc both read its in.dat, which the second
// molecule then overwrites.
TEST(CalcCommand, BuiltInputAndReportAgreeWithTheBatchProgram) {
  TempDir dir;
  const char* molecules[] = {"c1ccncc1 pyridine", "C=Cc1ccccc1"};
  for (const char* molecule : molecules) {
    SCOPED_TRACE(molecule);
    std::string smiles = molecule;
    // Cuts off the name after the blank. Without a blank, find returns npos and substr keeps
    // everything, so in both cases the SMILES itself becomes the title that the built file must
    // start with.
    smiles = smiles.substr(0, smiles.find(' '));
    const ProgramRun build =
        run_in(dir, TAVOLEN_BINARY, "build --smiles '" + smiles + "' -o in.dat");
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_TRUE(read_bytes(dir.file("in.dat")).starts_with("'" + smiles + "'\n"));
    const ProgramRun batch = run_in(dir, TAVOLEN_BINARY, "--batch in.dat batch.out");
    ASSERT_EQ(batch.status, 0) << batch.err;
    const ProgramRun from_structure =
        run_in(dir, TAVOLEN_BINARY, "calc --report structure.out --smiles '" + smiles + "'");
    ASSERT_EQ(from_structure.status, 0) << from_structure.err;
    const ProgramRun from_file = run_in(dir, TAVOLEN_BINARY, "calc --report file.out in.dat");
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    const std::string expected = read_bytes(dir.file("batch.out"));
    EXPECT_EQ(read_bytes(dir.file("structure.out")), expected);
    EXPECT_EQ(read_bytes(dir.file("file.out")), expected);
  }
}

// A name with the characters the classic reader gives a meaning (a quote, a comma, a slash, a
// star) comes back whole through build and the batch program.
TEST(CalcCommand, BuiltTitlesReadBackWhole) {
  TempDir dir;
  for (const std::string name : {"it's", "say \"hi\", twice", "a/b*c", "'quoted'"}) {
    SCOPED_TRACE(name);
    dir.write("in.smi", "C=C " + name + "\n");
    ASSERT_EQ(run_in(dir, TAVOLEN_BINARY, "build in.smi -o in.dat").status, 0);
    const ProgramRun batch = run_in(dir, TAVOLEN_BINARY, "--batch in.dat batch.out");
    ASSERT_EQ(batch.status, 0) << batch.err;
    const std::string report = read_bytes(dir.file("batch.out"));
    // The report's lines end in a carriage return and a newline; cutting at the carriage return
    // leaves the title line alone.
    const std::string first = report.substr(0, report.find('\r'));
    // After its leading blanks the title must fill a field of 80 - 8 = 72 characters: "it's" has 4
    // and is followed by 68 blanks. Comparing the padding too shows that nothing was cut from or
    // added to the name.
    EXPECT_EQ(first.substr(first.find_first_not_of(' ')),
              name + std::string(80 - 8 - name.size(), ' '))
        << report.substr(0, 100);
  }
}

// Allyl is small enough to check by hand: its levels are x = sqrt(2), 0 and -sqrt(2). The file
// gives three electrons and --electrons 2 replaces them, so only the lowest orbital is filled and
// the pi energy is 2 sqrt(2). The matrix has two pairs of neighbours, hence two bonds.
TEST(CalcCommand, JsonOfAClassicFileMatchesItsMatrix) {
  TempDir dir;
  dir.write("allyl.dat", "'Allyl'\n3\n3\n0 1 0\n1 0 1\n0 1 0\n0\n");
  const ProgramRun run = run_in(dir, TAVOLEN_CALC_BINARY, "calc --json - --electrons 2 allyl.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc["title"], "Allyl");
  EXPECT_EQ(doc["pi_electrons"], 2);
  EXPECT_EQ(doc["bonds"].size(), 2u);
  EXPECT_NEAR(doc["pi_energy"]["beta"].get<double>(), 2.0 * std::sqrt(2.0), 1e-12);
  EXPECT_TRUE(doc["delocalization_energy"].is_null());
  // Compared exactly, without a tolerance: the diagonal of the square table and the separate list
  // must hold the same number.
  EXPECT_EQ(doc["atom_atom_polarizabilities"][1][1], doc["self_polarizabilities"][1]);
}

// C60's published Hückel spectrum, levels (x, degeneracy) from the top, and its pi energy: from
// the SMILES and from a molfile RDKit wrote, past the classic capacity on the fast solver. Only
// what does not depend on the basis inside a degenerate level is compared.
TEST(CalcCommand, FullereneHasItsPublishedSpectrum) {
  // The degeneracies add up to 60. The first seven levels hold 30 orbitals, just enough for the 60
  // electrons, so level 7 is the HOMO and level 8 the LUMO. Twice the sum of the rounded x values
  // over those 30 orbitals is 93.168; the 93.162 expected below comes from unrounded levels.
  const std::pair<double, int> levels[] = {{3.000, 1},  {2.757, 3},  {2.303, 5},  {1.820, 3},
                                           {1.562, 4},  {1.000, 9},  {0.618, 5},  {-0.139, 3},
                                           {-0.382, 3}, {-1.303, 5}, {-1.438, 3}, {-1.618, 5},
                                           {-2.000, 4}, {-2.562, 4}, {-2.618, 3}};
  TempDir dir;
  const std::string sources[] = {
      "--smiles 'c12c3c4c5c1c1c6c7c2c2c8c3c3c9c4c4c%10c5c5c1c1c6c6c%11c7c2c2c7c8c3c3c8c9c4c4c9c%"
      "10c5c5c1c1c6c6c%11c2c2c7c3c3c8c4c4c9c5c1c1c6c2c3c41'",
      std::string("'") + TAVOLEN_FIXTURES_DIR + "/c60.mol'"};
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const ProgramRun run = run_in(dir, TAVOLEN_CALC_BINARY, "calc --json - " + source);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    // This must stop the test on a mismatch, because the loop indexes a const document and
    // nlohmann leaves reading past the end of a const array undefined.
    ASSERT_EQ(doc["levels"].size(), std::size(levels));
    for (std::size_t i = 0; i < std::size(levels); ++i) {
      EXPECT_NEAR(doc["levels"][i]["x"].get<double>(), levels[i].first, 5e-4) << i;
      EXPECT_EQ(doc["levels"][i]["degeneracy"], levels[i].second) << i;
    }
    EXPECT_EQ(doc["homo"]["level"], 7);
    EXPECT_EQ(doc["lumo"]["level"], 8);
    EXPECT_NEAR(doc["pi_energy"]["beta"].get<double>(), 93.162, 5e-4);
    // All 60 atoms of C60 are equivalent by symmetry and share 60 electrons, so each must have a
    // density of exactly 1, whatever basis the solver picks inside a degenerate level.
    for (std::size_t i = 0; i < 60; ++i)
      EXPECT_NEAR(doc["densities"][i].get<double>(), 1.0, 1e-12) << i;
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
}

// Past kAllIndicesAtoms the N x N atom-atom polarizabilities and the coefficients are written
// only when asked for; the document of such a molecule is written in several pieces.
TEST(CalcCommand, LargeMoleculesWriteTheSquareResultsOnlyWhenAsked) {
  constexpr int kAtoms = 320;
  std::string chain = "'Polyene'\n" + std::to_string(kAtoms) + "\n" + std::to_string(kAtoms) + "\n";
  // An open chain: each atom is joined to the one before and the one after it, the two ends to a
  // single neighbour.
  for (int i = 0; i < kAtoms; ++i) {
    for (int j = 0; j < kAtoms; ++j)
      chain += (j == i - 1 || j == i + 1) ? "1 " : "0 ";
    chain += '\n';
  }
  TempDir dir;
  dir.write("chain.dat", chain + "0\n");
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    const ProgramRun run = run_in(dir, TAVOLEN_CALC_BINARY,
                                  std::string("calc --json out.json chain.dat") +
                                      (asked ? " --polarizabilities --coefficients" : ""));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(read_bytes(dir.file("out.json")));
    EXPECT_EQ(doc["self_polarizabilities"].size(), std::size_t{kAtoms});
    EXPECT_EQ(doc["bond_orders"].size(), std::size_t{kAtoms});
    const nlohmann::json& polarizabilities = doc["atom_atom_polarizabilities"];
    const nlohmann::json& coefficients = doc["orbitals"][kAtoms - 1]["coefficients"];
    // The keys remain in the document with the value null, so a reader can tell results left out
    // from an unknown format. The self-polarizabilities and bond orders above are expected either
    // way.
    if (!asked) {
      EXPECT_TRUE(polarizabilities.is_null());
      EXPECT_TRUE(coefficients.is_null());
      continue;
    }
    ASSERT_EQ(polarizabilities.size(), std::size_t{kAtoms});
    EXPECT_NEAR(polarizabilities[7][7].get<double>(), doc["self_polarizabilities"][7].get<double>(),
                1e-12);
    ASSERT_EQ(coefficients.size(), std::size_t{kAtoms});
    double density = 0.0;  // atom 1's charge density from the occupied orbitals
    // Orbitals are listed from the most bonding down, and 320 electrons fill the first 160 of them
    // with two each. Atom 1's density is then the sum of 2 c^2 over those, which ties the
    // coefficients to the densities computed beside them.
    for (std::size_t k = 0; k < kAtoms / 2; ++k)
      density += 2.0 * std::pow(doc["orbitals"][k]["coefficients"][0].get<double>(), 2);
    EXPECT_NEAR(density, doc["densities"][0].get<double>(), 1e-9);
  }
}

// A classic file holds its dense matrix: past the limit it is refused. (A structure goes on to the
// sparse path instead.)
TEST(CalcCommand, ClassicFilesPastMaxAtomsAreRefusedWithTheMemoryTheyWouldTake) {
  TempDir dir;
  // Only the title and the two counts are there, and small.dat below has blanks where its matrix
  // belongs. The expected message therefore needs the limit to be checked on the counts, before
  // the matrix is read.
  dir.write("huge.dat", "'Huge'\n100000\n100000\n");
  dir.write("small.dat", "'Small'\n6\n6\n" + std::string(36 * 2, ' ') + "\n0\n");
  // Both memory figures agree with five N x N arrays of 8-byte numbers: 5 * 36 * 8 is 1440 bytes
  // for 6 atoms, and 5 * 10^10 * 8 is 400 GB for 100000.
  const std::pair<std::string, std::string> rows[] = {
      {"calc --max-atoms 5 small.dat",
       "6 pi atoms are more than --max-atoms 5 (the calculation would take about 1.4 kB"},
      {"calc huge.dat",
       "100000 pi atoms are more than --max-atoms 10000 (the calculation would take about "
       "400.0 GB"},
  };
  for (const auto& [arguments, message] : rows) {
    const ProgramRun run = run_in(dir, TAVOLEN_CALC_BINARY, arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
}

// Two orbitals near the largest double: each row of the matrix is finite, the pi energy of four
// electrons is not. Refused at every size, on the classic solver and the fast one alike.
TEST(CalcCommand, AnOverflowingPiEnergyIsRefusedAtEverySize) {
  for (const int atoms : {50, 51, 400}) {
    SCOPED_TRACE(atoms);
    std::string text = "'Overflow'\n" + std::to_string(atoms) + "\n4\n";
    for (int i = 0; i < atoms; ++i) {
      for (int j = 0; j < atoms; ++j) {
        // The first two atoms are isolated orbitals with huge diagonal elements; the others form
        // an ordinary chain, with i > 1 and j > 1 keeping it apart from them. Four electrons fill
        // the two huge orbitals, and 2 * 1.7e308 + 2 * 1.6e308 = 6.6e308 is past the largest
        // double, about 1.8e308.
        text += i == j && i == 0                               ? "1.7e308 "
                : i == j && i == 1                             ? "1.6e308 "
                : (j == i - 1 || j == i + 1) && i > 1 && j > 1 ? "1 "
                                                               : "0 ";
      }
      text += '\n';
    }
    TempDir dir;
    dir.write("overflow.dat", text + "0\n");
    const ProgramRun run = run_in(dir, TAVOLEN_CALC_BINARY, "calc --json out.json overflow.dat");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the pi energy or an index is not a finite number"), std::string::npos)
        << run.err;
    // A refused molecule must not leave an empty or partial document behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.json")));
  }
}

// A program copied out of the build tree is an installed one: it reads its own tree's parameter
// sets and catalogues, never the source checkout's or the build folder's.
TEST(CalcCommand, AProgramOutsideTheBuildTreeReadsOnlyItsOwnTree) {
  TempDir tree;
  std::filesystem::create_directories(tree.path() / "bin");
  std::filesystem::copy_file(TAVOLEN_CALC_BINARY, tree.file("bin/tavolen-calc"));
  // With nothing but bin in the tree, even the default parameter set is unknown. Had the program
  // fallen back on the source checkout, this run would succeed.
  const ProgramRun bare = run_in(tree, "bin/tavolen-calc", "calc --smiles C=C");
  EXPECT_EQ(bare.status, 64);
  EXPECT_NE(bare.err.find("unknown parameter set 'streitwieser'"), std::string::npos) << bare.err;
  const std::filesystem::path params = tree.path() / "share/tavolen/params";
  std::filesystem::create_directories(params);
  std::filesystem::copy_file(std::string(TAVOLEN_RESOURCES_DIR) + "/params/streitwieser.tsv",
                             params / "streitwieser.tsv");
  // Same command as before; the only change is the parameter file under share, beside bin, so that
  // file must be what makes it work.
  const ProgramRun installed = run_in(tree, "bin/tavolen-calc", "calc --smiles C=C");
  EXPECT_EQ(installed.status, 0) << installed.err;
  // Without a catalogue of its own tree the program speaks English, whatever the build holds.
  TempDir work;
  // Run from an unrelated folder, so the program has to find its tree from its own location and
  // not from the working directory. env sets LANGUAGE for this one process.
  const ProgramRun spanish =
      run_in(work, "env", "LANGUAGE=es " + tree.file("bin/tavolen-calc") + " calc --frobnicate");
  EXPECT_EQ(spanish.status, 64);
  EXPECT_NE(spanish.err.find("unknown option '--frobnicate'"), std::string::npos) << spanish.err;
}

// Benzene's levels are x = 2, 1, 1, -1, -1, -2. Six electrons give 2 * 2 + 4 * 1 = 8, three
// separate double bonds would give 3 * 2 = 6, and the difference is the delocalization energy of
// 2. Each text is searched for on its own, so the order of the lines is not checked.
TEST(CalcCommand, SummaryShowsLevelsEnergiesAndTheLevelDiagram) {
  TempDir dir;
  const ProgramRun run = run_in(dir, TAVOLEN_BINARY, "calc --smiles c1ccccc1");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* line :
       {"  6 pi atoms, 6 pi electrons, parameters: streitwieser\n",
        "     -1.000       2         0.000    [  ] [  ]\n",
        "      ------------------------------- \xCE\xB1\n",
        "      1.000       2         2.000    [\xE2\x86\x91\xE2\x86\x93] "
        "[\xE2\x86\x91\xE2\x86\x93]\n",
        "  HOMO: orbital 3, x = 1.000\n", "  LUMO: orbital 4, x = -1.000\n",
        "  HOMO-LUMO gap: 2.000\xCE\xB2\n", "  E = 6\xCE\xB1 + 8.000\xCE\xB2\n",
        "  delocalization energy: 2.000\xCE\xB2\n", "  bond orders: 1-2: 0.667,"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// Summaries of several molecules are one blank line apart, a refused one leaving no gap of its own,
// on one thread or several.
TEST(CalcCommand, SummariesAreOneBlankLineApart) {
  TempDir dir;
  for (const char* threads : {"-j 1", "-j 3"}) {
    const ProgramRun run =
        run_in(dir, TAVOLEN_CALC_BINARY,
               std::string("calc ") + threads +
                   " --smiles C=C --smiles xx --smiles C=CC=C --smiles C=O --smiles C#N");
    EXPECT_EQ(run.status, 2);
    std::vector<std::string> parts;
    // Splits at each blank line and steps over its two newlines. After the last part, next is the
    // size of the text and the loop ends. A doubled gap left by the refused "xx" would show up as
    // an extra part, or as a part starting with a newline, and fail below.
    for (std::size_t at = 0, next = 0; at < run.out.size(); at = next + 2) {
      next = run.out.find("\n\n", at);
      if (next == std::string::npos) next = run.out.size();
      parts.push_back(run.out.substr(at, next - at));
    }
    ASSERT_EQ(parts.size(), 4u) << run.out;
    // The two blanks after each title keep "C=C" from matching the start of "C=CC=C".
    const char* titles[] = {"C=C  ", "C=CC=C  ", "C=O  ", "C#N  "};
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_TRUE(parts[i].starts_with(titles[i])) << threads << ": " << parts[i];
  }
}

// Past the classic capacity the program computes on OpenBLAS, loaded at run time beside the
// allocator the program links: the whole process must end cleanly, not only write its results.
TEST(CalcCommand, FullereneThroughTheFastPathEndsCleanly) {
  TempDir dir;
  const ProgramRun run = run_in(
      dir, TAVOLEN_BINARY,
      "calc --smiles 'c12c3c4c5c1c1c6c7c2c2c8c3c3c9c4c4c%10c5c5c1c1c6c6c%11c7c2c2c7c8c3c3c8c9c4c4"
      "c9c%10c5c5c1c1c6c6c%11c2c2c7c3c3c8c4c4c9c5c1c1c6c2c3c41' --json -");
  // The document may be complete even if the process dies while shutting down, so the exit status
  // is checked before the numbers.
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["atoms"].size(), 60U);
  EXPECT_NEAR(document["pi_energy"]["beta"].get<double>(), 93.162, 5e-4);
  EXPECT_NEAR(document["homo"]["x"].get<double>(), 0.618, 5e-4);
  EXPECT_NEAR(document["lumo"]["x"].get<double>(), -0.139, 5e-4);
}

// The classic program is copied alone into an empty folder, so its companion is not beside it. The
// failure counts as a missing file, status 1, and not as wrong usage.
TEST(CalcCommand, ClassicProgramSaysSoWhenTheCalcProgramIsMissing) {
  TempDir dir;
  std::filesystem::copy_file(TAVOLEN_BINARY, dir.file("tavolen"));
  std::filesystem::permissions(dir.file("tavolen"), std::filesystem::perms::owner_all);
  const ProgramRun run = run_in(dir, dir.file("tavolen"), "calc --smiles C=C");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("tavolen: calc needs the program tavolen-calc next to tavolen"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace tavolen
