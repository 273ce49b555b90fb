#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

/// compute() with its outcome in each of `formats` and, when the settings want them, its
/// pictures; never throws for bad input.
MoleculeOutput process_job(const MoleculeJob& job, const CalcSettings& settings,
                           const RecordFormats& formats);

}  // namespace tavolen
