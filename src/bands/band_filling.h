#pragma once

#include <cstdint>
#include <vector>

#include "bands/band_structure.h"

namespace tavolen {

/// The levels of a mesh filled with `electrons` a cell, two to a level, most bonding first: the
/// Fermi level (the highest filled level; mid-gap when a gap follows it) and E_pi a cell in beta.
struct MeshFilling {
  double fermi_x = 0.0;
  double energy_beta = 0.0;
};

/// Fills the levels of a mesh of `points` k points.
MeshFilling fill_mesh(const std::vector<double>& levels, std::size_t points,
                      std::int64_t electrons);

/// The gap between band `electrons` / 2 - 1 and the next over the levels of several k point
/// sets (`levels[s]` at `points[s]`); the edges named by the path's corners where they are one.
BandGap band_gap(const std::vector<const std::vector<double>*>& levels,
                 const std::vector<const std::vector<Fraction3>*>& points, std::int32_t bands,
                 std::int64_t electrons, const std::vector<PathCorner>& corners);

/// The density of states of the mesh's levels, Gaussians of `width`, on `samples` points.
BandDensity density_of_states(const std::vector<double>& levels, std::size_t points, double width,
                              int samples);

}  // namespace tavolen
