#pragma once

#include <array>
#include <exception>
#include <optional>
#include <string>

#include "compute/calculation.h"
#include "compute/settings.h"
#include "inputs/molecule_origin.h"
#include "inputs/sources.h"
#include "structure/model.h"
#include "structure/params.h"

namespace tavolen {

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

}  // namespace tavolen
