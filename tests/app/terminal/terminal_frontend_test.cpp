/*
 * Runs the terminal platform on string streams: a script supplies the lines a user would type, and
 * the transcript holds what was shown. The early tests exercise single operations: boxes, window
 * records, the dialog, names for blank units, the end prompt and the editor. The sessions at the
 * end send complete runs through run_program and compare the titles drawn, pieces of the
 * transcript and the files left in the folder. Boxes and dialogs draw on the same script, so its
 * lines must follow the order of the questions, and running out of them is itself a tested case.
 */
#include "app/terminal/terminal_frontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/file_dialog.h"
#include "app/resources.h"
#include "app/run_driver.h"
#include "support/environment.h"
#include "support/files.h"

namespace tavolen {
namespace {

using testing::CurrentFolder;
using testing::Environment;
using testing::read_bytes;
using testing::TempDir;

constexpr std::string_view kEthylene = "'Etileno'\n2\n2\n0 1\n1 0\n0\n";
constexpr std::string_view kForm = "Ficheros entrada/salida";
constexpr std::string_view kAttention = "Atenci\xC3\xB3n";  // as the terminal shows it

// A terminal fed from a script, its transcript kept.
struct Terminal {
  // The streams are declared before the platform because members are built in that order and the
  // platform is handed both at construction.
  std::istringstream in;
  std::ostringstream out;
  TerminalPlatform platform;
  explicit Terminal(const std::string& script, std::vector<std::string> arguments = {})
      : in(script), platform(in, out, std::move(arguments), true) {}
  std::string transcript() const { return out.str(); }
};

bool contains(const std::string& text, std::string_view piece) {
  return text.find(piece) != std::string::npos;
}

// The titles of the boxes, prompts and forms drawn, in order ("== title ==" lines).
std::vector<std::string> titles(const std::string& transcript) {
  std::vector<std::string> found;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    // The search starts after the opening marks. For "== About ==" the closing mark is found at 8,
    // so the title is the 5 characters from 3.
    const std::size_t end = line.find(" ==", 3);
    if (line.starts_with("== ") && end != std::string::npos)
      found.push_back(line.substr(3, end - 3));
  }
  return found;
}

// --- Message boxes ---

struct AnswerCase {
  int flags;
  std::string script;
  int expected;
  bool asks_again;
};

TEST(TerminalBox, AnswersByKeyWordEnterEscapeAndEndOfInput) {
  const int ok = kBoxIconInformation;
  const int ync = kBoxIconInformation | kBoxYesNoCancel;
  const int end = kEndPromptFlags;
  // Answers are trimmed and matched without regard to case, as a letter, a word or Spanish si with
  // or without its accent. Enter takes the default button: OK, Yes, or No for the end prompt.
  // Escape means Cancel where there is such a button and OK on a box with OK alone, but the end
  // prompt has neither and asks again. A script that runs out after a wrong answer still gives a
  // result: "maybe" followed by the end is Cancel.
  const std::vector<AnswerCase> cases = {
      {ok, "\n", kButtonOk, false},          {ok, "OK\n", kButtonOk, false},
      {ok, "\x1b\n", kButtonOk, false},      {ok, "", kButtonOk, false},
      {ok, "y\n\n", kButtonOk, true},        {ync, "\n", kButtonYes, false},
      {ync, " Si \n", kButtonYes, false},    {ync, "s\xC3\xAD\n", kButtonYes, false},
      {ync, "n\n", kButtonNo, false},        {ync, "cancel\n", kButtonCancel, false},
      {ync, "\x1b\n", kButtonCancel, false}, {ync, "", kButtonCancel, false},
      {ync, "maybe\n", kButtonCancel, true}, {ync, "o\nyes\n", kButtonYes, true},
      {end, "\n", kButtonNo, false},         {end, "y\n", kButtonYes, false},
      {end, "\x1b\nno\n", kButtonNo, true},  {end, "c\n", kButtonNo, true},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.flags);
    SCOPED_TRACE(c.script);
    Terminal terminal(c.script);
    EXPECT_EQ(terminal.platform.message_box("text", "caption", c.flags), c.expected);
    EXPECT_EQ(contains(terminal.transcript(), "Please answer"), c.asks_again);
  }
}

