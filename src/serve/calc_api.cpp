#include "serve/calc_api.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <limits>
#include <vector>

#include "analysis/omega.h"
#include "compute/calculation.h"
#include "compute/compute.h"
#include "compute/modelling.h"
#include "compute/settings.h"
#include "outputs/depiction.h"
#include "outputs/document.h"
#include "outputs/picture_output.h"
#include "outputs/record_output.h"
#include "outputs/results_catalogue.h"
#include "serve/calc_request.h"
#include "serve/lab_catalogue.h"
#include "structure/geometry.h"
#include "textio/json_writer.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

constexpr int kRefused = 422;

// The settings of `tavolen calc` that the request asks for, made as the command line makes them;
// throws RequestError (422) for a set the lab does not offer or settings that cannot be made.
CalcSettings settings_of(const CalcRequest& request, const LabSettings& lab) {
  const auto set = lab.sets.find(request.params);
  if (set == lab.sets.end()) {
    std::string names;
    for (const auto& [name, params] : lab.sets)
      names += (names.empty() ? "" : ", ") + name;
    throw RequestError{
        kRefused, "unknown parameter set '" + request.params.substr(0, 40) + "' (" + names + ")"};
  }
  SettingsRequest asked;
  asked.electrons = request.electrons;
  asked.max_atoms = lab.max_atoms;
  asked.changes.charge = request.charge;
  asked.changes.twists = request.twist;
  if (request.omega.on) asked.changes.omega = request.omega.w.value_or(kDefaultOmega);
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(set->second, asked, error);
  if (!settings) throw RequestError{kRefused, error.message};
  settings->overrides = request.overrides;
  return std::move(*settings);
}

// The number N of "orbital-N.svg"; 0 for any other picture.
int orbital_number(const std::string& file_name) {
  constexpr std::string_view kPrefix = "orbital-";
  if (!file_name.starts_with(kPrefix)) return 0;
  int number = 0;
  const char* first = file_name.data() + kPrefix.size();
  const auto [end, error] = std::from_chars(first, file_name.data() + file_name.size(), number);
  return error == std::errc() && std::string_view(end) == ".svg" ? number : 0;
}

// The pictures by name; "orbitals" holds one entry an orbital, in orbital order, null for one a
// large molecule's pictures leave out.
void write_pictures(JsonWriter& json, const MoleculePictures& pictures, std::size_t orbitals) {
  json.key("pictures");
  json.begin_object();
  if (!pictures.error.empty()) {
    json.key("error");
    json.value(pictures.error.english());
    json.end_object();
    return;
  }
  std::vector<const std::string*> drawn(orbitals, nullptr);
  for (const pictures::NamedPicture& image : pictures.images) {
    if (image.file_name == "levels.svg" || image.file_name == "diagram.svg") {
      json.key(image.file_name.substr(0, image.file_name.size() - 4));
      json.value(image.svg);
    } else if (const int number = orbital_number(image.file_name);
               number > 0 && static_cast<std::size_t>(number) <= orbitals) {
      drawn[static_cast<std::size_t>(number) - 1] = &image.svg;
    }
  }
  json.key("orbitals");
  json.begin_array();
  for (const std::string* svg : drawn)
    svg != nullptr ? json.value(*svg) : json.null();
  json.end_array();
  if (!pictures.warning.empty()) {
    json.key("warning");
    json.value(pictures.warning.english());
  }
  json.end_object();
}

// The structure's atoms in three dimensions: "source" says whose places they are ("input" or
// "embedded"), "atoms" holds each structure atom's element and place, "bonds" the pairs of
// structure atoms (from 1) bonded. Null when the structure has no such places to give.
void write_geometry(JsonWriter& json, const Calculation& calculation) {
  json.key("geometry");
  const std::optional<Geometry> geometry =
      calculation.structure ? geometry_of(*calculation.structure) : std::nullopt;
  if (!geometry) {
    json.null();
    return;
  }
  json.begin_object();
  json.key("source");
  json.value(geometry->embedded ? "embedded" : "input");
  json.key("atoms");
  json.begin_array();
  for (std::size_t i = 0; i < geometry->positions.size(); ++i) {
    json.begin_object();
    json.key("element");
    json.value(geometry->elements[i]);
    json.key("xyz");
    json.begin_array();
    for (const double coordinate : geometry->positions[i])
      json.value(coordinate);
    json.end_array();
    json.end_object();
  }
  json.end_array();
  json.key("bonds");
  json.begin_array();
  for (const auto& [a, b] : geometry->bonds) {
    json.begin_array();
    json.value(a);
    json.value(b);
    json.end_array();
  }
  json.end_array();
  json.end_object();
}

// The document's warnings and the pictures' omissions in the language the request asked for:
// the document itself stays English, as programs read it.
void write_messages(JsonWriter& json, const Calculation& calculation,
                    const std::optional<MoleculePictures>& pictures) {
  json.key("messages");
  json.begin_object();
  json.key("warnings");
  json.begin_array();
  for (const Message& warning : calculation.model.warnings)
    json.value(warning.translated());
  json.end_array();
  if (pictures) {
    const Message& note = pictures->error.empty() ? pictures->warning : pictures->error;
    if (!note.empty()) {
      json.key("pictures");
      json.value(note.translated());
    }
  }
  json.end_object();
}

