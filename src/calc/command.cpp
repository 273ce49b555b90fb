#include "calc/command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/omega.h"
#include "calc/change_options.h"
#include "calc/run_count.h"
#include "calc/stdout_report.h"
#include "huckel/parallel.h"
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
#include "service/record_output.h"
#include "service/settings.h"
#include "service/sink.h"
#include "service/sources.h"
#include "service/terminal_text.h"
#include "service/thread_limit.h"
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

constexpr const char* kCalcUsage = translatable(
    "Usage: tavolen calc [FILE...] [--smiles SMILES]... [--params SET] [--electrons N]\n"
    "                    [--json FILE|-] [--jsonl FILE|-] [--report FILE] [-j N]\n"
    "                    [--max-atoms N] [--svg DIR] [--png DIR] [--html FILE]\n"
    "                    [--polarizabilities] [--coefficients] [--charge Q]\n"
    "                    [--twist I-J]... [--omega [W]]\n"
    "       tavolen build (--smiles SMILES | FILE) [--params SET] -o INPUT.dat\n"
    "\n"
    "Builds the Hueckel model of each molecule from its structure and calculates it.\n"
    "FILEs: .smi/.smiles (a SMILES a line, a name after it), .mol (molfile V2000 or\n"
    "V3000), .sdf/.sd (SD file), anything else a classic input file.\n"
    "\n"
    "  --smiles SMILES  a molecule given on the command line (may be repeated)\n"
    "  --params SET     streitwieser (default), van-catledge or a parameter file\n"
    "  --electrons N    the pi-electron count instead of the molecule's own\n"
    "  --charge Q       the molecule's pi electrons less Q (+1: the radical cation)\n"
    "  --twist I-J      the resonance integral of the bond of pi atoms I and J changes\n"
    "                   sign: a Moebius ring or a twisted bond (may be repeated)\n"
    "  --omega [W]      the omega technique, h_r = h_r0 + W (Z_r - q_r) to self-consistency\n"
    "                   (W 1.4 unless given)\n"
    "  --json FILE|-    one JSON document of the one molecule\n"
    "  --jsonl FILE|-   one JSON object a line for each molecule, in input order\n"
    "  --report FILE    the classic report of the one molecule\n"
    "  -j N             threads (default: the number of cores)\n"
    "  --max-atoms N    largest pi system calculated (default 10000)\n"
    "  --svg DIR        pictures: DIR/levels.svg, orbital-N.svg, orbitals.svg, diagram.svg\n"
    "                   (several molecules: a subfolder DIR/NAME each)\n"
    "  --png DIR        the same pictures as PNG\n"
    "  --html FILE      a page of the results and pictures (several: FILE/NAME.html)\n"
    "  --polarizabilities, --coefficients\n"
    "                   past 300 pi atoms, the atom-atom polarizabilities and the orbital\n"
    "                   coefficients (N x N each); without them these are null\n"
    "  -o INPUT.dat     (build) the classic input file to write\n"
    "  -h, --help       show this help and exit\n"
    "\n"
    "Without --json, --jsonl or --report a readable summary goes to standard output.\n"
    "Exit status: 0 all computed, 1 a file could not be read or written, 2 a molecule was\n"
    "refused (the others are still computed), 64 a command-line error.\n");

constexpr const char* kStreamsUsage = translatable(
    "\n"
    "Inputs and outputs as other chemistry tools take them:\n"
    "  -i, --format FMT smi, mol, sdf or dat: how every input is read, whatever its name;\n"
    "                   FILE - is standard input (SMILES lines unless --format says\n"
    "                   otherwise), FILE.gz is read compressed\n"
    "  --title-field NAME  each SD record named by its data item NAME, not its title line\n"
    "  --csv FILE|-     a table, one row a molecule (RFC 4180)\n"
    "  --tsv FILE|-     the same table, tab-separated\n"
    "  --sdf FILE|-     the structures with their results as TAVOLEN_* data items\n"
    "  --report -       the classic report to standard output; one output at most goes there\n"
    "  --pictures all   every picture past 200 pi atoms too (else the level diagram and the\n"
    "                   frontier orbitals only)\n"
    "  -q, --quiet      no line for each refused molecule; the closing count of several stays\n");

