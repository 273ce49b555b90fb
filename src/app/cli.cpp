#include "app/cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/batch/batch_frontend.h"
#include "app/classic_run.h"
#include "app/display.h"
#include "app/resources.h"
#include "app/run_driver.h"
#include "app/standard_streams.h"
#include "app/terminal/terminal_frontend.h"
#include "huckel/eigen.h"
#include "huckel/run_data.h"
#include "platform/folders.h"

namespace tavolen {
namespace {

// The desktop front end is a program of its own, installed next to this one.
constexpr std::string_view kGuiProgram = "tavolen-gui";
// So is the structure front end (calc, build), so that no classic run loads RDKit.
constexpr std::string_view kCalcProgram = "tavolen-calc";
// And the lab's web server (serve), so that no other run loads the HTTP library.
constexpr std::string_view kServeProgram = "tavolen-serve";

constexpr std::string_view kUsage =
    "Usage: tavolen [FILE...]\n"
    "       tavolen --console [FILE...]\n"
    "       tavolen --gui [FILE...]\n"
    "       tavolen --batch INPUT OUTPUT\n"
    "       tavolen calc | build ...   (see 'tavolen calc --help')\n"
    "       tavolen serve ...          (see 'tavolen serve --help')\n"
    "       tavolen --help | --version\n"
    "\n"
    "Simple Hueckel molecular-orbital calculations on conjugated pi systems.\n"
    "\n"
    "Without an option the desktop program tavolen-gui runs when a display is available\n"
    "(DISPLAY or WAYLAND_DISPLAY) and tavolen-gui is installed next to tavolen; otherwise\n"
    "the interactive program runs in this terminal. FILEs name, in order, the files\n"
    "opened under a blank name.\n"
    "\n"
    "  --console [FILE...]   the interactive program in this terminal: About box, file\n"
    "                        dialog, message boxes and the end prompt, answered with a\n"
    "                        key or a word on a line; when standard input is not a\n"
    "                        terminal the answers are read from it line by line\n"
    "  --gui [FILE...]       the desktop program tavolen-gui\n"
    "  --batch INPUT OUTPUT  read INPUT, write the report to OUTPUT, no questions asked;\n"
    "                        the text window goes to standard output, message boxes to\n"
    "                        standard error\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "The editor offered for a missing input file is $VISUAL, else $EDITOR, else editor,\n"
    "nano or vi.\n"
    "\n"
    "Exit status: 0 normal end, also an interactive run stopped; 1 a file could not be read\n"
    "or written, or tavolen-gui could not be started; 2 a batch run stopped on bad input;\n"
    "64 a command-line error.\n";

int usage_error(TextChannel err, const std::string& message) {
  err.line("tavolen: " + message);
  err.line("Try 'tavolen --help' for more information.");
  return static_cast<int>(ExitCode::kUsage);
}

int exit_code_of(RunOutcome outcome, bool batch) {
  switch (outcome) {
    case RunOutcome::kFinished:
      return static_cast<int>(ExitCode::kSuccess);
    case RunOutcome::kStopped:
      return static_cast<int>(batch ? ExitCode::kStopped : ExitCode::kSuccess);
    case RunOutcome::kFailed:
      break;
  }
  return static_cast<int>(ExitCode::kFailure);
}

int run_batch(std::span<const std::string> names, TextChannel out, TextChannel err) {
  if (names.size() != 2) return usage_error(err, "--batch needs an INPUT and an OUTPUT file");
  for (const std::string& name : names) {
    if (name.size() > kNameLength) {
      return usage_error(err, "file name longer than 72 characters: '" + name + "'");
    }
    // The run drops blanks around a name: "report " would write to "report". A name of blanks
    // alone is no name and is left to the run, which says which file is missing.
    const std::size_t last = name.find_last_not_of(' ');
    if (last != std::string::npos && (name.front() == ' ' || last + 1 != name.size())) {
      return usage_error(err, "file name begins or ends with a blank: '" + name + "'");
    }
  }
  ClassicRun run;
  run.InputFileName = make_fixed_text(names[0]);
  run.OutputFileName = make_fixed_text(names[1]);
  BatchPlatform platform(out, err);
  return exit_code_of(run_program(platform, run, {.show_about = false, .choose_files = false}),
                      true);
}

bool display_available() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The program `name` next to this one; empty when there is none that can be run.
std::string program_beside(std::string_view name) {
  const std::string folder = program_folder();
  if (folder.empty()) return {};
  const std::string path = folder + "/" + std::string(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Replaces this process by the program at `path` with `arguments`; returns only when that failed.
void exec_program(const std::string& path, std::span<const std::string> files, std::ostream& out,
                  std::ostream& err) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& file : files)
    argv.push_back(const_cast<char*>(file.c_str()));
  argv.push_back(nullptr);
  out.flush();
  err.flush();
  ::execv(path.c_str(), argv.data());
}

int run_console(std::span<const std::string> files, std::istream& in, std::ostream& out,
                std::ostream& err, bool typed, bool shown_on_terminal) {
  // Answers that do not come from a terminal are not shown by it: repeating them keeps the
  // transcript of a scripted session readable.
  TerminalPlatform platform(in, out, std::vector<std::string>(files.begin(), files.end()), !typed,
                            shown_on_terminal);
  platform.set_error_stream(err);
  ClassicRun run;
  return exit_code_of(run_program(platform, run, {}), false);
}

int run_gui(std::span<const std::string> files, std::ostream& out, std::ostream& err) {
  const std::string path = program_beside(kGuiProgram);
  if (path.empty()) {
    err << "tavolen: the desktop program " << kGuiProgram << " is not installed next to "
        << "tavolen; use 'tavolen --console' for the terminal\n";
    return static_cast<int>(ExitCode::kFailure);
  }
  // A platform chosen for Qt (offscreen, say) needs no display server.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && !display_reachable()) {
    err << "tavolen: no display for the desktop program: " << display_problem()
        << "; use 'tavolen --console' for the terminal\n";
    return static_cast<int>(ExitCode::kFailure);
  }
  exec_program(path, files, out, err);
  err << "tavolen: cannot start " << path << ": " << std::strerror(errno) << '\n';
  return static_cast<int>(ExitCode::kFailure);
}

// The desktop program where a display can show it, else the terminal.
int run_chosen(std::span<const std::string> files, std::istream& in, std::ostream& out,
               std::ostream& err, bool typed, bool shown_on_terminal) {
  if (display_available()) {
    if (const std::string path = program_beside(kGuiProgram); path.empty()) {
    } else if (!display_reachable()) {
      err << "tavolen: " << display_problem() << "; running in the terminal\n";
    } else {
      exec_program(path, files, out, err);
      err << "tavolen: cannot start " << path << ": " << std::strerror(errno)
          << "; running in the terminal\n";
    }
  }
  return run_console(files, in, out, err, typed, shown_on_terminal);
}

// `tavolen calc ...` and `tavolen build ...` replace this process by tavolen-calc, `tavolen
// serve ...` by tavolen-serve.
int run_calc_program(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const std::string_view program = args[0] == "serve" ? kServeProgram : kCalcProgram;
  const std::string path = program_beside(program);
  if (path.empty()) {
    err << "tavolen: " << args[0] << " needs the program " << program
        << " next to tavolen; it is not installed (build it with RDKit"
        << (program == kServeProgram ? " and cpp-httplib" : "") << ")\n";
    return static_cast<int>(ExitCode::kFailure);
  }
  close_reopened_standard_streams_on_exec();
  exec_program(path, args, out, err);
  err << "tavolen: cannot start " << path << ": " << std::strerror(errno) << '\n';
  return static_cast<int>(ExitCode::kFailure);
}

// What `program --version` says of the libraries it runs on, without its own first line and
// the LAPACK this program names already; empty when the program is not installed next to
// tavolen or fails.
std::string library_versions_of(std::string_view name) {
  const std::string path = program_beside(name);
  int ends[2];
  if (path.empty() || ::pipe(ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDERR_FILENO);
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--version"), nullptr};
    ::execv(path.c_str(), argv);
    ::_exit(127);
  }
  ::close(ends[1]);
  std::string text;
  char buffer[512];
  while (child > 0) {
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(ends[0]);
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::string libraries;
  std::size_t start = text.find('\n');
  while (start != std::string::npos && start + 1 < text.size()) {
    const std::size_t end = text.find('\n', start + 1);
    const std::string line = text.substr(start + 1, end == std::string::npos ? end : end - start);
    if (!line.starts_with("LAPACK ")) libraries += line;
    start = end;
  }
  if (!libraries.empty() && libraries.back() != '\n') libraries += '\n';
  return libraries;
}

bool is_batch(std::span<const std::string> args) {
  return !args.empty() && args[0] == "--batch";
}

}  // namespace

int run_cli(std::span<const std::string> args, std::istream& in, std::ostream& out,
            std::ostream& err, bool input_is_terminal, bool output_is_terminal) {
  if (!args.empty() && (args[0] == "calc" || args[0] == "build" || args[0] == "serve")) {
    return run_calc_program(args, out, err);
  }
  if (args.empty() || !args[0].starts_with('-')) {
    return run_chosen(args, in, out, err, input_is_terminal, output_is_terminal);
  }
  const std::string& first = args[0];
  if (first == "-h" || first == "--help") {
    out << kUsage;
    return static_cast<int>(ExitCode::kSuccess);
  }
  if (first == "-V" || first == "--version") {
    out << "tavolen " << TAVOLEN_VERSION << '\n' << "LAPACK " << lapack_version() << '\n';
    // RDKit (and OpenBLAS) as tavolen-calc uses them, Qt as tavolen-gui does.
    out.flush();
    out << library_versions_of(kCalcProgram) << library_versions_of(kGuiProgram);
    return static_cast<int>(ExitCode::kSuccess);
  }
  if (is_batch(args)) return run_batch(args.subspan(1), TextChannel(out), TextChannel(err));
  if (first == "--console") {
    return run_console(args.subspan(1), in, out, err, input_is_terminal, output_is_terminal);
  }
  if (first == "--gui") return run_gui(args.subspan(1), out, err);
  return usage_error(TextChannel(err), "unknown option '" + first + "'");
}

int run_cli_on_standard_streams(std::span<const std::string> args) {
  // A batch run writes through C stdio alone: setting up the C++ standard streams and their
  // locale would cost it more than its whole calculation.
  if (is_batch(args)) {
    return run_batch(args.subspan(1), TextChannel(stdout), TextChannel(stderr));
  }
  __gnu_cxx::stdio_sync_filebuf<char> in_buffer(stdin);
  __gnu_cxx::stdio_sync_filebuf<char> out_buffer(stdout);
  __gnu_cxx::stdio_sync_filebuf<char> err_buffer(stderr);
  std::istream in(&in_buffer);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  return run_cli(args, in, out, err, ::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1);
}

}  // namespace tavolen
