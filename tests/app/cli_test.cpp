/*
 * Drives the command-line program in two ways: run_in and run_on_terminal start the built binary
 * as a process, with files or a pseudo-terminal for its streams, while two tests call run_cli
 * directly on string streams. Installed and FakeDisplays build the surroundings for the launch
 * tests: a movable program tree with a stub desktop program, and listening sockets that pass for
 * display servers. Many tests loop over a table of cases, where SCOPED_TRACE names the one that
 * failed.
 */
#include "app/cli.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::read_bytes;
using testing::TempDir;

// The third line is the one read as NPiel: the test with "4.5x" in that place expects an error
// naming it. Reports made from this input are compared byte for byte with ethylene.report, so
// changing it means changing that fixture.
constexpr std::string_view kEthylene = "'Etileno'\n2\n2\n0 1\n1 0\n0\n";

struct Program {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in `dir`, standard input from `script`; `environment` is
// prefixed as for env(1) (e.g. "-u DISPLAY").
Program run_in(const TempDir& dir, const std::string& program, const std::string& arguments,
               const std::string& script, const std::string& environment = "") {
  // An empty script still creates the file, so the program meets end of input at once instead of
  // waiting on the tester's terminal.
  dir.write("stdin.txt", script);
  // Only the folder and the program are quoted. The shell splits and expands `arguments` itself,
  // so "a.dat 'b c.dat'" arrives as two arguments and a "$(printf ...)" can supply bytes that are
  // awkward to write. Neither quoted path may contain a single quote.
  const std::string command = "cd '" + dir.path().string() + "' && env " + environment + " '" +
                              program + "' " + arguments +
                              " < stdin.txt > stdout.txt 2> stderr.txt";
  // The call returns after the command has ended, so both output files are complete when they are
  // read below. A shell that did not exit normally gives -1, which no case expects.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_bytes(dir.file("stdout.txt")),
          read_bytes(dir.file("stderr.txt"))};
}

bool contains(const std::string& text, std::string_view piece) {
  return text.find(piece) != std::string::npos;
}

struct ConsoleCase {
  std::string name;
  std::string script;
  bool input_is_folder;  // INPUT.DAT cannot be read
  int status;
  std::string shown;
};

TEST(Cli, ConsoleSessionsEndWithTheirExitCode) {
  const std::vector<ConsoleCase> cases = {
      {"defaults accepted", "\n\ny\n", false, 0, "Finished\n"},
      {"nothing typed", "", false, 0, "Stop - Program terminated.\n"},
      {"unreadable input", "\n\n\ny\n", true, 1, "exit code 1"},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.input_is_folder) {
      std::filesystem::create_directory(dir.file("INPUT.DAT"));
    } else {
      dir.write("INPUT.DAT", std::string(kEthylene));
    }
    // VISUAL is removed so that an editor set in the tester's environment has no part in the
    // session.
    const Program run = run_in(dir, TAVOLEN_BINARY, "--console", c.script, "-u VISUAL");
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, c.shown)) << run.out;
    // Answers read from a file are repeated, so the transcript shows them.
    EXPECT_TRUE(c.script.empty() || contains(run.out, "Answer (y = Yes, n = No; Enter = No): y\n"))
        << run.out;
  }
}

