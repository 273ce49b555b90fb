#pragma once

#include <array>
#include <exception>
#include <optional>
#include <string>

#include "service/calculation.h"
#include "service/document.h"
#include "service/picture_output.h"
#include "service/record_output.h"
#include "service/sources.h"
#include "service/sparse_request.h"
#include "structure/model.h"
#include "structure/params.h"

namespace tavolen {

/// An output that lays out the dense results only (the classic report, build's input file).
struct DenseOutput {
  const char* option = "--report";  ///< what the refusals name
  std::int32_t max_atoms = 0;       ///< the most pi atoms its layout holds
};

/// What every molecule of a run is calculated with.
struct CalcSettings {
  ParameterSet params;
  bool params_named = false;     ///< the set was named: an .xyz file's heteroatoms take it
  std::optional<int> electrons;  ///< replaces each molecule's own count
  long long max_atoms = kDefaultMaxAtoms;
  PictureForms pictures;  ///< drawn beside the text output when any is wanted
  CalculationOptions calculation = calc_options();  ///< --polarizabilities, --coefficients
  ModelChanges changes;                             ///< --charge, --twist, --omega
  ParameterOverrides overrides;  ///< single atoms' h and bonds' k instead of the set's
  SparseRequest sparse;          ///< what the sparse path of large inputs computes
  /// An output that lays out the dense results only: a molecule the sparse path would take is
  /// refused for it.
  std::optional<DenseOutput> dense_output;
  /// The outputs of one record a molecule (summary, JSON lines, tables, SD), formatted on the
  /// thread that calculated it.
  std::vector<std::shared_ptr<const RecordFormat>> records;
};

/// A molecule's outcome as the run writes it.
struct MoleculeOutput {
  std::string text;    ///< the summary, or the JSON line with its line end
  std::string error;   ///< "SOURCE: NAME: message" for the terminal when it was refused
  bool usage = false;  ///< refused because an option does not fit it (UsageRefusal)
  std::optional<MoleculePictures> pictures;  ///< when the settings want pictures
  std::vector<std::string> records;          ///< one for each of the settings' record formats
};

/// Reads and models one molecule, the structure as read into `structure` when it is one and
/// `structure` is not null; throws StructureError when it is refused.
HuckelModel model_of_job(const MoleculeJob& job, const CalcSettings& settings,
                         std::shared_ptr<const RDKit::ROMol>* structure = nullptr);
/// The same, a classic file's text moved into the reader instead of copied: the job's text is
/// left empty then, its room free for the calculation.
HuckelModel model_of_job_taking_text(MoleculeJob& job, const CalcSettings& settings,
                                     std::shared_ptr<const RDKit::ROMol>* structure = nullptr);
/// The pi system of a SMILES or molfile job, of any size: its atoms and bonds with their h and k
/// and no dense matrix, for the sparse path, with the pi atoms' places into `places` when the
/// structure has coordinates and `places` is not null; throws StructureError when it is refused.
HuckelModel structure_pi_system(const MoleculeJob& job, const CalcSettings& settings,
                                std::vector<std::array<double, 3>>* places = nullptr);

/// Reads, models and calculates one molecule densely; throws StructureError when it is refused.
/// (compute() chooses the path and never throws for bad input.)
Calculation calculate_job(const MoleculeJob& job, const CalcSettings& settings);

/// Why a molecule was refused, from what calculating it threw: English for the files, in the
/// user's language for the terminal.
Message refusal_message(const std::exception& error);

/// Why a molecule was refused, in English, from what calculating it threw.
std::string refusal_reason(const std::exception& error);

/// A name as a message line quotes it: a SMILES of thousands of characters by its start.
std::string quoted_name(const std::string& name);

/// "SOURCE (NAME): reason", the terminal's line naming a refused molecule.
std::string refusal_line(const MoleculeOrigin& origin, const std::string& reason);

/// compute() with its outcome in each of the settings' record formats and its pictures; never
/// throws for bad input.
MoleculeOutput process_job(const MoleculeJob& job, const CalcSettings& settings);

/// The origin a job's results are written with.
MoleculeOrigin origin_of(const MoleculeJob& job);

}  // namespace tavolen
