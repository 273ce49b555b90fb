/*
 * Runs the Hückel calculation on a sparse matrix, for a window of levels around the HOMO and the
 * LUMO and, when asked, an estimated density of states and pi energy. takes_sparse_path() picks
 * the jobs, sparse_input_of() turns a job into a matrix, an electron count and, where the atoms
 * have places, a plane to draw in, and calculate_sparse() fills the SparseCalculation that the
 * JSON, summary and picture writers read. process_sparse_job() and write_sparse_single() drive
 * these steps and turn exceptions into messages. dense_model_of() instead gives the dense
 * calculation a model of a .mtx or .xyz file.
 */
#include "service/sparse_path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <sstream>

#include "pictures/dos_picture.h"
#include "service/append_format.h"
#include "service/json_writer.h"
#include "service/model_changes.h"
#include "service/record_output.h"
#include "service/sink.h"
#include "service/xyz_model.h"
#include "sparse/matrix_market.h"
#include "sparse/text_numbers.h"
#include "sparse/xyz.h"
#include "structure/reading.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// Exit codes of write_sparse_single(): kUsage for options that do not go together, kRefused for
// input that cannot be calculated, kFailure when the results cannot be written.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kRefused = 2;
constexpr int kUsage = 64;

// The size a .mtx file's size line or an .xyz file's first line declares, without reading on.
std::int64_t declared_order(const MoleculeJob& job) {
  std::istringstream in(job.text.substr(0, std::min<std::size_t>(job.text.size(), 1 << 16)));
  std::string line;
  while (std::getline(in, line)) {
    std::string_view rest = line;
    const std::string_view first = next_word(rest);
    // Blank lines and lines beginning with '%' are passed over: a .mtx file whose size line is
    // "1000 1000 4998" gives 1000, an .xyz file starting with "60" gives 60.
    if (first.empty() || first.front() == '%') continue;
    // A first word that is no whole number gives 0, as does text without such a line, and
    // takes_sparse_path() does not count that as too large.
    return whole_number(first).value_or(0);
  }
  return 0;
}

// The model's matrix from its atoms' h and its bonds' k, the values its dense matrix holds.
SparseSymmetricMatrix sparse_of(const HuckelModel& model) {
  // Zero values are left out, while the order comes from the atom count, so an atom with h = 0
  // still has its row.
  std::vector<SparseEntry> entries;
  entries.reserve(model.atoms.size() + model.bonds.size());
  for (std::size_t i = 0; i < model.atoms.size(); ++i) {
    const auto row = static_cast<std::int32_t>(i);
    if (model.atoms[i].h != 0.0) entries.push_back({row, row, model.atoms[i].h});
  }
  // Atom numbers start at 1 and matrix indices at 0: a bond from atom 1 to atom 2 becomes row 1,
  // column 0, in the lower triangle. Only that one entry is given per bond.
  for (const PiBond& bond : model.bonds)
    if (bond.k != 0.0) entries.push_back({bond.b - 1, bond.a - 1, bond.k});
  return SparseSymmetricMatrix::from_entries(static_cast<std::int32_t>(model.atoms.size()),
                                             entries);
}

// Reads a .mtx or .xyz file; the model of an .xyz file with heteroatoms, typed and with the set's
// h and k, goes into `typed` too when it is not null.
SparseInput read_sparse_file(const MoleculeJob& job, const CalcSettings& settings,
                             HuckelModel* typed = nullptr) {
  if (!job.error.empty()) throw StructureError(job.error);
  std::istringstream in(job.text);
  SparseInput input;
  input.title = job.name;
  if (job.kind == InputKind::kMatrixMarket) {
    input.matrix = read_matrix_market(in);
    // A bare matrix says nothing of electrons, so each row counts for one.
    input.electrons = input.matrix.order();
    return input;
  }
  XyzOptions options;
  options.heteroatoms = settings.params_named;
  const XyzMolecule molecule = read_xyz(in, options);
  if (!molecule.title.empty()) input.title = molecule.title;
  input.plane = pictures::plane_of(molecule.carbons);
  // With no elements listed the molecule is taken as all carbon: its matrix is made without the
  // set's h and k, and each atom gives one electron. `typed` stays untouched, which
  // dense_model_of() relies on.
  if (molecule.elements.empty()) {
    input.matrix = huckel_matrix(molecule);
    input.params = "carbon";
    input.electrons = input.matrix.order();
    return input;
  }
  HuckelModel model = xyz_model(molecule, settings.params);
  input.matrix = sparse_of(model);
  input.params = model.params;
  input.electrons = model.electrons;
  if (typed != nullptr) {
    model.title = input.title;
    *typed = std::move(model);
  }
  return input;
}

