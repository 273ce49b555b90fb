#include "calc/command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calc/options.h"
#include "huckel/run_failure.h"
#include "linalg/openblas.h"
#include "platform/exit_code.h"
#include "report/report_file.h"
#include "report/results_report.h"
#include "service/calculation.h"
#include "service/classic_input.h"
#include "service/document.h"
#include "service/job_queue.h"
#include "service/ordered_pool.h"
#include "service/process.h"
#include "service/progress.h"
#include "service/settings.h"
#include "service/sink.h"
#include "service/sources.h"
#include "structure/model.h"
#include "structure/reading.h"
#include "textio/encoding.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

constexpr int kSuccess = status_of(ExitCode::kSuccess);
constexpr int kFailure = status_of(ExitCode::kFailure);
constexpr int kRefused = status_of(ExitCode::kStopped);
constexpr int kUsage = status_of(ExitCode::kUsage);

int usage_error(const std::string& message) {
  std::fprintf(stderr, tr("tavolen: %s\nTry 'tavolen calc --help' for more information.\n"),
               message.c_str());
  return kUsage;
}

// Writes a molecule's pictures; false when a file could not be written. A molecule that cannot
// be drawn counts as refused.
bool write_pictures(PictureWriter& writer, const MoleculePictures& pictures, bool& refused) {
  const std::string error = writer.write(pictures);
  if (error.empty()) return true;
  std::fprintf(stderr, "tavolen: %s: %s\n", pictures.name.c_str(), error.c_str());
  if (!pictures.error.empty()) refused = true;
  return !pictures.error.empty();
}

// Writes the molecules' outputs in input order, computed on the threads (or in this one).
int stream_molecules(JobQueue& queue, const CalcSettings& settings, OutputForm form,
                     unsigned threads, Sink& sink) {
  Progress progress;
  PictureWriter pictures(settings.pictures);
  bool unwritten = false;
  bool refused = false;
  std::size_t done = 0;
  const auto write = [&](MoleculeOutput& output) {
    if (!output.error.empty()) {
      std::fprintf(stderr, "tavolen: %s\n", output.error.c_str());
      refused = true;
    }
    if (output.pictures) unwritten |= !write_pictures(pictures, *output.pictures, refused);
    if (!output.text.empty()) {
      if (form == OutputForm::kSummary && done > 0) sink.write("\n");
      sink.write(output.text);
    }
    if (++done % 256 == 0) progress.update(done, queue.fraction());
  };
  compute_in_order(
      queue, threads, [&](const MoleculeJob& job) { return process_job(job, settings, form); },
      write);
  progress.finish();
  if (queue.unreadable() || unwritten) return kFailure;
  return refused ? kRefused : kSuccess;
}

std::string write_report(const std::string& name, const Calculation& calculation) {
  try {
    ReportFile report(name);
    write_results_report(report, run_of(calculation));
    report.close();
  } catch (const RunFailure& failure) {
    return failure.what();
  }
  return {};
}

// Past this many bytes an input is most likely of hundreds of atoms: a classic file of N atoms
// takes at least 2 N^2, a molfile some 100 a atom.
constexpr std::size_t kLargeInputBytes = std::size_t{64} << 10;

