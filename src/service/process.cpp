/*
 * Takes one job from its text to its formatted output. The job's kind picks the reader: classic
 * input, a structure through RDKit, or the sparse path; the model then goes to the calculation and
 * the result to each record format and the pictures. Refusals travel as exceptions up to
 * process_job, which turns them into an error line and refusal records. Titles are held as UTF-8,
 * whichever encoding the input had.
 */
#include "service/process.h"

#include <limits>
#include <new>
#include <utility>

#include "huckel/input_grammar.h"
#include "service/sparse_path.h"
#include "service/summary.h"
#include "structure/model.h"
#include "structure/reading.h"
#include "textio/encoding.h"
#include "textio/free_read.h"

namespace tavolen {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::size_t line_of(const InputFile& input) {
  std::size_t line = 0;
  const std::size_t end = std::min(input.position, input.bytes.size());
  for (std::size_t i = 0; i < end; ++i)
    if (input.bytes[i] == '\n') ++line;
  return line == 0 ? 1 : line;
}

HuckelModel classic_model(std::string text, const CalcSettings& settings) {
  InputFile input;
  // Editors that write a byte-order mark write UTF-8; the reader takes Windows-1252.
  if (std::string_view(text).starts_with(kUtf8ByteOrderMark)) {
    // The mark itself is cut off first, as it is no part of the first line.
    input.bytes = cp1252_from_utf8(std::string_view(text).substr(kUtf8ByteOrderMark.size()));
  } else {
    input.bytes = std::move(text);
  }
  HuckelInput molecule;
  // The limit is a long long but the reader takes 32 bits; capping at 2^30 keeps the cast from
  // overflowing. The refusal below still names the limit as it was set.
  const auto max_atoms =
      static_cast<std::int32_t>(std::min<long long>(settings.max_atoms, 1 << 30));
  const InputReading reading = read_huckel_input(input, molecule, max_atoms);
  switch (reading.stop) {
    case InputStop::kNone:
      break;
    case InputStop::kReadError:
      if (reading.status == kReadEndOfFile) {
        throw StructureError("input ends early (read status -1) after line " +
                             std::to_string(line_of(input)));
      }
      throw StructureError("read error " + std::to_string(reading.status) + " on line " +
                           std::to_string(line_of(input)));
    case InputStop::kTooManyAtoms:
      throw StructureError(too_many_atoms_message(molecule.NAtoms, settings.max_atoms));
    case InputStop::kAsymmetric:
      throw StructureError("the matrix is not symmetric at (" + std::to_string(reading.pair.first) +
                           ", " + std::to_string(reading.pair.second) + ")");
  }
  // The reader can finish normally with a count of zero or less, so this is checked before a model
  // is built.
  if (molecule.NAtoms < 1)
    throw StructureError("no atoms (atom count " + std::to_string(molecule.NAtoms) + ")");
  HuckelModel model = model_of_input(std::move(molecule));
  model.title = utf8_from_cp1252(model.title);
  return model;
}

// A job without a name is titled by its own text, which for a SMILES is the SMILES.
std::string title_of(const MoleculeJob& job) {
  return std::string(utf8_prefix(job.name.empty() ? job.text : job.name, kNameLength));
}

// Every kind but SMILES is read as a molblock, so classic and sparse jobs must be sorted out
// before this is called.
ParsedStructure parse_structure(const MoleculeJob& job, long long max_atoms) {
  return job.kind == InputKind::kSmiles ? parse_smiles(job.text, max_atoms)
                                        : parse_molblock(job.text, max_atoms);
}

void take_reading(ParsedStructure& parsed, const MoleculeJob& job, HuckelModel& model) {
  model.title = title_of(job);
  for (std::string& warning : parsed.warnings)
    model.warnings.push_back("RDKit: " + warning);
}

HuckelModel structure_model(const MoleculeJob& job, const CalcSettings& settings,
                            std::shared_ptr<const RDKit::ROMol>* structure) {
  ParsedStructure parsed = parse_structure(job, settings.max_atoms);
  HuckelModel model =
      build_model(*parsed.molecule, settings.params, settings.max_atoms, settings.overrides);
  take_reading(parsed, job, model);
  // Moved out only after build_model has used the molecule; a caller that passes null does not get
  // it.
  if (structure != nullptr) *structure = std::move(parsed.molecule);
  return model;
}

// "FILE: record 37 (line 1841, NSC 12345)": in an SD file of thousands of records the record's
// number and its title find it faster than a line number alone.
std::string sd_record_place(const MoleculeOrigin& origin) {
  const std::size_t colon = origin.source.rfind(':');
  std::string place = origin.source.substr(0, colon) + ": record " + std::to_string(origin.record);
  place +=
      " (line " + (colon == std::string::npos ? std::string("1") : origin.source.substr(colon + 1));
  if (!origin.name.empty() && origin.name != origin.source) place += ", " + origin.name;
  return place + ")";
}

}  // namespace