// --electrons, or the molecule's own count less --charge.
std::int64_t electrons_of(const SparseInput& input, const CalcSettings& settings) {
  // A given --electrons wins and the charge is then ignored. Otherwise a positive charge takes
  // electrons away: 6 electrons with charge 1 leave 5, with charge -1 they become 7. Exactly 0 is
  // let through here; less throws.
  if (settings.electrons) return *settings.electrons;
  const int charge = settings.changes.charge.value_or(0);
  const std::int64_t electrons = input.electrons - charge;
  if (electrons < 0) {
    throw StructureError(tr_message("--charge %s leaves %s pi electrons", charge, electrons));
  }
  return electrons;
}

void write_frontier(JsonWriter& json, std::int64_t orbital, double x) {
  json.begin_object();
  json.key("orbital");
  json.value(static_cast<int>(orbital));
  json.key("x");
  json.value(x);
  json.end_object();
}

void write_levels(JsonWriter& json, const FrontierWindow& window) {
  json.key("levels");
  json.begin_array();
  for (const FrontierLevel& level : window.levels) {
    json.begin_object();
    json.key("x");
    json.value(level.x);
    json.key("degeneracy");
    json.value(level.degeneracy);
    json.key("occupation");
    json.value(level.electrons);
    json.key("orbitals");
    json.begin_array();
    for (std::int32_t k = 0; k < level.degeneracy; ++k)
      json.value(static_cast<int>(level.first + k));
    json.end_array();
    json.end_object();
  }
  json.end_array();
}

void write_orbitals(JsonWriter& json, const SparseCalculation& calculation) {
  const FrontierWindow& window = calculation.window;
  const auto n = static_cast<std::size_t>(window.order);
  json.key("orbitals");
  json.begin_array();
  for (std::size_t k = 0; k < window.x.size(); ++k) {
    json.begin_object();
    json.key("orbital");
    json.value(static_cast<int>(window.first + static_cast<std::int64_t>(k)));
    json.key("x");
    json.value(window.x[k]);
    json.key("occupation");
    json.value(window.occupation[k]);
    json.key("coefficients");
    // Vectors lie one after another, n numbers each, so orbital k of the window starts at k * n.
    // They may have been computed only for the pictures; calculation.coefficients tells whether
    // they were asked for, and otherwise null keeps the key present.
    if (calculation.coefficients && window.vectors.size() >= (k + 1) * n) {
      json.values(window.vectors.data() + k * n, n);
    } else {
      json.null();
    }
    json.end_object();
    json.checkpoint();
  }
  json.end_array();
}

void write_dos(JsonWriter& json, const SparseCalculation& calculation) {
  json.key("dos");
  if (!calculation.dos) {
    json.null();
    return;
  }
  const DensityOfStates& dos = *calculation.dos;
  json.begin_object();
  json.key("moments");
  json.value(static_cast<int>(dos.moments.size()));
  json.key("vectors");
  json.value(dos.vectors);
  json.key("x");
  json.values(dos.x.data(), dos.x.size());
  json.key("density");
  json.values(dos.density.data(), dos.density.size());
  json.key("count");
  json.values(dos.count.data(), dos.count.size());
  json.end_object();
}

// Draws each orbital of a level with the average filling, electrons / degeneracy, so all boxes of
// a level look alike: 2 electrons in 2 orbitals give a share of 1 and two boxes with one arrow
// each. Above 6 orbitals a fraction replaces the boxes: 4 electrons in 7 orbitals read "4/14".
std::string level_boxes(int degeneracy, int electrons) {
  if (degeneracy > 6) return std::to_string(electrons) + "/" + std::to_string(2 * degeneracy);
  std::string boxes;
  for (int k = 0; k < degeneracy; ++k) {
    const double share = static_cast<double>(electrons) / degeneracy;
    if (k > 0) boxes += ' ';
    boxes += share >= 1.5   ? "[\xE2\x86\x91\xE2\x86\x93]"
             : share >= 0.5 ? "[\xE2\x86\x91 ]"
                            : "[  ]";
  }
  return boxes;
}

}  // namespace

