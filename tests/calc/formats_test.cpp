// `tavolen calc` among the tools beside it: standard input and pipes, --format, compressed
// files, SD records named in messages and their data items carried into the JSON, the outputs
// to standard output, the closing count and the threads of -j.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::read_bytes;
using testing::TempDir;

// The starting status of -1 is no exit status a program can return, so it cannot pass for a
// result.
struct ShellRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the shell command line `command` in `dir`, `calc` standing for the program; standard
// input is empty unless the command line says otherwise.
ShellRun run_shell(const TempDir& dir, const std::string& command) {
  std::string line = command;
  // Replaces each "calc " that begins a word, so a command line may run the program more than once
  // or behind a pipe.
  for (std::size_t at = line.find("calc "); at != std::string::npos;
       at = line.find("calc ", at + 1)) {
    // A match inside a longer word is left alone. The continue still runs the loop's step, which
    // searches on from the next character.
    if (at > 0 && line[at - 1] != ' ' && line[at - 1] != '|') continue;
    const std::string program = std::string("'") + TAVOLEN_CALC_BINARY + "' calc ";
    line.replace(at, 5, program);
    // The inserted text itself ends in " calc ", which would match again and be replaced without
    // end. Moving to its last character makes the next search begin just behind it.
    at += program.size() - 1;
  }
  // The braces put the whole line, pipes included, under one set of redirections, and sh needs the
  // semicolon before the closing brace. A `< records.sdf` or a pipe inside the line takes the
  // place of the empty input.
  const std::string full =
      "cd '" + dir.path().string() + "' && { " + line + " ; } </dev/null >out.txt 2>err.txt";
  const int status = std::system(full.c_str());
  ShellRun run;
  // For a pipeline this is the status of its last command: the row ending in cmp reports the
  // comparison, not the program. An end by a signal becomes -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = read_bytes(dir.file("out.txt"));
  run.err = read_bytes(dir.file("err.txt"));
  return run;
}

// Each line must be a whole JSON value; an empty or cut line makes the parser throw, which fails
// the test. A line break at the end of the text adds no extra line.
std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// With `bonded` false the bond names atom 9 where the record has only 2, so this record alone is
// refused and the reader has to find its way to the next. `items` goes in as it is, and each data
// item in it must bring its own blank line at the end, as the "$$$$" follows directly.
std::string sd_record(const std::string& title, bool bonded, const std::string& items) {
  return title +
         "\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0\n"
         "    1.3000    0.0000    0.0000 C   0  0\n" +
         (bonded ? "  1  2  2  0\n" : "  1  9  2  0\n") + "M  END\n" + items + "$$$$\n";
}

// Three records: ethylene (its NOTE given twice), a record whose bond names an atom it lacks,
// ethylene again.
const std::string kRecords =
    sd_record("first", true, "> <NSC>\n111\n\n> <NOTE>\ntwo\nlines\n\n> <NOTE>\nthree\n\n") +
    sd_record("NSC 222", false, "> <NSC>\n222\n\n") + sd_record("third", true, "> <NSC>\n333\n\n");

// All parts are C strings searched for inside the output, so "" matches whatever was written and
// asks for nothing.
struct CommandCase {
  const char* name;
  const char* command;  // a shell command line run in a folder holding the files below
  // 2 as soon as one molecule was refused, even if the others were computed; most rows reading all
  // three SD records therefore expect it.
  int status;
  const char* out;  // a part of standard output ("" for none asked)
  const char* err;  // a part of standard error
};