struct CalcOptions {
  std::vector<JobInput> inputs;  ///< files and --smiles, in the order given
  SettingsRequest request;       ///< what every molecule is calculated with
  std::optional<std::string> json;
  std::optional<std::string> jsonl;
  std::optional<std::string> report;
  std::optional<std::string> output;  ///< build's -o
  unsigned threads = 0;
  ReadingOptions reading;  ///< --format, --title-field
  bool quiet = false;      ///< -q: no line for each refused molecule, the closing count only
  std::vector<std::pair<std::string, std::string>> records;  ///< (--csv|--tsv|--sdf, FILE)
};

struct UsageError {
  std::string message;
};

int usage_error(const std::string& message) {
  std::fprintf(stderr, tr("tavolen: %s\nTry 'tavolen calc --help' for more information.\n"),
               message.c_str());
  return kUsage;
}

template <typename Number>
Number number_option(const std::string& option, const std::string& text, Number low) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low) {
    throw UsageError{tr_format("bad value '%s' for %s", text.c_str(), option.c_str())};
  }
  return value;
}

std::string bad_value(const std::string& option, const std::string& text) {
  return tr_format("bad value '%s' for %s", text.c_str(), option.c_str());
}

// --charge does what --electrons does another way; --omega needs the atom types a classic
// input file has not got.
void refuse_change_conflicts(const CalcOptions& options) {
  const SettingsRequest& request = options.request;
  if (request.changes.charge && request.electrons)
    throw UsageError{tr("--charge and --electrons exclude each other")};
  if (!request.changes.omega) return;
  for (const JobInput& input : options.inputs) {
    bool many = false;
    if (!input.job &&
        kind_of_input(input.file, options.reading.format, many) == InputKind::kClassic) {
      throw UsageError{tr_format(
          "--omega needs atom types, and '%s' is a classic input file (a matrix without them)",
          input.file.c_str())};
    }
  }
}

InputFormat format_option(const std::string& option, const std::string& word) {
  if (std::optional<InputFormat> format = input_format_named(word)) return *format;
  throw UsageError{
      tr_format("bad value '%s' for %s (smi, mol, sdf or dat)", word.c_str(), option.c_str())};
}

bool pictures_option(const std::string& option, const std::string& word) {
  if (word != "all" && word != "auto") {
    throw UsageError{
        tr_format("bad value '%s' for %s (all or auto)", word.c_str(), option.c_str())};
  }
  return word == "all";
}

// Standard output takes one stream of results: two would be interleaved into neither.
void check_standard_output(const CalcOptions& options) {
  std::vector<const char*> taking;
  const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
      {"--json", &options.json}, {"--jsonl", &options.jsonl}, {"--report", &options.report}};
  for (const auto& [option, value] : outputs)
    if (*value && **value == "-") taking.push_back(option);
  for (const auto& [option, path] : options.records)
    if (path == "-") taking.push_back(option.c_str());
  if (taking.size() > 1) {
    throw UsageError{tr_format("%s - and %s - both write to standard output; name a file for one",
                               taking[0], taking[1])};
  }
}

// Whether the inputs may hold more than one molecule: pictures then go to one subfolder each.
bool several_molecules(const CalcOptions& options) {
  if (options.inputs.size() != 1 || options.inputs[0].job) return options.inputs.size() > 1;
  bool many = false;
  return kind_of_input(options.inputs[0].file, options.reading.format, many) ==
             InputKind::kSmiles ||
         many;
}