// --json and --report: exactly one molecule, written whole.
int single_molecule(JobQueue& queue, const CalcOptions& options, const CalcSettings& settings) {
  std::optional<MoleculeJob> job = queue.next();
  std::optional<MoleculeJob> second = job ? queue.next() : std::nullopt;
  if (queue.unreadable()) return kFailure;
  if (!job || second) {
    return usage_error(std::string(options.json ? "--json" : "--report") +
                       tr(" takes exactly one molecule; use --jsonl for several"));
  }
  // A molecule of hundreds of atoms is calculated on OpenBLAS: loading it (the library, its
  // Fortran run time and its threads, some 4 ms) goes on while the molecule is read. A smaller
  // one never loads it.
  std::jthread loading;
  if (job->text.size() >= kLargeInputBytes) {
    loading = std::jthread([] {
      try {
        openblas_linear_algebra();
      } catch (const std::exception&) {
        // The calculation's own call meets the same failure and reports it.
      }
    });
  }
  Calculation calculation;
  const MoleculeOrigin origin = origin_of(*job);
  try {
    // A classic file's text is all in the model then: its room goes to the calculation, whose
    // matrices it would add a quarter of one to for a large molecule.
    std::shared_ptr<const RDKit::ROMol> structure;
    HuckelModel model = model_of_job_taking_text(*job, settings, &structure);
    calculation = calculate_model(std::move(model), settings.electrons, settings.calculation);
    calculation.structure = std::move(structure);
    // The one calculation is done: the cores go to writing its results.
    release_openblas_threads();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavolen: %s\n", refusal_line(origin, refusal_reason(error)).c_str());
    return kRefused;
  }
  if (options.report) {
    if (std::string error = write_report(*options.report, calculation); !error.empty()) {
      std::fprintf(stderr, "tavolen: %s\n", error.c_str());
      return kFailure;
    }
  }
  bool refused = false;  // the pictures could not be drawn; the results are still written
  if (settings.pictures.any()) {
    PictureWriter writer(settings.pictures);
    if (!write_pictures(writer, draw_pictures(*job, origin, calculation, settings.pictures),
                        refused))
      return kFailure;
  }
  if (options.json) {
    Sink sink(*options.json);
    // Written in pieces: the text of a large molecule's N x N arrays outgrows the matrices.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    write_calculation_json(
        origin, calculation,
        [&](std::string& text) {
          sink.write(text);
          text.clear();
        },
        kPiece);
    sink.write("\n");
    if (std::string error = sink.finish(); !error.empty()) {
      std::fprintf(stderr, "tavolen: %s\n", error.c_str());
      return kFailure;
    }
  }
  return refused ? kRefused : kSuccess;
}

std::optional<CalcSettings> settings_of(const CalcOptions& options, int& status) {
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(options.request, error);
  if (!settings) {
    status = error.usage ? usage_error(error.message)
                         : (std::fprintf(stderr, "tavolen: %s\n", error.message.c_str()), kFailure);
  }
  return settings;
}

}  // namespace

int run_calc_command(std::span<const std::string> args) {
  if (wants_help(args)) {
    std::fputs(usage_text().c_str(), stdout);
    return kSuccess;
  }
  CalcOptions options;
  try {
    options = parse_options(args, Subcommand::kCalc);
  } catch (const UsageError& error) {
    return usage_error(error.message);
  }
  int status = kSuccess;
  const std::optional<CalcSettings> settings = settings_of(options, status);
  if (!settings) return status;
  JobQueue queue(std::move(options.inputs));
  if (options.json || options.report) return single_molecule(queue, options, *settings);
  Sink sink(options.jsonl ? *options.jsonl : "-");
  if (!sink.error().empty()) {
    std::fprintf(stderr, "tavolen: %s\n", sink.error().c_str());
    return kFailure;
  }
  status = stream_molecules(queue, *settings,
                            options.jsonl ? OutputForm::kJsonLine : OutputForm::kSummary,
                            options.threads, sink);
  if (std::string error = sink.finish(); !error.empty()) {
    std::fprintf(stderr, "tavolen: %s\n", error.c_str());
    return kFailure;
  }
  return status;
}

}  // namespace tavolen

namespace tavolen {

int run_build_command(std::span<const std::string> args) {
  if (wants_help(args)) {
    std::fputs(usage_text().c_str(), stdout);
    return kSuccess;
  }
  CalcOptions options;
  try {
    options = parse_options(args, Subcommand::kBuild);
    if (!options.output) throw UsageError{tr("build needs -o INPUT.dat")};
    if (options.inputs.size() != 1) throw UsageError{tr("build takes one molecule")};
  } catch (const UsageError& error) {
    return usage_error(error.message);
  }
  int status = kSuccess;
  const std::optional<CalcSettings> settings = settings_of(options, status);
  if (!settings) return status;
  JobQueue queue(std::move(options.inputs));
  std::optional<MoleculeJob> job = queue.next();
  std::optional<MoleculeJob> second = job ? queue.next() : std::nullopt;
  if (queue.unreadable()) return kFailure;
  if (!job || second) return usage_error(tr("build takes exactly one molecule"));
  std::string text;
  try {
    text = classic_input_text(calculate_job(*job, *settings).model);
  } catch (const std::exception&) {
    std::fprintf(stderr, "tavolen: %s\n",
                 process_job(*job, *settings, OutputForm::kNone).error.c_str());
    return kRefused;
  }
  Sink sink(*options.output);
  sink.write(text);
  if (std::string error = sink.finish(); !error.empty()) {
    std::fprintf(stderr, "tavolen: %s\n", error.c_str());
    return kFailure;
  }
  return kSuccess;
}

}  // namespace tavolen
