#include "depiction.h"

#include "outputs/depiction.h"
#include "structure/reading.h"

namespace tavolen::python {

pictures::PictureMolecule picture_molecule(const Outcome& outcome) {
  const Calculation& calculation = *outcome.calculation;
  if (outcome.molecule) return structure_picture(*outcome.molecule, calculation);
  if (outcome.structure) {
    MoleculeJob job;
    job.kind = outcome.structure->kind;
    job.text = outcome.structure->text;
    return tavolen::picture_molecule(job, calculation);
  }
  try {
    return graph_picture(calculation);
  } catch (const StructureError&) {
    // A matrix no carbon skeleton fits (an atom of five bonds) is still drawn, on circles.
    return pictures::ring_layout(calculation.model.matrix, calculation.model.title);
  }
}

}  // namespace tavolen::python