namespace {

// The raster of window orbital `orbital` (an absolute number) as a PNG file; empty with `error`
// set when it cannot be drawn.
std::string orbital_png(const SparseCalculation& calculation, std::int64_t orbital,
                        const pictures::RasterFrame& frame, std::string& error) {
  const FrontierWindow& window = calculation.window;
  const auto n = static_cast<std::size_t>(window.order);
  // The absolute number becomes a place in the window: with window.first = 5, orbital 7 is vector
  // 2. For a number below first the unsigned k wraps round, hence the separate test of orbital <
  // window.first.
  const auto k = static_cast<std::size_t>(orbital - window.first);
  if (orbital < window.first || k >= window.x.size() || window.vectors.size() < (k + 1) * n) {
    error = "orbital " + std::to_string(orbital) + " has no coefficients";
    return {};
  }
  return png_of_raster(
      pictures::orbital_raster(calculation.input.plane, window.vectors.data() + k * n, frame),
      error);
}

void add_orbital_pictures(const SparseCalculation& calculation, MoleculePictures& pictures) {
  if (calculation.input.plane.empty()) {
    pictures.warning = tr_message(
        "orbital pictures need the atoms' places (an .xyz file or a molfile with coordinates): "
        "not drawn");
    return;
  }
  const pictures::RasterFrame frame = pictures::raster_frame(calculation.input.plane);
  const std::pair<const char*, std::int64_t> frontier[] = {{"homo.png", calculation.window.homo},
                                                           {"lumo.png", calculation.window.lumo}};
  for (const auto& [name, orbital] : frontier) {
    std::string error;
    std::string png = orbital_png(calculation, orbital, frame, error);
    if (!error.empty()) {
      pictures.warning = tr_message("%s not drawn: %s", name, Message::verbatim(error));
      continue;
    }
    pictures.png_files.emplace_back(name, std::move(png));
  }
}

}  // namespace

MoleculePictures sparse_pictures(const MoleculeOrigin& origin,
                                 const SparseCalculation& calculation) {
  MoleculePictures pictures;
  pictures.name = origin.name;
  add_orbital_pictures(calculation, pictures);
  if (!calculation.dos) return pictures;
  pictures::DosCurve curve;
  curve.x = calculation.dos->x;
  curve.density = calculation.dos->density;
  curve.fermi = calculation.window.fermi;
  curve.title = calculation.input.title.empty() ? origin.name : calculation.input.title;
  pictures.images.push_back({"dos.svg", pictures::dos_picture(curve)});
  return pictures;
}

bool is_sparse_kind(InputKind kind) {
  return kind == InputKind::kMatrixMarket || kind == InputKind::kXyz;
}

bool takes_sparse_path(const MoleculeJob& job, const CalcSettings& settings) {
  // Options that ask for the sparse calculation decide for any kind of input. Without them just
  // .mtx and .xyz files are sent here by size, and an order equal to max_atoms stays dense: with a
  // limit of 200, 200 goes dense and 201 sparse. A job already refused is not measured.
  if (settings.sparse.asked()) return true;
  return is_sparse_kind(job.kind) && job.error.empty() && declared_order(job) > settings.max_atoms;
}

SparseInput sparse_input_of(const MoleculeJob& job, const CalcSettings& settings) {
  if (is_sparse_kind(job.kind)) return read_sparse_file(job, settings);
  std::vector<std::array<double, 3>> places;
  // Classic files and refused jobs go through model_of_job(), which is not given `places`, so
  // their plane stays empty and no orbital is drawn. The other kinds pass `places` to be filled
  // with coordinates.
  const HuckelModel model = job.kind == InputKind::kClassic || !job.error.empty()
                                ? model_of_job(job, settings)
                                : structure_pi_system(job, settings, &places);
  SparseInput input;
  input.title = model.title;
  input.params = model.params;
  input.matrix = sparse_of(model);
  input.electrons = model.electrons;
  input.warnings = model.warnings;
  // A molfile without coordinates puts every atom at the origin: no places to draw.
  if (std::any_of(places.begin(), places.end(), [&](const auto& p) { return p != places[0]; }))
    input.plane = pictures::plane_of(places);
  return input;
}

