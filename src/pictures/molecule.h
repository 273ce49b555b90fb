#pragma once

#include <string>
#include <vector>

#include "huckel/matrix.h"

namespace tavolen::pictures {

/// One atom as the pictures draw it.
struct PictureAtom {
  std::string label;          ///< what is written at the atom ("C", "N", "7")
  double x = 0.0;             ///< 2D coordinates in any unit, y growing upward as in a molfile
  double y = 0.0;             ///< see x
  int pi = -1;                ///< row of the atom in the Hückel matrix (from 0), -1 if not pi
  double pi_electrons = 1.0;  ///< the atom's core charge Z (its pi electrons and formal charge)
};

/// A bond between two atoms, by their indices in PictureMolecule::atoms (from 0).
struct PictureBond {
  int a = 0;             ///< first atom
  int b = 0;             ///< second atom
  bool twisted = false;  ///< its beta changed sign (a twist): drawn dashed
};

/// The molecule the pictures are drawn on: its whole skeleton, pi atoms or not.
struct PictureMolecule {
  std::string title;               ///< name shown in the pictures and their <title>
  std::vector<PictureAtom> atoms;  ///< every atom drawn
  std::vector<PictureBond> bonds;  ///< every bond drawn
};

/// The number of a pi atom as the summary and the JSON give it (its matrix row from 1), to be
/// written beside its label; empty for an atom outside the pi system and for one whose label is
/// that number already (a classic input file's).
std::string pi_number(const PictureAtom& atom);

/// The molecule of a Hückel matrix: atom i is matrix row i, labelled by its number from 1,
/// bonded where the off-diagonal entry is positive; each connected part is laid out on a circle
/// of unit bonds, the parts side by side. A stand-in for a real depiction.
PictureMolecule ring_layout(const SquareMatrix& matrix, std::string title);

}  // namespace tavolen::pictures
