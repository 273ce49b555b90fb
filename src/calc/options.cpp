/*
 * Reads the arguments of calc and build into a CalcOptions, driven by one table of option rows.
 * parse_options registers the rows of the subcommand with CLI11, parses, and replays the parse in
 * command-line order so that each row's function stores its value. Checks across options run only
 * after the replay, because options may come in any order. Help text, synopsis and the suggestion
 * for a mistyped option are drawn from the same table. Bad values and bad combinations leave as a
 * UsageError.
 */
#include "calc/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <thread>

#include "analysis/omega.h"
#include "bands/band_structure.h"
#include "calc/change_options.h"
#include "calc/suggestion.h"
#include "inputs/sources.h"
#include "inputs/thread_limit.h"
#include "outputs/picture_output.h"
#include "sparse/kpm.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

template <typename Number>
Number number_option(const char* option, const std::string& text, Number low) {
  // The whole text has to be a number of at least low. from_chars stops at the first character it
  // cannot use, so "8x" is caught by the end check; "-j 0" fails on low 1, and "-j -1" fails to
  // parse because an unsigned Number takes no minus sign, so it cannot wrap to a huge count.
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low) {
    throw UsageError{tr_format("bad value '%s' for %s", text.c_str(), option)};
  }
  return value;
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

// Adapts the readers of the --charge, --twist and --omega values: read returns nullopt for a bad
// text, which becomes a UsageError naming the option. Value is deduced from the reader passed in.
template <typename Value>
Value change_option(const char* option, const std::string& text,
                    std::optional<Value> (*read)(const std::string&)) {
  const std::optional<Value> value = read(text);
  if (!value) throw UsageError{tr_format("bad value '%s' for %s", text.c_str(), option)};
  return *value;
}

// A finite number above 0.
double positive_number(const char* option, const std::string& text) {
  double value = 0.0;
  // from_chars also reads "inf" and "nan", hence isfinite: a NaN would get past "value <= 0.0",
  // since comparisons with it are false.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0.0) {
    throw UsageError{tr_format("bad value '%s' for %s", text.c_str(), option)};
  }
  return value;
}

// From 2 (the bound needs their spread) to the most the density keeps.
std::int32_t dos_vectors(const std::string& value) {
  const auto vectors = number_option<std::int32_t>("--dos-vectors", value, 2);
  if (vectors > kMaxVectors) {
    throw UsageError{tr_format("bad value '%s' for --dos-vectors: at most %s vectors",
                               value.c_str(), std::to_string(kMaxVectors).c_str())};
  }
  return vectors;
}

// --dos alone takes the default moments, --dos=M takes M.
std::int32_t dos_moments(const std::string& value) {
  // "true" is what CLI11 stores for the bare flag, and the empty text is what apply_in_order
  // passes when an occurrence has no value. "--dos=1" goes on to number_option and is refused for
  // the minimum of 2.
  if (value.empty() || value == "true") return kDefaultDosMoments;
  const auto moments = number_option<std::int32_t>("--dos", value, 2);
  if (moments > kMaxMoments) {
    throw UsageError{tr_format("bad value '%s' for --dos: at most %s moments", value.c_str(),
                               std::to_string(kMaxMoments).c_str())};
  }
  return moments;
}

// --bands alone takes the default points a segment, --bands=N takes N.
int band_steps(const std::string& value) {
  if (value.empty() || value == "true") return kDefaultPathSteps;
  return number_option<int>("--bands", value, 1);
}

