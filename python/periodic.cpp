/*
 * Calculates the periodic cell given as text and returns its bands as a JSON document. The
 * settings are resolved first, so a bad request is raised before a job is built; then compute and
 * the JSON writer run without the GIL. A refusal leaves that block as plain text and is thrown
 * once the GIL is held again.
 */
#include "periodic.h"

#include <pybind11/pybind11.h>

#include "compute/compute.h"
#include "compute/settings.h"
#include "outputs/periodic_output.h"

namespace py = pybind11;

namespace tavolen::python {

std::string periodic_calc(const std::string& text, bool xyz, const std::string& name,
                          const ParameterSet& params, bool named, std::optional<int> electrons,
                          const ModelChanges& changes, const BandQuery& query) {
  SettingsRequest request;
  request.params_named = named;
  request.electrons = electrons;
  request.changes = changes;
  request.bands.path_steps = query.path_steps;
  request.bands.kpath = query.kpath;
  request.bands.mesh = query.mesh;
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(params, request, error);
  if (!settings) throw py::value_error(error.message);
  // Asked for bands or not, the source is a cell: the periodic path is taken.
  if (!settings->bands.asked()) settings->bands.mesh = kDefaultMeshPoints;
  // name serves only the XYZ job; a SMILES job is built from its text alone.
  MoleculeJob job = xyz ? MoleculeJob{} : smiles_job(text);
  if (xyz) {
    job.kind = InputKind::kXyz;
    job.source = name;
    job.name = name;
    job.text = text;
  }
  std::string document;
  std::string refusal;
  {
    // Nothing in this block may touch a Python object: other Python threads run meanwhile.
    py::gil_scoped_release unlocked;
    const Outcome outcome = compute(job, *settings);
    if (const auto* calculation = std::get_if<PeriodicCalculation>(&outcome)) {
      append_periodic_json(document, origin_of(job), *calculation);
    } else if (const auto* refused = std::get_if<Refusal>(&outcome)) {
      refusal = refused->message.english();
    } else {
      // A result of another kind has no periodic document, so it is refused too.
      refusal = "not a periodic cell";
    }
  }
  if (!refusal.empty()) throw py::value_error(refusal);
  return document;
}

}  // namespace tavolen::python