const CommandCase kCommands[] = {
    {"SMILES lines from standard input", "printf 'C=C ethylene\\nC=CC=C\\n' | calc - --jsonl -", 0,
     "\"source\":\"stdin:1\",\"name\":\"ethylene\",\"record\":1", "2 molecules: 2 computed"},
    {"an SD file from standard input", "calc - --format sdf --jsonl - < records.sdf", 2,
     "\"source\":\"stdin:1\"", "stdin: record 2 (line 20, NSC 222): "},
    {"-i is --format", "calc -i sdf - --jsonl - < records.sdf", 2, "\"record\":3", ""},
    {"a classic file through /dev/stdin", "cat allyl.dat | calc /dev/stdin --jsonl -", 0,
     "\"pi_electrons\":3", ""},
    {"a classic file through a pipe with --format",
     "cat allyl.dat | calc - --format dat --electrons 2 --jsonl -", 0, "\"pi_electrons\":2", ""},
    {"--format overrides the extension", "calc list.txt --format smi --jsonl -", 0,
     "\"name\":\"butadiene\"", ""},
    {"a compressed SMILES file", "calc list.smi.gz --jsonl -", 0, "\"name\":\"butadiene\"", ""},
    {"a compressed SD file", "calc records.sdf.gz --jsonl -", 2, "\"NSC\":\"333\"",
     "records.sdf.gz: record 2 (line 20, NSC 222): "},
    {"a damaged compressed file", "calc damaged.smi.gz --jsonl -", 1, "",
     "cannot read 'damaged.smi.gz'"},
    {"SD errors name the record", "calc records.sdf --jsonl -", 2, "",
     "tavolen: records.sdf: record 2 (line 20, NSC 222): "},
    {"--title-field names the records", "calc records.sdf --title-field NSC --jsonl -", 2,
     "\"name\":\"333\"", "records.sdf: record 2 (line 20, 222): "},
    {"SD data items in the JSON, a repeated one under one key", "calc records.sdf --jsonl -", 2,
     "\"properties\":{\"NSC\":\"111\",\"NOTE\":\"two\\nlines\\nthree\"}", ""},
    {"the report to standard output", "calc allyl.dat --report - | cmp - allyl.out", 0, "", ""},
    {"-q keeps the count only", "calc records.sdf -q --jsonl /dev/null", 2, "",
     "3 molecules: 2 computed, 1 refused (streitwieser)\n"},
    {"one molecule has no count", "calc --smiles C=C --jsonl /dev/null", 0, "", ""},
    {"two outputs to standard output", "calc --smiles C=C --json - --report -", 64, "",
     "--json - and --report - both write to standard output"},
    {"a table and JSON lines to standard output", "calc list.txt --jsonl - --csv -", 64, "",
     "--jsonl - and --csv - both write"},
    {"an unknown format", "calc - --format xyz", 64, "",
     "bad value 'xyz' for --format (smi, mol, sdf or dat)"},
    {"a --title-field no record has", "calc records.sdf --title-field NOPE --jsonl - -q", 2,
     "\"name\":\"third\"",
     "tavolen: no record has the data item 'NOPE' that --title-field names; the molecules keep "
     "the names of their title lines\n3 molecules"},
    {"a --title-field no record has, --strict", "calc list.smi --title-field NSC --strict --csv -",
     64, "butadiene,list.smi:1", "no record has the data item 'NSC'"},
    {"a --title-field one record has, --strict",
     "calc records.sdf --title-field NOTE --strict --jsonl - -q 2>&1 | grep -c 'no record has'", 1,
     "0\n", ""},
};

// All rows share one folder, which works because each of them writes only to standard output or
// /dev/null. A row that wrote a file could change what a later row reads.
TEST(CalcFormats, CommandLinesHaveTheirOutputsAndStatus) {
  TempDir dir;
  dir.write("records.sdf", kRecords);
  dir.write("allyl.dat", "'Radical alilo'\n3\n3\n0 1 0\n1 0 1\n0 1 0\n0\n");
  // The same line as in list.smi under an extension that does not tell the format, so that only
  // --format can.
  dir.write("list.txt", "C=CC=C butadiene\n");
  dir.write("list.smi", "C=CC=C butadiene\n");
  // The length is given because the bytes hold NULs, at which a string made from the bare literal
  // would stop.
  dir.write("damaged.smi.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff", 12));
  // The -k keeps the uncompressed files, which other rows read under their own names.
  ASSERT_EQ(run_shell(dir, "gzip -k list.smi records.sdf").status, 0);
  // The reference for the row that pipes `--report -` into cmp: the report on standard output has
  // to match the one written to a file byte for byte. It comes from the same program, so it says
  // nothing about whether the report's numbers are right.
  ASSERT_EQ(run_shell(dir, "calc allyl.dat --report allyl.out").status, 0);
  for (const CommandCase& row : kCommands) {
    SCOPED_TRACE(row.name);
    const ShellRun run = run_shell(dir, row.command);
    EXPECT_EQ(run.status, row.status) << run.err;
    // At most 2000 characters are shown on failure, as the JSON lines can be long.
    EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out.substr(0, 2000);
    EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
  }
}