// The document with the pictures and the report added as keys of its own object.
std::string document_of(const CalcRequest& request, const Calculation& calculation) {
  const MoleculeOrigin origin = origin_of(request.job);
  std::string document;
  append_calculation_json(document, origin, calculation);
  if (!request.pictures && !request.report && !request.csv && !request.geometry &&
      request.language.empty()) {
    return document;
  }
  std::string extra;
  JsonWriter json(extra);
  json.begin_object();
  std::optional<MoleculePictures> pictures;
  if (request.pictures) {
    pictures = draw_pictures(request.job, origin, calculation, PictureForms{});
    write_pictures(json, *pictures, calculation.results.Eigenvalues.size());
  }
  if (request.geometry) write_geometry(json, calculation);
  if (!request.language.empty()) write_messages(json, calculation, pictures);
  if (request.report) {
    json.key("report");
    json.value(classic_report_text(calculation));
  }
  if (request.csv) {
    const auto table = table_format(',');
    json.key("csv");
    json.value(table->header() + table->computed(request.job, origin, calculation));
  }
  json.end_object();
  document.pop_back();  // the document's closing brace; the extra keys bring their own
  document += ',';
  document.append(extra, 1);
  return document;
}

// The one place a refused molecule becomes the API's answer: its status and its error object.
// A request that names its language has the reason in it too, as "message".
ApiAnswer refused(const CalcRequest& request, const Message& reason) {
  std::string refusal;
  append_error_json(refusal, origin_of(request.job), reason.english());
  if (!request.language.empty()) {
    std::string message;
    JsonWriter json(message);
    json.value(reason.translated());
    refusal.pop_back();  // the closing brace: the message in the reader's language follows
    refusal += ",\"message\":" + message + "}";
  }
  return {kRefused, refusal};
}

// The atoms of a SMILES, counted from its text as RDKit would read them: an atom of the organic
// subset (an upper-case letter, or an aromatic b, c, n, o, p or s) or one in brackets.
std::size_t smiles_atoms(std::string_view smiles) {
  std::size_t atoms = 0;
  bool bracket = false;
  for (const char c : smiles) {
    if (bracket) {
      bracket = c != ']';
    } else if (c == '[') {
      bracket = true;
      ++atoms;
    } else if ((c >= 'A' && c <= 'Z') ||
               std::string_view("bcnops").find(c) != std::string_view::npos) {
      ++atoms;
    }
  }
  return atoms;
}

// The atoms a molfile declares on its counts line (V2000's first field, V3000's COUNTS); 0 when
// it declares none the lab can read, which leaves the count to the reader.
std::size_t molfile_atoms(const std::string& block) {
  if (const std::size_t counts = block.find("M  V30 COUNTS "); counts != std::string::npos)
    return std::strtoull(block.c_str() + counts + 14, nullptr, 10);
  std::size_t line = 0;
  for (int i = 0; i < 3 && line != std::string::npos; ++i) {
    line = block.find('\n', line);
    if (line != std::string::npos) ++line;
  }
  if (line == std::string::npos || line + 3 > block.size()) return 0;
  return std::strtoull(block.substr(line, 3).c_str(), nullptr, 10);
}

// RDKit holds about a kilobyte an atom while it reads a structure, and its atoms are not only
// the pi atoms --max-atoms counts: the lab reads a structure of at most as many atoms as it
// draws, or twice --max-atoms when that is more, and counts them before reading it.
void check_structure_atoms(const MoleculeJob& job, long long max_atoms) {
  const std::size_t atoms =
      job.kind == InputKind::kSmiles ? smiles_atoms(job.text) : molfile_atoms(job.text);
  const auto most = std::max<std::size_t>(kMaxDrawnAtoms, static_cast<std::size_t>(2 * max_atoms));
  if (atoms <= most) return;
  throw RequestError{kRefused, "the molecule has " + std::to_string(atoms) +
                                   " atoms, more than the " + std::to_string(most) +
                                   " the lab reads for --max-atoms " + std::to_string(max_atoms)};
}

}  // namespace

std::string error_body(std::string_view message) {
  std::string body;
  JsonWriter json(body);
  json.begin_object();
  json.key("error");
  json.value(message);
  json.end_object();
  return body;
}

std::string results_body(std::string_view language) {
  const CatalogueScope scope(lab_catalogue(language));
  std::string body;
  JsonWriter json(body);
  json.begin_array();
  for (const ResultRow& row : results_catalogue()) {
    json.begin_object();
    json.key("key");
    json.value(row.key);
    json.key("scope");
    json.value(scope_name(row.scope));
    json.key("unit");
    json.value(row.unit);
    json.key("description");
    json.value(tr(row.description));
    json.key("columns");
    json.begin_array();
    for (const ResultColumn& column : row.columns) {
      json.begin_object();
      json.key("key");
      json.value(column.key);
      json.key("label");
      json.value(column.label);
      json.end_object();
    }
    json.end_array();
    json.end_object();
  }
  json.end_array();
  return body;
}

ApiAnswer answer_calc(std::string_view body, const LabSettings& lab) {
  CalcRequest request;
  CalcSettings settings;
  try {
    request = parse_calc_request(body);
    check_structure_atoms(request.job, lab.max_atoms);
    settings = settings_of(request, lab);
  } catch (const RequestError& error) {
    return {error.status, error_body(error.message)};
  }
  // The pictures' texts in the reader's language, English unless one is asked for.
  const CatalogueScope language(lab_catalogue(request.language));
  // The lab shows the dense results: a molecule past the limit is refused, not taken on sparse.
  settings.dense_output = DenseOutput{"the lab", std::numeric_limits<std::int32_t>::max()};
  const Outcome outcome = compute(request.job, settings);
  try {
    if (const auto* calculation = std::get_if<Calculation>(&outcome))
      return {200, document_of(request, *calculation)};
    return refused(request, std::get<Refusal>(outcome).message);
  } catch (const std::exception& error) {
    return refused(request, refusal_message(error));
  }
}

}  // namespace tavolen
