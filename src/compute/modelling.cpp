/*
 * Turns a job into a model and an exception into the text the user reads. model_of_job sends each
 * kind of input to its own reader, and a job that already carries an error is refused before
 * anything is read. Titles leave here in UTF-8, whatever the input held. calculate_job joins the
 * reading to the dense calculation, and structure_pi_system reads a structure without the atom
 * limit. The refusal functions at the end name the molecule's origin and the reason.
 */
#include "compute/modelling.h"

#include <GraphMol/Conformer.h>
#include <GraphMol/ROMol.h>

#include <limits>
#include <new>
#include <utility>

#include "compute/sparse_files.h"
#include "huckel/input_grammar.h"
#include "structure/model.h"
#include "structure/reading.h"
#include "textio/encoding.h"
#include "textio/free_read.h"
#include "textio/read_failure.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Takes the text by value, so that a caller with no more use for it can move it in and spare a
// copy.
HuckelModel classic_model(std::string text, const CalcSettings& settings) {
  InputFile input;
  // Editors that write a byte-order mark write UTF-8; the reader takes Windows-1252.
  if (std::string_view(text).starts_with(kUtf8ByteOrderMark)) {
    input.bytes = cp1252_from_utf8(std::string_view(text).substr(kUtf8ByteOrderMark.size()));
  } else {
    input.bytes = std::move(text);
  }
  HuckelInput molecule;
  // The reader takes a 32-bit limit; a larger setting is cut to fit, so 3,000,000,000 becomes
  // 1,073,741,824.
  const auto max_atoms =
      static_cast<std::int32_t>(std::min<long long>(settings.max_atoms, 1 << 30));
  const InputReading reading = read_huckel_input(input, molecule, max_atoms);
  switch (reading.stop) {
    case InputStop::kNone:
      break;
    case InputStop::kReadError:
      // The token is the file's own bytes, Windows-1252 as the classic reader takes them.
      throw StructureError(tr_message(
          "line %s, column %s: %s", reading.place.line, reading.place.column,
          utf8_from_cp1252(read_failure_text(reading.status, reading.place, reading.item))));
    case InputStop::kTooManyAtoms:
      throw StructureError(too_many_atoms_message(molecule.NAtoms, settings.max_atoms));
    case InputStop::kAsymmetric:
      throw StructureError(tr_message("the matrix is not symmetric at (%s, %s)", reading.pair.first,
                                      reading.pair.second));
  }
  // A matrix can be read without error and still have no atoms; it is refused here, before a model
  // is made of it.
  if (molecule.NAtoms < 1)
    throw StructureError(tr_message("no atoms (atom count %s)", molecule.NAtoms));
  HuckelModel model = model_of_input(std::move(molecule));
  // The title comes from the Windows-1252 input; input_of turns it back for the classic report.
  model.title = utf8_from_cp1252(model.title);
  return model;
}

// A job without a name takes its title from its text, which for a SMILES is the string itself.
std::string title_of(const MoleculeJob& job) {
  return std::string(utf8_prefix(job.name.empty() ? job.text : job.name, kNameLength));
}

// Every kind but kSmiles is read as a mol block, so classic and sparse kinds must be sorted out
// before the call.
ParsedStructure parse_structure(const MoleculeJob& job, long long max_atoms) {
  return job.kind == InputKind::kSmiles ? parse_smiles(job.text, max_atoms)
                                        : parse_molblock(job.text, max_atoms);
}

void take_reading(ParsedStructure& parsed, const MoleculeJob& job, HuckelModel& model) {
  model.title = title_of(job);
  // RDKit's own warnings are passed on word for word, marked with where they come from.
  for (std::string& warning : parsed.warnings)
    model.warnings.push_back(Message::verbatim("RDKit: " + warning));
}

HuckelModel structure_model(const MoleculeJob& job, const CalcSettings& settings,
                            std::shared_ptr<const RDKit::ROMol>* structure) {
  ParsedStructure parsed = parse_structure(job, settings.max_atoms);
  // The limit is given again here, as the model's pi atoms are a count of their own.
  HuckelModel model =
      build_model(*parsed.molecule, settings.params, settings.max_atoms, settings.overrides);
  take_reading(parsed, job, model);
  // Given away last, because building the model still reads the molecule.
  if (structure != nullptr) *structure = std::move(parsed.molecule);
  return model;
}