// The table. A new option is one row here (and its texts in po/es.po): parsing, --help, the
// manual page's check and the completion's follow from it.
const OptionRow kOptions[] = {
    {"--smiles", translatable("SMILES"),
     translatable("a molecule given on the command line (may be repeated)"), true, true, true,
     [](CalcOptions& o, const std::string& v) {
       // The job is made here and the file name left empty; later checks tell a SMILES argument
       // from a file by whether job is set.
       o.inputs.push_back({std::string(), smiles_job(v)});
     }},
    {"--params", translatable("SET"),
     translatable("streitwieser (default), van-catledge or a parameter file"), true, true, false,
     [](CalcOptions& o, const std::string& v) {
       o.request.params = v;
       // Notes that the user named a set, which the value alone would not show when it equals the
       // default.
       o.request.params_named = true;
     }},
    {"--electrons", "N", translatable("the pi-electron count instead of the molecule's own"), true,
     false, false,
     [](CalcOptions& o, const std::string& v) {
       o.request.electrons = number_option<int>("--electrons", v, 0);
     }},
    {"--json", translatable("FILE|-"), translatable("one JSON document of the one molecule"), true,
     false, false, [](CalcOptions& o, const std::string& v) { o.json = v; }},
    {"--jsonl", translatable("FILE|-"),
     translatable("one JSON object a line for each molecule, in input order"), true, false, false,
     [](CalcOptions& o, const std::string& v) { o.jsonl = v; }},
    {"--report", translatable("FILE|-"), translatable("the classic report of the one molecule"),
     true, false, false, [](CalcOptions& o, const std::string& v) { o.report = v; }},
    {"-j", "N", translatable("threads (default: the number of cores)"), true, false, false,
     [](CalcOptions& o, const std::string& v) { o.threads = number_option<unsigned>("-j", v, 1); }},
    {"--max-atoms", "N", translatable("largest pi system calculated (default 10000)"), true, false,
     false,
     [](CalcOptions& o, const std::string& v) {
       o.request.max_atoms = number_option<long long>("--max-atoms", v, 1);
     }},
    {"--svg", translatable("DIR"),
     translatable("pictures: DIR/levels.svg, orbital-N.svg, orbitals.svg, diagram.svg\n"
                  "(several molecules: a subfolder DIR/NAME each)"),
     true, false, false, [](CalcOptions& o, const std::string& v) { o.request.pictures.svg = v; }},
    {"--png", translatable("DIR"), translatable("the same pictures as PNG"), true, false, false,
     [](CalcOptions& o, const std::string& v) { o.request.pictures.png = v; }},
    {"--html", translatable("FILE|DIR"),
     translatable("a page of the results and pictures; several molecules: a folder\n"
                  "DIR of pages NAME.html (a file's: 37-NAME.html, its record's\n"
                  "number first) and DIR/index.html, a table of all of them"),
     true, false, false, [](CalcOptions& o, const std::string& v) { o.request.pictures.html = v; }},
    {"--polarizabilities", nullptr,
     translatable("past 300 pi atoms, the atom-atom polarizabilities (N x N);\n"
                  "without it they are null"),
     true, false, false,
     [](CalcOptions& o, const std::string&) { o.request.polarizabilities = true; }},
    {"--coefficients", nullptr,
     translatable("past 300 pi atoms, the orbitals' coefficients (N x N each);\n"
                  "without it they are null"),
     true, false, false, [](CalcOptions& o, const std::string&) { o.request.coefficients = true; }},
    {"--charge", "Q", translatable("the molecule's pi electrons less Q (+1: the radical cation)"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) {
       o.request.changes.charge = change_option("--charge", v, &charge_value);
     }},
    {"--twist", "I-J",
     translatable("the resonance integral of the bond of pi atoms I and J changes\n"
                  "sign: a Moebius ring or a twisted bond (may be repeated)"),
     true, false, true,
     [](CalcOptions& o, const std::string& v) {
       // Appended, not overwritten: each --twist adds its bond to the ones before.
       o.request.changes.twists.push_back(change_option("--twist", v, &twist_value));
     }},
    {"--omega", "[W]",
     translatable("the omega technique, h_r = h_r0 + W (Z_r - q_r) to self-consistency\n"
                  "(W 1.4 unless a number follows)"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) {
       // A value is there even for a bare --omega, since with_omega_values has put the default
       // behind it before the parse.
       o.request.changes.omega = change_option("--omega", v, &omega_value);
     }},
    {"-i, --format", "FMT",
     translatable("smi, mol, sdf or dat: how every input is read, whatever its name;\n"
                  "FILE - is standard input (SMILES lines unless --format says\n"
                  "otherwise), FILE.gz is read compressed"),
     true, true, false,
     [](CalcOptions& o, const std::string& v) { o.reading.format = format_option("--format", v); }},
    {"--title-field", translatable("NAME"),
     translatable("each SD record named by its data item NAME, not its title line"), true, true,
     false, [](CalcOptions& o, const std::string& v) { o.reading.title_field = v; }},
    {"--csv", translatable("FILE|-"), translatable("a table, one row a molecule (RFC 4180)"), true,
     false, true, [](CalcOptions& o, const std::string& v) { o.records.emplace_back("--csv", v); }},
    {"--tsv", translatable("FILE|-"), translatable("the same table, tab-separated"), true, false,
     true, [](CalcOptions& o, const std::string& v) { o.records.emplace_back("--tsv", v); }},
    {"--sdf", translatable("FILE|-"),
     translatable("the structures with their results as TAVOLEN_* data items"), true, false, true,
     [](CalcOptions& o, const std::string& v) { o.records.emplace_back("--sdf", v); }},
    {"--pictures", translatable("all|auto"),
     translatable("all: every picture past 200 pi atoms too (auto, the default: the\n"
                  "level diagram and the frontier orbitals only)"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) {
       o.request.pictures.all = pictures_option("--pictures", v);
     }},
    {"--summary", nullptr,
     translatable("the readable summary on standard output also when files are written"), true,
     false, false, [](CalcOptions& o, const std::string&) { o.summary = true; }},
    {"--strict", nullptr,
     translatable("a --title-field that no record has ends the run with status 64"), true, false,
     false, [](CalcOptions& o, const std::string&) { o.strict = true; }},
    {"-q, --quiet", nullptr,
     translatable("no line for each refused molecule; the closing count of several stays"), true,
     false, false, [](CalcOptions& o, const std::string&) { o.quiet = true; }},
    {"--frontier", "K",
     translatable("the sparse calculation: at least K orbitals around the Fermi level,\n"
                  "counted exactly (default 10 for .mtx and .xyz inputs past\n"
                  "--max-atoms, which always take it)"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) {
       o.request.sparse.frontier = number_option<std::int32_t>("--frontier", v, 2);
     }},
    {"--dos", nullptr,
     translatable("with it, the density of states from 1024 Chebyshev moments (--dos=M:\n"
                  "M of them) and an estimate of the pi energy"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) { o.request.sparse.dos_moments = dos_moments(v); }},
    {"--dos-vectors", "R",
     translatable("the density of states from R random vectors (at least 2; implies --dos;\n"
                  "default max(4, min(64, 200000 / N)))"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) { o.request.sparse.dos_vectors = dos_vectors(v); }},
    {"--dos-tolerance", "T",
     translatable("random vectors added until the pi energy's bound is within T beta\n"
                  "(implies --dos)"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) {
       o.request.sparse.dos_tolerance = positive_number("--dos-tolerance", v);
     }},
    {"--bands", nullptr,
     translatable("a periodic cell's band structure along the lattice's usual k path,\n"
                  "60 points a segment (--bands=N: N of them), into bands.svg with\n"
                  "--svg, --png or --html"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) { o.request.bands.path_steps = band_steps(v); }},
    {"--kpath", translatable("PATH"),
     translatable("the band path's corners in fractions of the reciprocal vectors:\n"
                  "\"G 0 0 0, X 0.5 0 0, ...\""),
     true, false, false, [](CalcOptions& o, const std::string& v) { o.request.bands.kpath = v; }},
    {"--kmesh", "N",
     translatable("N k points along each periodic direction for the Fermi level, the\n"
                  "band gap, the pi energy a cell and the density of states (default 60)"),
     true, false, false,
     [](CalcOptions& o, const std::string& v) {
       o.request.bands.mesh = number_option<int>("--kmesh", v, 1);
     }},
    {"-o", translatable("INPUT.dat"), translatable("(build) the classic input file to write"),
     false, true, false, [](CalcOptions& o, const std::string& v) { o.output = v; }},
    {"--graphene", translatable("SHAPE"),
     translatable("(build) a graphene flake to FILE.xyz or FILE.mtx: hexagon:R,\n"
                  "triangle:N, ribbon:zigzag:W:L, ribbon:armchair:W:L or patch:W:H"),
     false, true},
    {"--periodic", nullptr,
     translatable("(build) the periodic cell of --graphene sheet, ribbon:zigzag:W or\n"
                  "ribbon:armchair:W, as an extended XYZ file"),
     false, true},
    {"--disorder", "D", translatable("(build, .mtx) site energies uniform in [-D/2, D/2]"), false,
     true},
    {"--seed", "S", translatable("(build) the seed of --disorder (default 1)"), false, true},
    {"-h, --help", nullptr, translatable("show this help and exit"), true, true},
};