MoleculeOrigin origin_of(const MoleculeJob& job) {
  return {job.source, job.name, job.record, job.properties};
}

HuckelModel model_of_job(const MoleculeJob& job, const CalcSettings& settings,
                         std::shared_ptr<const RDKit::ROMol>* structure) {
  // A job can arrive already refused by whatever made it; its message is thrown before its text is
  // looked at.
  if (!job.error.empty()) throw StructureError(job.error);
  if (is_sparse_kind(job.kind)) return dense_model_of(job, settings);
  return job.kind == InputKind::kClassic ? classic_model(job.text, settings)
                                         : structure_model(job, settings, structure);
}

HuckelModel structure_pi_system(const MoleculeJob& job, const CalcSettings& settings) {
  if (!job.error.empty()) throw StructureError(job.error);
  // The largest long long stands for no limit on the atoms, since no dense matrix is built here.
  ParsedStructure parsed = parse_structure(job, std::numeric_limits<long long>::max());
  HuckelModel model = build_pi_system(*parsed.molecule, settings.params, settings.overrides);
  take_reading(parsed, job, model);
  return model;
}

HuckelModel model_of_job_taking_text(MoleculeJob& job, const CalcSettings& settings,
                                     std::shared_ptr<const RDKit::ROMol>* structure) {
  if (!job.error.empty() || job.kind != InputKind::kClassic)
    return model_of_job(job, settings, structure);
  // Exchanging leaves the job with an empty text, so the same job cannot be read a second time.
  // Jobs of other kinds keep theirs.
  return classic_model(std::exchange(job.text, std::string()), settings);
}

Calculation calculate_job(const MoleculeJob& job, const CalcSettings& settings) {
  std::shared_ptr<const RDKit::ROMol> structure;
  Calculation calculation =
      calculate_model(model_of_job(job, settings, &structure), settings.electrons,
                      settings.calculation, settings.changes);
  // Stays null for classic input, which has no RDKit molecule.
  calculation.structure = std::move(structure);
  return calculation;
}

// Names of up to 60 bytes are shown whole; a longer one is cut to at most 57 and gets three dots,
// so the result never passes 60.
std::string quoted_name(const std::string& name) {
  constexpr std::size_t kMaxQuoted = 60;
  if (name.size() <= kMaxQuoted) return name;
  return std::string(utf8_prefix(name, kMaxQuoted - 3)) + "...";
}

std::string refusal_line(const MoleculeOrigin& origin, const std::string& reason) {
  // An origin with properties gets the SD wording. Others read like "in.smi:3 (benzene): reason",
  // with the name left out when it is empty or repeats the source.
  if (origin.properties) return sd_record_place(origin) + ": " + reason;
  std::string line = origin.source;
  if (!origin.name.empty() && origin.name != origin.source)
    line += " (" + quoted_name(origin.name) + ")";
  return line + ": " + reason;
}

std::string refusal_reason(const std::exception& error) {
  // The text of bad_alloc's what() differs between standard libraries, so running out of memory
  // gets fixed words.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "insufficient memory";
  return error.what();
}

MoleculeOutput process_job(const MoleculeJob& job, const CalcSettings& settings) {
  if (takes_sparse_path(job, settings)) return process_sparse_job(job, settings);
  MoleculeOutput output;
  MoleculeOrigin origin = origin_of(job);
  std::string message;
  try {
    const Calculation calculation = calculate_job(job, settings);
    // Formatting and drawing are inside the try as well, so a failure there refuses the molecule
    // like one in the calculation.
    for (const auto& format : settings.records)
      output.records.push_back(format->computed(job, origin, calculation));
    if (settings.pictures.any())
      output.pictures = draw_pictures(job, origin, calculation, settings.pictures);
    // PastDenseLimit has to be caught ahead of the general handler, as handlers are tried in
    // order. The job then starts afresh on the sparse path, and the output begun here is dropped.
    return output;
  } catch (const PastDenseLimit&) {
    return process_sparse_job(job, settings);
  } catch (const std::exception& error) {
    message = refusal_reason(error);
    output.usage = dynamic_cast<const UsageRefusal*>(&error) != nullptr;
  }
  // Some formats may have added their record before a later one threw. Clearing first leaves one
  // record for each format, in the order of the settings, whether the molecule succeeded or was
  // refused.
  output.records.clear();
  output.error = refusal_line(origin, message);
  for (const auto& format : settings.records)
    output.records.push_back(format->refused(job, origin, message));
  return output;
}

}  // namespace tavolen
