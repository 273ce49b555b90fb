/*
 * Writes one finished PeriodicCalculation in three forms: a JSON document, a text summary, and SVG
 * pictures with an optional HTML page around them. The JSON and the summary are appended to the
 * caller's string, and the page embeds the same summary text and the same images that are returned
 * beside it. The band path and the gap are optional in the results, so each form has its own way
 * to show their absence. JSON uses fixed keys and English messages, while the summary goes through
 * the translations.
 */
#include "outputs/periodic_output.h"

#include <cmath>
#include <cstdio>

#include "outputs/html_page.h"
#include "pictures/band_picture.h"
#include "pictures/dos_picture.h"
#include "textio/append_format.h"
#include "textio/json_writer.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

void write_k(JsonWriter& json, const Fraction3& k) {
  json.values(k.data(), 3);
}

// One side of the gap: where it lies in k and its energy x. A k point without a label gets null
// rather than an empty string, so the key is present either way.
void write_edge(JsonWriter& json, const BandEdge& edge) {
  json.begin_object();
  json.key("k");
  write_k(json, edge.k);
  json.key("label");
  if (edge.label.empty()) {
    json.null();
  } else {
    json.value(edge.label);
  }
  json.key("x");
  json.value(edge.x);
  json.end_object();
}

// Writes the "bands" member, null when no path was calculated. Its "k", "distance" and "x" arrays
// run in parallel, one entry for each k point of the path, and the corners point into them.
void write_path(JsonWriter& json, const PeriodicCalculation& calculation) {
  const BandResults& bands = calculation.bands;
  json.key("bands");
  if (!bands.path) {
    json.null();
    return;
  }
  const KPath& path = *bands.path;
  json.begin_object();
  json.key("path");
  json.begin_array();
  for (std::size_t c = 0; c < path.corners.size(); ++c) {
    json.begin_object();
    json.key("label");
    json.value(path.corners[c].label);
    json.key("k");
    write_k(json, path.corners[c].k);
    json.key("index");
    // Counts from 0, as a position in the "k", "distance" and "x" arrays below, unlike the atom
    // numbers of the bonds, which count from 1.
    json.value(static_cast<int>(path.at[c]));
    json.key("distance");
    json.value(path.distance[path.at[c]]);
    json.end_object();
  }
  json.end_array();
  json.key("k_unit");
  json.value(calculation.model.k_unit);
  json.key("k");
  json.begin_array();
  for (const Fraction3& k : path.k)
    write_k(json, k);
  json.end_array();
  json.key("distance");
  json.values(path.distance.data(), path.distance.size());
  json.key("x");
  json.begin_array();
  const auto n = static_cast<std::size_t>(bands.bands);
  for (std::size_t p = 0; p < path.k.size(); ++p) {
    // path_x is one flat array, point after point, with n bands for each. With 4 bands, point 2 is
    // the row of elements 8 to 11.
    json.values(bands.path_x.data() + p * n, n);
    json.checkpoint();
  }
  json.end_array();
  json.end_object();
}

// Null means that no gap was determined, and the reason then goes into "warnings". A metal is not
// that case: it has an object with "metallic" true and both edges.
void write_gap(JsonWriter& json, const BandResults& bands) {
  json.key("band_gap");
  if (!bands.gap) {
    json.null();
    return;
  }
  const BandGap& gap = *bands.gap;
  json.begin_object();
  json.key("x");
  json.value(gap.x);
  json.key("direct");
  json.value(gap.direct);
  json.key("metallic");
  json.value(gap.metallic);
  json.key("valence");
  write_edge(json, gap.valence);
  json.key("conduction");
  write_edge(json, gap.conduction);
  json.end_object();
}

