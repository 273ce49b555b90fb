/*
 * Turns the arguments of "build --graphene" into one .xyz or .mtx file. The arguments are parsed,
 * their combination is checked against the output's extension, the structure is written into a
 * string, and the string then goes to the output through a Sink. A usage error, a refused
 * structure and a failed write each end with an exit status of their own. Because the text is
 * complete before the Sink is made, a refused structure never reaches the output path.
 */
#include "calc/graphene_build.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "bands/extended_xyz.h"
#include "bands/graphene_cell.h"
#include "outputs/sink.h"
#include "platform/exit_code.h"
#include "sparse/graphene.h"
#include "sparse/matrix_market.h"
#include "sparse/xyz.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

constexpr int kSuccess = status_of(ExitCode::kSuccess);
constexpr int kFailure = status_of(ExitCode::kFailure);
constexpr int kRefused = status_of(ExitCode::kStopped);
constexpr int kUsage = status_of(ExitCode::kUsage);

struct GrapheneOptions {
  std::string shape;
  std::string output;
  double disorder = 0.0;
  std::uint64_t seed = 1;
  bool periodic = false;  ///< one cell of the infinite sheet or ribbon, as extended XYZ
};

// Carries translated text without program name or newline; run_graphene_build catches it, adds
// both and returns kUsage.
struct BuildUsage {
  std::string message;
};

template <typename Number>
Number parsed(const std::string& option, const std::string& text) {
  // from_chars stops at the first character it cannot use, so the end has to be checked: "12x"
  // reads 12 and is still refused. A leading plus or blank is refused too, and so is a minus for
  // the unsigned seed.
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw BuildUsage{tr_format("bad value '%s' for %s", text.c_str(), option.c_str())};
  return value;
}

GrapheneOptions parse(std::span<const std::string> args) {
  GrapheneOptions options;
  bool output = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Steps the loop's own index onto the value, so the next round starts after it; arg stays
    // bound to the option's name for the messages.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw BuildUsage{tr_format("%s needs a value", arg.c_str())};
      return args[++i];
    };
    if (arg == "--graphene") {
      options.shape = value();
    } else if (arg == "-o") {
      options.output = value();
      output = true;
    } else if (arg == "--disorder") {
      options.disorder = parsed<double>(arg, value());
      // The negated comparison also catches NaN, which from_chars accepts and a plain "< 0.0"
      // would let through; the upper limit catches infinity.
      if (!(options.disorder >= 0.0) || options.disorder > 1.0e6)
        throw BuildUsage{tr_format("bad value '%s' for %s", args[i].c_str(), arg.c_str())};
    } else if (arg == "--periodic") {
      options.periodic = true;
    } else if (arg == "--seed") {
      options.seed = parsed<std::uint64_t>(arg, value());
    } else {
      throw BuildUsage{tr_format("unknown option '%s' for build --graphene", arg.c_str())};
    }
  }
  if (!output) throw BuildUsage{tr("build --graphene needs -o FILE.xyz or -o FILE.mtx")};
  return options;
}

std::string extension_of(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  // The cast matters: tolower is undefined for negative char values. "Flake.XYZ" gives ".xyz".
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Writes the flake (or with --periodic the cell) the options describe; throws SparseError or
// BandsError for a bad description.
void write_structure(std::ostream& text, const GrapheneOptions& options,
                     const std::string& extension) {
  std::string title = "graphene " + options.shape;
  // A cell goes out as extended XYZ whatever the extension; run_graphene_build has already refused
  // anything but .xyz.
  if (options.periodic) {
    const GrapheneCell cell = build_graphene_cell(options.shape);
    write_extended_xyz(text, cell.carbons, cell.lattice, cell.periodic, title);
    return;
  }
  const GrapheneFlake flake = build_graphene(options.shape);
  if (extension == ".xyz") {
    write_xyz(text, flake.carbons, title);
    return;
  }
  // The title names the disorder and seed only when they shape the matrix, ending for example in
  // ", disorder 0.5, seed 7".
  if (options.disorder > 0.0) {
    std::ostringstream detail;
    detail << title << ", disorder " << options.disorder << ", seed " << options.seed;
    title = detail.str();
  }
  write_matrix_market(text, flake_matrix(flake, options.disorder, options.seed), title);
}

}  // namespace

int run_graphene_build(std::span<const std::string> args) {
  GrapheneOptions options;
  std::string extension;
  try {
    options = parse(args);
    extension = extension_of(options.output);
    if (extension != ".xyz" && extension != ".mtx")
      throw BuildUsage{
          tr_format("'%s': build --graphene writes FILE.xyz or FILE.mtx", options.output.c_str())};
    if (extension == ".xyz" && options.disorder > 0.0)
      throw BuildUsage{tr("--disorder needs -o FILE.mtx: an .xyz file holds no site energies")};
    if (options.periodic && extension != ".xyz")
      throw BuildUsage{tr("--periodic writes an extended XYZ cell: -o FILE.xyz")};
  } catch (const BuildUsage& error) {
    std::fprintf(stderr, tr("tavolen: %s\nTry 'tavolen build --help' for more information.\n"),
                 error.message.c_str());
    return kUsage;
  }
  std::ostringstream text;
  try {
    write_structure(text, options, extension);
  } catch (const MessageError& error) {
    std::fprintf(stderr, "tavolen: %s\n", error.message().translated().c_str());
    return kRefused;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavolen: %s\n", error.what());
    return kRefused;
  }
  Sink sink(options.output);
  sink.write(text.str());
  if (std::string error = sink.finish(); !error.empty()) {
    std::fprintf(stderr, "tavolen: %s\n", error.c_str());
    return kFailure;
  }
  return kSuccess;
}

}  // namespace tavolen