struct DrawCase {
  int flags;
  std::string header;
  std::string buttons;
};

TEST(TerminalBox, ShowsCaptionIconLinesAndButtons) {
  // Angle brackets mark the button that Enter chooses, square brackets the others.
  const std::vector<DrawCase> cases = {
      {kBoxIconError, "== Atenci\xC3\xB3n ==  (error)", "  <OK>"},
      {kBoxIconInformation | kBoxYesNoCancel, "== Atenci\xC3\xB3n ==  (information)",
       "  <Yes> [No] [Cancel]"},
      {kEndPromptFlags, "== Atenci\xC3\xB3n ==  (warning)", "  [Yes] <No>"},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.flags);
    Terminal terminal("\n");
    // Each \r starts a new line, so two in a row leave an empty one, and a blank that opens a line
    // is kept after the bar. Caption and text arrive in Windows-1252 and must be shown in UTF-8.
    terminal.platform.message_box(" El fichero  no existe \r\r m\xE9todo", "Atenci\xF3n", c.flags);
    EXPECT_TRUE(contains(terminal.transcript(), "\n" + c.header +
                                                    "\n"
                                                    "  |  El fichero  no existe \n"
                                                    "  | \n"
                                                    "  |  m\xC3\xA9todo\n" +
                                                    c.buttons + "\n"))
        << terminal.transcript();
  }
}

TEST(TerminalWindow, ShowsRecordsWithoutCarriageControlInUtf8) {
  Terminal terminal("");
  // The first character of a record is carriage control and is not shown, so the first record
  // begins with its H, and "1" shows an empty line just as the empty record does. The lone byte
  // \xFC is converted from Windows-1252, while the two bytes \xC3\xA9 already form a UTF-8 letter
  // and stay as they are.
  for (std::string_view record : {" H\xFC"
                                  "ckel",
                                  "", "1", " caf\xC3\xA9.dat"})
    terminal.platform.write_record(record);
  EXPECT_EQ(terminal.transcript(),
            "H\xC3\xBC"
            "ckel\n\n\ncaf\xC3\xA9.dat\n");
}

// Names typed or read hold bytes a terminal would obey; on a terminal they show as escapes, in a
// transcript written to a file they stay as they are.
TEST(TerminalWindow, ShowsControlCharactersVisiblyOnlyOnATerminal) {
  for (const bool on_terminal : {true, false}) {
    SCOPED_TRACE(on_terminal);
    std::istringstream in("\n");
    std::ostringstream out;
    {
      // The inner block ends the platform's life before its transcript is examined.
      TerminalPlatform platform(in, out, {}, true, on_terminal);
      platform.write_record(" in\x1b[2J.dat");
      platform.message_box("El fichero x\x1b]0;t\x07 no existe ", "Atenci\xF3n", kBoxIconError);
    }
    // The escape byte has the short form \e, the bell byte the hexadecimal form \x07.
    const std::string escaped = "in\\e[2J.dat\n";
    EXPECT_EQ(contains(out.str(), escaped), on_terminal) << out.str();
    EXPECT_EQ(contains(out.str(), "  | El fichero x\\e]0;t\\x07 no existe \n"), on_terminal);
    EXPECT_EQ(contains(out.str(), "\x1b"), !on_terminal);
  }
}

// --- The dialog ---

struct FormCase {
  std::string name;
  std::string script;
  int closed_by;
  std::string input;  // as the dialog then holds it
  std::string output;
  bool locked;
  std::string shown;  // a piece of the transcript
};

// Sets up the dialog by hand, as no FILEDIALOG call is involved. The blanks after INPUT.DAT check
// that the field's text comes back without them. No text limit is set, so a test that needs one
// adds it.
Dialog file_dialog() {
  Dialog dialog(*load_resource_template(kFileDialogId));
  dialog.set_text(kLockButton, kLockCaption);
  dialog.on_click(kLockButton, FILETOGGLE);
  dialog.set_text(kInputEdit, "INPUT.DAT      ");
  dialog.set_text(kOutputEdit, "OUTPUT.DAT");
  return dialog;
}

