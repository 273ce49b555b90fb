#include "calc/command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calc/graphene_build.h"
#include "calc/options.h"
#include "calc/run_count.h"
#include "calc/stdout_report.h"
#include "compute/calculation.h"
#include "compute/compute.h"
#include "compute/modelling.h"
#include "compute/settings.h"
#include "compute/sparse_calculation.h"
#include "huckel/parallel.h"
#include "huckel/run_failure.h"
#include "inputs/job_queue.h"
#include "inputs/sources.h"
#include "inputs/thread_limit.h"
#include "linalg/openblas.h"
#include "outputs/classic_input.h"
#include "outputs/document.h"
#include "outputs/molecule_output.h"
#include "outputs/ordered_pool.h"
#include "outputs/periodic_output.h"
#include "outputs/record_output.h"
#include "outputs/sink.h"
#include "outputs/sparse_output.h"
#include "platform/exit_code.h"
#include "report/report_file.h"
#include "report/results_report.h"
#include "structure/model.h"
#include "structure/reading.h"
#include "textio/encoding.h"
#include "textio/progress.h"
#include "textio/terminal_text.h"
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

int build_usage_error(const std::string& message) {
  std::fprintf(stderr, tr("tavolen: %s\nTry 'tavolen build --help' for more information.\n"),
               message.c_str());
  return kUsage;
}

// The one place a molecule's refusal becomes the command's exit status: a usage error when an
// option does not fit it, else the molecule's refusal.
int refusal_status(bool usage) {
  return usage ? kUsage : kRefused;
}

// Writes a molecule's pictures; false when a file could not be written. A molecule that cannot
// be drawn counts as refused.
bool write_pictures(PictureWriter& writer, const MoleculePictures& pictures, bool& refused,
                    bool quiet = false) {
  if (!pictures.warning.empty() && !quiet)
    tell(quoted_name(pictures.name) + ": " + pictures.warning.translated());
  const std::string error = writer.write(pictures);
  if (error.empty()) return true;
  if (!quiet || pictures.error.empty()) tell(quoted_name(pictures.name) + ": " + error);
  if (!pictures.error.empty()) refused = true;
  return !pictures.error.empty();
}

// A --title-field that no record had named nothing: the molecules kept their title lines. Said
// once the molecules are written, before the closing count.
void warn_of_unmet_title_field(const JobQueue& queue, const std::string& field) {
  if (!queue.title_field_unmet()) return;
  tell(
      tr_format("no record has the data item '%s' that --title-field names; the molecules keep "
                "the names of their title lines",
                field.c_str()));
}

// With --strict an option that named nothing makes the status 64, once every output is written.
int strict_status(const JobQueue& queue, const CalcOptions& options, int status) {
  return options.strict && queue.title_field_unmet() ? kUsage : status;
}

// Writes the molecules' outputs in input order, computed on the threads (or in this one).
int stream_molecules(JobQueue& queue, const CalcSettings& settings, const RecordFormats& formats,
                     unsigned threads, bool quiet, const std::string& title_field,
                     std::vector<std::unique_ptr<RecordFile>>& records) {
  Progress progress;
  PictureWriter pictures(settings.pictures);
  bool unwritten = false;
  bool refused = false;
  bool misused = false;  // an option did not fit a molecule (--twist of atoms not bonded)
  std::size_t done = 0;
  std::size_t refusals = 0;
  const auto write = [&](MoleculeOutput& output) {
    if (!output.error.empty()) {
      if (!quiet) tell(output.error);
      refused = true;
      misused = misused || output.usage;
      ++refusals;
    }
    for (std::size_t r = 0; r < records.size() && r < output.records.size(); ++r)
      records[r]->add(output.records[r]);
    // The pictures after the text: a picture that fails has its molecule's results written.
    if (output.pictures) unwritten |= !write_pictures(pictures, *output.pictures, refused, quiet);
    if (++done % 256 == 0) progress.update(done, queue.fraction());
  };
  compute_in_order(
      queue, threads, [&](const MoleculeJob& job) { return process_job(job, settings, formats); },
      write);
  progress.finish(done);
  warn_of_unmet_title_field(queue, title_field);
  if (std::string error = pictures.finish(); !error.empty()) {
    std::fprintf(stderr, "tavolen: %s\n", error.c_str());
    unwritten = true;
  }
  if (done > 1) {
    std::fprintf(stderr, "%s\n",
                 closing_count_line(done - refusals, refusals, settings.params.name).c_str());
  }
  if (queue.unreadable() || unwritten) return kFailure;
  return refused ? refusal_status(misused) : kSuccess;
}

// -j N caps every thread of the run. Molecules of an input of several are calculated side by
// side, each on one thread: threads of their own (OpenBLAS's most of all, which spin between
// its calls) would only take the cores from the others. A single molecule gets all N.
void limit_threads(const CalcOptions& options, bool single) {
  const bool several = options.request.pictures.several;
  const auto each = static_cast<std::int32_t>(single || !several ? options.threads : 1);
  limit_cores(each);
  limit_openblas_threads(each);
}

