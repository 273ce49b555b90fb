#pragma once

#include <string>
#include <vector>

#include "huckel/run_data.h"
#include "pictures/molecule.h"
#include "pictures/svg.h"

namespace tavolen::pictures {

/// The atoms of a molecule on the page.
struct Placement {
  std::vector<Point> points;  ///< one per atom, in pixels
  double width = 0.0;         ///< of the drawing, margins included
  double height = 0.0;        ///< see width
  double bond = 0.0;          ///< pixels of a typical bond
};

/// The atoms scaled so that a typical bond is `bond` pixels long (the y axis turned to point
/// down), with `margin` pixels on every side.
Placement place_atoms(const PictureMolecule& molecule, double bond, double margin);

/// The unit vector from an atom into the widest free angle between its bonds; away from the
/// middle of the molecule when that leaves a choice, straight up for a lone atom in the middle.
Point free_direction(const PictureMolecule& molecule, const Placement& placement, int atom);

/// The atom's row in the results' matrix (from 0), or -1 when it has none there.
int pi_row(const PictureAtom& atom, const HuckelResults& results);

/// The bonds as lines between the atoms' places, shifted by `origin`.
void draw_skeleton(SvgDocument& svg, const PictureMolecule& molecule, const Placement& placement,
                   Point origin);

/// What is wrong with a molecule drawn over the results of an `order` x `order` matrix: a bond
/// to an atom that does not exist, a matrix row with no atom or with two; empty when all is well.
std::string molecule_problem(const PictureMolecule& molecule, int order);

}  // namespace tavolen::pictures