TEST(TerminalDialog, EditsLocksAndClosesKeepingTheNames) {
  // An edit is a key or control id, one separating blank and the new text; further blanks belong
  // to the name, so three blanks before "x y" leave two. Cancel, Escape and the end of input keep
  // edits already made. The refused name has 70 letters n and two accented ones: 72 characters,
  // but 74 bytes. A locked form still closes with OK.
  const std::vector<FormCase> cases = {
      {"Enter", "\n", kButtonOk, "INPUT.DAT", "OUTPUT.DAT", false, "    <OK> [Cancel]\n"},
      {"ok", "ok\n", kButtonOk, "INPUT.DAT", "OUTPUT.DAT", false, "Input:  [INPUT.DAT]\n"},
      {"cancel", "i a\ncancel\n", kButtonCancel, "a", "OUTPUT.DAT", false, "Input:  [a]"},
      {"c", "c\n", kButtonCancel, "INPUT.DAT", "OUTPUT.DAT", false, "  --- [F]ile ---\n"},
      {"Escape", "o b\n\x1b\n", kButtonCancel, "INPUT.DAT", "b", false, "Output: [b]"},
      {"end of input", "o b", kButtonCancel, "INPUT.DAT", "b", false, "(end of input: Cancel)"},
      {"leading blanks kept", "i   x y \n\n", kButtonOk, "  x y", "OUTPUT.DAT", false,
       "Input:  [  x y]"},
      {"id as key", "1003 z\n\n", kButtonOk, "INPUT.DAT", "z", false, "o NAME = Output"},
      {"key alone", "i\n\n", kButtonOk, "INPUT.DAT", "OUTPUT.DAT", false, "Type i, a blank"},
      {"unknown", "zap\n\n", kButtonOk, "INPUT.DAT", "OUTPUT.DAT", false, "Unknown command"},
      {"locked refuses edits", "l\ni x\n\n", kButtonOk, "INPUT.DAT", "OUTPUT.DAT", true,
       "The field Input is disabled"},
      {"locked shows", "1000\n\n", kButtonOk, "INPUT.DAT", "OUTPUT.DAT", true,
       "    [Enable]\n  --- [F]ile ---  (disabled)\n    Input:  [INPUT.DAT]  (disabled)\n"},
      {"pressed twice", "l\n1000\ni x\n\n", kButtonOk, "x", "OUTPUT.DAT", false, "l = Enable"},
      {"name of 72 bytes", "o " + std::string(72, 'n') + "\n\n", kButtonOk, "INPUT.DAT",
       std::string(72, 'n'), false, "Output: [" + std::string(72, 'n') + "]"},
      {"longer name refused", "o " + std::string(70, 'n') + "\xC3\xA9\xC3\xA9\n\n", kButtonOk,
       "INPUT.DAT", "OUTPUT.DAT", false,
       "The text for Output is longer than 72 bytes; the field keeps its text.\n"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(c.script);
    Dialog dialog = file_dialog();
    dialog.set_text_limit(kOutputEdit, kNameLength);
    EXPECT_EQ(terminal.platform.run_dialog(dialog), c.closed_by);
    EXPECT_EQ(dialog.text(kInputEdit), c.input);
    EXPECT_EQ(dialog.text(kOutputEdit), c.output);
    for (int id : {kFileGroup, kInputLabel, kInputEdit, kOutputLabel, kOutputEdit})
      EXPECT_EQ(dialog.enabled(id), !c.locked) << id;
    EXPECT_EQ(dialog.text(kLockButton), c.locked ? kUnlockCaption : kLockCaption);
    EXPECT_TRUE(contains(terminal.transcript(), c.shown)) << terminal.transcript();
  }
}

TEST(TerminalDialog, ShownAgainAfterTheInputEndedStopsTheRun) {
  Terminal terminal("");
  Dialog first = file_dialog();
  EXPECT_EQ(terminal.platform.run_dialog(first), kButtonCancel);
  Dialog second = file_dialog();
  // Cancel at the end of input could otherwise repeat without end, because equal names or a
  // missing input bring the dialog back and no further line can change them.
  EXPECT_THROW(terminal.platform.run_dialog(second), RunStop);
}

// --- Files opened under a blank name ---

struct BlankNameCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string script;
  std::vector<std::optional<std::string>> names;  // for units 10, 11, 12 in turn
  std::size_t refusals;                           // "File Open Error" boxes shown
};

