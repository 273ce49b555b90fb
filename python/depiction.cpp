#include "depiction.h"

#include <GraphMol/Conformer.h>
#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/RWMol.h>

#include <map>

#include "structure/reading.h"

namespace tavolen::python {
namespace {

std::shared_ptr<const RDKit::ROMol> structure_of(const Outcome& outcome) {
  if (outcome.molecule) return outcome.molecule;
  const StructureText& text = *outcome.structure;
  return text.kind == InputKind::kSmiles ? parse_smiles(text.text).molecule
                                         : parse_molblock(text.text).molecule;
}

bool has_2d_coordinates(const RDKit::ROMol& molecule) {
  if (molecule.getNumConformers() == 0) return false;
  const RDKit::Conformer& conformer = molecule.getConformer();
  for (const RDGeom::Point3D& point : conformer.getPositions())
    if (point.x != 0.0 || point.y != 0.0) return true;
  return false;
}

}  // namespace

pictures::PictureMolecule picture_molecule(const Outcome& outcome) {
  const Calculation& calculation = *outcome.calculation;
  if (!outcome.molecule && !outcome.structure) {
    return pictures::ring_layout(calculation.model.matrix, calculation.model.title);
  }
  RDKit::RWMol molecule(*structure_of(outcome));
  if (!has_2d_coordinates(molecule)) RDDepict::compute2DCoords(molecule);
  const RDKit::Conformer& conformer = molecule.getConformer();
  // Matrix row of each structure atom in the pi system.
  std::map<int, std::size_t> rows;
  for (std::size_t i = 0; i < calculation.model.atoms.size(); ++i)
    rows[calculation.model.atoms[i].structure_atom - 1] = i;
  pictures::PictureMolecule picture;
  picture.title = calculation.model.title;
  for (const RDKit::Atom* atom : molecule.atoms()) {
    const int index = static_cast<int>(atom->getIdx());
    const RDGeom::Point3D& point = conformer.getAtomPos(atom->getIdx());
    pictures::PictureAtom drawn{atom->getSymbol(), point.x, point.y, -1, 0.0};
    if (const auto row = rows.find(index); row != rows.end()) {
      drawn.pi = static_cast<int>(row->second);
      drawn.pi_electrons = calculation.model.atoms[row->second].electrons.value_or(1);
    }
    picture.atoms.push_back(drawn);
  }
  for (const RDKit::Bond* bond : molecule.bonds()) {
    picture.bonds.push_back(
        {static_cast<int>(bond->getBeginAtomIdx()), static_cast<int>(bond->getEndAtomIdx())});
  }
  return picture;
}

}  // namespace tavolen::python