void write_periodic_document(JsonWriter& json, const MoleculeOrigin& origin,
                             const PeriodicCalculation& calculation) {
  const PeriodicCell& cell = calculation.model.cell;
  const BandResults& bands = calculation.bands;
  json.begin_object();
  json.key("title");
  json.value(cell.title);
  json.key("source");
  json.value(origin.source);
  json.key("name");
  json.value(origin.name);
  json.key("params");
  json.value(calculation.model.params);
  json.key("method");
  json.value("periodic");
  json.key("cell");
  json.begin_object();
  json.key("input");
  // Written as it stands, while the summary translates the same word, so that a program reading
  // the JSON sees one spelling in every language.
  json.value(calculation.model.kind);
  json.key("lattice");
  json.begin_array();
  for (const Vector3& vector : cell.lattice)
    json.values(vector.data(), 3);
  json.end_array();
  json.key("pbc");
  json.begin_array();
  for (const bool repeats : cell.periodic)
    json.value(repeats);
  json.end_array();
  json.key("pi_atoms");
  json.value(static_cast<int>(cell.orbitals()));
  json.key("h");
  json.values(cell.h.data(), cell.h.size());
  json.key("bonds");
  json.begin_array();
  for (const Hopping& bond : cell.hoppings) {
    json.begin_object();
    json.key("atoms");
    json.begin_array();
    // Atoms are numbered from 0 in the model and from 1 in the document: a bond between 0 and 1 is
    // written as [1,2].
    json.value(static_cast<int>(bond.a + 1));
    json.value(static_cast<int>(bond.b + 1));
    json.end_array();
    json.key("cell");
    json.begin_array();
    for (const std::int32_t s : bond.shift)
      json.value(static_cast<int>(s));
    json.end_array();
    // The bond's own value, not a k point as under "bands".
    json.key("k");
    json.value(bond.k);
    json.end_object();
  }
  json.end_array();
  json.end_object();
  json.key("pi_electrons_per_cell");
  json.value(static_cast<int>(bands.electrons));
  write_path(json, calculation);
  json.key("kmesh");
  json.begin_object();
  json.key("points_per_direction");
  json.value(bands.mesh_points);
  json.key("k_points");
  json.value(static_cast<int>(bands.mesh_size));
  json.end_object();
  json.key("fermi_x");
  json.value(bands.fermi_x);
  write_gap(json, bands);
  // The energy as two coefficients, E = alpha·α + beta·β; the α coefficient is the electron count.
  // The summary prints the same pair on its E line.
  json.key("pi_energy_per_cell");
  json.begin_object();
  json.key("alpha");
  json.value(static_cast<int>(bands.electrons));
  json.key("beta");
  json.value(bands.pi_energy_beta);
  json.end_object();
  json.key("dos");
  json.begin_object();
  json.key("width");
  json.value(bands.dos.width);
  json.key("x");
  json.values(bands.dos.x.data(), bands.dos.x.size());
  json.key("density");
  json.values(bands.dos.density.data(), bands.dos.density.size());
  json.end_object();
  json.key("warnings");
  json.begin_array();
  for (const Message& warning : calculation.model.warnings)
    json.value(warning.english());
  // Follows the model's own warnings, so a null "band_gap" is explained in the same document.
  if (!bands.gap_reason.empty()) json.value(bands.gap_reason.english());
  json.end_array();
  json.end_object();
}

// A k point for the summary, after its label if it has one: (1/3, 1/3, 0) labelled K gives "K
// (0.3333 0.3333 0)".
std::string k_text(const BandEdge& edge) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.4g %.4g %.4g)", edge.k[0], edge.k[1], edge.k[2]);
  return edge.label.empty() ? std::string(text) : edge.label + " " + text;
}

std::string picture_title(const MoleculeOrigin& origin, const PeriodicCalculation& calculation) {
  return calculation.model.cell.title.empty() ? origin.name : calculation.model.cell.title;
}

// Builds a page that needs no other file, since the drawings stand in it as inline SVG. They go in
// unescaped because they are markup; the title, file names and summary are plain text and must be
// escaped.
std::string periodic_page(const std::string& title, const std::string& summary,
                          const std::vector<pictures::NamedPicture>& images) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  page += html_escaped(title);
  page +=
      "</title>\n<style>body{font-family:sans-serif;margin:2em}pre{background:#f6f6f6;"
      "padding:1em}figure{display:inline-block;margin:0 1em 1em 0}</style>\n</head>\n<body>\n"
      "<h1>";
  page += html_escaped(title);
  page += "</h1>\n";
  for (const pictures::NamedPicture& image : images)
    page += "<figure>" + image.svg + "<figcaption>" + html_escaped(image.file_name) +
            "</figcaption></figure>\n";
  page += "<pre>" + html_escaped(summary) + "</pre>\n</body>\n</html>\n";
  return page;
}

}  // namespace

void append_periodic_json(std::string& out, const MoleculeOrigin& origin,
                          const PeriodicCalculation& calculation) {
  JsonWriter json(out);
  write_periodic_document(json, origin, calculation);
}

