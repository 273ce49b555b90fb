#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compute/settings.h"
#include "inputs/job_queue.h"

namespace tavolen {

/// The subcommands the options table serves.
enum class Subcommand { kCalc, kBuild };

/// Everything a `tavolen calc` or `tavolen build` command line asks for.
struct CalcOptions {
  std::vector<JobInput> inputs;  ///< files and --smiles, in the order given
  SettingsRequest request;       ///< what every molecule is calculated with
  std::optional<std::string> json;
  std::optional<std::string> jsonl;
  std::optional<std::string> report;
  std::optional<std::string> output;  ///< build's -o
  unsigned threads = 0;               ///< 0 until parsed: then -j or the number of cores
  ReadingOptions reading;             ///< --format, --title-field
  bool quiet = false;    ///< -q: no line for each refused molecule, the closing count only
  bool summary = false;  ///< --summary: the summary on standard output beside the files asked for
  bool strict = false;   ///< --strict: an option that named nothing makes the run's status 64
  std::vector<std::pair<std::string, std::string>> records;  ///< (--csv|--tsv|--sdf, FILE)
};

/// A command line that cannot be understood, with the reason as the user reads it.
struct UsageError {
  std::string message;
};

/// One option of the table every part of the command line is made from: the parsing, the
/// --help text (and through it the manual page's and the completion's checks).
struct OptionRow {
  const char* name;       ///< "--smiles", "-j", or a short and a long name: "-q, --quiet"
  const char* value;      ///< the value's name in the help ("FILE|-"), null for a flag
  const char* help;       ///< the help text, lines after the first starting with '\n'
  bool calc;              ///< taken by tavolen calc
  bool build;             ///< taken by tavolen build
  bool repeated = false;  ///< may be given more than once
  void (*apply)(CalcOptions& options, const std::string& value) = nullptr;
};

/// The options of tavolen calc and tavolen build, in the order --help lists them.
std::span<const OptionRow> option_table();

/// Parses the arguments (without the subcommand) of `subcommand`; throws UsageError.
CalcOptions parse_options(std::span<const std::string> args, Subcommand subcommand);

/// The whole --help text, in the user's language.
std::string usage_text();

/// Whether the arguments ask for the help text (-h or --help anywhere).
bool wants_help(std::span<const std::string> args);

}  // namespace tavolen