HuckelModel dense_model_of(const MoleculeJob& job, const CalcSettings& settings) {
  HuckelModel typed;
  const SparseInput input = read_sparse_file(job, settings, &typed);
  const std::int32_t n = input.matrix.order();
  // The limit is tested before the dense matrix is made, since that takes n * n doubles: 20000
  // atoms would need 400 million values, or 3.2 GB.
  if (n > settings.max_atoms) throw StructureError(too_many_atoms_message(n, settings.max_atoms));
  if (!typed.atoms.empty()) {
    fill_dense_matrix(typed);
    return typed;
  }
  HuckelModel model;
  model.title = input.title;
  model.params = input.params;
  model.electrons = n;
  model.matrix = SquareMatrix(n);
  const std::vector<double> dense = input.matrix.dense();
  model.matrix.values.assign(dense.begin(), dense.end());
  const bool carbons = job.kind == InputKind::kXyz;
  for (std::int32_t i = 1; i <= n; ++i) {
    model.atoms.push_back({0, carbons ? "C" : "", carbons ? "C" : "", model.matrix(i, i),
                           carbons ? std::optional<double>(1.0) : std::nullopt, std::nullopt, 0.0});
  }
  // Matrix indices go back to atom numbers from 1: the entry at row 4, column 1 becomes the bond
  // 2-5, with the smaller number first. Diagonal entries are no bonds.
  for (const SparseEntry& entry : input.matrix.lower_entries())
    if (entry.row != entry.column)
      model.bonds.push_back({entry.column + 1, entry.row + 1, entry.value});
  std::sort(model.bonds.begin(), model.bonds.end(),
            [](const PiBond& x, const PiBond& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  model.localized_reason =
      tr_message("delocalization energy not defined for a matrix without a structure");
  return model;
}

// The omega technique iterates on the atoms' charges and a twist changes one bond of the dense
// model: the sparse path has neither, so it refuses them rather than compute the untouched matrix.
void refuse_dense_only_changes(const CalcSettings& settings) {
  if (settings.changes.omega) {
    throw UsageRefusal(
        tr_message("--omega needs the dense calculation; it does not go with "
                   "--frontier, --dos or an input past --max-atoms"));
  }
  if (!settings.changes.twists.empty()) {
    throw UsageRefusal(
        tr_message("--twist needs the dense calculation; it does not go with "
                   "--frontier, --dos or an input past --max-atoms"));
  }
}

SparseCalculation calculate_sparse(SparseInput input, const CalcSettings& settings) {
  refuse_dense_only_changes(settings);
  SparseCalculation calculation;
  calculation.input = std::move(input);
  // Refers to the matrix at its new place in `calculation`; `input` has been moved from and must
  // not be read after this.
  const SparseSymmetricMatrix& matrix = calculation.input.matrix;
  // Off-diagonal elements are counted as stored on both sides of the diagonal, hence the halving
  // below. Benzene with h = 0 has 12 stored elements and 6 bonds; with one nonzero h there are 13,
  // less 1, and again 6.
  std::int64_t diagonal = 0;
  for (std::int32_t row = 0; row < matrix.order(); ++row)
    if (matrix.diagonal(row) != 0.0) ++diagonal;
  calculation.bonds = (matrix.stored() - diagonal) / 2;
  const std::int64_t electrons = electrons_of(calculation.input, settings);
  FrontierOptions options;
  options.orbitals = settings.sparse.frontier.value_or(kDefaultFrontierOrbitals);
  // The orbital pictures need the HOMO's and the LUMO's coefficients.
  options.vectors =
      settings.sparse.coefficients || (settings.pictures.any() && !calculation.input.plane.empty());
  // Kept apart from options.vectors: vectors computed just for the pictures must not appear in the
  // JSON.
  calculation.coefficients = settings.sparse.coefficients;
  // Begun before the window: under mpirun the other ranks compute it meanwhile.
  std::optional<KpmInProgress> dos;
  if (settings.sparse.dos_moments) {
    KpmOptions kpm;
    kpm.moments = *settings.sparse.dos_moments;
    dos.emplace(matrix, kpm);
  }
  calculation.window = frontier_window(matrix, electrons, options);
  // The energy estimate needs both the density and the window's Fermi level, so it comes after
  // frontier_window() and take(). It stays empty when no moments were asked for.
  if (dos) {
    calculation.dos = dos->take();
    calculation.energy = kpm_pi_energy(*calculation.dos, calculation.window.fermi, electrons);
  }
  return calculation;
}

void append_sparse_json(std::string& out, const MoleculeOrigin& origin,
                        const SparseCalculation& calculation) {
  const FrontierWindow& window = calculation.window;
  JsonWriter json(out);
  json.begin_object();
  json.key("title");
  json.value(calculation.input.title);
  json.key("source");
  json.value(origin.source);
  json.key("name");
  json.value(origin.name);
  json.key("params");
  if (calculation.input.params.empty()) {
    json.null();
  } else {
    json.value(calculation.input.params);
  }
  json.key("method");
  json.value("sparse");
  json.key("atom_count");
  json.value(static_cast<int>(window.order));
  json.key("bond_count");
  json.value(static_cast<int>(calculation.bonds));
  json.key("pi_electrons");
  json.value(static_cast<int>(window.electrons));
  write_levels(json, window);
  write_orbitals(json, calculation);
  json.key("homo");
  write_frontier(json, window.homo, window.homo_x);
  json.key("lumo");
  write_frontier(json, window.lumo, window.lumo_x);
  json.key("homo_lumo_gap");
  // With E = alpha + x beta and beta negative, a larger x lies lower in energy, so the HOMO's x
  // comes first and the gap is positive: benzene has 1 - (-1) = 2.
  json.value(window.homo_x - window.lumo_x);
  json.key("window");
  json.begin_object();
  json.key("above");
  json.value(static_cast<int>(window.above));
  json.key("below");
  json.value(static_cast<int>(window.below));
  json.key("fermi");
  json.value(window.fermi);
  json.end_object();
  write_dos(json, calculation);
  json.key("pi_energy_estimate");
  if (calculation.energy) {
    json.begin_object();
    json.key("value");
    json.value(calculation.energy->value);
    json.key("error");
    json.value(calculation.energy->error);
    json.end_object();
  } else {
    json.null();
  }
  json.key("warnings");
  json.begin_array();
  for (const Message& warning : calculation.input.warnings)
    json.value(warning.english());
  json.end_array();
  json.end_object();
}

void append_sparse_summary(std::string& out, const MoleculeOrigin& origin,
                           const SparseCalculation& calculation) {
  const FrontierWindow& window = calculation.window;
  out += calculation.input.title.empty() ? origin.name : calculation.input.title;
  out += "  (" + origin.source + ")\n";
  append_format(out, tr("  %lld pi atoms, %lld pi electrons, %lld bonds; sparse calculation\n"),
                static_cast<long long>(window.order), static_cast<long long>(window.electrons),
                static_cast<long long>(calculation.bonds));
  append_format(
      out, tr("  frontier window: orbitals %lld to %lld (%lld above, %lld below)\n"),
      static_cast<long long>(window.first),
      static_cast<long long>(window.first + static_cast<std::int64_t>(window.x.size()) - 1),
      static_cast<long long>(window.above), static_cast<long long>(window.below));
  out += tr("  levels, E = \xCE\xB1 + x\xCE\xB2 (antibonding at the top):\n");
  out += tr("      x           degeneracy  electrons   orbitals\n");
  // Levels are stored from the largest x down, so walking backwards puts the antibonding ones,
  // with the smallest x, at the top.
  for (auto level = window.levels.rbegin(); level != window.levels.rend(); ++level) {
    const std::string orbitals = level->degeneracy == 1
                                     ? std::to_string(level->first)
                                     : std::to_string(level->first) + "-" +
                                           std::to_string(level->first + level->degeneracy - 1);
    append_format(out, "  %12.6f  %6d      %6d      %-14s %s\n", level->x, level->degeneracy,
                  level->electrons, orbitals.c_str(),
                  level_boxes(level->degeneracy, level->electrons).c_str());
  }
  append_format(out, tr("  HOMO: orbital %lld, x = %.6f\n"), static_cast<long long>(window.homo),
                window.homo_x);
  append_format(out, tr("  LUMO: orbital %lld, x = %.6f\n"), static_cast<long long>(window.lumo),
                window.lumo_x);
  append_format(out, tr("  HOMO-LUMO gap: %.6f\xCE\xB2\n"), window.homo_x - window.lumo_x);
  if (calculation.dos && calculation.energy) {
    append_format(out, tr("  density of states: %zu Chebyshev moments, %d random vectors\n"),
                  calculation.dos->moments.size(), calculation.dos->vectors);
    // The sign is printed apart from the absolute value: 4 electrons and a value of -1.25 read as
    // 4 alpha - 1.250 beta, not as "+ -1.250".
    append_format(
        out, tr("  E = %lld\xCE\xB1 %c %.3f\xCE\xB2 (estimated, \xC2\xB1 %.3f\xCE\xB2)\n"),
        static_cast<long long>(window.electrons), calculation.energy->value < 0 ? '-' : '+',
        std::fabs(calculation.energy->value), calculation.energy->error);
  }
  for (const Message& warning : calculation.input.warnings)
    out += tr("  warning: ") + warning.translated() + "\n";
}

MoleculeOutput process_sparse_job(const MoleculeJob& job, const CalcSettings& settings) {
  MoleculeOutput output;
  const MoleculeOrigin origin = origin_of(job);
  Message message;
  try {
    const SparseCalculation calculation =
        calculate_sparse(sparse_input_of(job, settings), settings);
    // Each requested format adds one record in the order of settings.records, and the refusal path
    // below does the same, so records can be matched to formats by index.
    for (const auto& format : settings.records)
      output.records.push_back(format->sparse(job, origin, calculation));
    if (settings.pictures.any()) output.pictures = sparse_pictures(origin, calculation);
    return output;
  } catch (const std::exception& error) {
    message = refusal_message(error);
    output.usage = dynamic_cast<const UsageRefusal*>(&error) != nullptr;
  }
  // A format may have added its record before a later step threw, so the list is emptied first;
  // otherwise a refused molecule would have surplus records.
  output.records.clear();
  output.error = refusal_line(origin, message.translated());
  // Records get the English reason, while the message line and the pictures get the translated
  // one.
  const std::string reason = message.english();
  for (const auto& format : settings.records)
    output.records.push_back(format->refused(job, origin, reason));
  output.pictures = refused_pictures(job, origin, settings.pictures, message.translated());
  return output;
}

int write_sparse_single(const MoleculeJob& job, const CalcSettings& settings,
                        const std::optional<std::string>& json, bool report) {
  if (report) {
    std::fprintf(stderr, "tavolen: %s\n",
                 tr("--report needs the dense calculation; it does not go with --frontier, --dos "
                    "or an input past --max-atoms"));
    return kUsage;
  }
  const MoleculeOrigin origin = origin_of(job);
  // The JSON is built whole in memory and the Sink is opened after the calculation, so a refused
  // molecule neither opens nor writes the output file.
  std::string text;
  try {
    const SparseCalculation calculation =
        calculate_sparse(sparse_input_of(job, settings), settings);
    append_sparse_json(text, origin, calculation);
    text.push_back('\n');
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavolen: %s\n",
                 refusal_line(origin, refusal_message(error).translated()).c_str());
    return dynamic_cast<const UsageRefusal*>(&error) != nullptr ? kUsage : kRefused;
  }
  if (!json) return kSuccess;
  Sink sink(*json);
  sink.write(text);
  // Write errors, also those that show up on flushing and closing, are reported by finish(), so
  // success cannot be returned before it.
  if (std::string error = sink.finish(); !error.empty()) {
    std::fprintf(stderr, "tavolen: %s\n", error.c_str());
    return kFailure;
  }
  return kSuccess;
}

}  // namespace tavolen
