/*
 * Takes run_program from the input file to the report and the final notice. In batch form the
 * names are put in the run beforehand; in interactive form the About box and the dialog come
 * first. A run finishes, stops after telling the user why, or fails because of its files. The
 * cases compare that outcome with the window lines, the boxes and the bytes on disk, since a run
 * that is refused must also leave existing files alone.
 */
#include "app/run_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/file_dialog.h"
#include "support/files.h"
#include "support/recording_platform.h"

namespace tavolen {
namespace {

using testing::read_bytes;
using testing::RecordingPlatform;
using testing::TempDir;

// The values are read in this order: title, atoms, electrons, matrix rows, test flag.
constexpr std::string_view kEthylene = "'Etileno'\n2\n2\n0 1\n1 0\n0\n";

// One run in a folder of its own. The output path and the outcome are kept so that a test can look
// at them after go returns; kFailed stands until then.
struct BatchRun {
  TempDir dir;
  RecordingPlatform platform;
  ClassicRun run;
  std::string output;
  RunOutcome outcome = RunOutcome::kFailed;

  RunOutcome go(std::string_view input, const std::string& previous_report = "") {
    const std::string in = dir.write("in.dat", std::string(input));
    output = dir.file("out.dat");
    // An empty argument means that no report exists beforehand; otherwise the old bytes are there
    // to show whether the run touched them.
    if (!previous_report.empty()) dir.write("out.dat", previous_report);
    run.InputFileName = make_fixed_text(in);
    run.OutputFileName = make_fixed_text(output);
    outcome = run_program(platform, run, {.show_about = false, .choose_files = false});
    return outcome;
  }
  std::vector<std::string> lines() const { return platform.window_lines(); }
};

// Window lines carry a name in its whole 72-byte field. A longer name would wrap the unsigned
// subtraction, so the paths must stay within 72 bytes.
std::string padded(const std::string& name) {
  return name + std::string(72 - name.size(), ' ');
}

TEST(RunDriver, NormalRunShowsNamesThenHomoLumoAndWritesTheReport) {
  BatchRun r;
  EXPECT_EQ(r.go(kEthylene), RunOutcome::kFinished);
  // Two electrons fill orbital 1, so the last line gives 1 as the highest occupied orbital and 2
  // as the lowest empty one.
  const std::vector<std::string> expected = {
      padded(r.dir.file("in.dat")), padded(r.dir.file("out.dat")), "          1           2"};
  EXPECT_EQ(r.lines(), expected);
  EXPECT_TRUE(r.platform.boxes.empty());
  EXPECT_EQ(r.platform.calls.back(), "finished");
  const std::string report = read_bytes(r.output);
  EXPECT_TRUE(report.starts_with("        Etileno"));
  // The two coefficients of ethylene are equal in size, so each square is one half. The report's
  // lines end in CR LF.
  EXPECT_TRUE(report.ends_with("      c^2( 1)=.5000  c^2( 2)=.5000\r\n"));
}

struct StopCase {
  std::string name;
  std::string input;
  std::string caption;
  std::string text_piece;
  int flags = kBoxIconError;
};

TEST(RunDriver, BadInputStopsWithItsBoxAndLeavesTheOldReport) {
  // Input is refused while it is read, at the symmetry check and at the limits. A whole number
  // written as 4.0 is not taken for an integer, and 1 against 1.0000001 already counts as
  // asymmetric. Two atoms give 2 orbitals of 2 electrons each, so 0 electrons leave none occupied
  // and 4 leave none empty.
  const std::vector<StopCase> cases = {
      {"end of file at the matrix", "'x'\n2\n2\n", "Error lectura escritura", "Error lectura -1  ",
       kBoxIconInformation},
      {"4.0 atoms", "'x'\n4.0\n2\n", "Error lectura escritura", "Error lectura **  en el fichero",
       kBoxIconInformation},
      {"asymmetric pair", "'x'\n2\n2\n0 1\n1.0000001 0\n0\n",
       "Error: Matriz H\xFC"
       "ckel",
       " La matriz de H\xFC"
       "ckel no es sim\xE9trica "},
      {"symmetric, no test flag", "'x'\n2\n2\n0 1\n1 0\n", "Error lectura escritura", " -1  ",
       kBoxIconInformation},
      {"too many atoms", "'x'\n51\n2\n", "Error: datos de entrada",
       "(51) supera el m\xE1ximo de 50"},
      {"no electrons", "'x'\n2\n0\n0 1\n1 0\n0\n", "Error: datos de entrada", "ocupado"},
      {"no empty orbital", "'x'\n2\n4\n0 1\n1 0\n0\n", "Error: datos de entrada", "vac\xEDo"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    BatchRun r;
    EXPECT_EQ(r.go(c.input, "old report\r\n"), RunOutcome::kStopped);
    ASSERT_EQ(r.platform.boxes.size(), 1u);
    EXPECT_EQ(r.platform.boxes[0].caption, c.caption);
    EXPECT_EQ(r.platform.boxes[0].flags, c.flags);
    EXPECT_NE(r.platform.boxes[0].text.find(c.text_piece), std::string::npos)
        << r.platform.boxes[0].text;
    EXPECT_EQ(r.platform.calls.back(), "stopped");
    EXPECT_EQ(read_bytes(r.output), "old report\r\n");
  }
}

TEST(RunDriver, ReadErrorBoxNamesTheWholePaddedFile) {
  BatchRun r;
  r.go("'x'\n2\n2\n");
  EXPECT_EQ(r.platform.boxes[0].text,
            "Error lectura -1  en el fichero " + padded(r.dir.file("in.dat")) + " ");
  EXPECT_EQ(r.platform.boxes[0].flags, 64);
  // The place follows the box, named by the file as it was opened.
  const std::vector<std::string> last(r.platform.calls.end() - 3, r.platform.calls.end());
  EXPECT_EQ(last, (std::vector<std::string>{"box: Error lectura escritura",
                                            "read error at: " + r.dir.file("in.dat") +
                                                ":4:1: expected a real for HuckelMatrix(1,1), "
                                                "found the end of the file",
                                            "stopped"}));
}

TEST(RunDriver, NoAtomsEndsWithTheTerminalMessage) {
  BatchRun r;
  // With 0 atoms there are no matrix values to read, and the last 0 is the test flag.
  EXPECT_EQ(r.go("'x'\n0\n2\n\n0\n"), RunOutcome::kStopped);
  const auto lines = r.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "*** TERMINAL ERROR 1 from DEVCSF.  The argument N = 0.  The order of the");
  EXPECT_EQ(lines[4], "***          matrix must be at least 1.");
  EXPECT_TRUE(r.platform.boxes.empty());
  EXPECT_EQ(read_bytes(r.output), "");
}

TEST(RunDriver, TestFlagShowsTheBoxThenTheTestReport) {
  BatchRun r;
  EXPECT_EQ(r.go("'Etileno'\n2\n2\n0 1\n1 0\n1\n"), RunOutcome::kFinished);
  ASSERT_EQ(r.platform.boxes.size(), 1u);
  EXPECT_EQ(r.platform.boxes[0].caption, "Eigenvector Test");
  EXPECT_TRUE(r.platform.boxes[0].text.starts_with(
      " TEST autovalores y autovectores ' Test =  1  EVSCF Performance index = "));
  const auto lines = r.lines();
  EXPECT_EQ(lines[3], "Eigenvector Test");
  EXPECT_EQ(lines.back(), "          1           2");
  // The box comes before the first line of the test report.
  const auto box =
      std::find(r.platform.calls.begin(), r.platform.calls.end(), "box: Eigenvector Test");
  const auto report =
      std::find(r.platform.calls.begin(), r.platform.calls.end(), "record:  Eigenvector Test");
  // A missing box would leave its iterator at the end, which is never less than the other one, so
  // the check fails then too.
  EXPECT_LT(box, report);
}

TEST(RunDriver, AnyOtherTestFlagShowsNoTest) {
  for (const std::string flag : {"0", "2", "-1"}) {
    SCOPED_TRACE(flag);
    BatchRun r;
    EXPECT_EQ(r.go("'Etileno'\n2\n2\n0 1\n1 0\n" + flag + "\n"), RunOutcome::kFinished);
    EXPECT_TRUE(r.platform.boxes.empty());
    EXPECT_EQ(r.lines().size(), 3u);
  }
}

TEST(RunDriver, ZeroMatrixTriggersTheTestThroughThePerformanceIndex) {
  BatchRun r;
  EXPECT_EQ(r.go("'cero'\n2\n2\n0 0\n0 0\n0\n"), RunOutcome::kStopped);
  const auto lines = r.lines();
  EXPECT_EQ(lines[3], "*** WARNING  ERROR 3 from DEPISF.  The argument matrix A is zero.");
  ASSERT_FALSE(r.platform.boxes.empty());
  EXPECT_EQ(r.platform.boxes[0].caption, "Eigenvector Test");
  // This is the largest double, about 1.7977 times 10 to the power 308, in Fortran form: the
  // fraction starts at .17977, which raises the exponent to 309, and the three exponent digits
  // leave no room for the letter E.
  EXPECT_NE(r.platform.boxes[0].text.find(".17977+309"), std::string::npos);
  // Both orbitals share one level holding all the electrons: no empty orbital is left.
  EXPECT_EQ(r.platform.boxes.back().caption, "Error: datos de entrada");
}

TEST(RunDriver, MissingInputFailsAndOutputSameAsInputIsRefused) {
  BatchRun r;
  r.run.InputFileName = make_fixed_text(r.dir.file("absent.dat"));
  r.run.OutputFileName = make_fixed_text(r.dir.file("out.dat"));
  EXPECT_EQ(run_program(r.platform, r.run, {false, false}), RunOutcome::kFailed);
  EXPECT_NE(r.platform.failure.find("absent.dat"), std::string::npos);

  BatchRun same;
  const std::string in = same.dir.write("in.dat", std::string(kEthylene));
  same.run.InputFileName = make_fixed_text(in);
  same.run.OutputFileName = make_fixed_text(in);
  EXPECT_EQ(run_program(same.platform, same.run, {false, false}), RunOutcome::kFailed);
  // The bytes are compared because opening the report for writing before the refusal would have
  // emptied the input.
  EXPECT_EQ(read_bytes(in), kEthylene);
}

TEST(RunDriver, InteractiveRunOpensWithAboutThenTheDialog) {
  TempDir dir;
  dir.write("mol.dat", std::string(kEthylene));
  RecordingPlatform platform;
  platform.dialog_script = [&](Dialog& dialog) {
    dialog.set_text(kInputEdit, "  " + dir.file("mol.dat"));
    dialog.set_text(kOutputEdit, dir.file("mol.out"));
    return kButtonCancel;  // keeps the names like OK
  };
  ClassicRun run;
  // Empty options leave both the About box and the dialog switched on.
  EXPECT_EQ(run_program(platform, run, {}), RunOutcome::kFinished);
  EXPECT_EQ(platform.calls[0], "box: About");
  EXPECT_EQ(platform.calls[2], "dialog");
  // The two blanks typed before the name are gone by the time the run shows it.
  EXPECT_EQ(platform.window_lines()[0], padded(dir.file("mol.dat")));
  EXPECT_FALSE(read_bytes(dir.file("mol.out")).empty());
}

}  // namespace
}  // namespace tavolen
