/*
 * Checks a front end's request and turns it into the settings a run calculates with. The request's
 * parameter set is loaded first, then the overload taking a loaded set checks the values and
 * copies them over. Failure is an empty optional with the reason in the error.
 */
#include "compute/settings.h"

#include <cmath>

#include "inputs/resources.h"

namespace tavolen {

std::string change_error(const SettingsRequest& request) {
  const ModelChanges& changes = request.changes;
  if (changes.charge && request.electrons) return "charge and electrons exclude each other";
  // Atoms count from 1 and must differ: (0, 2) and (3, 3) are refused, (2, 1) passes. Whether the
  // two are bonded is not checked here.
  for (const auto& [a, b] : changes.twists) {
    if (a < 1 || b < 1 || a == b)
      return "bad value (" + std::to_string(a) + ", " + std::to_string(b) + ") for twist";
  }
  // The negated comparison also catches NaN, for which >= is false.
  if (changes.omega && !(*changes.omega >= 0.0 && std::isfinite(*changes.omega)))
    return "bad value for omega: a finite number, not negative";
  return {};
}

std::optional<CalcSettings> make_settings(const SettingsRequest& request, SettingsError& error) {
  std::optional<ParameterSet> params =
      load_parameter_set(request.params, error.message, error.usage);
  if (!params) return std::nullopt;
  return make_settings(std::move(*params), request, error);
}

std::optional<CalcSettings> make_settings(ParameterSet params, const SettingsRequest& request,
                                          SettingsError& error) {
  if (request.electrons && *request.electrons < 0) {
    error = {"bad value '" + std::to_string(*request.electrons) + "' for electrons", true};
    return std::nullopt;
  }
  if (std::string wrong = change_error(request); !wrong.empty()) {
    error = {wrong, true};
    return std::nullopt;
  }
  CalcSettings settings;
  settings.params = std::move(params);
  settings.params_named = request.params_named;
  settings.electrons = request.electrons;
  settings.max_atoms = request.max_atoms;
  settings.pictures = request.pictures;
  settings.calculation = calc_options(request.polarizabilities, request.coefficients);
  settings.changes = request.changes;
  settings.sparse = request.sparse;
  // Must follow the copy above, which would otherwise overwrite it: one request flag governs both
  // the dense and the sparse path.
  settings.sparse.coefficients = request.coefficients;
  settings.bands = request.bands;
  if (!request.bands.kpath.empty()) {
    // A path that does not parse becomes a usage error here, and the settings filled so far are
    // dropped.
    try {
      settings.bands.corners = parse_kpath(request.bands.kpath);
    } catch (const BandsError& wrong) {
      error = {wrong.message().translated(), true};
      return std::nullopt;
    }
  }
  return settings;
}

}  // namespace tavolen
