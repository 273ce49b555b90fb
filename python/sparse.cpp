#include "sparse.h"

#include <pybind11/pybind11.h>

#include "compute/compute.h"
#include "compute/settings.h"
#include "compute/sparse_calculation.h"
#include "outputs/sparse_output.h"
#include "sparse/kpm.h"

namespace py = pybind11;

namespace tavolen::python {

std::string sparse_calc(const std::string& matrix_market, std::optional<int> electrons,
                        int frontier, std::optional<int> dos_moments, bool coefficients,
                        const ModelChanges& changes) {
  if (frontier < 2)
    throw py::value_error("bad value '" + std::to_string(frontier) + "' for frontier");
  if (dos_moments && (*dos_moments < 2 || *dos_moments > kMaxMoments))
    throw py::value_error("bad value '" + std::to_string(*dos_moments) + "' for dos: 2 to " +
                          std::to_string(kMaxMoments) + " moments");
  SettingsRequest request;
  request.electrons = electrons;
  request.changes = changes;
  if (std::string wrong = change_error(request); !wrong.empty()) throw py::value_error(wrong);
  MoleculeJob job;
  job.kind = InputKind::kMatrixMarket;
  job.source = "matrix";
  job.name = "matrix";
  job.text = matrix_market;
  CalcSettings settings;
  settings.electrons = electrons;
  settings.changes = changes;
  settings.sparse.frontier = frontier;
  settings.sparse.dos_moments = dos_moments;
  settings.sparse.coefficients = coefficients;
  std::string document;
  std::string refusal;
  {
    py::gil_scoped_release unlocked;
    const Outcome outcome = compute(job, settings);
    if (const auto* calculation = std::get_if<SparseCalculation>(&outcome)) {
      append_sparse_json(document, origin_of(job), *calculation);
    } else {
      refusal = std::get<Refusal>(outcome).message.english();
    }
  }
  if (!refusal.empty()) throw py::value_error(refusal);
  return document;
}

}  // namespace tavolen::python
