#pragma once

#include <optional>
#include <string>

#include "bands/band_structure.h"
#include "service/periodic_input.h"
#include "service/picture_output.h"
#include "service/process.h"

namespace tavolen {

/// The periodic path's results of one cell.
struct PeriodicCalculation {
  PeriodicModel model;
  BandResults bands;
};

/// The band options of a run (--bands, --kpath, --kmesh, --electrons or --charge a cell), on
/// OpenBLAS's ZHEEVD when it can be loaded.
BandOptions band_options(const PeriodicCell& cell, const CalcSettings& settings);

/// Reads a cell or a repeat unit and calculates its bands; throws BandsError, StructureError or
/// UsageRefusal (--twist, --omega, --report) with the reason.
PeriodicCalculation calculate_periodic(const MoleculeJob& job, const CalcSettings& settings);

/// Appends the JSON document of a periodic calculation (one line, no line end).
void append_periodic_json(std::string& out, const MoleculeOrigin& origin,
                          const PeriodicCalculation& calculation);

/// Appends the readable summary of a periodic calculation.
void append_periodic_summary(std::string& out, const MoleculeOrigin& origin,
                             const PeriodicCalculation& calculation);

/// The pictures of a periodic calculation: the band structure (bands.svg) when the path was
/// asked for, the density of states (dos.svg), and the page of both with the summary.
MoleculePictures periodic_pictures(const MoleculeOrigin& origin,
                                   const PeriodicCalculation& calculation,
                                   const PictureForms& forms);

}  // namespace tavolen