TEST(Cli, MissingInputAndNoStopsWithNothingWritten) {
  TempDir dir;
  // The folder holds no INPUT.DAT, and the "n" declines to go on. That counts as an ordinary stop
  // with status 0, unlike the unreadable input in the test above, which ends with 1.
  const Program run = run_in(dir, TAVOLEN_BINARY, "--console", "\n\n\nn\ny\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.out, "El fichero INPUT.DAT no existe"));
  EXPECT_TRUE(contains(run.out, "Stop - Program terminated.\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("OUTPUT.DAT")));
}

// An installed tree: a copy of the program and its data, and next to the program a stand-in for
// the desktop program that records its arguments.
struct Installed {
  // Has to stay ahead of `program`, whose initializer calls dir.file(); members are initialized in
  // the order they are declared.
  TempDir dir;
  std::string program = dir.file("bin/tavolen");
  explicit Installed(bool with_gui) {
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(dir.file("share/tavolen"));
    std::filesystem::copy_file(TAVOLEN_BINARY, program);
    std::filesystem::copy_file(std::string(TAVOLEN_RESOURCES_DIR) + "/dialog101.dlg",
                               dir.file("share/tavolen/dialog101.dlg"));
    if (!with_gui) return;
    // The argument count shows whether a name with a blank stayed in one piece: a.dat and "b
    // c.dat" give "2 a.dat b c.dat", and no arguments give "0 " with its blank. Status 7 differs
    // from the 0 and 1 expected of the other launches, so seeing it proves that the stub ran and
    // that its status was passed on.
    const std::string gui = dir.write(
        "bin/tavolen-gui", "#!/bin/sh\necho \"$# $*\" > '" + dir.file("gui.args") + "'\nexit 7\n");
    std::filesystem::permissions(gui, std::filesystem::perms::owner_all);
  }
};

struct LaunchCase {
  std::string name;
  bool with_gui;
  std::string environment;
  std::string arguments;
  int status;
  std::string gui_arguments;  // empty: the desktop program did not run
  std::string shown;          // on standard output or standard error
};

// A display server that accepts connections and does nothing else: an X server's socket in the
// abstract namespace, and a Wayland compositor's in a runtime folder of its own.
struct FakeDisplays {
  // Declared before the sockets because the Wayland one is bound to a path inside this folder.
  TempDir runtime;
  // Gives a number from 4000 to 7999, so that test processes running side by side rarely ask for
  // the same name. Process 12345, for example, gets 4000 + 345 = 4345.
  int x_number = 4000 + static_cast<int>(::getpid() % 4000);
  int x_socket = listening(true, "/tmp/.X11-unix/X" + std::to_string(x_number));
  int wayland_socket = listening(false, runtime.file("wayland-0"));
  ~FakeDisplays() {
    ::close(x_socket);
    ::close(wayland_socket);
  }
  static int listening(bool abstract, const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte, so the text is copied one place further on; the
    // zeroed address supplies that byte, or the terminator of an ordinary path.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    // The extra 1 counts the leading zero of an abstract name or the ending zero of a path.
    // Abstract names are compared over their full length, so a byte too many would name another
    // socket: "/tmp/.X11-unix/X4345" has 20 characters and takes 21 bytes.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), length), 0) << path;
    // Nothing calls accept(); a client's connect succeeds as soon as it is queued here. Queued
    // connections are not taken off, so the backlog must hold those of all the cases that share
    // one socket.
    EXPECT_EQ(::listen(fd, 8), 0);
    return fd;
  }
  // The environment with "{X}" and "{RUNTIME}" replaced by the fake servers' names.
  std::string expand(std::string text) const {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"{X}", std::to_string(x_number)},
          {"{RUNTIME}", runtime.path().string()}}) {
      // Each search starts again from the beginning, so a replacement must not contain its own
      // placeholder or the loop would not end. With number 4345, ":{X}9" becomes ":43459", which
      // lies outside the range x_number can take.
      for (std::size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), to);
    }
    return text;
  }
};

TEST(Cli, ChoosesTheDesktopProgramWhenADisplayCanShowIt) {
  // One pair of servers serves the whole table, so it must outlive the loop.
  const FakeDisplays displays;
  // Clears the tester's own display settings first. env applies its -u options before the
  // assignments, so a case can append DISPLAY=... and have it take effect.
  const std::string no_display = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
  const std::string stale = "DISPLAY=:{X}9";  // a number no server listens on
  const std::vector<LaunchCase> cases = {
      {"display and desktop program", true, no_display + " DISPLAY=:{X}", "a.dat 'b c.dat'", 7,
       "2 a.dat b c.dat\n", ""},
      {"display with a screen number", true, no_display + " DISPLAY=unix:{X}.0", "", 7, "0 \n", ""},
      {"Wayland alone", true, no_display + " XDG_RUNTIME_DIR={RUNTIME} WAYLAND_DISPLAY=wayland-0",
       "", 7, "0 \n", ""},
      {"no display", true, no_display, "", 0, "", "== About =="},
      {"empty display", true, no_display + " DISPLAY=", "", 0, "", "== About =="},
      {"display gone", true, no_display + " " + stale, "", 0, "",
       "tavolen: $DISPLAY ':{X}9' cannot be reached; running in the terminal\n"},
      {"Wayland gone", true, no_display + " XDG_RUNTIME_DIR={RUNTIME} WAYLAND_DISPLAY=gone", "", 0,
       "", "== About =="},
      {"no desktop program", false, no_display + " DISPLAY=:{X}", "", 0, "", "== About =="},
      {"console forced", true, no_display + " DISPLAY=:{X}", "--console", 0, "", "== About =="},
      {"desktop forced", true, no_display + " DISPLAY=:{X}", "--gui x.dat", 7, "1 x.dat\n", ""},
      {"desktop forced on a Qt platform", true, no_display + " QT_QPA_PLATFORM=offscreen", "--gui",
       7, "0 \n", ""},
      {"desktop forced, display gone", true, no_display + " " + stale, "--gui", 1, "",
       "tavolen: no display for the desktop program: $DISPLAY ':{X}9' cannot be reached; use "
       "'tavolen --console' for the terminal\n"},
      {"desktop forced, no display", true, no_display, "--gui", 1, "",
       "neither DISPLAY nor WAYLAND_DISPLAY names a display"},
      {"desktop forced but absent", false, no_display + " DISPLAY=:{X}", "--gui", 1, "",
       "tavolen-gui is not installed"},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Installed installed(c.with_gui);
    // The empty script makes a launch that falls back to the terminal end by itself with status 0,
    // as in the "nothing typed" console case.
    const Program run =
        run_in(installed.dir, installed.program, c.arguments, "", displays.expand(c.environment));
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // Cases where the stub must not run expect an empty string here, which is what read_bytes has
    // to give for a gui.args that was never written.
    EXPECT_EQ(read_bytes(installed.dir.file("gui.args")), c.gui_arguments);
    // The expected text is expanded too, because the messages quote the display name. Both streams
    // are joined since the session text and the launch errors arrive on different ones.
    EXPECT_TRUE(contains(run.out + run.err, displays.expand(c.shown))) << run.out << run.err;
  }
}