std::string write_report(const std::string& name, const Calculation& calculation) {
  if (name == "-") return write_report_to_stdout(calculation);
  try {
    ReportFile report(name);
    write_results_report(report, input_of(calculation), report_results(calculation));
    report.close();
  } catch (const RunFailure& failure) {
    return failure.what();
  }
  return {};
}

// The classic report's records grow with the atom count and pass its 1024 columns at 128 atoms.
constexpr std::int32_t kMaxReportAtoms = 127;

// Past this many bytes an input is most likely of hundreds of atoms: a classic file of N atoms
// takes at least 2 N^2, a molfile some 100 a atom.
constexpr std::size_t kLargeInputBytes = std::size_t{64} << 10;

// Names the refused molecule on standard error, records it in its place in every record file,
// and gives the status it ends the run with.
int refuse(const MoleculeJob& job, const MoleculeOrigin& origin, const Refusal& refusal,
           const RecordFormats& formats, std::vector<std::unique_ptr<RecordFile>>& records) {
  tell(refusal_line(origin, refusal.message.translated()));
  const std::string reason = refusal.message.english();
  for (std::size_t r = 0; r < records.size(); ++r)
    records[r]->add(formats[r]->refused(job, origin, reason));
  return refusal_status(refusal.usage);
}

// Writes the one molecule's JSON document: a large dense one in pieces, for the text of its
// N x N arrays outgrows the matrices.
std::string write_single_json(const std::string& path, const MoleculeOrigin& origin,
                              const Outcome& outcome) {
  Sink sink(path);
  if (const auto* dense = std::get_if<Calculation>(&outcome)) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    write_calculation_json(
        origin, *dense,
        [&](std::string& text) {
          sink.write(text);
          text.clear();
        },
        kPiece);
  } else if (const auto* periodic = std::get_if<PeriodicCalculation>(&outcome)) {
    std::string text;
    append_periodic_json(text, origin, *periodic);
    sink.write(text);
  } else {
    std::string text;
    append_sparse_json(text, origin, std::get<SparseCalculation>(outcome));
    sink.write(text);
  }
  sink.write("\n");
  return sink.finish();
}

// A molecule of hundreds of atoms is calculated on OpenBLAS: loading it (the library, its
// Fortran run time and its threads, some 4 ms) goes on while the molecule is read. A smaller
// one never loads it.
std::jthread load_openblas_meanwhile(const MoleculeJob& job, const CalcOptions& options) {
  if (job.text.size() < kLargeInputBytes || options.threads <= 1) return {};
  return std::jthread([] {
    try {
      openblas_linear_algebra();
    } catch (const std::exception&) {
      // The calculation's own call meets the same failure and reports it.
    }
  });
}

// --json and --report: exactly one molecule, written whole.
int single_molecule(JobQueue& queue, const CalcOptions& options, const CalcSettings& settings,
                    const RecordFormats& formats,
                    std::vector<std::unique_ptr<RecordFile>>& records) {
  std::optional<MoleculeJob> job = queue.next();
  std::optional<MoleculeJob> second = job ? queue.next() : std::nullopt;
  if (queue.unreadable()) return kFailure;
  if (!job || second) {
    return usage_error(std::string(options.json ? "--json" : "--report") +
                       tr(" takes exactly one molecule; use --jsonl for several"));
  }
  limit_threads(options, true);  // before any other thread runs
  std::jthread loading = load_openblas_meanwhile(*job, options);
  const MoleculeOrigin origin = origin_of(*job);
  // A classic file's text is all in the model then: its room goes to the calculation, whose
  // matrices it would add a quarter of one to for a large molecule.
  const Outcome outcome = compute_taking_text(*job, settings);
  // The one calculation is done: the cores go to writing its results.
  release_openblas_threads();
  if (const Refusal* refusal = refusal_in(outcome))
    return refuse(*job, origin, *refusal, formats, records);
  const auto* dense = std::get_if<Calculation>(&outcome);
  for (std::size_t r = 0; r < records.size(); ++r)
    records[r]->add(record_of(*formats[r], *job, origin, outcome));
  // Each output is written whatever became of the others; the report only of a dense
  // calculation (the settings refuse the sparse path for it).
  bool unwritten = false;
  if (options.report && dense != nullptr) {
    if (std::string error = write_report(*options.report, *dense); !error.empty()) {
      tell(error);
      unwritten = true;
    }
  }
  if (options.json) {
    if (std::string error = write_single_json(*options.json, origin, outcome); !error.empty()) {
      tell(error);
      unwritten = true;
    }
  }
  // Pictures last: one that fails, or takes long to draw, has every other output written.
  bool refused = false;  // the pictures could not be drawn; the results are still written
  if (settings.pictures.any()) {
    PictureWriter writer(settings.pictures);
    unwritten |=
        !write_pictures(writer, *pictures_of(*job, origin, outcome, settings.pictures), refused);
  }
  if (unwritten) return kFailure;
  return refused ? kRefused : kSuccess;
}

