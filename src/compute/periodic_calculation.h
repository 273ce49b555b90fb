#pragma once

#include "bands/band_structure.h"
#include "compute/periodic_input.h"
#include "compute/settings.h"
#include "inputs/sources.h"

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
/// UsageRefusal (--twist, --omega) with the reason.
PeriodicCalculation calculate_periodic(const MoleculeJob& job, const CalcSettings& settings);

}  // namespace tavolen