// "FILE: record 37 (line 1841, NSC 12345)": in an SD file of thousands of records the record's
// number and its title find it faster than a line number alone.
std::string sd_record_place(const MoleculeOrigin& origin) {
  // The last colon divides file from line, since a path may hold colons itself: "C:\a.sdf:1841"
  // gives "C:\a.sdf" and "1841". Without a colon the whole source is the file and the line is 1.
  const std::size_t colon = origin.source.rfind(':');
  const std::string file = origin.source.substr(0, colon);
  const std::string line = colon == std::string::npos ? "1" : origin.source.substr(colon + 1);
  const std::string record = std::to_string(origin.record);
  // A name equal to the source would only repeat it, so it is left out.
  if (origin.name.empty() || origin.name == origin.source)
    return tr_format("%s: record %s (line %s)", file.c_str(), record.c_str(), line.c_str());
  return tr_format("%s: record %s (line %s, %s)", file.c_str(), record.c_str(), line.c_str(),
                   origin.name.c_str());
}

}  // namespace

HuckelModel model_of_job(const MoleculeJob& job, const CalcSettings& settings,
                         std::shared_ptr<const RDKit::ROMol>* structure) {
  if (!job.error.empty()) throw StructureError(job.error);
  // Sparse kinds must be caught before the choice below, which would read them as structures.
  if (is_sparse_kind(job.kind)) return dense_model_of(job, settings);
  return job.kind == InputKind::kClassic ? classic_model(job.text, settings)
                                         : structure_model(job, settings, structure);
}

HuckelModel structure_pi_system(const MoleculeJob& job, const CalcSettings& settings,
                                std::vector<std::array<double, 3>>* places) {
  if (!job.error.empty()) throw StructureError(job.error);
  // The largest possible number takes the place of settings.max_atoms, so the size of the
  // structure is no reason to refuse it here.
  ParsedStructure parsed = parse_structure(job, std::numeric_limits<long long>::max());
  HuckelModel model = build_pi_system(*parsed.molecule, settings.params, settings.overrides);
  take_reading(parsed, job, model);
  // Without a conformer the places stay as the caller gave them, so an empty vector means that no
  // coordinates are known.
  if (places != nullptr && parsed.molecule->getNumConformers() > 0) {
    const RDKit::Conformer& conformer = parsed.molecule->getConformer();
    places->reserve(model.atoms.size());
    for (const PiAtom& atom : model.atoms) {
      // structure_atom counts from 1 and RDKit's atoms from 0. Places are added in the order of
      // model.atoms, one for each.
      const RDGeom::Point3D& p =
          conformer.getAtomPos(static_cast<unsigned>(atom.structure_atom - 1));
      places->push_back({p.x, p.y, p.z});
    }
  }
  return model;
}

HuckelModel model_of_job_taking_text(MoleculeJob& job, const CalcSettings& settings,
                                     std::shared_ptr<const RDKit::ROMol>* structure) {
  // A job with an error goes this way too, so that its error is thrown and its text left alone.
  if (!job.error.empty() || job.kind != InputKind::kClassic)
    return model_of_job(job, settings, structure);
  // The exchange leaves the job's text empty for certain, where a plain move would leave it
  // unspecified. The text is gone even when the reading throws.
  return classic_model(std::exchange(job.text, std::string()), settings);
}

// Takes the dense calculation whatever the settings say of other paths, and lets exceptions
// through to the caller, unlike compute().
Calculation calculate_job(const MoleculeJob& job, const CalcSettings& settings) {
  std::shared_ptr<const RDKit::ROMol> structure;
  Calculation calculation =
      calculate_model(model_of_job(job, settings, &structure), settings.electrons,
                      settings.calculation, settings.changes);
  calculation.structure = std::move(structure);
  return calculation;
}

std::string quoted_name(const std::string& name) {
  constexpr std::size_t kMaxQuoted = 60;
  if (name.size() <= kMaxQuoted) return name;
  // Lengths are in bytes: a name of 61 is cut to at most 57, and the dots bring it to 60 at most.
  return std::string(utf8_prefix(name, kMaxQuoted - 3)) + "...";
}

std::string refusal_line(const MoleculeOrigin& origin, const std::string& reason) {
  // An origin with properties is an SD record and is named by its record number.
  if (origin.properties) return sd_record_place(origin) + ": " + reason;
  std::string line = origin.source;
  // Gives, for example, "a.smi:3 (benzene): reason"; a name that is missing or equal to the source
  // adds no brackets.
  if (!origin.name.empty() && origin.name != origin.source)
    line += " (" + quoted_name(origin.name) + ")";
  return line + ": " + reason;
}

Message refusal_message(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
    return tr_message("insufficient memory");
  // A MessageError gives its own Message, which can still be translated; other exceptions have
  // only the fixed text of what().
  if (const auto* known = dynamic_cast<const MessageError*>(&error)) return known->message();
  return Message::verbatim(error.what());
}

std::string refusal_reason(const std::exception& error) {
  return refusal_message(error).english();
}

}  // namespace tavolen