TEST(TerminalBlankName, UsesArgumentsThenAsksUntilANameOrTheEnd) {
  using Names = std::vector<std::optional<std::string>>;
  // A name comes from the arguments until they run out, then from a prompt, whose answer is
  // trimmed on both sides. An empty line, Escape or the end of input opens the refusal box: No
  // asks for the name again, while Yes or the end of input there gives no name. In the second case
  // Enter, n and x.dat therefore make one refusal before the name.
  const std::vector<BlankNameCase> cases = {
      {"arguments in order", {"a.dat", "b.dat"}, "  c.dat \n", Names{"a.dat", "b.dat", "c.dat"}, 0},
      {"No asks again", {}, "\nn\nx.dat\n", Names{"x.dat"}, 1},
      {"Escape, then Yes", {}, "\x1b\ny\n", Names{std::nullopt}, 1},
      {"end of input", {"a.dat"}, "", Names{"a.dat", std::nullopt}, 1},
  };
  for (const BlankNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(c.script, c.arguments);
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(terminal.platform.name_for_blank_unit(10 + static_cast<int>(i)), c.names[i]);
    const std::string shown = terminal.transcript();
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(titles(shown), "File Open Error")),
              c.refusals)
        << shown;
    if (c.refusals > 0) {
      // Matches units 10, 11 and 12, as only the first digit is compared.
      EXPECT_TRUE(contains(shown, "== Open: Select File for Unit 1"));
      EXPECT_TRUE(contains(shown, "  | A File Must be Selected\n  | \n  | Terminate Program?\n"));
    }
  }
}

// --- The end of the run ---

struct EndCase {
  std::string name;
  std::string script;
  std::string expected;  // the transcript from the status line on; the first box is skipped
};

