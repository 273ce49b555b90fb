// Bad input files and unusable paths through the real program, the way a user's batch run meets
// them: every row has its exit status, its message and what is left of the report file.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "support/files.h"

namespace tavolen {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::read_bytes;
using testing::TempDir;

// A previous report with bytes a text-mode copy would change, and no line end at its end.
const std::string kOldReport = "informe anterior\r\n\0\xFF\r\nsin final"s;
constexpr std::string_view kEthylene = "'Etileno'\n2\n2\n0 1\n1 0\n0\n";
constexpr std::string_view kStopLine = "Stop - Program terminated.\n";
constexpr std::string_view kReadErrorStars = "Error lectura **  en el fichero in.dat";
constexpr std::string_view kReadErrorEnd = "Error lectura -1  en el fichero in.dat";
// A run that hangs is killed after this long, so that it fails instead of blocking the suite.
constexpr unsigned kHangSeconds = 600;

/// The names handed to `--batch`, relative to the row's folder.
struct Names {
  std::string input = "in.dat";
  std::string output = "out.dat";
};

/// What the row's files hold after the run.
enum class After {
  kOldReportKept,   ///< out.dat held kOldReport before the run and holds it still
  kNoReportFile,    ///< there is no regular file under the output name
  kInputIntact,     ///< the output named the input file, which is unchanged
  kReport,          ///< a whole report beginning with `report_start`, the old one gone
  kNothingWritten,  ///< the output is where standard output or error goes; only the error line
                    ///< was written there
  kNotInspected,    ///< the output is a device or a folder; nothing of it to read
};

/// How the run is started, beyond its file names.
struct Start {
  rlim_t file_size_limit = 0;   ///< limit on the size of files the program writes
  bool limit_kills = false;     ///< the limit's signal ends the run instead of failing the write
  unsigned closed_streams = 0;  ///< bit k set: the run starts with descriptor k closed
  bool unprivileged = false;    ///< run as the user nobody, whom permission bits stop
};

// The user and group nobody, as whom a suite run by root runs the rows about permissions.
constexpr uid_t kNobody = 65534;

// Whether every folder on the way to the program lets anyone through, so that nobody can run it.
bool anyone_may_run(const std::filesystem::path& program) {
  for (std::filesystem::path folder = program.parent_path(); !folder.empty();
       folder = folder.parent_path()) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    if (folder == folder.root_path()) break;
  }
  return true;
}

// Hands the folder and everything in it to nobody, modes unchanged.
void give_to_nobody(const std::filesystem::path& folder) {
  ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
}

