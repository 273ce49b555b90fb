#pragma once

#include <optional>
#include <string>

#include "compute/band_request.h"
#include "compute/calculation.h"
#include "compute/sparse_request.h"
#include "structure/model.h"
#include "structure/params.h"

namespace tavolen {

/// The parameter set a run takes when none is named.
inline constexpr const char* kDefaultParameterSet = "streitwieser";

/// Which pictures a run writes, and where.
struct PictureForms {
  std::optional<std::string> svg;   ///< --svg DIR
  std::optional<std::string> png;   ///< --png DIR
  std::optional<std::string> html;  ///< --html FILE (a folder of pages for several molecules)
  bool several = false;             ///< one subfolder (one page) per molecule
  bool all = false;  ///< --pictures all: every picture of a molecule of any size drawn
  /// Whether any picture is wanted.
  bool any() const { return svg || png || html; }
};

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
  BandRequest bands;             ///< what the periodic path of cells and repeat units computes
  /// An output that lays out the dense results only: a molecule the sparse path would take is
  /// refused for it.
  std::optional<DenseOutput> dense_output;
};

/// What a front end asks of a run, before anything is loaded: the command line's options, the
/// Python module's keyword arguments, the desktop's choices.
struct SettingsRequest {
  std::string params = kDefaultParameterSet;  ///< a shipped set's name or a parameter file
  bool params_named = false;     ///< a set was named: an .xyz file's heteroatoms are read with it
  std::optional<int> electrons;  ///< replaces each molecule's own count
  long long max_atoms = kDefaultMaxAtoms;
  PictureForms pictures;
  bool polarizabilities = false;  ///< the atom-atom polarizabilities past kAllIndicesAtoms
  bool coefficients = false;      ///< the orbitals' coefficients past kAllIndicesAtoms
  ModelChanges changes;           ///< --charge, --twist, --omega
  SparseRequest sparse;           ///< --frontier, --dos: the sparse path's results
  BandRequest bands;              ///< --bands, --kpath, --kmesh: the periodic path's results
};

/// Why a request gave no settings.
struct SettingsError {
  std::string message;
  bool usage = false;  ///< the request itself is wrong (no such set), not a file behind it
};

/// What is wrong with the request's charge, twists or omega; empty when nothing.
std::string change_error(const SettingsRequest& request);

/// The settings a request asks for, its parameter set loaded; nothing, with `error` set, when
/// they cannot be made.
std::optional<CalcSettings> make_settings(const SettingsRequest& request, SettingsError& error);

/// The same with a parameter set loaded already (`request.params` is not read); nothing, with
/// `error` set, when the request is wrong.
std::optional<CalcSettings> make_settings(ParameterSet params, const SettingsRequest& request,
                                          SettingsError& error);

}  // namespace tavolen
