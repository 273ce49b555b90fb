#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compute/compute.h"
#include "compute/settings.h"
#include "inputs/sources.h"
#include "outputs/picture_output.h"
#include "outputs/record_output.h"

namespace tavolen {

/// The outputs of one record a molecule a run writes (summary, JSON lines, tables, SD), one for
/// each of its record files, formatted on the thread that calculated the molecule.
using RecordFormats = std::vector<std::shared_ptr<const RecordFormat>>;

/// A molecule's outcome as the run writes it.
struct MoleculeOutput {
  std::string text;    ///< the summary, or the JSON line with its line end
  std::string error;   ///< "SOURCE: NAME: message" for the terminal when it was refused
  bool usage = false;  ///< refused because an option does not fit it (UsageRefusal)
  std::optional<MoleculePictures> pictures;  ///< when the settings want pictures
  std::vector<std::string> records;          ///< one for each of the run's record formats
};

/// The record `format` makes of an outcome: of its results on their path, or of the refusal
/// with its English reason.
std::string record_of(const RecordFormat& format, const MoleculeJob& job,
                      const MoleculeOrigin& origin, const Outcome& outcome);

/// The pictures `forms` ask for of an outcome, on its path; of a refusal only its line of an
/// index of pages, when one is written.
std::optional<MoleculePictures> pictures_of(const MoleculeJob& job, const MoleculeOrigin& origin,
                                            const Outcome& outcome, const PictureForms& forms);

/// compute() with its outcome in each of `formats` and, when the settings want them, its
/// pictures; never throws for bad input.
MoleculeOutput process_job(const MoleculeJob& job, const CalcSettings& settings,
                           const RecordFormats& formats);

}  // namespace tavolen
