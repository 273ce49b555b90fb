/*
 * Turns a request into CalcSettings in two steps: one overload loads the parameter set, the other
 * checks the electron count and copies the rest.
 */
#include "service/settings.h"

#include "service/resources.h"

namespace tavolen {

std::optional<CalcSettings> make_settings(const SettingsRequest& request, SettingsError& error) {
  std::optional<ParameterSet> params =
      load_parameter_set(request.params, error.message, error.usage);
  // load_parameter_set() has already filled in `error`.
  if (!params) return std::nullopt;
  return make_settings(std::move(*params), request, error);
}

std::optional<CalcSettings> make_settings(ParameterSet params, const SettingsRequest& request,
                                          SettingsError& error) {
  // Zero electrons pass; -1 is refused as a usage error.
  if (request.electrons && *request.electrons < 0) {
    error = {"bad value '" + std::to_string(*request.electrons) + "' for electrons", true};
    return std::nullopt;
  }
  CalcSettings settings;
  settings.params = std::move(params);
  settings.electrons = request.electrons;
  settings.max_atoms = request.max_atoms;
  settings.pictures = request.pictures;
  settings.calculation = calc_options(request.polarizabilities, request.coefficients);
  settings.sparse = request.sparse;
  // Set after the copy above, which would otherwise overwrite it.
  settings.sparse.coefficients = request.coefficients;
  return settings;
}

}  // namespace tavolen
