#include "calc/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolen {
namespace {

// A UsageError is not caught here, so a list that is wrongly refused fails the test that passed
// it.
CalcOptions parsed(std::vector<std::string> args, Subcommand subcommand = Subcommand::kCalc) {
  return parse_options(args, subcommand);
}

// Returns `accepted` when nothing is thrown, so a wrong line that gets through shows up as a
// mismatch with the expected message.
std::string refusal(std::vector<std::string> args, Subcommand subcommand = Subcommand::kCalc) {
  try {
    parse_options(args, subcommand);
  } catch (const UsageError& error) {
    return error.message;
  }
  return "accepted";
}

// Values joined to their option, repeated options and the order of files among --smiles.
TEST(Options, EveryFormOfAValueIsTakenAsTheTableSays) {
  EXPECT_EQ(parsed({"--smiles", "C=C", "-j4"}).threads, 4u);
  EXPECT_EQ(parsed({"-j", "12", "--smiles", "C=C"}).threads, 12u);
  EXPECT_EQ(parsed({"--max-atoms=7", "a.smi"}).request.max_atoms, 7);
  // The last of a repeated option wins.
  EXPECT_EQ(parsed({"--json", "a.json", "--json", "b.json", "a.smi"}).json, "b.json");
  // A lone `-` is taken as the option's value, not as another option or an input.
  EXPECT_EQ(parsed({"--json", "-", "a.smi"}).json, "-");
  const CalcOptions order = parsed({"a.smi", "--smiles", "C=C", "b.mol", "--smiles", "C#N"});
  // The count is asserted first because the lines below index `inputs`. A file fills `file` and a
  // --smiles fills `job`, both in the order given.
  ASSERT_EQ(order.inputs.size(), 4u);
  EXPECT_EQ(order.inputs[0].file, "a.smi");
  EXPECT_EQ(order.inputs[1].job->text, "C=C");
  EXPECT_EQ(order.inputs[2].file, "b.mol");
  EXPECT_EQ(order.inputs[3].job->text, "C#N");
  EXPECT_TRUE(parsed({"--coefficients", "a.dat"}).request.coefficients);
  EXPECT_FALSE(parsed({"--coefficients", "a.dat"}).request.polarizabilities);
  EXPECT_EQ(parsed({"--smiles", "C=C", "-o", "x.dat"}, Subcommand::kBuild).output, "x.dat");
}

// Several molecules (a SMILES file, an SD file of any extension, more than one input) get a
// picture folder each.
TEST(Options, InputsThatHoldSeveralMoleculesGetAFolderEach) {
  // The test creates none of these files: the answer comes from the extension and the number of
  // inputs, so a.mol alone gives false and two of them give true.
  EXPECT_FALSE(parsed({"a.mol"}).request.pictures.several);
  EXPECT_FALSE(parsed({"--smiles", "C=C"}).request.pictures.several);
  EXPECT_TRUE(parsed({"a.smi"}).request.pictures.several);
  EXPECT_TRUE(parsed({"a.sdf"}).request.pictures.several);
  EXPECT_TRUE(parsed({"a.sd"}).request.pictures.several);
  EXPECT_TRUE(parsed({"a.mol", "b.mol"}).request.pictures.several);
}

TEST(Options, WrongCommandLinesAreNamed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows{
      {{"--frobnicate", "a.smi"}, "unknown option '--frobnicate' for calc"},
      {{"a.smi", "--json"}, "--json needs a value"},
      {{"-j", "0", "a.smi"}, "bad value '0' for -j"},
      {{"-jx", "a.smi"}, "bad value 'x' for -j"},
      {{"--electrons", "2.5", "a.smi"}, "bad value '2.5' for --electrons"},
      {{"--max-atoms", "0", "a.smi"}, "bad value '0' for --max-atoms"},
      {{"--dos=65536", "a.mtx"}, "bad value '65536' for --dos: at most 16384 moments"},
      {{}, "no molecule given: name a FILE or --smiles"},
      {{"--json", "a", "--jsonl", "b", "a.smi"}, "--json and --jsonl exclude each other"},
      {{"--report", "r", "--jsonl", "b", "a.smi"},
       "--report takes one molecule; it does not go with --jsonl"},
      {{"--summary", "--csv", "-", "a.smi"},
       "--summary and --csv - both write to standard output; name a file for --csv"},
  };
  for (const auto& [args, message] : rows)
    EXPECT_EQ(refusal(args), message);
  EXPECT_EQ(refusal({"--json", "x", "a.smi"}, Subcommand::kBuild),
            "unknown option '--json' for build");
}

// A misspelt option is answered with the one it most likely meant, among those the subcommand
// takes; a word far from all of them gets no guess.
TEST(Options, AMisspeltOptionGetsTheNearestOne) {
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"--jsn", "-", "a.smi"}, "unknown option '--jsn' for calc; did you mean --json?"},
      {{"--jsonnl", "x", "a.smi"}, "unknown option '--jsonnl' for calc; did you mean --jsonl?"},
      {{"--pramas", "x", "a.smi"}, "unknown option '--pramas' for calc; did you mean --params?"},
      {{"--smile", "C=C"}, "unknown option '--smile' for calc; did you mean --smiles?"},
      {{"--csv=x.csv", "--title-feild=ID", "a.sdf"},
       "unknown option '--title-feild' for calc; did you mean --title-field?"},
      {{"--quite", "a.smi"}, "unknown option '--quite' for calc; did you mean --quiet?"},
      {{"--frobnicate", "a.smi"}, "unknown option '--frobnicate' for calc"},
      {{"-x", "a.smi"}, "unknown option '-x' for calc"},
  };
  for (const auto& [args, message] : rows)
    EXPECT_EQ(refusal(args), message);
  // build takes no --json: its nearest option is its own.
  EXPECT_EQ(refusal({"--jsn", "x", "-o", "b.dat", "a.smi"}, Subcommand::kBuild),
            "unknown option '--jsn' for build");
}

// The help lists every option of the table in its option column, the form the manual page's and
// the completion's checks read.
TEST(Options, HelpListsEveryOptionOfTheTable) {
  const std::string help = usage_text();
  for (const OptionRow& row : option_table()) {
    // The leading newline and two spaces tie the match to the start of a help line, so an option
    // merely mentioned in another's description does not count.
    std::string line("\n  ");
    line += row.name;
    // `value` is null for an option that takes none; its line is then looked for by name only.
    if (row.value != nullptr) {
      line += ' ';
      line += row.value;
    }
    EXPECT_NE(help.find(line), std::string::npos) << row.name;
  }
  // Three newlines in a row would be two blank lines together, such as an empty section would
  // leave.
  EXPECT_EQ(help.find("\n\n\n"), std::string::npos);
}

}  // namespace
}  // namespace tavolen