struct Row {
  std::string name;
  std::function<Names(const TempDir&)> make;
  ExitCode status;
  std::string message;  ///< piece of the box, the error line or the library's message (UTF-8)
  After after;
  std::string report_start = {};
  rlim_t file_size_limit = 0;      ///< limit on the size of files the program writes
  bool needs_permissions = false;  ///< permission bits do not stop root
  unsigned closed_streams = 0;     ///< bit k set: the run starts with descriptor k closed
};

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `tavolen --batch` in the folder with no terminal, its stdout and stderr caught in files.
Outcome run_batch(const TempDir& dir, const Names& names, const Start& start) {
  const std::string folder = dir.path().string();
  const std::string out_path = dir.file(".stdout");
  const std::string err_path = dir.file(".stderr");
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (int fd = 0; fd <= 2; ++fd) {
      if ((start.closed_streams & (1u << fd)) != 0) ::close(fd);
    }
    if (start.file_size_limit != 0) {
      // Unless the signal is to end the run, a write past the limit fails with EFBIG, as on a
      // full disk.
      struct sigaction action {};
      action.sa_handler = start.limit_kills ? SIG_DFL : SIG_IGN;
      ::sigaction(SIGXFSZ, &action, nullptr);
      const rlimit limit{start.file_size_limit, start.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::alarm(kHangSeconds);
    if (start.unprivileged &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(126);
    ::execl(TAVOLEN_BINARY, TAVOLEN_BINARY, "--batch", names.input.c_str(), names.output.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Outcome outcome;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  outcome.out = read_bytes(out_path);
  outcome.err = read_bytes(err_path);
  return outcome;
}

// An input file beside a previous report that the run must not lose.
std::function<Names(const TempDir&)> input(std::string bytes) {
  return [bytes = std::move(bytes)](const TempDir& dir) {
    dir.write("in.dat", bytes);
    dir.write("out.dat", kOldReport);
    return Names{};
  };
}

// An input file and no report yet.
std::function<Names(const TempDir&)> first_input(std::string bytes) {
  return [bytes = std::move(bytes)](const TempDir& dir) {
    dir.write("in.dat", bytes);
    return Names{};
  };
}

// Ethylene and a previous report, under the names given.
std::function<Names(const TempDir&)> named(Names names) {
  return [names = std::move(names)](const TempDir& dir) {
    dir.write("in.dat", std::string(kEthylene));
    dir.write("out.dat", kOldReport);
    return names;
  };
}

std::string ethylene_with(std::string_view row1, std::string_view row2) {
  return "'Etileno'\n2\n2\n" + std::string(row1) + "\n" + std::string(row2) + "\n0\n";
}

// The Hückel matrix of an n-atom chain, one row per line.
std::string chain_matrix(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      text += (i - j == 1 || j - i == 1) ? "1 " : "0 ";
    text.back() = '\n';
  }
  return text;
}

// 50 atoms, 2500 values, and one pair that differs in its last place: (50, 49).
std::string chain_with_one_asymmetric_pair() {
  std::string matrix = chain_matrix(50);
  const std::size_t last_row = matrix.rfind('\n', matrix.size() - 2) + 1;
  matrix.replace(last_row + 2 * 48, 1, "1.0000001");
  return "'cadena'\n50\n50\n" + matrix + "0\n";
}

// The whole matrix and megabytes of further values on one line; what follows the values a read
// needs is ignored.
std::string chain_on_one_line_of_megabytes() {
  std::string matrix = chain_matrix(50);
  std::replace(matrix.begin(), matrix.end(), '\n', ' ');
  std::string text = "'cadena'\n50\n50\n" + matrix;
  text.reserve(text.size() + (6u << 20));
  for (int k = 0; k < (3 << 20); ++k)
    text += "7 ";
  return text + "\n0\n";
}

// 100 MB of lines of 80 digits, written in pieces; the first line is the title, the second
// is NAtoms, far outside the 32-bit range.
std::function<Names(const TempDir&)> hundred_megabytes_of_digits() {
  return [](const TempDir& dir) {
    std::string piece;
    for (int k = 0; k < (1 << 20) / 81; ++k)
      piece += "12345678901234567890123456789012345678901234567890123456789012345678901234567890\n";
    std::ofstream file(dir.file("in.dat"), std::ios::binary);
    for (std::size_t written = 0; written < 100'000'000; written += piece.size())
      file << piece;
    dir.write("out.dat", kOldReport);
    return Names{};
  };
}

std::string utf16_ethylene() {
  std::string text = "\xFF\xFE";
  for (const char c : kEthylene) {
    text += c;
    text += '\0';
  }
  return text;
}

void write_ethylene(const TempDir& dir) {
  dir.write("in.dat", std::string(kEthylene));
}

Names output_is(std::string output, const TempDir& dir) {
  write_ethylene(dir);
  return {"in.dat", std::move(output)};
}

std::vector<Row> rows() {
  return {
      // Contents of the input file.
      {"empty file", input(""), ExitCode::kStopped, std::string(kReadErrorEnd),
       After::kOldReportKept},
      {"binary garbage with NUL bytes",
       input("\x7F"s + "ELF\x02\x01\x01\0\0\0\n\0\0\x03\0>\0\x01\0\n"s), ExitCode::kStopped,
       std::string(kReadErrorStars), After::kOldReportKept},
      {"NUL byte after NAtoms", input("'Etileno'\n2\0\n2\n0 1\n1 0\n0\n"s), ExitCode::kStopped,
       std::string(kReadErrorStars), After::kOldReportKept},
      {"UTF-8 with byte-order mark",
       input("\xEF\xBB\xBF'H\xC3\xBC"
             "ckel \xE2\x80\x93 eteno'\n2\n2\n0 1\n1 0\n0\n"),
       ExitCode::kSuccess, "", After::kReport,
       "        H\xFC"
       "ckel \x96 eteno "},
      {"UTF-16 with byte-order mark", input(utf16_ethylene()), ExitCode::kStopped,
       std::string(kReadErrorStars), After::kOldReportKept},
      {"100 MB of digits", hundred_megabytes_of_digits(), ExitCode::kStopped,
       std::string(kReadErrorStars), After::kOldReportKept},
      {"one line of several megabytes", input(chain_on_one_line_of_megabytes()), ExitCode::kSuccess,
       "", After::kReport, "        cadena "},
      {"unquoted title of 520 characters", input(std::string(520, 'x') + "\n2\n2\n0 1\n1 0\n0\n"),
       ExitCode::kSuccess, "", After::kReport, "        " + std::string(72, 'x')},
      {"unquoted title of 521 characters", input(std::string(521, 'x') + "\n2\n2\n0 1\n1 0\n0\n"),
       ExitCode::kStopped, std::string(kReadErrorStars), After::kOldReportKept},
      {"unquoted matrix value of 600 digits",
       input(ethylene_with("0 " + std::string(600, '1'), "1 0")), ExitCode::kStopped,
       std::string(kReadErrorStars), After::kOldReportKept},
      {"NAtoms 51", input("'x'\n51\n2\n"), ExitCode::kStopped,
       "El número de átomos (51) supera el máximo de 50", After::kOldReportKept},
      {"NAtoms 2147483647", input("'x'\n2147483647\n2\n"), ExitCode::kStopped,
       "El número de átomos (2147483647) supera el máximo de 50", After::kOldReportKept},
      {"NAtoms -2147483648", input("'x'\n-2147483648\n2\n\n0\n"), ExitCode::kStopped,
       "The argument N = -2147483648.", After::kOldReportKept},
      {"NPiel 0", input("'x'\n2\n0\n0 1\n1 0\n0\n"), ExitCode::kStopped,
       "Con 0 electrones pi no hay ningún orbital ocupado", After::kOldReportKept},
      {"NPiel -2147483648", input("'x'\n2\n-2147483648\n0 1\n1 0\n0\n"), ExitCode::kStopped,
       "Con -2147483648 electrones pi no hay ningún orbital ocupado", After::kOldReportKept},
      {"NPiel above 2 x NAtoms", input("'x'\n2\n5\n0 1\n1 0\n0\n"), ExitCode::kStopped,
       "Con 5 electrones pi no queda ningún orbital vacío", After::kOldReportKept},
      {"NPiel 2147483647", input("'x'\n2\n2147483647\n0 1\n1 0\n0\n"), ExitCode::kStopped,
       "Con 2147483647 electrones pi no queda ningún orbital vacío", After::kOldReportKept},
      {"NaN in the matrix", input(ethylene_with("0 NaN", "NaN 0")), ExitCode::kStopped,
       std::string(kReadErrorStars), After::kOldReportKept},
      {"Inf in the matrix", input(ethylene_with("0 inf", "inf 0")), ExitCode::kStopped,
       std::string(kReadErrorStars), After::kOldReportKept},
      {"Infinity in the matrix", input(ethylene_with("0 -Infinity", "-Infinity 0")),
       ExitCode::kStopped, std::string(kReadErrorStars), After::kOldReportKept},
      {"pi energy past the largest float", input("'t'\n3\n4\n1e308 1 0\n1 1e308 1\n0 1 0\n0\n"),
       ExitCode::kStopped, "La energía pi total no es un número finito", After::kOldReportKept},
      {"entries whose row sums pass the largest float",
       input(ethylene_with("1e308 1.5e308", "1.5e308 1e308")), ExitCode::kStopped,
       "fila 1 de la matriz de Hückel son demasiado grandes", After::kOldReportKept},
      {"quoted title that never closes", input("'Etileno\n2\n2\n0 1\n1 0\n0\n"), ExitCode::kStopped,
       std::string(kReadErrorEnd), After::kOldReportKept},
      {"50 x 50 matrix with one asymmetric pair", input(chain_with_one_asymmetric_pair()),
       ExitCode::kStopped, "La matriz de Hückel no es simétrica", After::kOldReportKept},
      {"CR-only line ends", input("'Etileno'\r2\r2\r0 1\r1 0\r0\r"), ExitCode::kSuccess, "",
       After::kReport, "        Etileno "},

      // The input file itself.
      {"input a directory",
       [](const TempDir& dir) {
         fs::create_directory(dir.path() / "in.dat");
         dir.write("out.dat", kOldReport);
         return Names{};
       },
       ExitCode::kFailure, "tavolen: cannot read input file 'in.dat': it is a directory",
       After::kOldReportKept},
      {"input unreadable",
       [](const TempDir& dir) {
         write_ethylene(dir);
         fs::permissions(dir.path() / "in.dat", fs::perms::none);
         return Names{};
       },
       ExitCode::kFailure, "tavolen: cannot read input file 'in.dat': Permission denied",
       After::kNoReportFile, "", 0, true},
      {"input whose reading fails", [](const TempDir&) { return Names{"/proc/self/mem"}; },
       ExitCode::kFailure, "tavolen: cannot read input file '/proc/self/mem': Input/output error",
       After::kNoReportFile},
      {"input missing", [](const TempDir&) { return Names{}; }, ExitCode::kFailure,
       "tavolen: cannot read input file 'in.dat': No such file or directory", After::kNoReportFile},
      {"input a sparse file of 1 TiB",
       [](const TempDir& dir) {
         dir.write("in.dat", "");
         fs::resize_file(dir.path() / "in.dat", std::uintmax_t{1} << 40);
         dir.write("out.dat", kOldReport);
         return Names{};
       },
       ExitCode::kFailure, "tavolen: cannot read input file 'in.dat': larger than 256 MiB",
       After::kOldReportKept},

      // The report file.
      {"output a directory",
       [](const TempDir& dir) {
         fs::create_directory(dir.path() / "report");
         return output_is("report", dir);
       },
       ExitCode::kFailure, "tavolen: cannot open report file 'report': Is a directory",
       After::kNotInspected},
      {"output in a missing folder",
       [](const TempDir& dir) { return output_is("missing/out.dat", dir); }, ExitCode::kFailure,
       "tavolen: cannot open report file 'missing/out.dat': No such file or directory",
       After::kNoReportFile},
      {"output in a read-only folder",
       [](const TempDir& dir) {
         fs::create_directory(dir.path() / "locked");
         fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return output_is("locked/out.dat", dir);
       },
       ExitCode::kFailure, "tavolen: cannot open report file 'locked/out.dat': Permission denied",
       After::kNoReportFile, "", 0, true},
      {"output /dev/full", [](const TempDir& dir) { return output_is("/dev/full", dir); },
       ExitCode::kFailure, "; the report is incomplete", After::kNotInspected},
      {"output cut by a file-size limit",
       [](const TempDir& dir) {
         dir.write("out.dat", kOldReport);
         return output_is("out.dat", dir);
       },
       ExitCode::kFailure,
       "tavolen: cannot write report file 'out.dat': File too large; the report is incomplete "
       "and 'out.dat' was not changed",
       After::kOldReportKept, "", 512},
      {"output a report the user may not write",
       [](const TempDir& dir) {
         dir.write("out.dat", kOldReport);
         fs::permissions(dir.path() / "out.dat", fs::perms::owner_read);
         return output_is("out.dat", dir);
       },
       ExitCode::kFailure, "tavolen: cannot open report file 'out.dat': Permission denied",
       After::kOldReportKept, "", 0, true},
      {"output a report in a folder the user may not write",
       [](const TempDir& dir) {
         fs::create_directory(dir.path() / "locked");
         dir.write("locked/out.dat", kOldReport);
         fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return output_is("locked/out.dat", dir);
       },
       ExitCode::kSuccess, "", After::kReport, "        Etileno ", 0, true},
      {"run stopped before its first report", first_input("'x'\n51\n2\n"), ExitCode::kStopped,
       "El número de átomos (51) supera el máximo de 50", After::kNoReportFile},
      {"output the standard output",
       [](const TempDir& dir) { return output_is("/dev/stdout", dir); }, ExitCode::kFailure,
       "tavolen: report file '/dev/stdout' is the standard output", After::kNothingWritten},
      {"output the file standard error goes to",
       [](const TempDir& dir) { return output_is(".stderr", dir); }, ExitCode::kFailure,
       "tavolen: report file '.stderr' is the standard error", After::kNothingWritten},
      {"output the input file", [](const TempDir& dir) { return output_is("in.dat", dir); },
       ExitCode::kFailure, "tavolen: report file 'in.dat' is the input file", After::kInputIntact},
      {"output a symbolic link to the input",
       [](const TempDir& dir) {
         fs::create_symlink("in.dat", dir.path() / "link.dat");
         return output_is("link.dat", dir);
       },
       ExitCode::kFailure, "tavolen: report file 'link.dat' is the input file",
       After::kInputIntact},
      {"output a hard link to the input",
       [](const TempDir& dir) {
         Names names = output_is("hard.dat", dir);
         fs::create_hard_link(dir.path() / "in.dat", dir.path() / "hard.dat");
         return names;
       },
       ExitCode::kFailure, "tavolen: report file 'hard.dat' is the input file",
       After::kInputIntact},
      {"input a symbolic link to the output",
       [](const TempDir& dir) {
         write_ethylene(dir);
         fs::create_symlink("in.dat", dir.path() / "link.dat");
         return Names{"link.dat", "in.dat"};
       },
       ExitCode::kFailure, "tavolen: report file 'in.dat' is the input file", After::kInputIntact},

      // The command line and the standard streams.
      {"output name with a trailing blank", named({"in.dat", "out.dat "}), ExitCode::kUsage,
       "tavolen: file name begins or ends with a blank: 'out.dat '", After::kOldReportKept},
      {"input name with a leading blank", named({" in.dat", "out.dat"}), ExitCode::kUsage,
       "tavolen: file name begins or ends with a blank: ' in.dat'", After::kOldReportKept},
      {"output name of blanks", named({"in.dat", "   "}), ExitCode::kFailure,
       "tavolen: no output file given", After::kOldReportKept},
      {"input name empty", named({"", "out.dat"}), ExitCode::kFailure,
       "tavolen: no input file given", After::kOldReportKept},
      {"standard error closed, run stopped", input("'x'\n51\n2\n"), ExitCode::kStopped, "",
       After::kOldReportKept, "", 0, false, 0b100},
      {"standard output and error closed, many window lines",
       input("'cadena'\n20\n20\n" + chain_matrix(20) + "1\n"), ExitCode::kSuccess, "",
       After::kReport, "        cadena ", 0, false, 0b110},
      {"standard input closed", input(std::string(kEthylene)), ExitCode::kSuccess, "",
       After::kReport, "        Etileno ", 0, false, 0b001},
  };
}

// Whatever ended the run, no temporary report file is left beside the report.
void expect_no_temporary_file(const TempDir& dir) {
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tavolen-"), std::string::npos)
        << entry.path();
  }
}

void expect_report_after(const Row& row, const TempDir& dir, const Names& names) {
  const fs::path output = dir.path() / names.output;
  const bool inspected = row.after != After::kNothingWritten && row.after != After::kNotInspected;
  const std::string report =
      inspected && fs::is_regular_file(output) ? read_bytes(output.string()) : "";
  switch (row.after) {
    case After::kOldReportKept:
      EXPECT_EQ(read_bytes(dir.file("out.dat")), kOldReport);
      break;
    case After::kNoReportFile:
      EXPECT_FALSE(fs::is_regular_file(output));
      break;
    case After::kInputIntact:
      EXPECT_EQ(read_bytes(dir.file("in.dat")), kEthylene);
      break;
    case After::kReport:
      EXPECT_TRUE(report.starts_with(row.report_start)) << report.substr(0, 100);
      EXPECT_NE(report.find("LUMO - c(I)^2"), std::string::npos);
      EXPECT_TRUE(report.ends_with("\r\n"));
      EXPECT_EQ(report.find("informe anterior"), std::string::npos);
      break;
    case After::kNothingWritten:
    case After::kNotInspected:
      break;
  }
}

TEST(BadInput, EveryRowEndsWithItsStatusItsMessageAndTheReportFileItLeaves) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    const bool unprivileged = row.needs_permissions && ::geteuid() == 0;
    if (unprivileged && !anyone_may_run(TAVOLEN_BINARY)) {
      std::cout << "row not run: permission bits do not stop root, and nobody cannot reach "
                << TAVOLEN_BINARY << ": " << row.name << "\n";
      continue;
    }
    TempDir dir;
    const Names names = row.make(dir);
    if (unprivileged) give_to_nobody(dir.path());
    const Outcome outcome =
        run_batch(dir, names, {row.file_size_limit, false, row.closed_streams, unprivileged});

    EXPECT_EQ(outcome.status, static_cast<int>(row.status)) << outcome.err;
    EXPECT_NE((outcome.err + outcome.out).find(row.message), std::string::npos)
        << "stderr: " << outcome.err << "stdout: " << outcome.out;
    switch (row.status) {
      case ExitCode::kSuccess:
        EXPECT_EQ(outcome.err, "");
        break;
      case ExitCode::kStopped:
        EXPECT_TRUE(outcome.out.ends_with(kStopLine)) << outcome.out;
        break;
      case ExitCode::kUsage:
        EXPECT_TRUE(outcome.err.starts_with("tavolen: ")) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        break;
      default:
        // One line on standard error, and nothing that reads like the end of a run.
        EXPECT_TRUE(outcome.err.starts_with("tavolen: ")) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_EQ(outcome.out.find(kStopLine), std::string::npos);
        break;
    }
    // Refused before the run begins: the file names are not even echoed.
    if (row.after == After::kInputIntact || row.after == After::kNothingWritten) {
      EXPECT_EQ(outcome.out, "");
    }
    expect_report_after(row, dir, names);
    expect_no_temporary_file(dir);
  }
}

TEST(BadInput, ARunKilledWhileWritingItsReportLeavesTheOldOne) {
  TempDir dir;
  const Names names = input(std::string(kEthylene))(dir);
  const Outcome outcome = run_batch(dir, names, {.file_size_limit = 512, .limit_kills = true});
  EXPECT_EQ(outcome.status, 128 + SIGXFSZ);
  EXPECT_EQ(read_bytes(dir.file("out.dat")), kOldReport);
  expect_no_temporary_file(dir);
}

}  // namespace
}  // namespace tavolen
