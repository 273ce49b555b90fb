// Ctrl-C in the terminal program while its report is open: the run ends by the signal and the
// folder is left as it was.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "support/files.h"

namespace tavolen {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;

// Ethylene with the eigenvector test, whose box waits for an answer after the report is opened.
constexpr std::string_view kTestedEthylene = "'Etileno'\n2\n2\n0 1\n1 0\n1\n";
// About box, the two names in the dialog, the dialog closed.
constexpr std::string_view kAnswers = "\ni in.dat\no out.dat\n\n";

// Starts `tavolen --console` in the folder, its answers through a pipe that stays open.
pid_t start_console(const TempDir& dir, int& answers) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  const std::string out_path = dir.file(".stdout");
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::dup2(pipe_ends[0], 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(pipe_ends[1]);
    // A shell that starts the suite in the background has the interrupt ignored.
    ::signal(SIGINT, SIG_DFL);
    ::alarm(600);
    ::execl(TAVOLEN_BINARY, TAVOLEN_BINARY, "--console", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_ends[0]);
  answers = pipe_ends[1];
  return child;
}

// Waits until the program shows `text`; false when it ends first or takes minutes.
bool wait_for_output(const TempDir& dir, pid_t child, std::string_view text) {
  for (int k = 0; k < 60000; ++k) {
    if (read_bytes(dir.file(".stdout")).find(text) != std::string::npos) return true;
    if (::waitpid(child, nullptr, WNOHANG) == child) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(Interrupt, CtrlCAtABoxAfterTheReportIsOpenedLeavesNoFileBehind) {
  TempDir dir;
  dir.write("in.dat", std::string(kTestedEthylene));
  int answers = -1;
  const pid_t child = start_console(dir, answers);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::write(answers, kAnswers.data(), kAnswers.size()),
            static_cast<ssize_t>(kAnswers.size()));
  ASSERT_TRUE(wait_for_output(dir, child, "Eigenvector Test")) << read_bytes(dir.file(".stdout"));
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(answers);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "in.dat" || name == ".stdout") << name;
  }
}

}  // namespace
}  // namespace tavolen
