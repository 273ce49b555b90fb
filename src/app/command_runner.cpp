#include "app/command_runner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace tavolen {
namespace {

// Tried in this order when the user names no editor: Debian's alternative first.
constexpr std::string_view kDefaultEditors[] = {"editor", "nano", "vi"};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::vector<std::string> words_of_variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::vector<std::string>{} : split_command_words(value);
}

// Every entry between colons counts, the first and the last included; an empty one (a leading
// or trailing colon, two in a row, or an empty PATH) is the current folder.
bool on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path == nullptr ? "/usr/bin:/bin" : path;
  for (std::size_t start = 0;;) {
    const std::size_t colon = folders.find(':', start);
    const std::string_view folder = folders.substr(
        start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    std::string candidate(folder.empty() ? std::string_view(".") : folder);
    candidate.append("/").append(program);
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    start = colon + 1;
  }
}

// A name starting with a dash would reach the editor as an option; "./" keeps it the same file.
std::string as_file_argument(const std::string& name) {
  if (!name.starts_with('-')) return name;
  std::string argument = "./";
  return argument.append(name);
}

// Like system(), the waiting program ignores the terminal's interrupt keys: they belong to the
// program in the foreground, which gets them with their default effect.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_interrupt_);
    ::sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~InterruptsIgnored() {
    ::sigaction(SIGINT, &saved_interrupt_, nullptr);
    ::sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction saved_interrupt_ {};
  struct sigaction saved_quit_ {};
};

CommandEnd wait_for(pid_t pid, const std::string& program) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {-1, "cannot wait for '" + program + "': " + std::strerror(errno)};
  }
  if (WIFEXITED(status)) return {WEXITSTATUS(status), {}};
  return {-1, "'" + program + "' ended by signal " + std::to_string(WTERMSIG(status))};
}

}  // namespace

std::vector<std::string> split_command_words(std::string_view setting) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < setting.size()) {
    if (is_blank(setting[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < setting.size() && !is_blank(setting[i]))
      ++i;
    words.emplace_back(setting.substr(start, i - start));
  }
  return words;
}

std::vector<std::string> editor_command() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    std::vector<std::string> words = words_of_variable(variable);
    if (!words.empty()) return words;
  }
  for (std::string_view program : kDefaultEditors) {
    if (on_path(program)) return {std::string(program)};
  }
  return {std::string(kDefaultEditors[std::size(kDefaultEditors) - 1])};
}

std::vector<std::string> resolve_command(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0] != kEditCommand) return arguments;
  std::vector<std::string> argv = editor_command();
  for (std::size_t i = 1; i < arguments.size(); ++i)
    argv.push_back(as_file_argument(arguments[i]));
  return argv;
}

CommandEnd run_and_wait(const std::vector<std::string>& argv) {
  if (argv.empty()) return {-1, "no command to start"};
  std::vector<char*> pointers;
  for (const std::string& word : argv)
    pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);

  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  const InterruptsIgnored ignored;
  pid_t pid = 0;
  const int started =
      ::posix_spawnp(&pid, pointers[0], nullptr, &attributes, pointers.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  if (started != 0) return {-1, "cannot start '" + argv[0] + "': " + std::strerror(started)};
  return wait_for(pid, argv[0]);
}

}  // namespace tavolen