// Closes the record files (an old file stays as it was unless `keep`); a file that could not be
// written makes the run's status 1.
int finish_records(std::vector<std::unique_ptr<RecordFile>>& records, int status,
                   bool keep = true) {
  for (const std::unique_ptr<RecordFile>& file : records) {
    if (std::string error = file->finish(keep); !error.empty()) {
      tell(error);
      status = kFailure;
    }
  }
  return status;
}

// The streams every molecule goes to first: the JSON lines, and the summary on standard output
// when no file output is asked for (a document, a table, an SD file, a report, pictures or
// pages) or --summary asks for it beside them.
void add_main_streams(CalcOptions& options, const CalcSettings& settings) {
  const bool files = options.json || options.jsonl || options.report || !options.records.empty() ||
                     settings.pictures.any();
  std::vector<std::pair<std::string, std::string>> streams;
  if (options.jsonl) streams.emplace_back("--jsonl", *options.jsonl);
  if (options.summary || !files) streams.emplace_back("summary", "-");
  options.records.insert(options.records.begin(), streams.begin(), streams.end());
}

std::optional<CalcSettings> settings_of(const CalcOptions& options, int& status) {
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(options.request, error);
  if (!settings) {
    status = error.usage ? usage_error(error.message) : (tell(error.message), kFailure);
    return settings;
  }
  if (options.report) settings->dense_output = DenseOutput{"--report", kMaxReportAtoms};
  return settings;
}

// Notes the run's input files and refuses, before anything is opened, an output that is one of
// them (through links too): writing it would destroy the input.
bool outputs_spare_inputs(const CalcOptions& options) {
  InputFiles& inputs = protected_inputs();
  for (const JobInput& input : options.inputs)
    if (!input.job) inputs.add(input.file);
  inputs.add(options.request.params);
  std::vector<std::string> outputs;
  for (const std::optional<std::string>* output : {&options.json, &options.jsonl, &options.report,
                                                   &options.output, &options.request.pictures.html})
    if (*output) outputs.push_back(**output);
  for (const auto& [option, file] : options.records)
    outputs.push_back(file);
  for (const std::string& output : outputs) {
    if (std::string refusal = inputs.refusal(output); !refusal.empty()) {
      tell(refusal);
      return false;
    }
  }
  return true;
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
  if (!outputs_spare_inputs(options)) return kFailure;
  int status = kSuccess;
  std::optional<CalcSettings> settings = settings_of(options, status);
  if (!settings) return status;
  limit_threads(options, false);
  JobQueue queue(std::move(options.inputs), options.reading);
  add_main_streams(options, *settings);
  RecordFormats formats;
  std::vector<std::unique_ptr<RecordFile>> records;
  for (const auto& [option, path] : options.records) {
    formats.push_back(record_format_for(option));
    records.push_back(std::make_unique<RecordFile>(path, *formats.back()));
    if (!records.back()->error().empty()) {
      tell(records.back()->error());
      return kFailure;
    }
  }
  if (options.json || options.report) {
    status = finish_records(records, single_molecule(queue, options, *settings, formats, records));
    warn_of_unmet_title_field(queue, options.reading.title_field);
    return strict_status(queue, options, status);
  }
  status = stream_molecules(queue, *settings, formats, options.threads, options.quiet,
                            options.reading.title_field, records);
  // A file that could not be read leaves the old outputs as they were.
  return strict_status(queue, options, finish_records(records, status, !queue.unreadable()));
}

}  // namespace tavolen

namespace tavolen {

int run_build_command(std::span<const std::string> args) {
  if (wants_help(args)) {
    std::fputs(usage_text().c_str(), stdout);
    return kSuccess;
  }
  if (std::find(args.begin(), args.end(), "--graphene") != args.end())
    return run_graphene_build(args);
  CalcOptions options;
  try {
    options = parse_options(args, Subcommand::kBuild);
    if (!options.output) throw UsageError{tr("build needs -o INPUT.dat")};
    if (options.inputs.size() != 1) throw UsageError{tr("build takes one molecule")};
  } catch (const UsageError& error) {
    return build_usage_error(error.message);
  }
  if (!outputs_spare_inputs(options)) return kFailure;
  int status = kSuccess;
  std::optional<CalcSettings> settings = settings_of(options, status);
  if (!settings) return status;
  // The input file it writes holds the dense model.
  settings->dense_output = DenseOutput{"build", std::numeric_limits<std::int32_t>::max()};
  JobQueue queue(std::move(options.inputs), options.reading);
  std::optional<MoleculeJob> job = queue.next();
  std::optional<MoleculeJob> second = job ? queue.next() : std::nullopt;
  if (queue.unreadable()) return kFailure;
  if (!job || second) return build_usage_error(tr("build takes exactly one molecule"));
  const Outcome outcome = compute(*job, *settings);
  if (const Refusal* refusal = refusal_in(outcome)) {
    tell(refusal_line(origin_of(*job), refusal->message.translated()));
    return refusal_status(refusal->usage);
  }
  const std::string text = classic_input_text(std::get<Calculation>(outcome).model);
  Sink sink(*options.output);
  sink.write(text);
  if (std::string error = sink.finish(); !error.empty()) {
    tell(error);
    return kFailure;
  }
  return kSuccess;
}

}  // namespace tavolen