CalcOptions parse_options(std::span<const std::string> args, bool build) {
  CalcOptions options;
  SettingsRequest& request = options.request;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{tr_format("%s needs a value", arg.c_str())};
      return args[++i];
    };
    if (arg == "--smiles") {
      options.inputs.push_back({std::string(), smiles_job(value())});
    } else if (arg == "--params") {
      request.params = value();
    } else if (arg == "--electrons" && !build) {
      request.electrons = number_option<int>(arg, value(), 0);
    } else if (arg == "--json" && !build) {
      options.json = value();
    } else if (arg == "--jsonl" && !build) {
      options.jsonl = value();
    } else if (arg == "--report" && !build) {
      options.report = value();
    } else if (arg == "-j" && !build) {
      options.threads = number_option<unsigned>(arg, value(), 1);
    } else if (arg.starts_with("-j") && arg.size() > 2 && !build) {
      options.threads = number_option<unsigned>("-j", arg.substr(2), 1);
    } else if (arg == "--max-atoms" && !build) {
      request.max_atoms = number_option<long long>(arg, value(), 1);
    } else if ((arg == "--svg" || arg == "--png" || arg == "--html") && !build) {
      (arg == "--svg"   ? request.pictures.svg
       : arg == "--png" ? request.pictures.png
                        : request.pictures.html) = value();
    } else if ((arg == "--polarizabilities" || arg == "--coefficients") && !build) {
      (arg == "--coefficients" ? request.coefficients : request.polarizabilities) = true;
    } else if (arg == "--charge" && !build) {
      const std::string& text = value();
      request.changes.charge = charge_value(text);
      if (!request.changes.charge) throw UsageError{bad_value(arg, text)};
    } else if (arg == "--twist" && !build) {
      const std::string& text = value();
      const std::optional<std::pair<int, int>> pair = twist_value(text);
      if (!pair) throw UsageError{bad_value(arg, text)};
      request.changes.twists.push_back(*pair);
    } else if (arg == "--omega" && !build) {
      const std::optional<double> w = i + 1 < args.size() ? omega_value(args[i + 1]) : std::nullopt;
      request.changes.omega = w.value_or(kDefaultOmega);
      if (w) ++i;
    } else if (record_format_for(arg) && !build) {
      options.records.emplace_back(arg, value());
    } else if (arg == "--pictures" && !build) {
      request.pictures.all = pictures_option(arg, value());
    } else if (arg == "--format" || arg == "-i") {
      options.reading.format = format_option(arg, value());
    } else if (arg == "--title-field") {
      options.reading.title_field = value();
    } else if ((arg == "-q" || arg == "--quiet") && !build) {
      options.quiet = true;
    } else if (arg == "-o" && build) {
      options.output = value();
    } else if (arg.starts_with('-') && arg != "-") {
      throw UsageError{
          tr_format("unknown option '%s' for %s", arg.c_str(), build ? "build" : "calc")};
    } else {
      options.inputs.push_back({arg, std::nullopt});
    }
  }
  if (options.inputs.empty()) throw UsageError{tr("no molecule given: name a FILE or --smiles")};
  if (options.json && options.jsonl) throw UsageError{tr("--json and --jsonl exclude each other")};
  if (options.report && options.jsonl) {
    throw UsageError{tr("--report takes one molecule; it does not go with --jsonl")};
  }
  refuse_change_conflicts(options);
  check_standard_output(options);
  request.pictures.several = several_molecules(options);
  if (std::string refusal = thread_count_refusal(options.threads, "-j"); !refusal.empty())
    throw UsageError{refusal};
  if (options.threads == 0) options.threads = std::max(1u, std::thread::hardware_concurrency());
  return options;
}

// Writes a molecule's pictures; false when a file could not be written. A molecule that cannot
// be drawn counts as refused.
bool write_pictures(PictureWriter& writer, const MoleculePictures& pictures, bool& refused,
                    bool quiet = false) {
  if (!pictures.warning.empty() && !quiet) tell(pictures.name + ": " + pictures.warning);
  const std::string error = writer.write(pictures);
  if (error.empty()) return true;
  if (!quiet || pictures.error.empty()) tell(pictures.name + ": " + error);
  if (!pictures.error.empty()) refused = true;
  return !pictures.error.empty();
}