struct TreeCase {
  std::string name;
  std::string data_folder;  // where the tree's data is moved to; empty: removed
  int status;  // without the dialog the names are not asked for, and INPUT.DAT is missing
  std::string shown;
};

// An installed tree moved anywhere finds its dialog template from the program's own folder, and
// one without it says so instead of reading the source tree's.
TEST(Cli, InstalledProgramReadsTheDataOfItsOwnTree) {
  const std::vector<TreeCase> cases = {
      {"data beside the program's folder", "share/tavolen", 0, "    Input:  [INPUT.DAT]"},
      {"no data installed", "", 1, "error: resource not found"},
      {"data of another layout", "share/other", 1, "error: resource not found"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Installed tree(false);
    const std::string data = tree.dir.file("share/tavolen");
    // The first case names the folder the data is already in, so neither branch runs and the tree
    // stays as installed. "share/other" keeps the template inside the tree but where the program
    // must not find it.
    if (c.data_folder.empty()) {
      std::filesystem::remove_all(data);
    } else if (tree.dir.file(c.data_folder) != data) {
      std::filesystem::rename(data, tree.dir.file(c.data_folder));
    }
    const Program run = run_in(tree.dir, tree.program, "--console", "", "-u TAVOLEN_RESOURCES");
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, c.shown)) << run.out;
  }
}

// Runs `tavolen ARGUMENTS` in `dir` with standard output and error on a terminal of its own, and
// returns what the terminal received.
std::string run_on_terminal(const TempDir& dir, const std::vector<std::string>& arguments) {
  int master = -1;
  // The child gets the new terminal as its standard input, output and error, so the program sees a
  // terminal where run_in gives it files.
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    // execv takes pointers to non-const characters, hence the casts. The array only borrows the
    // strings, which live in the caller's vector, and must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(TAVOLEN_BINARY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // If either call fails, the child leaves through _exit, which skips the exit handlers and
    // stream buffers inherited from the test process; otherwise it would go on running the tests a
    // second time.
    if (::chdir(dir.path().c_str()) == 0) ::execv(TAVOLEN_BINARY, argv.data());
    ::_exit(127);
  }
  std::string shown;
  char buffer[4096];
  // Once the child has closed its side, Linux reports an error on the master instead of end of
  // file, so any result not above 0 ends the loop. Reading comes before waitpid because a child
  // blocked on a full terminal buffer would never exit.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
    shown.append(buffer, static_cast<std::size_t>(n));
  ::close(master);
  ::waitpid(child, nullptr, 0);
  return shown;
}

// A file name must not be able to retitle or clear the terminal it is echoed to; into a file or
// a pipe the same bytes go through exactly.
TEST(Cli, BatchShowsControlCharactersOfNamesVisiblyOnATerminal) {
  TempDir dir;
  // ESC ]0; up to BEL is the sequence that sets a terminal's title. On a terminal ESC must appear
  // as the two characters \e and BEL as \x07.
  const std::string titled = "in\x1b]0;owned\x07.dat";
  dir.write(titled, std::string(kEthylene));
  const std::string window = run_on_terminal(dir, {"--batch", titled, "out.dat"});
  EXPECT_TRUE(contains(window, "in\\e]0;owned\\x07.dat ")) << window;
  const std::string error = run_on_terminal(dir, {"--batch", "gone\x1b[2J", "out.dat"});
  EXPECT_TRUE(contains(error, "'gone\\e[2J'")) << error;
  EXPECT_FALSE(contains(window + error, "\x1b")) << window << error;
  // The shell's printf rebuilds the same name from octal escapes, so this run opens the file
  // written above. Its output goes to a file, where the raw bytes are expected.
  const Program piped =
      run_in(dir, TAVOLEN_BINARY, "--batch \"$(printf 'in\\033]0;owned\\007.dat')\" out.dat", "");
  EXPECT_TRUE(contains(piped.out, titled + " ")) << piped.out;
}