bool takes(const OptionRow& row, Subcommand subcommand) {
  return subcommand == Subcommand::kCalc ? row.calc : row.build;
}

const char* subcommand_name(Subcommand subcommand) {
  return subcommand == Subcommand::kCalc ? "calc" : "build";
}

// The long names of the options `subcommand` takes: "--json", "--quiet".
std::vector<std::string> long_names(Subcommand subcommand) {
  std::vector<std::string> names;
  for (const OptionRow& row : kOptions) {
    if (!takes(row, subcommand)) continue;
    const std::string_view name = row.name;
    // The long name stands last in a row, so the rest of the text from "--" is the name: "-q,
    // --quiet" gives "--quiet". Rows with a short name alone, such as "-j", are left out and never
    // suggested.
    const std::size_t start = name.find("--");
    if (start != std::string_view::npos) names.emplace_back(name.substr(start));
  }
  return names;
}

// An option the table has not got, with the one it most likely meant: --jsn, --json.
UsageError unknown_option(const std::string& given, Subcommand subcommand) {
  // Drops an attached value, so "--jsn=out.json" is compared and reported as "--jsn". Without an
  // "=", find returns npos and substr keeps the whole text.
  const std::string option = given.substr(0, given.find('='));
  if (const auto meant = closest_word(option, long_names(subcommand))) {
    return UsageError{tr_format("unknown option '%s' for %s; did you mean %s?", option.c_str(),
                                subcommand_name(subcommand), meant->c_str())};
  }
  return UsageError{
      tr_format("unknown option '%s' for %s", option.c_str(), subcommand_name(subcommand))};
}

