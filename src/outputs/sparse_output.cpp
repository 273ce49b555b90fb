/*
 * Turns a finished sparse calculation into pictures, a JSON document and a readable summary. All
 * three read the same SparseCalculation without changing it, and the two text forms append to the
 * caller's string. sparse_pictures gathers the orbital PNGs and the density curve before it builds
 * the HTML page, because the page points at those pictures and carries the same summary text. The
 * write_sparse functions write one JSON value each, so inside an object the key must already be
 * written. Orbital numbers are absolute, while the window's arrays start at window.first.
 */
#include "outputs/sparse_output.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "outputs/html_index.h"
#include "outputs/html_page.h"
#include "outputs/json_parts.h"
#include "outputs/results_catalogue.h"
#include "pictures/dos_picture.h"
#include "textio/append_format.h"
#include "textio/json_writer.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// Draws a level's electrons spread evenly over its orbitals, so its boxes all look alike: 2
// electrons in 2 orbitals give a share of 1.0 and two boxes with one arrow each. Above six
// orbitals the boxes give way to a fraction of the capacity, as "5/16" for 5 electrons in 8
// orbitals.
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

// The raster of window orbital `orbital` (an absolute number) as a PNG file; empty with `error`
// set when it cannot be drawn.
std::string orbital_png(const SparseCalculation& calculation, std::int64_t orbital,
                        const pictures::RasterFrame& frame, std::string& error) {
  const FrontierWindow& window = calculation.window;
  // The vectors lie one after another, n coefficients to an orbital. With first = 10, orbital 12
  // has k = 2: its coefficients start at 2n, and the array must hold at least 3n values.
  const auto n = static_cast<std::size_t>(window.order);
  const auto k = static_cast<std::size_t>(orbital - window.first);
  // An orbital below the window makes the unsigned k meaningless, so it is refused by its own test
  // before k is used as an index.
  if (orbital < window.first || k >= window.x.size() || window.vectors.size() < (k + 1) * n) {
    error = "orbital " + std::to_string(orbital) + " has no coefficients";
    return {};
  }
  return png_of_raster(
      pictures::orbital_raster(calculation.input.plane, window.vectors.data() + k * n, frame),
      error);
}