// The summary goes to standard output only when no file output is asked for, or with
// --summary; every output is held to the same rule.
TEST(CalcFormats, TheSummaryGoesToStandardOutputOnlyWithoutFiles) {
  TempDir dir;
  dir.write("list.smi", "C=CC=C butadiene\nc1ccccc1 benzene\n");
  // The flag says whether the summary is expected on standard output. Every kind of file output
  // appears without --summary, and three of them again with it.
  const std::pair<const char*, bool> rows[] = {
      {"calc list.smi", true},
      {"calc list.smi --csv t.csv", false},
      {"calc list.smi --tsv t.tsv", false},
      {"calc list.smi --sdf t.sdf", false},
      {"calc list.smi --jsonl t.jsonl", false},
      {"calc list.smi --svg pictures", false},
      {"calc list.smi --html pages", false},
      {"calc --smiles C=C --json t.json", false},
      {"calc --smiles C=C --report t.out", false},
      {"calc list.smi --svg pictures --summary", true},
      {"calc list.smi --csv t.csv --summary", true},
      {"calc --smiles C=C --json t.json --summary", true},
  };
  for (const auto& [command, summary] : rows) {
    SCOPED_TRACE(command);
    const ShellRun run = run_shell(dir, command);
    EXPECT_EQ(run.status, 0) << run.err;
    // "pi atoms, " stands for the summary, whose full text is not checked here. Without a summary
    // the output must be quite empty, so any other stray text fails too.
    if (summary) {
      EXPECT_NE(run.out.find("pi atoms, "), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(CalcFormats, QuietRunsSayNothingButTheCount) {
  TempDir dir;
  dir.write("records.sdf", kRecords);
  const ShellRun run = run_shell(dir, "calc records.sdf -q --jsonl /dev/null");
  // Compares the whole of standard error, where the table above only looks for a part. The message
  // about the refused second record must be gone, while the count still includes it.
  EXPECT_EQ(run.err, "3 molecules: 2 computed, 1 refused (streitwieser)\n");
}

TEST(CalcFormats, CountsGroupTheirThousands) {
  TempDir dir;
  std::string lines;
  // 1000 ethylenes and one butane, which has no pi system and is refused, give 1,001, 1,000 and 1:
  // counts on both sides of the point where the separator begins.
  for (int i = 0; i < 1000; ++i)
    lines += "C=C\n";
  dir.write("many.smi", lines + "CC butane\n");
  const ShellRun run = run_shell(dir, "calc many.smi -q --csv /dev/null");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "1,001 molecules: 1,000 computed, 1 refused (streitwieser)\n");
}

// Names of the files in a folder, sorted.
std::vector<std::string> files_in(const std::string& folder) {
  // A folder is listed in no fixed order, so the names are sorted to compare with a written list.
  // Folders inside it are not entered.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CalcFormats, LargeMoleculesGetTheirFrontierPicturesUnlessAllAreAsked) {
  TempDir dir;
  // 105 double bonds of 2 atoms each. The 210 electrons fill the orbitals in pairs, 210 / 2 = 105,
  // so the last filled one is 105 and the first empty one 106.
  std::string polyene;  // 210 pi atoms: HOMO 105, LUMO 106
  for (int bond = 0; bond < 105; ++bond)
    polyene += "C=C";
  const ShellRun sized =
      run_shell(dir, "calc --smiles " + polyene + " --svg sized --json out.json");
  EXPECT_EQ(sized.status, 0) << sized.err;
  // The limit in this message is 200 atoms, so the chain of 210 lies just past it. Leaving
  // pictures out is a notice and not a failure: the status stays 0.
  EXPECT_NE(sized.err.find("210 pi atoms, more than 200: only the level diagram and the frontier "
                           "orbitals drawn (--pictures all draws every picture)"),
            std::string::npos)
      << sized.err;
  // The full list, so that one picture too many fails as well as one too few.
  EXPECT_EQ(files_in(dir.file("sized")),
            (std::vector<std::string>{"levels.svg", "orbital-105.svg", "orbital-106.svg"}));
  EXPECT_FALSE(read_bytes(dir.file("out.json")).empty());
  const ShellRun all =
      run_shell(dir, "calc --smiles " + polyene + " --svg all --pictures all --jsonl /dev/null");
  EXPECT_EQ(all.status, 0) << all.err;
  // With every picture asked for there is nothing left out, and so no notice.
  EXPECT_EQ(all.err, "");
  // levels, 210 orbitals, sheet, diagram, Clar structure
  EXPECT_EQ(files_in(dir.file("all")).size(), 214u);
}

TEST(CalcFormats, AFlattenedFullereneGetsNoMolecularDiagram) {
  TempDir dir;
  // The fixture is read from its own folder, and the pictures go into the test's folder.
  const ShellRun run = run_shell(
      dir, std::string("calc '") + TAVOLEN_FIXTURES_DIR + "/c60.mol' --svg c60 --jsonl /dev/null");
  EXPECT_EQ(run.status, 0) << run.err;
  // Only the start of the notice is matched, as the details after it depend on the layout.
  EXPECT_NE(run.err.find("molecular diagram not drawn: its 2D layout has"), std::string::npos)
      << run.err;
  // The diagram alone is left out; the orbital sheet of the same molecule is still drawn.
  EXPECT_FALSE(std::filesystem::exists(dir.file("c60/diagram.svg")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("c60/orbitals.svg")));
  // The opposite case: naphthalene lies flat without trouble, so its diagram is drawn and nothing
  // is said.
  const ShellRun flat = run_shell(dir, "calc --smiles c1ccc2ccccc2c1 --svg flat --jsonl /dev/null");
  EXPECT_EQ(flat.err, "");
  EXPECT_TRUE(std::filesystem::exists(dir.file("flat/diagram.svg")));
}

// The most threads the process has had at once while it ran, read from /proc.
int most_threads(pid_t pid) {
  // The count is sampled, so this is the highest number seen; a thread that starts and ends
  // between two readings can be missed.
  int most = 0;
  for (;;) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The line reads "Threads:" and then the number; substr(8) drops the 8 characters of the
    // label, and stoi skips the blanks.
    while (std::getline(status, line))
      if (line.starts_with("Threads:")) most = std::max(most, std::stoi(line.substr(8)));
    int exit_status = 0;
    // WNOHANG returns at once while the process still runs. When it has ended, this call also
    // reaps it, so the caller must not wait for it again and can count on its output being
    // complete. The exit status is dropped.
    if (::waitpid(pid, &exit_status, WNOHANG) == pid) return most;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(CalcFormats, OneThreadIsOneThreadOpenBlasIncluded) {
  TempDir dir;
  // Polyenes of 80 pi atoms: past 50 the calculation runs on OpenBLAS, which starts a thread
  // a core unless told otherwise.
  std::string lines;
  // Enough molecules to keep the process at work while it is sampled; a very short run could end
  // before its threads were seen.
  for (int i = 0; i < 250; ++i) {
    for (int bond = 0; bond < 40; ++bond)
      lines += "C=C";
    lines += "\n";
  }
  const std::string input = dir.write("polyenes.smi", lines);
  const std::string output = dir.file("out.jsonl");
  // A direct fork and exec instead of run_shell, because the samples need the process ID of the
  // program itself and not that of a shell around it.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child becomes the program under the same process ID. If the exec fails, _exit ends the
  // child at once, without running the rest of the tests or the parent's exit handlers a second
  // time.
  if (pid == 0) {
    ::execl(TAVOLEN_CALC_BINARY, TAVOLEN_CALC_BINARY, "calc", input.c_str(), "-j", "1", "-q",
            "--jsonl", output.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // With -j 1 even the program's main thread is counted, so 1 leaves no room for a helper thread
  // of any library.
  EXPECT_EQ(most_threads(pid), 1);
  // Since the exit status is not looked at, this is what shows that the program really ran: a
  // failed exec would also have had one thread, but no 250 results.
  EXPECT_EQ(json_lines(read_bytes(output)).size(), 250u);
}

}  // namespace
}  // namespace tavolen