// "-q, --quiet" as CLI11 takes it: "-q,--quiet".
std::string cli_names(std::string_view names) {
  std::string joined;
  for (const char c : names)
    if (c != ' ') joined += c;
  return joined;
}

// The option of CLI11's message "--json: 1 required TEXT missing".
std::string option_of_message(const std::string& message) {
  return message.substr(0, message.find(':'));
}

// Whether the inputs may hold more than one molecule: pictures then go to one subfolder each.
bool several_molecules(const CalcOptions& options) {
  // Settles the cases that need no look at a file: two or more inputs are several, none or a
  // single SMILES argument is not.
  if (options.inputs.size() != 1 || options.inputs[0].job) return options.inputs.size() > 1;
  // kind_of_input reports through many as well as through its result. The comparison must stay
  // left of the "||", because many is to be read only after the call. A single SMILES file counts
  // as several whatever it holds.
  bool many = false;
  return kind_of_input(options.inputs[0].file, options.reading.format, many) ==
             InputKind::kSmiles ||
         many;
}

// Standard output takes one stream of results: two would be interleaved into neither.
void check_standard_output(const CalcOptions& options) {
  // Holds pointers into string literals and into options.records, so it must not outlive options.
  std::vector<const char*> taking;
  const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
      {"--json", &options.json}, {"--jsonl", &options.jsonl}, {"--report", &options.report}};
  for (const auto& [option, value] : outputs)
    if (*value && **value == "-") taking.push_back(option);
  // Each --csv, --tsv and --sdf has its own entry, so "--csv - --csv -" counts twice and is
  // refused as well.
  for (const auto& [option, path] : options.records)
    if (path == "-") taking.push_back(option.c_str());
  // One taker is already too many beside --summary, which writes to standard output itself.
  // "--summary --json -" stops here, though "--json -" alone passes.
  if (options.summary && !taking.empty()) {
    throw UsageError{
        tr_format("--summary and %s - both write to standard output; name a file for %s", taking[0],
                  taking[0])};
  }
  if (taking.size() > 1) {
    throw UsageError{tr_format("%s - and %s - both write to standard output; name a file for one",
                               taking[0], taking[1])};
  }
}