TEST(TerminalEnd, StatusThenTheEndPromptAndNoKeepsTheTranscript) {
  // Ends without a line break because the answer follows on the same line. The platform itself
  // writes the answers into the transcript, as a string stream has no echo of its own.
  const std::string prompt_0 =
      "== TAVOLEN ==  (warning)\n"
      "  | Program Terminated with exit code 0\n"
      "  | Exit Window?\n"
      "  [Yes] <No>\n"
      "Answer (y = Yes, n = No; Enter = No): ";
  // No waits for one more Enter before closing, so the text stays on view. The end of input counts
  // as Yes here although Enter means No, and that further Enter could not arrive any more.
  const std::vector<EndCase> cases = {
      {"finished, Yes", "y\n", "Finished\n\n" + prompt_0 + "y\n"},
      {"stopped, No", "\n\n",
       "Stop - Program terminated.\n\n" + prompt_0 + "\nPress Enter to close. \n"},
      {"stopped, end of input", "",
       "Stop - Program terminated.\n\n" + prompt_0 + "\n(end of input: Yes)\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(c.script);
    c.name.starts_with("finished") ? terminal.platform.finished() : terminal.platform.stopped();
    EXPECT_EQ(terminal.transcript(), c.expected);
    // A line left unread would mean that a question was skipped.
    EXPECT_TRUE(terminal.in.eof() || terminal.in.peek() == EOF);  // every answer was read
  }
}

TEST(TerminalEnd, FailureShowsTheRunTimeErrorThenExitCodeOne) {
  // The first line closes the run-time error box, the second answers the end prompt.
  Terminal terminal("\ny\n");
  terminal.platform.failed("cannot read input file 'x': No such file or directory");
  EXPECT_EQ(titles(terminal.transcript()), (std::vector<std::string>{"run-time error", "TAVOLEN"}));
  EXPECT_TRUE(contains(terminal.transcript(), "  | cannot read input file 'x': No such file"));
  EXPECT_TRUE(contains(terminal.transcript(), "  | Program Terminated with exit code 1\n"));
}

// --- The editor ---

// An editor that records its arguments, one a line after their count, and creates its last
// argument as an input file.
std::string write_recording_editor(const TempDir& dir, const std::string& name) {
  // The argument count comes first, so that one name split into several arguments cannot pass for
  // a whole one. The loop over the arguments leaves the last in a variable, and printf fills the
  // file of that name with a valid ethylene input, which lets a session go on after the editor.
  const std::string path =
      dir.write(name,
                "#!/bin/sh\n"
                "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" +
                    dir.file(name + ".args") +
                    "\"\n"
                    "for a in \"$@\"; do last=$a; done\n"
                    "printf \"'Etileno'\\n2\\n2\\n0 1\\n1 0\\n0\\n\" > \"$last\"\n");
  // Without the execute permission the script could not be started as a program.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

struct EditorCase {
  std::string name;
  std::string file;
  std::vector<std::string> arguments;  // as the editor receives them
};

TEST(TerminalEditor, FileNameReachesTheEditorAsOneArgumentAndRunsNothingElse) {
  // Blanks, quotes, separators and substitutions must arrive unchanged in one argument; a shell
  // reading the name would have run touch and created pwned. A name that starts with a dash gets
  // ./ before it, so that the editor takes it for a file and not for options.
  const std::vector<EditorCase> cases = {
      {"blanks", "my input.dat", {"my input.dat"}},
      {"quotes", "it's \"x\".dat", {"it's \"x\".dat"}},
      {"command separators",
       "a;touch pwned&&touch pwned|x.dat",
       {"a;touch pwned&&touch pwned|x.dat"}},
      {"substitutions",
       "$(touch pwned)`touch pwned`$HOME.dat",
       {"$(touch pwned)`touch pwned`$HOME.dat"}},
      {"leading dash", "-rf.dat", {"./-rf.dat"}},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The names are relative, so both the edited file and a stray pwned would appear in this
    // folder, where the checks look.
    CurrentFolder here(dir.path());
    // VISUAL takes precedence and has to be unset for EDITOR to be used.
    const Environment visual("VISUAL", std::nullopt);
    const Environment editor("EDITOR", write_recording_editor(dir, "edit.sh"));
    Terminal terminal("");
    terminal.platform.run_command({"EDIT", c.file});
    std::string expected = std::to_string(c.arguments.size()) + "\n";
    for (const std::string& argument : c.arguments)
      expected += argument + "\n";
    EXPECT_EQ(read_bytes(dir.file("edit.sh.args")), expected);
    EXPECT_TRUE(std::filesystem::exists(dir.file(c.file)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
  }
}

TEST(TerminalEditor, VisualComesBeforeEditorAndSettingsSplitAtBlanks) {
  TempDir dir;
  CurrentFolder here(dir.path());
  const std::string visual = write_recording_editor(dir, "visual.sh");
  const std::string editor = write_recording_editor(dir, "editor.sh");
  {
    // Two blanks in a row separate words just as the one tab does, so the editor gets 3 arguments:
    // -w, --new and the file name.
    const Environment set_visual("VISUAL", visual + "  -w\t--new");
    const Environment set_editor("EDITOR", editor);
    Terminal("").platform.run_command({"EDIT", "a.dat"});
  }
  EXPECT_EQ(read_bytes(dir.file("visual.sh.args")), "3\n-w\n--new\na.dat\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("editor.sh.args")));
  {
    // An empty VISUAL counts as not set, and EDITOR is used.
    const Environment set_visual("VISUAL", "");
    const Environment set_editor("EDITOR", editor);
    Terminal("").platform.run_command({"EDIT", "b.dat"});
  }
  EXPECT_EQ(read_bytes(dir.file("editor.sh.args")), "1\nb.dat\n");
}

// An editor that cannot be started is named with the reason; the run goes on as after any
// editor, and the missing file brings the dialog back.
TEST(TerminalEditor, OneThatCannotStartSaysWhichAndWhy) {
  const Environment set_visual("VISUAL", "/nonexistent/editor");
  Terminal terminal("");
  // The call returns normally; only the line in the transcript tells that nothing was edited.
  terminal.platform.run_command({"EDIT", "a.dat"});
  EXPECT_EQ(terminal.transcript(),
            "tavolen: cannot start '/nonexistent/editor': No such file or directory\n");
}

// --- Whole sessions ---

struct SessionCase {
  std::string name;
  std::map<std::string, std::string> files;  // in the working folder before the run
  std::string script;
  RunOutcome outcome;
  std::vector<std::string> titles;
  std::vector<std::string> shown;  // pieces of the transcript, in this order
  std::vector<std::string> not_shown;
  std::vector<std::string> created;  // files that must exist afterwards
  std::vector<std::string> absent;   // files that must not
  // This field and the next have defaults, so that rows which need neither can end before them.
  std::vector<std::string> arguments = {};
  bool template_missing = false;
};

const std::string kAbout = "About";
const std::string kDialog(kForm);
const std::string kAtt(kAttention);
const std::string kEnd = "TAVOLEN";

// Ends in a line break, so a match also proves that nothing follows the 72-byte field on its line.
std::string padded(const std::string& name) {
  return name + std::string(72 - name.size(), ' ') + "\n";
}

// A full script opens with the Enter that closes the About box, goes on with the dialog and the
// boxes it leads to, and ends with the answer to the end prompt. The form is drawn again after a
// command that does not close it, so its title is listed once for a showing and once more for an
// edit or a press of the lock button.
std::vector<SessionCase> session_cases() {
  const std::string ethylene(kEthylene);
  const std::string stop(kStopLine);
  // Identical names give four form titles: the first showing, the edit to INPUT.DAT, the showing
  // that follows Enter, and the edit to OUT.DAT. Where the input runs out decides the outcome:
  // after the edit to mol.dat the dialog takes it as Cancel, keeps the name and the run finishes;
  // with an empty script the About box has already met the end, so the dialog cannot be answered
  // and the run stops, although INPUT.DAT exists.
  return {
      {"defaults accepted",
       {{"INPUT.DAT", ethylene}},
       "\n\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kEnd},
       {padded("INPUT.DAT"), padded("OUTPUT.DAT"), "          1           2\n", "Finished\n"},
       {kAtt},
       {"OUTPUT.DAT"},
       {}},
      {"identical names",
       {{"INPUT.DAT", ethylene}},
       "\no INPUT.DAT\n\no OUT.DAT\n\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kDialog, kDialog, kDialog, kEnd},
       // closed with Enter and shown again at once
       {"Output: [INPUT.DAT]", "> \n\n== " + kDialog, padded("OUT.DAT")},
       {},
       {"OUT.DAT"},
       {"OUTPUT.DAT"}},
      {"names differing in case",
       {{"INPUT.DAT", ethylene}},
       "\no input.dat\n\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kDialog, kEnd},
       {padded("input.dat")},
       {},
       {"input.dat"},
       {}},
      // The dialog lets them pass; the run then refuses to write the report over the input.
      {"names differing in leading blanks",
       {{"INPUT.DAT", ethylene}},
       "\no  INPUT.DAT\n\n\ny\n",
       RunOutcome::kFailed,
       {kAbout, kDialog, kDialog, "run-time error", kEnd},
       {"exit code 1"},
       {kAtt},
       {},
       {"OUTPUT.DAT"}},
      {"asymmetric matrix",
       {{"INPUT.DAT", "'x'\n2\n2\n0 1\n2 0\n0\n"}},
       "\n\n\ny\n",
       RunOutcome::kStopped,
       {kAbout, kDialog,
        "Error: Matriz H\xC3\xBC"
        "ckel",
        kEnd},
       {"== Error: Matriz H\xC3\xBC"
        "ckel ==  (error)\n",
        stop + "\n"},
       {},
       {},
       {}},
      {"a typed name shown whole up to the field's limit",
       {{"INPUT.DAT", ethylene}},
       "\no " + std::string(kNameLength, 'n') + "\nc\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kDialog, kEnd},
       {"Output: [" + std::string(kNameLength, 'n') + "]\n"},
       {},
       {std::string(kNameLength, 'n')},
       {}},
      {"missing input, No",
       {},
       "\n\n\nn\ny\n",
       RunOutcome::kStopped,
       {kAbout, kDialog, kAtt, kAtt, kEnd},
       {"  | El fichero INPUT.DAT no existe \n  <OK>",
        "  | \xC2\xBF"
        "Desea editar el fichero  INPUT.DAT ahora? \n  <Yes> [No] [Cancel]",
        stop + "\n", "exit code 0"},
       {padded("INPUT.DAT")},
       {},
       {"OUTPUT.DAT", "INPUT.DAT"}},
      {"missing input, Cancel",
       {{"mol.dat", ethylene}},
       "\n\n\nc\ni mol.dat\n\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kAtt, kAtt, kDialog, kDialog, kEnd},
       {padded("mol.dat"), "Finished"},
       {},
       {"OUTPUT.DAT"},
       {}},
      {"missing input, Yes and the editor creates it",
       {},
       "\n\n\ny\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kAtt, kAtt, kEnd},
       {padded("INPUT.DAT"), "Finished"},
       {},
       {"INPUT.DAT", "OUTPUT.DAT"},
       {}},
      {"name with shell metacharacters, typed with leading blanks",
       {},
       "\ni   a b;$(touch pwned)`touch pwned`.dat\n\n\ny\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kDialog, kAtt, kAtt, kEnd},
       {"El fichero a b;$(touch pwned)`touch pwned`.dat no existe",
        padded("a b;$(touch pwned)`touch pwned`.dat")},
       {},
       {"a b;$(touch pwned)`touch pwned`.dat"},
       {"pwned"}},
      {"lock pressed twice, then closed while locked",
       {{"mol.dat", ethylene}},
       "\ni mol.dat\nl\nl\nl\ni other.dat\n\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kDialog, kDialog, kDialog, kDialog, kDialog, kEnd},
       {"    [Enable]", "    [Disable]", "    [Enable]", "The field Input is disabled",
        padded("mol.dat")},
       {},
       {"OUTPUT.DAT"},
       {}},
      {"read error",
       {{"INPUT.DAT", "'x'\n4.0\n2\n"}},
       "\n\n\ny\n",
       RunOutcome::kStopped,
       {kAbout, kDialog, "Error lectura escritura", kEnd},
       {"  | Error lectura **  en el fichero " + padded("INPUT.DAT").substr(0, 72) + " \n",
        stop + "\n", "exit code 0"},
       {},
       {},
       {}},
      {"test flag 1",
       {{"INPUT.DAT", "'Etileno'\n2\n2\n0 1\n1 0\n1\n"}},
       "\n\n\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, "Eigenvector Test", kEnd},
       {"  |  TEST autovalores y autovectores ' Test =  1  EVSCF Performance index = ",
        "\nEigenvector Test\n", "          1           2\n"},
       {},
       {},
       {}},
      {"end of input in the dialog",
       {{"mol.dat", ethylene}},
       "\ni mol.dat",
       RunOutcome::kFinished,
       {kAbout, kDialog, kDialog, kEnd},
       {"(end of input: Cancel)", padded("mol.dat"), "Finished", "(end of input: Yes)"},
       {},
       {"OUTPUT.DAT"},
       {}},
      {"end of input in the dialog, input missing",
       {},
       "\ni x.dat\n",
       RunOutcome::kStopped,
       {kAbout, kDialog, kDialog, kAtt, kAtt, kDialog, kEnd},
       {"(end of input: Cancel)", "(end of input: OK)", "(end of input: Cancel)",
        "(end of input: the dialog cannot be answered)", stop, "exit code 0"},
       {},
       {},
       {"x.dat", "OUTPUT.DAT"}},
      {"end of input in the dialog, names identical",
       {{"INPUT.DAT", ethylene}},
       "\no INPUT.DAT\n",
       RunOutcome::kStopped,
       {kAbout, kDialog, kDialog, kDialog, kEnd},
       {"(end of input: the dialog cannot be answered)", stop},
       {kAtt},
       {},
       {}},
      {"no input at all",
       {{"INPUT.DAT", ethylene}},
       "",
       RunOutcome::kStopped,
       {kAbout, kDialog, kEnd},
       {stop},
       {},
       {},
       {"OUTPUT.DAT"}},
      {"blank output name from the arguments",
       {{"INPUT.DAT", ethylene}},
       "\no \n\ny\n",
       RunOutcome::kFinished,
       {kAbout, kDialog, kDialog, kEnd},
       {"Finished"},
       {},
       {"named.out"},
       {"OUTPUT.DAT"},
       {"named.out"}},
      {"blank output name, chooser cancelled",
       {{"INPUT.DAT", ethylene}},
       "\no \n\n\ny\n\ny\n",
       RunOutcome::kFailed,
       {kAbout, kDialog, kDialog, "Open: Select File for Unit 11", "File Open Error",
        "run-time error", kEnd},
       {"exit code 1"},
       {},
       {},
       {"OUTPUT.DAT"}},
      {"template missing",
       {{"INPUT.DAT", ethylene}},
       "\ny\n",
       RunOutcome::kFinished,
       {kAbout, kEnd},
       {"error: resource not found\n", padded("INPUT.DAT"), "Finished"},
       {},
       {"OUTPUT.DAT"},
       {},
       {},
       true},
  };
}

// Answers typed on another system's terminal, or kept in a file written there, end in CR LF.
std::string with_crlf(const std::string& script) {
  std::string converted;
  for (const char c : script) {
    if (c == '\n') converted.push_back('\r');
    converted.push_back(c);
  }
  return converted;
}

TEST(TerminalSession, WholeRunsAsTheUserSeesThem) {
  for (const SessionCase& c : session_cases()) {
    // The same expectations hold for both forms, so the carriage return must not reach a name or
    // an answer.
    for (const bool crlf : {false, true}) {
      SCOPED_TRACE(c.name + (crlf ? ", answers in CR LF" : ""));
      TempDir dir;
      for (const auto& [name, bytes] : c.files)
        dir.write(name, bytes);
      // An empty folder given as TAVOLEN_RESOURCES hides the dialog template; the other sessions
      // run without that setting.
      const TempDir empty_resources;
      const Environment resources(
          "TAVOLEN_RESOURCES",
          c.template_missing ? std::optional(empty_resources.path().string()) : std::nullopt);
      const Environment visual("VISUAL", std::nullopt);
      const Environment editor("EDITOR", write_recording_editor(dir, "edit.sh"));
      // Sessions use relative names such as INPUT.DAT, so the run must start inside the folder
      // that holds them.
      CurrentFolder here(dir.path());
      Terminal terminal(crlf ? with_crlf(c.script) : c.script, c.arguments);
      ClassicRun run;
      EXPECT_EQ(run_program(terminal.platform, run, {}), c.outcome);

      const std::string shown = terminal.transcript();
      EXPECT_EQ(titles(shown), c.titles) << shown;
      std::size_t from = 0;
      for (const std::string& piece : c.shown) {
        const std::size_t at = shown.find(piece, from);
        EXPECT_NE(at, std::string::npos) << "missing in order: " << piece << "\n" << shown;
        // The next piece is looked for only after this one, which checks the order. A missing
        // piece leaves the position alone, so later ones are still judged on their own.
        if (at != std::string::npos) from = at + piece.size();
      }
      for (const std::string& piece : c.not_shown)
        EXPECT_FALSE(contains(shown, piece)) << piece;
      for (const std::string& name : c.created)
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
      for (const std::string& name : c.absent)
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
      // The input files must keep their bytes whatever the outcome, also when the report was aimed
      // at the input itself.
      for (const auto& [name, bytes] : c.files)
        EXPECT_EQ(read_bytes(dir.file(name)), bytes) << name;
    }
  }
}

}  // namespace
}  // namespace tavolen
