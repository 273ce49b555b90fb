#pragma once

#include "compute/calculation.h"
#include "textio/json_writer.h"

namespace tavolen {

struct SparseCalculation;

// The structured values of the results catalogue's rows as JSON: the pieces the rows of
// `results_catalogue.cpp` write that are more than numbers.

/// An N x N matrix as an array of rows, on every core past a few hundred rows.
void write_square_matrix(JsonWriter& json, const SquareMatrix& matrix);

/// The pi atoms: index, element, type, h, electrons, structure_atom.
void write_dense_atoms(JsonWriter& json, const Calculation& calculation);
/// The bonds: atoms, k, order, length.
void write_dense_bonds(JsonWriter& json, const Calculation& calculation);
/// Every orbital: x, occupation, coefficients (null when not written).
void write_dense_orbitals(JsonWriter& json, const Calculation& calculation);
/// Every level: x, degeneracy, occupation, orbitals.
void write_dense_levels(JsonWriter& json, const Calculation& calculation);

/// The window's levels, numbered as in the whole spectrum.
void write_sparse_levels(JsonWriter& json, const SparseCalculation& calculation);
/// The window's orbitals: orbital, x, occupation, coefficients.
void write_sparse_orbitals(JsonWriter& json, const SparseCalculation& calculation);
/// The window's place in the spectrum: above, below, fermi.
void write_sparse_window(JsonWriter& json, const SparseCalculation& calculation);
/// The density of states (moments, vectors, x, density, count) or null without --dos.
void write_sparse_dos(JsonWriter& json, const SparseCalculation& calculation);

}  // namespace tavolen