// --charge does what --electrons does another way; --omega needs the atom types a classic
// input file has not got.
void check_changes(const CalcOptions& options) {
  const SettingsRequest& request = options.request;
  if (request.changes.charge && request.electrons)
    throw UsageError{tr("--charge and --electrons exclude each other")};
  // Leaves before kind_of_input is asked about the inputs: in this function their kind matters to
  // --omega alone.
  if (!request.changes.omega) return;
  for (const JobInput& input : options.inputs) {
    bool many = false;
    // SMILES arguments hold a job and have no file to classify; the test of job comes first so
    // that their empty name is not looked up.
    if (!input.job &&
        kind_of_input(input.file, options.reading.format, many) == InputKind::kClassic) {
      throw UsageError{tr_format(
          "--omega needs atom types, and '%s' is a classic input file (a matrix without them)",
          input.file.c_str())};
    }
  }
}

// --omega takes its W only when a number follows it: the argument after a bare --omega is the
// next file or option. Each is given to the parser as --omega=W.
std::vector<std::string> with_omega_values(std::span<const std::string> args) {
  std::vector<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--omega") {
      given.push_back(args[i]);
      continue;
    }
    // Asks the same reader that the --omega row uses, so a text joined here is also accepted
    // there. "--omega 1.2 a.mol" becomes "--omega=1.2 a.mol", while in "--omega a.mol" the file
    // stays an argument of its own and kDefaultOmega is written in. At the end of the arguments
    // the size test keeps args[i + 1] from being read out of range.
    const bool number = i + 1 < args.size() && omega_value(args[i + 1]).has_value();
    given.push_back("--omega=" + (number ? args[++i] : std::to_string(kDefaultOmega)));
  }
  return given;
}

void check_combinations(const CalcOptions& options) {
  if (options.inputs.empty()) throw UsageError{tr("no molecule given: name a FILE or --smiles")};
  if (options.json && options.jsonl) throw UsageError{tr("--json and --jsonl exclude each other")};
  if (options.report && options.jsonl) {
    throw UsageError{tr("--report takes one molecule; it does not go with --jsonl")};
  }
  check_standard_output(options);
  check_changes(options);
  // A thread count of 0 means that -j was not given, as -j refuses 0; parse_options replaces it
  // after this check.
  if (std::string refusal = thread_count_refusal(options.threads, "-j"); !refusal.empty())
    throw UsageError{refusal};
}

