/*
 * Turns the command line into one action and an exit status. run_cli decides by the first argument
 * alone: help and version print to the output stream, --batch hands the remaining arguments to
 * run_batch, and anything else ends as a usage error. run_batch checks the two names, puts them in
 * a HuckelRun and lets run_program work on a BatchPlatform; exit_code_of then turns the outcome
 * into the status.
 */
#include "shell/cli.h"

#include <iostream>
#include <string_view>

#include "huckel/run_data.h"
#include "shell/batch_frontend.h"
#include "shell/run_driver.h"

namespace tavolen {
namespace {

constexpr std::string_view kUsage =
    "Usage: tavolen [--console [FILE...]]\n"
    "       tavolen --batch INPUT OUTPUT\n"
    "       tavolen --help | --version\n"
    "\n"
    "Simple Hueckel molecular-orbital calculations on conjugated pi systems.\n"
    "\n"
    "  --batch INPUT OUTPUT  read INPUT, write the report to OUTPUT, no questions asked;\n"
    "                        the text window goes to standard output, message boxes to\n"
    "                        standard error\n"
    "  --console [FILE...]   the interactive program in this terminal: About box, file\n"
    "                        dialog, message boxes; FILEs name files opened under a blank\n"
    "                        name\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Exit status: 0 normal end, 1 a file could not be read or written, 2 a batch run\n"
    "stopped on bad input, 64 a command-line error.\n";

int usage_error(std::ostream& err, const std::string& message) {
  err << "tavolen: " << message << "\nTry 'tavolen --help' for more information.\n";
  return static_cast<int>(ExitCode::kUsage);
}

// A stopped run has a status of its own only in batch; otherwise it counts as success. kFailed
// breaks out of the switch to the kFailure return at the end.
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

int run_batch(std::span<const std::string> names, std::ostream& out, std::ostream& err) {
  if (names.size() != 2) return usage_error(err, "--batch needs an INPUT and an OUTPUT file");
  for (const std::string& name : names) {
    // The size is in bytes, so a UTF-8 name with accented letters reaches the limit with fewer
    // characters. A name of exactly kNameLength bytes passes.
    if (name.size() > kNameLength) {
      return usage_error(err, "file name longer than 72 characters: '" + name + "'");
    }
  }
  HuckelRun run;
  run.InputFileName = make_fixed_text(names[0]);
  run.OutputFileName = make_fixed_text(names[1]);
  BatchPlatform platform(out, err);
  // Both names are already set, so the run skips the About box and the file dialog.
  return exit_code_of(run_program(platform, run, {.show_about = false, .choose_files = false}),
                      true);
}

}  // namespace

int run_cli(std::span<const std::string> args, std::istream& /*in*/, std::ostream& out,
            std::ostream& err) {
  if (args.empty()) return usage_error(err, "no front end available yet");
  const std::string& first = args[0];
  if (first == "-h" || first == "--help") {
    out << kUsage;
    return static_cast<int>(ExitCode::kSuccess);
  }
  if (first == "-V" || first == "--version") {
    out << "tavolen " << TAVOLEN_VERSION << '\n';
    return static_cast<int>(ExitCode::kSuccess);
  }
  // subspan(1) drops the option itself, so that run_batch counts file names only.
  if (first == "--batch") return run_batch(args.subspan(1), out, err);
  return usage_error(err, "unknown option '" + first + "'");
}

}  // namespace tavolen
