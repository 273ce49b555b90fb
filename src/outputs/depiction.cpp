/*
 * Turns a calculation into the atoms, bonds and 2D coordinates that the pictures draw. A
 * calculation with a structure is drawn from it, and one with only a matrix from a carbon skeleton
 * built out of the positive entries. Both ways check the size first, number the atoms of the
 * picture, and then take coordinates from a conformer, either the molecule's own or one RDKit lays
 * out on a copy. Failures of the layout reach the caller as StructureError.
 */
#include "outputs/depiction.h"

#include <GraphMol/Conformer.h>
#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "structure/reading.h"

namespace tavolen {
namespace {

constexpr int kMaxDrawnBonds = 4;

// A conformer the file drew by hand or by its editor: flat, and not every atom at one point
// (programs that write no coordinates write zeros).
bool has_drawing(const RDKit::ROMol& molecule) {
  if (molecule.getNumConformers() == 0) return false;
  const RDKit::Conformer& conformer = molecule.getConformer();
  if (conformer.is3D()) return false;
  const auto& positions = conformer.getPositions();
  // One point away from the first in x or y is enough. A molecule of a single atom never has one,
  // so it is laid out afresh.
  for (const RDGeom::Point3D& point : positions) {
    if (std::abs(point.x - positions.front().x) > 1e-6 ||
        std::abs(point.y - positions.front().y) > 1e-6)
      return true;
  }
  return false;
}

void check_drawable(unsigned atoms) {
  if (!drawable(atoms))
    throw StructureError(
        tr_message("the molecule has %s atoms, more than %s to draw", atoms, kMaxDrawnAtoms));
}

// RDKit's depiction of a copy of the molecule; throws StructureError with RDKit's reason.
std::unique_ptr<RDKit::RWMol> depicted(const RDKit::ROMol& molecule) {
  // Laying out replaces the conformers, so it is done on a copy and the caller's molecule keeps
  // its own.
  auto copy = std::make_unique<RDKit::RWMol>(molecule);
  lay_out(*copy);
  return copy;
}

void add_coordinates(pictures::PictureMolecule& picture, const RDKit::ROMol& molecule,
                     const std::vector<int>& drawn) {
  const RDKit::Conformer& conformer = molecule.getConformer();
  for (std::size_t index = 0; index < drawn.size(); ++index) {
    const RDGeom::Point3D& point = conformer.getAtomPos(static_cast<unsigned>(drawn[index]));
    // A position that is not finite would spoil the whole picture, so it is refused here, with the
    // atom counted from 1 as in the file.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
      throw StructureError(
          tr_message("cannot lay out the molecule: atom %s has no position", drawn[index] + 1));
    picture.atoms[index].x = point.x;
    picture.atoms[index].y = point.y;
  }
}

}  // namespace

void lay_out(RDKit::RWMol& molecule) {
  // Checked before the try block, so that the message about the size is not wrapped in the one
  // about the layout.
  check_drawable(molecule.getNumAtoms());
  try {
    molecule.clearConformers();
    // The skeleton graph_picture assembles atom by atom has had no ring search yet, and the layout
    // works from the rings.
    if (!molecule.getRingInfo()->isInitialized()) RDKit::MolOps::findSSSR(molecule);
    RDDepict::compute2DCoords(molecule);
  } catch (const std::exception& error) {
    throw StructureError(tr_message("cannot lay out the molecule: %s", error.what()));
  }
}

pictures::PictureMolecule structure_picture(const RDKit::ROMol& molecule,
                                            const Calculation& calculation) {
  const unsigned count = molecule.getNumAtoms();
  check_drawable(count);
  // Model row of each structure atom, -1 for atoms outside the pi system. Rows name their atom
  // from 1, with 0 for none, so a row without an atom gives -1 below and is passed over.
  std::vector<int> row_of(count, -1);
  for (std::size_t row = 0; row < calculation.model.atoms.size(); ++row) {
    const int atom = calculation.model.atoms[row].structure_atom - 1;
    if (atom >= 0 && static_cast<unsigned>(atom) < count)
      row_of[static_cast<std::size_t>(atom)] = static_cast<int>(row);
  }
  pictures::PictureMolecule picture;
  picture.title = calculation.model.title;
  std::vector<int> drawn;                  // structure atom of each picture atom
  std::vector<int> picture_of(count, -1);  // picture atom of each structure atom
  for (const RDKit::Atom* atom : molecule.atoms()) {
    const unsigned index = atom->getIdx();
    // Leaving out hydrogens shifts the numbering, which is why two maps are kept. For C, H, O with
    // only the hydrogen skipped, drawn is {0, 2} and picture_of is {0, -1, 1}, so the bond between
    // atoms 0 and 2 joins picture atoms 0 and 1.
    if (atom->getAtomicNum() == 1 && row_of[index] < 0) continue;
    picture_of[index] = static_cast<int>(drawn.size());
    drawn.push_back(static_cast<int>(index));
    pictures::PictureAtom& drawn_atom = picture.atoms.emplace_back();
    drawn_atom.label = atom->getSymbol();
    drawn_atom.pi = row_of[index];
    if (drawn_atom.pi >= 0) {
      const PiAtom& pi = calculation.model.atoms[static_cast<std::size_t>(drawn_atom.pi)];
      drawn_atom.pi_electrons = core_charge(pi).value_or(1);
    }
  }
  for (const RDKit::Bond* bond : molecule.bonds()) {
    const int a = picture_of[bond->getBeginAtomIdx()];
    const int b = picture_of[bond->getEndAtomIdx()];
    // A bond to an atom that was left out has no end in the picture.
    if (a < 0 || b < 0) continue;
    // A pi bond whose beta is negative was twisted (the model's k keeps its size).
    const int row_a = picture.atoms[static_cast<std::size_t>(a)].pi;
    const int row_b = picture.atoms[static_cast<std::size_t>(b)].pi;
    // Rows count from 0 here and from 1 in the matrix, hence the + 1; the test against the order
    // comes first and keeps the access inside the matrix.
    const bool twisted = row_a >= 0 && row_b >= 0 &&
                         std::max(row_a, row_b) < calculation.model.matrix.order &&
                         calculation.model.matrix(row_a + 1, row_b + 1) < 0.0;
    picture.bonds.push_back({a, b, twisted});
  }
  if (has_drawing(molecule)) {
    add_coordinates(picture, molecule, drawn);
  } else {
    // All atoms are laid out, including hydrogens that are not drawn, so the indices in drawn fit
    // the copy as they fit the original. The copy lives until the call returns.
    add_coordinates(picture, *depicted(molecule), drawn);
  }
  return picture;
}

pictures::PictureMolecule graph_picture(const Calculation& calculation) {
  const SquareMatrix& matrix = calculation.model.matrix;
  check_drawable(static_cast<unsigned>(std::max(matrix.order, 0)));
  RDKit::RWMol skeleton;
  // The last argument hands the new atom to the molecule, which deletes it.
  for (int i = 0; i < matrix.order; ++i)
    skeleton.addAtom(new RDKit::Atom(6), true, true);
  pictures::PictureMolecule picture;
  picture.title = calculation.model.title;
  for (int i = 1; i <= matrix.order; ++i) {
    int bonds = 0;
    for (int j = 1; j <= matrix.order; ++j) {
      // The whole row is scanned so that every neighbour of atom i counts towards the limit, but a
      // bond is added only for j > i. With positive entries 1-2 and 2-3 on both sides of the
      // diagonal, row 2 counts two bonds and adds just 2-3. Written as a negation, the test also
      // skips NaN.
      if (j == i || !(matrix(i, j) > 0.0)) continue;
      if (++bonds > kMaxDrawnBonds)
        throw StructureError(tr_message(
            "cannot lay out the molecule: atom %s has more than %s bonds", i, kMaxDrawnBonds));
      if (j > i) {
        skeleton.addBond(static_cast<unsigned>(i - 1), static_cast<unsigned>(j - 1),
                         RDKit::Bond::SINGLE);
        picture.bonds.push_back({i - 1, j - 1});
      }
    }
  }
  for (int i = 0; i < matrix.order; ++i) {
    pictures::PictureAtom& atom = picture.atoms.emplace_back();
    atom.label = std::to_string(i + 1);
    atom.pi = i;
  }
  // Every skeleton atom is drawn, so picture and skeleton numbers are the same.
  std::vector<int> drawn(static_cast<std::size_t>(matrix.order));
  for (int i = 0; i < matrix.order; ++i)
    drawn[static_cast<std::size_t>(i)] = i;
  add_coordinates(picture, *depicted(skeleton), drawn);
  return picture;
}

pictures::PictureMolecule picture_molecule(const MoleculeJob& job, const Calculation& calculation) {
  // The structure kept with the calculation is used first; only without one is the job's text
  // parsed again.
  if (calculation.structure) return structure_picture(*calculation.structure, calculation);
  switch (job.kind) {
    case InputKind::kClassic:
    case InputKind::kMatrixMarket:
    case InputKind::kXyz:
      return graph_picture(calculation);
    case InputKind::kSmiles:
      return structure_picture(*parse_smiles(job.text).molecule, calculation);
    case InputKind::kMolBlock:
      // Leaves the switch for the return below it, so the function ends in a return whatever the
      // kind.
      break;
  }
  return structure_picture(*parse_molblock(job.text).molecule, calculation);
}

}  // namespace tavolen