struct UsageCase {
  std::vector<std::string> arguments;
  int status;
  std::string shown;
};

TEST(Cli, OptionsAndTheirErrors) {
  const std::vector<UsageCase> cases = {
      {{"--bogus"}, 64, "unknown option '--bogus'"},
      {{"--batch", "only-one"}, 64, "--batch needs an INPUT and an OUTPUT file"},
      {{"--version"}, 0, "tavolen 3.1.0\nLAPACK 3."},
      {{"--help"}, 0, "--console [FILE...]"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_cli(c.arguments, in, out, err), c.status);
    EXPECT_TRUE(contains(out.str() + err.str(), c.shown)) << out.str() << err.str();
  }
}

TEST(Cli, BatchRunWritesTheReportAndStopsOnBadInput) {
  TempDir dir;
  const std::string good = dir.write("good.dat", std::string(kEthylene));
  // Stops after the third line, where kEthylene goes on with its matrix rows, so reading runs out
  // of data and the run ends with status 2.
  const std::string bad = dir.write("bad.dat", "'x'\n2\n2\n");
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_cli(std::vector<std::string>{"--batch", good, dir.file("good.out")}, in, out, err),
            0);
  EXPECT_EQ(read_bytes(dir.file("good.out")),
            read_bytes(std::string(TAVOLEN_FIXTURES_DIR) + "/ethylene.report"));
  EXPECT_EQ(run_cli(std::vector<std::string>{"--batch", bad, dir.file("bad.out")}, in, out, err),
            2);
  EXPECT_TRUE(contains(err.str(), "Error lectura escritura"));
}

TEST(Cli, BatchTakesNamesOfUpTo72Characters) {
  TempDir dir;
  // 68 + 4 characters make exactly the 72 allowed. The names are relative because the path of the
  // temporary folder would count towards the limit.
  const std::string input = std::string(68, 'i') + ".dat";
  const std::string output = std::string(68, 'o') + ".out";
  dir.write(input, std::string(kEthylene));
  const Program run = run_in(dir, TAVOLEN_BINARY, "--batch " + input + " " + output, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_bytes(dir.file(output)),
            read_bytes(std::string(TAVOLEN_FIXTURES_DIR) + "/ethylene.report"));
  // One more letter makes 73. No such file exists, yet the complaint is about the length, so that
  // check must come before the file is opened.
  const Program longer = run_in(dir, TAVOLEN_BINARY, "--batch x" + input + " " + output, "");
  EXPECT_EQ(longer.status, 64);
  EXPECT_TRUE(contains(longer.err, "file name longer than 72 characters")) << longer.err;
}

TEST(Cli, ReadErrorsSayWhereOnStandardErrorAfterTheBox) {
  // The place is file:line:column. The input has CR LF endings, and the quoted word must come
  // without the CR.
  const std::string place = "tavolen: in.dat:3:1: expected an integer for NPiel, found '4.5x'\n";
  TempDir dir;
  dir.write("in.dat", "'x'\r\n2\r\n4.5x\r\n");
  const Program batch = run_in(dir, TAVOLEN_BINARY, "--batch in.dat out.dat", "");
  EXPECT_EQ(batch.status, 2);
  // The box shows the name padded to 72 characters, the 6 of "in.dat" and 66 blanks; the place
  // must follow it as the last line.
  EXPECT_TRUE(batch.err.ends_with("Error lectura **  en el fichero in.dat" + std::string(66, ' ') +
                                  " \n" + place))
      << batch.err;
  // Here the box is drawn on standard output, so standard error holds the place alone, and the
  // session ends with 0 where the batch run gives 2.
  const Program console =
      run_in(dir, TAVOLEN_BINARY, "--console", "\ni in.dat\no out.dat\n\n\ny\n", "-u VISUAL");
  EXPECT_EQ(console.status, 0);
  EXPECT_EQ(console.err, place);
  EXPECT_TRUE(contains(console.out, "  | Error lectura **  en el fichero in.dat")) << console.out;
}

}  // namespace
}  // namespace tavolen
