/*
 * Copies the molecule's per-atom arrays, matched by index, into graph atoms and has model_of_graph
 * build the model.
 */
#include "compute/xyz_model.h"

#include "structure/reading.h"

namespace tavolen {

HuckelModel xyz_model(const XyzMolecule& molecule, const ParameterSet& params) {
  std::vector<GraphAtom> atoms(molecule.carbons.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    atoms[i].number = molecule.file_atoms[i];
    // An empty element list means all carbon, atomic number 6.
    atoms[i].atomic_number = molecule.elements.empty() ? 6 : molecule.elements[i];
    atoms[i].hydrogens = molecule.hydrogens.empty() ? 0 : molecule.hydrogens[i];
  }
  HuckelModel model = model_of_graph(atoms, molecule.bonds, params);
  model.title = molecule.title;
  return model;
}

}  // namespace tavolen