// Every option and file in the order given: --smiles and files make the inputs in that order,
// and of an option given twice the last one counts.
CalcOptions apply_in_order(const CLI::App& app, const CLI::Option* files,
                           const std::map<const CLI::Option*, const OptionRow*>& rows_of) {
  CalcOptions options;
  // Counts how often each option has come up so far, which is the index of the value that belongs
  // to the present occurrence. For "--smiles C a.mol --smiles CC" the parse order is smiles,
  // files, smiles; the results of --smiles are C and CC, so the inputs become C, a.mol, CC.
  std::map<const CLI::Option*, std::size_t> used;
  for (const CLI::Option* option : app.parse_order()) {
    const std::vector<std::string>& values = option->results();
    const std::size_t at = used[option]++;
    if (option == files) {
      options.inputs.push_back({values.at(at), std::nullopt});
      continue;
    }
    // parse_options has entered each option it registered from the table, and files is dealt with
    // above, so the lookup finds a row.
    const OptionRow& row = *rows_of.at(option);
    // A flag's value is CLI11's "true", or what follows its '=' (--dos=512).
    row.apply(options, at < values.size() ? values.at(at) : std::string());
  }
  return options;
}

std::string synopsis() {
  std::string first = std::string(tr("Usage:")) + " tavolen calc ";
  const std::size_t indent = first.size();
  std::vector<std::string> words{"[" + std::string(tr("FILE...")) + "]"};
  for (const OptionRow& row : kOptions) {
    // Rows without an apply function, such as "-h, --help", stay out of the synopsis though
    // option_lines prints them.
    if (!row.calc || row.apply == nullptr) continue;
    std::string word = "[" + std::string(row.name);
    if (row.value != nullptr) word += " " + std::string(tr(row.value));
    words.push_back(word + "]" + (row.repeated ? "..." : ""));
  }
  std::string text = first;
  std::size_t column = indent;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The 1 is the blank before the word, so a line may fill all 80 columns: at column 60 a word
    // of 19 still fits, one of 20 starts a new line. A word is never split, and the first one
    // never wraps.
    if (i > 0 && column + 1 + words[i].size() > 80) {
      text += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (i > 0) {
      text += ' ';
      ++column;
    }
    text += words[i];
    column += words[i].size();
  }
  // "Usage:" has 6 characters, so the build lines start after 7 blanks, under "tavolen"; a
  // translated word moves them along.
  const std::string under_usage(std::string(tr("Usage:")).size() + 1, ' ');
  return text + "\n" + under_usage +
         tr("tavolen build (--smiles SMILES | FILE) [--params SET] -o INPUT.dat") + "\n" +
         under_usage +
         tr("tavolen build --graphene SHAPE [--disorder D] [--seed S] -o FILE.xyz|FILE.mtx") + "\n";
}

// "  --smiles SMILES  a molecule ...": the option and its value in a column of 17, the help
// beside it (below it when the column is too narrow), its later lines under its first.
std::string option_lines() {
  constexpr std::size_t kColumn = 19;
  std::string text;
  for (const OptionRow& row : kOptions) {
    std::string left = "  " + std::string(row.name);
    if (row.value != nullptr) left += " " + std::string(tr(row.value));
    // "  --smiles SMILES" is 17 wide and gets 2 blanks to reach 19. "  --title-field NAME" is 20
    // wide, so its help starts on the next line; a width of exactly 19 does the same, as no blank
    // would be left between the two.
    left += left.size() < kColumn ? std::string(kColumn - left.size(), ' ')
                                  : "\n" + std::string(kColumn, ' ');
    std::string help;
    for (const char c : std::string_view(tr(row.help))) {
      help += c;
      // The table's help texts carry bare newlines; the blanks that align their later lines are
      // added here.
      if (c == '\n') help += std::string(kColumn, ' ');
    }
    text += left + help + "\n";
  }
  return text;
}

}  // namespace

std::span<const OptionRow> option_table() {
  return kOptions;
}

