/*
 * Takes one molecule from job to finished output: process_job() computes it once, then hands the
 * same outcome to the record formats and to the pictures. record_of() and pictures_of() choose the
 * writer by the type the outcome holds. A refusal, whether it comes from the computation or from
 * an exception while writing, ends in refused_output().
 */
#include "outputs/molecule_output.h"

#include "compute/compute.h"
#include "outputs/periodic_output.h"
#include "outputs/sparse_output.h"

namespace tavolen {

namespace {

MoleculeOutput refused_output(const MoleculeJob& job, const MoleculeOrigin& origin,
                              const Refusal& refusal, const CalcSettings& settings,
                              const RecordFormats& formats) {
  MoleculeOutput output;
  output.usage = refusal.usage;
  output.error = refusal_line(origin, refusal.message.translated());
  // The error line and the pictures carry the translated message, while the records get the
  // English one, so their text does not change with the user's language.
  const std::string reason = refusal.message.english();
  for (const auto& format : formats)
    output.records.push_back(format->refused(job, origin, reason));
  output.pictures = refused_pictures(job, origin, settings.pictures, refusal.message.translated());
  return output;
}

}  // namespace

std::string record_of(const RecordFormat& format, const MoleculeJob& job,
                      const MoleculeOrigin& origin, const Outcome& outcome) {
  if (const auto* dense = std::get_if<Calculation>(&outcome))
    return format.computed(job, origin, *dense);
  if (const auto* sparse = std::get_if<SparseCalculation>(&outcome))
    return format.sparse(job, origin, *sparse);
  if (const auto* periodic = std::get_if<PeriodicCalculation>(&outcome))
    return format.periodic(job, origin, *periodic);
  // Only a Refusal can be left at this point. A further type added to Outcome needs its own branch
  // above, or std::get throws std::bad_variant_access.
  return format.refused(job, origin, std::get<Refusal>(outcome).message.english());
}

std::optional<MoleculePictures> pictures_of(const MoleculeJob& job, const MoleculeOrigin& origin,
                                            const Outcome& outcome, const PictureForms& forms) {
  if (const auto* dense = std::get_if<Calculation>(&outcome))
    return draw_pictures(job, origin, *dense, forms);
  if (const auto* sparse = std::get_if<SparseCalculation>(&outcome))
    return sparse_pictures(origin, *sparse, forms);
  if (const auto* periodic = std::get_if<PeriodicCalculation>(&outcome))
    return periodic_pictures(origin, *periodic, forms);
  return refused_pictures(job, origin, forms, std::get<Refusal>(outcome).message.translated());
}

MoleculeOutput process_job(const MoleculeJob& job, const CalcSettings& settings,
                           const RecordFormats& formats) {
  const MoleculeOrigin origin = origin_of(job);
  const Outcome outcome = compute(job, settings);
  if (const Refusal* refusal = refusal_in(outcome))
    return refused_output(job, origin, *refusal, settings, formats);
  // The output is local to the try block, so a failure halfway discards the records already made.
  // If the second of three formats throws, all three are written anew as refusals and no mixed set
  // is returned.
  try {
    MoleculeOutput output;
    for (const auto& format : formats)
      output.records.push_back(record_of(*format, job, origin, outcome));
    if (settings.pictures.any())
      output.pictures = pictures_of(job, origin, outcome, settings.pictures);
    return output;
  } catch (const std::exception& error) {
    // Writing the results ran out of memory, or a picture could not be drawn.
    return refused_output(job, origin, refusal_of(error), settings, formats);
  }
}

}  // namespace tavolen
