#pragma once

#include <optional>
#include <string>

#include "outputs/picture_output.h"
#include "compute/modelling.h"
#include "structure/model.h"

namespace tavolen {

/// The parameter set a run takes when none is named.
inline constexpr const char* kDefaultParameterSet = "streitwieser";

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