// The steps depend on their order: --omega gets its value before CLI11 sees it, unknown options
// are reported before the combinations are checked, and what depends on the full set of inputs is
// worked out last.
CalcOptions parse_options(std::span<const std::string> args, Subcommand subcommand) {
  CLI::App app;
  // Without arguments this removes CLI11's own help option, which would end the parse with an
  // exception; wants_help finds the help request in the arguments.
  app.set_help_flag();
  app.allow_extras();  // an unknown option is named in the program's own words below
  // Lets options follow file names, as in "a.mol --json out.json".
  app.positionals_at_end(false);
  std::vector<std::string> file_names;  // read back in order from the parse, with the options
  CLI::Option* files = app.add_option("files", file_names);
  std::map<const CLI::Option*, const OptionRow*> rows_of;
  for (const OptionRow& row : kOptions) {
    // Rows without an apply function are there for the help and the suggestions;
    // graphene_build.cpp parses --graphene, --periodic, --disorder and --seed itself. A row of the
    // other subcommand is not registered, so "build --csv t.csv" ends as an unknown option.
    if (!takes(row, subcommand) || row.apply == nullptr) continue;
    const std::string names = cli_names(row.name);
    // A row with a value name takes exactly one value an occurrence. The others are flags, which
    // can still get a value after "=", as "--bands=100" does.
    CLI::Option* option =
        row.value != nullptr ? app.add_option(names)->expected(1) : app.add_flag(names);
    // Keeps the value of every occurrence; apply_in_order matches them up by position and could
    // not do so if CLI11 kept one or refused the repeat.
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    rows_of.emplace(option, &row);
  }
  const std::vector<std::string> given = with_omega_values(args);
  std::vector<std::string> reversed(given.rbegin(), given.rend());  // CLI11 takes them backwards
  try {
    // ArgumentMismatch is a kind of ParseError, so its handler has to come first; it turns
    // "--json: 1 required TEXT missing" into "--json needs a value".
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& error) {
    throw UsageError{tr_format("%s needs a value", option_of_message(error.what()).c_str())};
  } catch (const CLI::ParseError& error) {
    throw UsageError{error.what()};
  }
  // allow_extras leaves unknown options here. A lone "-" is a file name, standard input, and not
  // an option. The loop stands before check_combinations so that "calc --jsn" is told of the
  // misspelling and not of a missing molecule.
  for (const std::string& extra : app.remaining()) {
    if (extra.starts_with('-') && extra != "-") throw unknown_option(extra, subcommand);
  }
  CalcOptions options = apply_in_order(app, files, rows_of);
  check_combinations(options);
  // Comes after the replay and the checks: the answer depends on all inputs and on --format, which
  // may stand last on the command line.
  options.request.pictures.several = several_molecules(options);
  // hardware_concurrency may return 0 when the count is unknown; the maximum keeps at least one
  // thread.
  if (options.threads == 0) options.threads = std::max(1u, std::thread::hardware_concurrency());
  return options;
}

std::string usage_text() {
  return synopsis() + "\n" +
         tr("Builds the Hueckel model of each molecule from its structure and calculates it.\n"
            "FILEs: .smi/.smiles (a SMILES a line, a name after it), .mol (molfile V2000 or\n"
            "V3000), .sdf/.sd (SD file), .dat (classic input file); another name is read\n"
            "by its first lines.\n") +
         tr(".mtx: a Matrix Market file of the Hueckel matrix in units of beta; .xyz: a\n"
            "carbon pi system, C-C bonds from 1.2 to 1.7 A (heteroatoms with --params).\n") +
         "\n" + option_lines() + "\n" +
         tr("Without --json, --jsonl or --report a readable summary goes to standard output.\n"
            "Exit status: 0 all computed, 1 a file could not be read or written, 2 a molecule "
            "was\n"
            "refused (the others are still computed), 64 a command-line error.\n");
}

bool wants_help(std::span<const std::string> args) {
  // Searches the raw arguments without parsing them, so a help request counts even beside
  // mistakes: "--jsn --help" gives true. The match is exact.
  for (const std::string& arg : args)
    if (arg == "-h" || arg == "--help") return true;
  return false;
}

}  // namespace tavolen
