#include "outputs/molecule_output.h"

#include "compute/compute.h"
#include "outputs/periodic_output.h"
#include "outputs/sparse_output.h"

namespace tavolen {

namespace {

MoleculeOutput dense_output(const MoleculeJob& job, const MoleculeOrigin& origin,
                            const Calculation& calculation, const CalcSettings& settings,
                            const RecordFormats& formats) {
  MoleculeOutput output;
  for (const auto& format : formats)
    output.records.push_back(format->computed(job, origin, calculation));
  if (settings.pictures.any())
    output.pictures = draw_pictures(job, origin, calculation, settings.pictures);
  return output;
}

MoleculeOutput sparse_output(const MoleculeJob& job, const MoleculeOrigin& origin,
                             const SparseCalculation& calculation, const CalcSettings& settings,
                             const RecordFormats& formats) {
  MoleculeOutput output;
  for (const auto& format : formats)
    output.records.push_back(format->sparse(job, origin, calculation));
  if (settings.pictures.any()) output.pictures = sparse_pictures(origin, calculation);
  return output;
}

MoleculeOutput periodic_output(const MoleculeJob& job, const MoleculeOrigin& origin,
                               const PeriodicCalculation& calculation, const CalcSettings& settings,
                               const RecordFormats& formats) {
  MoleculeOutput output;
  for (const auto& format : formats)
    output.records.push_back(format->periodic(job, origin, calculation));
  if (settings.pictures.any())
    output.pictures = periodic_pictures(origin, calculation, settings.pictures);
  return output;
}

MoleculeOutput refused_output(const MoleculeJob& job, const MoleculeOrigin& origin,
                              const Refusal& refusal, const CalcSettings& settings,
                              const RecordFormats& formats) {
  MoleculeOutput output;
  output.usage = refusal.usage;
  output.error = refusal_line(origin, refusal.message.translated());
  const std::string reason = refusal.message.english();
  for (const auto& format : formats)
    output.records.push_back(format->refused(job, origin, reason));
  output.pictures = refused_pictures(job, origin, settings.pictures, refusal.message.translated());
  return output;
}

}  // namespace

MoleculeOutput process_job(const MoleculeJob& job, const CalcSettings& settings,
                           const RecordFormats& formats) {
  const MoleculeOrigin origin = origin_of(job);
  const Outcome outcome = compute(job, settings);
  try {
    if (const auto* dense = std::get_if<Calculation>(&outcome))
      return dense_output(job, origin, *dense, settings, formats);
    if (const auto* sparse = std::get_if<SparseCalculation>(&outcome))
      return sparse_output(job, origin, *sparse, settings, formats);
    if (const auto* periodic = std::get_if<PeriodicCalculation>(&outcome))
      return periodic_output(job, origin, *periodic, settings, formats);
    return refused_output(job, origin, std::get<Refusal>(outcome), settings, formats);
  } catch (const std::exception& error) {
    // Writing the results ran out of memory, or a picture could not be drawn.
    return refused_output(job, origin, refusal_of(error), settings, formats);
  }
}

}  // namespace tavolen