void append_periodic_summary(std::string& out, const MoleculeOrigin& origin,
                             const PeriodicCalculation& calculation) {
  const PeriodicCell& cell = calculation.model.cell;
  const BandResults& bands = calculation.bands;
  out += picture_title(origin, calculation);
  out += "  (" + origin.source + ")\n";
  // The arguments are matched to the translated format by position, so a translation has to keep
  // the same conversions in the same order. The cast makes the electron count fit %lld whatever
  // its integer type.
  append_format(out, tr("  %s, %d-dimensional; %d pi atoms and %lld pi electrons a cell (%s)\n"),
                tr(calculation.model.kind.c_str()), cell.dimensions(), cell.orbitals(),
                static_cast<long long>(bands.electrons), calculation.model.params.c_str());
  append_format(out, tr("  k mesh: %d points a direction, %zu k points\n"), bands.mesh_points,
                bands.mesh_size);
  if (bands.path) {
    std::string corners;
    // The arrow goes before each corner but the first, which is recognised by the string still
    // being empty.
    for (const PathCorner& corner : bands.path->corners)
      corners += (corners.empty() ? "" : " \xE2\x86\x92 ") + corner.label;
    append_format(out, tr("  band path: %s, %zu k points\n"), corners.c_str(),
                  bands.path->k.size());
    for (std::size_t c = 0; c < bands.path->corners.size(); ++c) {
      const std::size_t at = bands.path->at[c];
      std::string values;
      // At most eight bands are printed at a corner: with 10 bands the line has 8 values and then
      // " ...".
      for (std::int32_t b = 0; b < bands.bands && b < 8; ++b) {
        char text[24];
        // A band at zero prints as 0.0000, not as the -0.0000 of its rounding.
        const double x = bands.x_at(at, b);
        // 5e-5 is half of the last printed digit: -0.00003 becomes 0.0000, while -0.00006 still
        // prints as -0.0001.
        std::snprintf(text, sizeof text, " %9.4f", std::fabs(x) < 5e-5 ? 0.0 : x);
        values += text;
      }
      if (bands.bands > 8) values += " ...";
      append_format(out, "    %-6s%s\n", bands.path->corners[c].label.c_str(), values.c_str());
    }
  }
  append_format(out, tr("  Fermi level: x = %.6f\n"), bands.fermi_x);
  if (bands.gap) {
    const BandGap& gap = *bands.gap;
    // A metal has a gap record too, so its edges are shown in place of a width.
    if (gap.metallic) {
      append_format(out, tr("  band gap: none, the bands touch or overlap (%s, %s)\n"),
                    k_text(gap.valence).c_str(), k_text(gap.conduction).c_str());
    } else {
      append_format(out, tr("  band gap: %.6f\xCE\xB2, %s: from %s to %s\n"), gap.x,
                    gap.direct ? tr("direct") : tr("indirect"), k_text(gap.valence).c_str(),
                    k_text(gap.conduction).c_str());
    }
  } else {
    out += "  " + bands.gap_reason.translated() + "\n";
  }
  append_format(out, tr("  E = %lld\xCE\xB1 + %.6f\xCE\xB2 a cell\n"),
                static_cast<long long>(bands.electrons), bands.pi_energy_beta);
  for (const Message& warning : calculation.model.warnings)
    out += tr("  warning: ") + warning.translated() + "\n";
}

MoleculePictures periodic_pictures(const MoleculeOrigin& origin,
                                   const PeriodicCalculation& calculation,
                                   const PictureForms& forms) {
  // This local does not hide the namespace of the same name: a name before :: is looked up among
  // namespaces and types only.
  MoleculePictures pictures;
  pictures.name = origin.name;
  pictures.record = origin.record;
  const BandResults& bands = calculation.bands;
  const std::string title = picture_title(origin, calculation);
  if (bands.path) {
    pictures::BandCurves curves;
    curves.distance = bands.path->distance;
    curves.x = bands.path_x;
    curves.bands = bands.bands;
    // Each corner is marked at its distance along the path, the same scale as the curves'
    // horizontal axis.
    for (std::size_t c = 0; c < bands.path->corners.size(); ++c)
      curves.marks.push_back(
          {bands.path->corners[c].label, bands.path->distance[bands.path->at[c]]});
    curves.fermi = bands.fermi_x;
    curves.title = title;
    // The name must end in a three-letter extension: write_images replaces the last three
    // characters to make "bands.png" of it.
    pictures.images.push_back({"bands.svg", pictures::band_picture(curves)});
  }
  // Drawn with or without a band path, so there is at least this one picture.
  pictures::DosCurve curve;
  curve.x = bands.dos.x;
  curve.density = bands.dos.density;
  curve.fermi = bands.fermi_x;
  curve.title = title;
  pictures.images.push_back({"dos.svg", pictures::dos_picture(curve)});
  // Comes last because the page embeds the images collected above, in their order: bands first
  // when drawn, then the density of states.
  if (forms.html) {
    std::string summary;
    append_periodic_summary(summary, origin, calculation);
    pictures.html = periodic_page(title, summary, pictures.images);
  }
  return pictures;
}

}  // namespace tavolen