// Writes the molecules' outputs in input order, computed on the threads (or in this one).
int stream_molecules(JobQueue& queue, const CalcSettings& settings, OutputForm form,
                     unsigned threads, Sink& sink, bool quiet,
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
    if (!output.text.empty()) {
      if (form == OutputForm::kSummary && done > 0) sink.write("\n");
      sink.write(output.text);
    }
    for (std::size_t r = 0; r < records.size() && r < output.records.size(); ++r)
      records[r]->write(output.records[r]);
    // The pictures after the text: a picture that fails has its molecule's results written.
    if (output.pictures) unwritten |= !write_pictures(pictures, *output.pictures, refused, quiet);
    if (++done % 256 == 0) progress.update(done, queue.fraction());
  };
  compute_in_order(
      queue, threads, [&](const MoleculeJob& job) { return process_job(job, settings, form); },
      write);
  progress.finish();
  if (done > 1) {
    std::fprintf(stderr, "%s\n",
                 closing_count_line(done - refusals, refusals, settings.params.name).c_str());
  }
  if (queue.unreadable() || unwritten) return kFailure;
  if (misused) return kUsage;
  return refused ? kRefused : kSuccess;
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
    write_results_report(report, run_of(calculation));
    report.close();
  } catch (const RunFailure& failure) {
    return failure.what();
  }
  return {};
}

// The classic report's records grow with the atom count and pass its 1024 columns at 128 atoms.
constexpr int kMaxReportAtoms = 127;

std::string report_too_large(int atoms) {
  return tr_format("%d pi atoms are more than the classic report's layout holds (%d); use --json",
                   atoms, kMaxReportAtoms);
}

// Past this many bytes an input is most likely of hundreds of atoms: a classic file of N atoms
// takes at least 2 N^2, a molfile some 100 a atom.
constexpr std::size_t kLargeInputBytes = std::size_t{64} << 10;

// --json and --report: exactly one molecule, written whole.
int single_molecule(JobQueue& queue, const CalcOptions& options, const CalcSettings& settings,
                    std::vector<std::unique_ptr<RecordFile>>& records) {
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
  limit_threads(options, true);  // before any other thread runs
  std::jthread loading;
  if (job->text.size() >= kLargeInputBytes && options.threads > 1) {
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
    if (options.report && model.matrix.order > kMaxReportAtoms) {
      tell(refusal_line(origin, report_too_large(model.matrix.order)));
      return kRefused;
    }
    calculation = calculate_model(std::move(model), settings.electrons, settings.calculation,
                                  settings.changes);
    calculation.structure = std::move(structure);
    // The one calculation is done: the cores go to writing its results.
    release_openblas_threads();
  } catch (const UsageRefusal& error) {
    return usage_error(error.what());
  } catch (const std::exception& error) {
    const std::string reason = refusal_reason(error);
    tell(refusal_line(origin, reason));
    for (std::size_t r = 0; r < records.size(); ++r)
      records[r]->write(settings.records[r]->refused(*job, origin, reason));
    return kRefused;
  }
  for (std::size_t r = 0; r < records.size(); ++r)
    records[r]->write(settings.records[r]->computed(*job, origin, calculation));
  // Each output is written whatever became of the others.
  bool unwritten = false;
  if (options.report) {
    if (std::string error = write_report(*options.report, calculation); !error.empty()) {
      tell(error);
      unwritten = true;
    }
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
      tell(error);
      unwritten = true;
    }
  }
  // Pictures last: one that fails, or takes long to draw, has every other output written.
  bool refused = false;  // the pictures could not be drawn; the results are still written
  if (settings.pictures.any()) {
    PictureWriter writer(settings.pictures);
    unwritten |= !write_pictures(
        writer, draw_pictures(*job, origin, calculation, settings.pictures), refused);
  }
  if (unwritten) return kFailure;
  return refused ? kRefused : kSuccess;
}

// Closes the record files; a file that could not be written makes the run's status 1.
int finish_records(std::vector<std::unique_ptr<RecordFile>>& records, int status) {
  for (const std::unique_ptr<RecordFile>& file : records) {
    if (std::string error = file->finish(); !error.empty()) {
      tell(error);
      status = kFailure;
    }
  }
  return status;
}