// Without atom places nothing can be drawn, and the reason goes into pictures.warning instead of
// stopping the other outputs.
void add_orbital_pictures(const SparseCalculation& calculation, MoleculePictures& pictures) {
  if (calculation.input.plane.empty()) {
    pictures.warning = tr_message(
        "orbital pictures need the atoms' places (an .xyz file or a molfile with coordinates): "
        "not drawn");
    return;
  }
  // One frame serves both orbitals, so the HOMO and LUMO pictures are laid out alike and can be
  // compared.
  const pictures::RasterFrame frame = pictures::raster_frame(calculation.input.plane);
  const std::pair<const char*, std::int64_t> frontier[] = {{"homo.png", calculation.window.homo},
                                                           {"lumo.png", calculation.window.lumo}};
  for (const auto& [name, orbital] : frontier) {
    // The error starts empty for each orbital, since it alone decides whether the picture is kept.
    // A failure leaves a warning and the loop goes on, so the other orbital can still be drawn.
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

MoleculePictures sparse_pictures(const MoleculeOrigin& origin, const SparseCalculation& calculation,
                                 const PictureForms& forms) {
  MoleculePictures pictures;
  pictures.name = origin.name;
  pictures.record = origin.record;
  // The dense slot of the view is null because only a sparse result exists here.
  const ResultView view{origin, nullptr, &calculation};
  if (forms.html && forms.several)
    pictures.index_cells = index_cells(view, calculation.input.warnings);
  // This must come before the page is built, since the page takes the list of PNG files from here.
  add_orbital_pictures(calculation, pictures);
  if (calculation.dos) {
    pictures::DosCurve curve;
    curve.x = calculation.dos->x;
    curve.density = calculation.dos->density;
    curve.fermi = calculation.window.fermi;
    // The curve is titled as the summary is: the input's own title, or the molecule's name when
    // that is empty.
    curve.title = calculation.input.title.empty() ? origin.name : calculation.input.title;
    pictures.images.push_back({"dos.svg", pictures::dos_picture(curve)});
  }
  if (forms.html) {
    // The parts hold pointers to the picture lists of the local result, so the lists must be
    // complete by now and stay in place until the page is built.
    SparsePageParts parts{&origin, &calculation, &pictures.images, &pictures.png_files, {}};
    append_sparse_summary(parts.summary, origin, calculation);
    pictures.html = sparse_html_page(parts);
  }
  return pictures;
}

void append_sparse_json(std::string& out, const MoleculeOrigin& origin,
                        const SparseCalculation& calculation) {
  JsonWriter json(out);
  write_results_document(json, ResultView{origin, nullptr, &calculation});
}

// Levels keep the window's order here, the reverse of the summary's. A level's orbitals are
// consecutive numbers: first = 7 with degeneracy 2 gives [7, 8].
void write_sparse_levels(JsonWriter& json, const SparseCalculation& calculation) {
  json.begin_array();
  for (const FrontierLevel& level : calculation.window.levels) {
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

void write_sparse_orbitals(JsonWriter& json, const SparseCalculation& calculation) {
  const FrontierWindow& window = calculation.window;
  const auto n = static_cast<std::size_t>(window.order);
  json.begin_array();
  for (std::size_t k = 0; k < window.x.size(); ++k) {
    json.begin_object();
    json.key("orbital");
    // The absolute number is the window's first orbital plus the index. It is narrowed to int for
    // the writer, so it must fit one.
    json.value(static_cast<int>(window.first + static_cast<std::int64_t>(k)));
    json.key("x");
    json.value(window.x[k]);
    json.key("occupation");
    json.value(window.occupation[k]);
    json.key("coefficients");
    // Coefficients are written only when the calculation asks for them and the array reaches the
    // end of this orbital's block. Otherwise the key gets null, so the object has the same keys
    // either way.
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

void write_sparse_window(JsonWriter& json, const SparseCalculation& calculation) {
  const FrontierWindow& window = calculation.window;
  json.begin_object();
  json.key("above");
  json.value(static_cast<int>(window.above));
  json.key("below");
  json.value(static_cast<int>(window.below));
  json.key("fermi");
  json.value(window.fermi);
  json.end_object();
}

void write_sparse_dos(JsonWriter& json, const SparseCalculation& calculation) {
  // A calculation without a density of states still writes a value, null, so a key written before
  // the call is not left without one.
  if (!calculation.dos) {
    json.null();
    return;
  }
  const DensityOfStates& dos = *calculation.dos;
  json.begin_object();
  json.key("moments");
  // Only the number of moments is written, not the moments themselves.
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

void append_sparse_summary(std::string& out, const MoleculeOrigin& origin,
                           const SparseCalculation& calculation) {
  const FrontierWindow& window = calculation.window;
  out += calculation.input.title.empty() ? origin.name : calculation.input.title;
  out += "  (" + origin.source + ")\n";
  append_format(out, tr("  %lld pi atoms, %lld pi electrons, %lld bonds; sparse calculation\n"),
                static_cast<long long>(window.order), static_cast<long long>(window.electrons),
                static_cast<long long>(calculation.bonds));
  // The last orbital is inclusive: first = 48 with 6 orbitals prints "48 to 53". The casts to long
  // long match %lld whatever type the platform uses for 64-bit integers.
  append_format(
      out, tr("  frontier window: orbitals %lld to %lld (%lld above, %lld below)\n"),
      static_cast<long long>(window.first),
      static_cast<long long>(window.first + static_cast<std::int64_t>(window.x.size()) - 1),
      static_cast<long long>(window.above), static_cast<long long>(window.below));
  out += tr("  levels, E = \xCE\xB1 + x\xCE\xB2 (antibonding at the top):\n");
  out += tr("      x           degeneracy  electrons   orbitals\n");
  // Walked backwards so that the antibonding levels, which the window holds last, are printed at
  // the top.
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
  // Beta is negative, so the HOMO has the larger x and this difference is positive: 0.618 and
  // -0.618 give 1.236.
  append_format(out, tr("  HOMO-LUMO gap: %.6f\xCE\xB2\n"), window.homo_x - window.lumo_x);
  // The estimate needs both parts: the moments and vectors come from the density of states, the
  // value and its error from the energy.
  if (calculation.dos && calculation.energy) {
    append_format(out, tr("  density of states: %zu Chebyshev moments, %d random vectors\n"),
                  calculation.dos->moments.size(), calculation.dos->vectors);
    // The sign is printed apart from the magnitude, so -3.2 reads "- 3.200" after the alpha term.
    append_format(
        out, tr("  E = %lld\xCE\xB1 %c %.3f\xCE\xB2 (estimated, \xC2\xB1 %.3f\xCE\xB2)\n"),
        static_cast<long long>(window.electrons), calculation.energy->value < 0 ? '-' : '+',
        std::fabs(calculation.energy->value), calculation.energy->error);
  }
  for (const Message& warning : calculation.input.warnings)
    out += tr("  warning: ") + warning.translated() + "\n";
}

}  // namespace tavolen
