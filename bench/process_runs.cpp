// Whole-process timings for tools/benchmark.sh.
//
//   tavolen_process_runs paired ROUNDS WARMUP LABEL CMD ARG... [:: LABEL CMD ARG...]...
//       Runs every command once per round, in an order that rotates from round to round, and
//       prints for each its median, mean and smallest wall time, then for every pair of
//       commands the median over the rounds of their ratio. Pairing the runs this way keeps a
//       machine that speeds up or slows down while the benchmark runs from favouring one
//       command. An argument written @PATH is passed as PATH, and the file is removed before
//       every run, so that each run writes its report afresh.
//
//   tavolen_process_runs each LIST CMD ARG...
//       Runs the command once for every line of the file LIST, one process after the other,
//       with {} in its arguments replaced by the line, and prints the runs per second.
//
// Commands are started with posix_spawn, their output going to /dev/null, and timed from just
// before the spawn to the end of the wait.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string label;
  std::vector<std::string> arguments;
  std::vector<std::string> fresh_files;
  std::vector<double> milliseconds;
};

// Runs the command to its end; the wall time in milliseconds, or a negative value when it could
// not be started or did not exit with status 0.
double run_once(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int usage() {
  std::fputs(
      "usage: tavolen_process_runs paired ROUNDS WARMUP LABEL CMD ARG... [:: LABEL CMD ARG...]\n"
      "       tavolen_process_runs each LIST CMD ARG...\n",
      stderr);
  return 64;
}

int paired(int argc, char** argv) {
  if (argc < 6) return usage();
  const int rounds = std::atoi(argv[2]);
  const int warmup = std::atoi(argv[3]);
  std::vector<Command> commands(1);
  for (int i = 4; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "::") {
      commands.emplace_back();
      continue;
    }
    Command& command = commands.back();
    if (command.label.empty()) {
      command.label = argument;
    } else if (argument.starts_with('@')) {
      command.fresh_files.emplace_back(argument.substr(1));
      command.arguments.emplace_back(argument.substr(1));
    } else {
      command.arguments.emplace_back(argument);
    }
  }
  for (const Command& command : commands) {
    if (command.arguments.empty()) return usage();
  }
  const std::size_t count = commands.size();
  for (int round = -warmup; round < rounds; ++round) {
    for (std::size_t k = 0; k < count; ++k) {
      Command& command = commands[(k + static_cast<std::size_t>(round + warmup)) % count];
      for (const std::string& file : command.fresh_files)
        ::unlink(file.c_str());
      const double milliseconds = run_once(command.arguments);
      if (milliseconds < 0) {
        std::fprintf(stderr, "tavolen_process_runs: '%s' failed\n", command.label.c_str());
        return 1;
      }
      if (round >= 0) command.milliseconds.push_back(milliseconds);
    }
  }
  std::printf("%-12s %10s %10s %10s   (%d paired rounds)\n", "command", "median ms", "mean ms",
              "min ms", rounds);
  for (const Command& command : commands) {
    double sum = 0;
    for (const double value : command.milliseconds)
      sum += value;
    std::printf("%-12s %10.3f %10.3f %10.3f\n", command.label.c_str(), median(command.milliseconds),
                sum / static_cast<double>(rounds),
                *std::min_element(command.milliseconds.begin(), command.milliseconds.end()));
  }
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < count; ++j) {
      if (i == j) continue;
      std::vector<double> ratios;
      for (int round = 0; round < rounds; ++round) {
        const auto r = static_cast<std::size_t>(round);
        ratios.push_back(commands[i].milliseconds[r] / commands[j].milliseconds[r]);
      }
      std::printf("ratio %s/%s %.3f\n", commands[i].label.c_str(), commands[j].label.c_str(),
                  median(ratios));
    }
  }
  return 0;
}

int each(int argc, char** argv) {
  if (argc < 4) return usage();
  std::ifstream list(argv[2]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.empty()) return usage();
  std::vector<std::vector<std::string>> runs;
  for (const std::string& line : lines) {
    std::vector<std::string> arguments;
    for (int i = 3; i < argc; ++i) {
      std::string argument = argv[i];
      for (std::size_t at = argument.find("{}"); at != std::string::npos;
           at = argument.find("{}", at + line.size())) {
        argument.replace(at, 2, line);
      }
      arguments.push_back(std::move(argument));
    }
    runs.push_back(std::move(arguments));
  }
  int failures = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::vector<std::string>& arguments : runs) {
    if (run_once(arguments) < 0) ++failures;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu runs in %.3f s: %.1f runs per second, %d failed\n", runs.size(), seconds,
              static_cast<double>(runs.size()) / seconds, failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "paired") return paired(argc, argv);
  if (argc >= 2 && std::string_view(argv[1]) == "each") return each(argc, argv);
  return usage();
}
