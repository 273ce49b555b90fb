/*
 * Runs the sparse calculation on a Matrix Market text and returns its JSON document. The arguments
 * are checked first, each failure naming its Python keyword, then the job and settings are filled
 * in and compute runs without the GIL. An empty refusal afterwards means that the document was
 * written.
 */
#include "sparse.h"

#include <pybind11/pybind11.h>

#include <cmath>

#include "compute/compute.h"
#include "compute/settings.h"
#include "compute/sparse_calculation.h"
#include "outputs/sparse_output.h"
#include "sparse/kpm.h"

namespace py = pybind11;

namespace tavolen::python {

std::string sparse_calc(const std::string& matrix_market, std::optional<int> electrons,
                        int frontier, const SparseDos& dos, bool coefficients,
                        const ModelChanges& changes) {
  if (frontier < 2)
    throw py::value_error("bad value '" + std::to_string(frontier) + "' for frontier");
  // An unset option skips its check and is passed on unset; both ends of the range are allowed.
  if (dos.moments && (*dos.moments < 2 || *dos.moments > kMaxMoments))
    throw py::value_error("bad value '" + std::to_string(*dos.moments) + "' for dos: 2 to " +
                          std::to_string(kMaxMoments) + " moments");
  if (dos.vectors && (*dos.vectors < 2 || *dos.vectors > kMaxVectors))
    throw py::value_error("bad value '" + std::to_string(*dos.vectors) +
                          "' for dos_vectors: 2 to " + std::to_string(kMaxVectors) + " vectors");
  // Written as a negated test so that NaN, which fails every comparison, is refused along with
  // zero, negative and infinite values.
  if (dos.tolerance && !(*dos.tolerance > 0.0 && std::isfinite(*dos.tolerance)))
    throw py::value_error("bad value '" + std::to_string(*dos.tolerance) + "' for dos_tolerance");
  // This request serves change_error alone. The settings below are filled directly, so electrons
  // and changes have to be set in both.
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
  settings.sparse.dos_moments = dos.moments;
  settings.sparse.dos_vectors = dos.vectors;
  settings.sparse.dos_tolerance = dos.tolerance;
  settings.sparse.coefficients = coefficients;
  std::string document;
  std::string refusal;
  {
    py::gil_scoped_release unlocked;
    const Outcome outcome = compute(job, settings);
    if (const auto* calculation = std::get_if<SparseCalculation>(&outcome)) {
      append_sparse_json(document, origin_of(job), *calculation);
    } else {
      // An outcome that is neither type makes std::get throw; unwinding then takes the GIL back
      // before the exception reaches pybind11.
      refusal = std::get<Refusal>(outcome).message.english();
    }
  }
  if (!refusal.empty()) throw py::value_error(refusal);
  return document;
}

}  // namespace tavolen::python
