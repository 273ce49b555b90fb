// --charge, --twist and --omega: their values, their usage errors, and what they change in the
// written results, through the real program.

#include "calc/change_options.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::read_bytes;
using testing::TempDir;

TEST(ChangeOptions, Values) {
  // A result compares equal to its value and tests false when the text is refused. "0" must
  // therefore give a value of 0, which is not the same as a refusal.
  EXPECT_EQ(charge_value("+1"), 1);
  EXPECT_EQ(charge_value("-2"), -2);
  EXPECT_EQ(charge_value("0"), 0);
  // One sign at most, then whole digits up to the end of the text.
  for (const char* bad : {"", "+", "++1", "+-1", "1.5", "one"})
    EXPECT_FALSE(charge_value(bad)) << bad;
  EXPECT_EQ(twist_value("1-6"), std::pair(1, 6));
  // The pair keeps the order in which it was typed; it is not sorted.
  EXPECT_EQ(twist_value("12-3"), std::pair(12, 3));
  // Two different atoms, counted from 1, and nothing before or after them.
  for (const char* bad : {"1-1", "0-2", "a-b", "12", "1-2-3", "-1-2", "1-"})
    EXPECT_FALSE(twist_value(bad)) << bad;
  EXPECT_EQ(omega_value("1.4"), 1.4);
  EXPECT_EQ(omega_value("0"), 0.0);
  // A file name must be refused as a number, because the value of --omega may be left out and the
  // argument behind it is then an input.
  for (const char* bad : {"-1", "inf", "nan", "x", "", "benzene.smi"})
    EXPECT_FALSE(omega_value(bad)) << bad;
}

struct CalcRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Rows give only what follows `calc`. An end by a signal gives -1, which no test here expects, so
// a crash fails.
CalcRun calc_in(const TempDir& dir, const std::string& arguments) {
  const std::string command = "cd '" + dir.path().string() +
                              "' && '" TAVOLEN_CALC_BINARY "' calc " + arguments +
                              " </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(dir.file("out.txt")),
          read_bytes(dir.file("err.txt"))};
}

TEST(ChangeOptions, UsageErrorsAndRefusals) {
  TempDir dir;
  dir.write("ethylene.dat", "'Etileno'\n2\n2\n0 1\n1 0\n0\n");
  struct Row {
    const char* arguments;
    int status;
    const char* message;
  };
  // A twist of two unbonded atoms counts as a usage error (64) even with --jsonl, although it
  // takes the molecule to notice it. A calculation that cannot be done gives 2: ethylene has 2 pi
  // electrons, so a charge of 3 leaves 2 - 3 = -1.
  const Row rows[] = {
      {"--smiles c1ccccc1 --charge 1 --electrons 5", 64, "--charge and --electrons"},
      {"--smiles c1ccccc1 --charge 1.5", 64, "bad value '1.5' for --charge"},
      {"--smiles c1ccccc1 --twist 1", 64, "bad value '1' for --twist"},
      {"--smiles c1ccccc1 --twist 1-3", 64, "--twist 1-3: pi atoms 1 and 3 are not bonded"},
      {"--smiles c1ccccc1 --jsonl - --twist 1-3", 64, "pi atoms 1 and 3 are not bonded"},
      {"ethylene.dat --omega", 64, "'ethylene.dat' is a classic input file"},
      {"--smiles C=CC=O --omega 1000", 2, "the omega technique did not converge"},
      {"--smiles C=C --charge 3", 2, "leaves -1 pi electrons"},
  };
  for (const Row& row : rows) {
    const CalcRun run = calc_in(dir, row.arguments);
    EXPECT_EQ(run.status, row.status) << row.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << row.arguments << "\n" << run.err;
  }
}

TEST(ChangeOptions, WrittenResults) {
  TempDir dir;
  // --omega without a number leaves the next argument to be a molecule.
  CalcRun run = calc_in(dir, "--jsonl - --smiles C=CC=O --omega --smiles C=C");
  ASSERT_EQ(run.status, 0) << run.err;
  // Two molecules give two JSON lines; only the first is parsed here.
  const nlohmann::json acrolein = nlohmann::json::parse(run.out.substr(0, run.out.find('\n')));
  // 1.4 is the value used when --omega has no number.
  EXPECT_EQ(acrolein["omega"]["w"], 1.4);
  EXPECT_GT(acrolein["omega"]["iterations"], 0);
  run = calc_in(dir, "--json - --smiles c1ccccc1 --omega 2 --charge +1");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json cation = nlohmann::json::parse(run.out);
  EXPECT_EQ(cation["omega"]["w"], 2.0);
  // Benzene's 6 pi electrons less the charge of 1 make 5. An odd count leaves one orbital singly
  // occupied, hence the somo object.
  EXPECT_EQ(cation["pi_electrons"], 5);
  EXPECT_TRUE(cation["somo"].is_object());
  run = calc_in(dir, "--smiles c1ccc2ccccc2c1");
  ASSERT_EQ(run.status, 0) << run.err;
  // Atoms are numbered along the SMILES: 4 and 9 join the rings and 3, 5, 8 and 10 are their
  // neighbours.
  EXPECT_NE(run.out.find("    electrophilic: 3 = 5 = 8 = 10 > 1 = 2 = 6 = 7 > 4 = 9"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  TRE: 0.389\xCE\xB2 (2.924 %)"), std::string::npos) << run.out;
  // The page's table carries the same orders of attack.
  run = calc_in(dir, "--smiles c1ccc2ccccc2c1 --html page.html");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = read_bytes(dir.file("page.html"));
  // HTML needs each > written as &gt;.
  EXPECT_NE(page.find("electrophilic attack</th><td>3 = 5 = 8 = 10 &gt; 1 = 2 = 6 = 7 &gt; 4 = 9"),
            std::string::npos);
}

}  // namespace
}  // namespace tavolen