std::optional<CalcSettings> settings_of(const CalcOptions& options, int& status) {
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(options.request, error);
  if (!settings) {
    status = error.usage ? usage_error(error.message) : (tell(error.message), kFailure);
    return settings;
  }
  for (const auto& [option, path] : options.records)
    settings->records.push_back(record_format_for(option));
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

bool wants_help(std::span<const std::string> args) {
  for (const std::string& arg : args)
    if (arg == "-h" || arg == "--help") return true;
  return false;
}

}  // namespace

int run_calc_command(std::span<const std::string> args) {
  if (wants_help(args)) {
    std::fputs(tr(kCalcUsage), stdout);
    std::fputs(tr(kStreamsUsage), stdout);
    return kSuccess;
  }
  CalcOptions options;
  try {
    options = parse_options(args, false);
  } catch (const UsageError& error) {
    return usage_error(error.message);
  }
  if (!outputs_spare_inputs(options)) return kFailure;
  int status = kSuccess;
  const std::optional<CalcSettings> settings = settings_of(options, status);
  if (!settings) return status;
  limit_threads(options, false);
  JobQueue queue(std::move(options.inputs), options.reading);
  std::vector<std::unique_ptr<RecordFile>> records;
  for (std::size_t r = 0; r < options.records.size(); ++r) {
    records.push_back(
        std::make_unique<RecordFile>(options.records[r].second, *settings->records[r]));
    if (!records.back()->error().empty()) {
      tell(records.back()->error());
      return kFailure;
    }
  }
  if (options.json || options.report) {
    return finish_records(records, single_molecule(queue, options, *settings, records));
  }
  // The summary goes to standard output only when no other output is asked for.
  const OutputForm form = options.jsonl              ? OutputForm::kJsonLine
                          : !options.records.empty() ? OutputForm::kNone
                                                     : OutputForm::kSummary;
  Sink sink(options.jsonl ? *options.jsonl : "-");
  if (!sink.error().empty()) {
    tell(sink.error());
    return kFailure;
  }
  status = stream_molecules(queue, *settings, form, options.threads, sink, options.quiet, records);
  // A file that could not be read leaves the old outputs as they were.
  if (queue.unreadable()) {
    for (const std::unique_ptr<RecordFile>& file : records)
      file->finish(false);
  }
  if (std::string error = sink.finish(!queue.unreadable()); !error.empty()) {
    tell(error);
    return kFailure;
  }
  return finish_records(records, status);
}

}  // namespace tavolen

namespace tavolen {

int run_build_command(std::span<const std::string> args) {
  if (wants_help(args)) {
    std::fputs(tr(kCalcUsage), stdout);
    std::fputs(tr(kStreamsUsage), stdout);
    return kSuccess;
  }
  CalcOptions options;
  try {
    options = parse_options(args, true);
    if (!options.output) throw UsageError{tr("build needs -o INPUT.dat")};
    if (options.inputs.size() != 1) throw UsageError{tr("build takes one molecule")};
  } catch (const UsageError& error) {
    return usage_error(error.message);
  }
  if (!outputs_spare_inputs(options)) return kFailure;
  int status = kSuccess;
  const std::optional<CalcSettings> settings = settings_of(options, status);
  if (!settings) return status;
  JobQueue queue(std::move(options.inputs), options.reading);
  std::optional<MoleculeJob> job = queue.next();
  std::optional<MoleculeJob> second = job ? queue.next() : std::nullopt;
  if (queue.unreadable()) return kFailure;
  if (!job || second) return usage_error(tr("build takes exactly one molecule"));
  std::string text;
  try {
    text = classic_input_text(calculate_job(*job, *settings).model);
  } catch (const std::exception&) {
    tell(process_job(*job, *settings, OutputForm::kNone).error);
    return kRefused;
  }
  Sink sink(*options.output);
  sink.write(text);
  if (std::string error = sink.finish(); !error.empty()) {
    tell(error);
    return kFailure;
  }
  return kSuccess;
}

}  // namespace tavolen
