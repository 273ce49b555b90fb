/*
 * Chooses the path a molecule is calculated on and turns what is thrown on the way into a Refusal.
 * compute and compute_taking_text differ only in the function they give compute_with for building
 * the dense model. The periodic path is tried first, then the sparse one, and a structure found
 * too large while its dense model is built goes on to the sparse path.
 */
#include "compute/compute.h"

#include <utility>

#include "textio/translation.h"

namespace tavolen {
namespace {

Outcome compute_sparse(const MoleculeJob& job, const CalcSettings& settings) {
  // The option cannot be served on this path, so the refusal counts as misuse of the command line.
  if (settings.dense_output) {
    return Refusal{tr_message("%s needs the dense calculation; it does not go with --frontier, "
                              "--dos or an input past --max-atoms",
                              Message::verbatim(settings.dense_output->option)),
                   true};
  }
  return calculate_sparse(sparse_input_of(job, settings), settings);
}

Outcome compute_periodic(const MoleculeJob& job, const CalcSettings& settings) {
  if (settings.dense_output) {
    return Refusal{tr_message("%s needs a molecule; a periodic cell or a repeat unit has bands",
                              Message::verbatim(settings.dense_output->option)),
                   true};
  }
  return calculate_periodic(job, settings);
}

Outcome compute_dense(HuckelModel model, std::shared_ptr<const RDKit::ROMol> structure,
                      const CalcSettings& settings) {
  // The order is known only once the model is built; this refusal concerns the molecule, so usage
  // stays false.
  if (settings.dense_output && model.matrix.order > settings.dense_output->max_atoms) {
    return Refusal{
        tr_message("%s pi atoms are more than the classic report's layout holds (%s); "
                   "use --json",
                   model.matrix.order, settings.dense_output->max_atoms)};
  }
  Calculation calculation =
      calculate_model(std::move(model), settings.electrons, settings.calculation, settings.changes);
  calculation.structure = std::move(structure);
  return calculation;
}

template <typename Model>
Outcome compute_with(const MoleculeJob& job, const CalcSettings& settings, Model model_of) {
  try {
    if (takes_periodic_path(job, settings)) return compute_periodic(job, settings);
    if (takes_sparse_path(job, settings)) return compute_sparse(job, settings);
    // Stays null unless model_of fills it, as it does for structures.
    std::shared_ptr<const RDKit::ROMol> structure;
    HuckelModel model = model_of(&structure);
    return compute_dense(std::move(model), std::move(structure), settings);
  } catch (const PastDenseLimit& error) {
    // A structure's pi system is counted once it is read: past the limit it goes on sparse,
    // unless the classic report, which needs the dense calculation, is asked for.
    if (settings.dense_output) return refusal_of(error);
  } catch (const std::exception& error) {
    return refusal_of(error);
  }
  // A second try is needed because handlers do not catch what is thrown after their own try block
  // has ended.
  try {
    return compute_sparse(job, settings);
  } catch (const std::exception& error) {
    return refusal_of(error);
  }
}

}  // namespace

Refusal refusal_of(const std::exception& error) {
  // Only a UsageRefusal blames the command line; an omega run that does not converge, for example,
  // is an ordinary refusal.
  return {refusal_message(error), dynamic_cast<const UsageRefusal*>(&error) != nullptr};
}

Outcome compute(const MoleculeJob& job, const CalcSettings& settings) {
  return compute_with(job, settings, [&](std::shared_ptr<const RDKit::ROMol>* structure) {
    return model_of_job(job, settings, structure);
  });
}

// Only a classic file's text is moved out, so a structure sent on to the sparse path still has its
// text to read.
Outcome compute_taking_text(MoleculeJob& job, const CalcSettings& settings) {
  return compute_with(job, settings, [&](std::shared_ptr<const RDKit::ROMol>* structure) {
    return model_of_job_taking_text(job, settings, structure);
  });
}

}  // namespace tavolen
