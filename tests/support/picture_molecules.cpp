/*
 * Draws small hydrocarbons as 2D molecules and turns such a drawing into its Hückel matrix. The
 * builders hand places and bonds numbered from 1 to one helper, which stores the bonds counted
 * from 0; matrix_of adds the 1 back for the matrix indices. The C60 builder works in 3D first,
 * then flattens the cage before it calls the same helper.
 */
#include "support/picture_molecules.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace tavolen::testing {
namespace {

using pictures::PictureMolecule;

// Takes bonds as pairs numbered from 1, as in a drawing, so {1, 2} is stored as {0, 1}. Atom i,
// counted from 0, gets the label C(i + 1) and i as its pi index. Numbers in `bonds` must lie in 1
// to places.size(), since nothing here checks them.
PictureMolecule carbons(std::string title, const std::vector<std::array<double, 2>>& places,
                        const std::vector<std::array<int, 2>>& bonds) {
  PictureMolecule molecule;
  molecule.title = std::move(title);
  for (std::size_t i = 0; i < places.size(); ++i) {
    molecule.atoms.push_back({std::string("C").append(std::to_string(i + 1)), places[i][0],
                              places[i][1], static_cast<int>(i), 1.0});
  }
  for (const auto& [a, b] : bonds)
    molecule.bonds.push_back({a - 1, b - 1});
  return molecule;
}

using Vector = std::array<double, 3>;

double dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vector along(const Vector& from, const Vector& to, double t) {
  return {from[0] + t * (to[0] - from[0]), from[1] + t * (to[1] - from[1]),
          from[2] + t * (to[2] - from[2])};
}

}  // namespace

PictureMolecule ethylene() {
  return carbons("ethylene", {{0, 0}, {1, 0}}, {{1, 2}});
}

PictureMolecule allyl() {
  return carbons("allyl", {{0, 0}, {0.866, 0.5}, {1.732, 0}}, {{1, 2}, {2, 3}});
}

PictureMolecule benzene() {
  std::vector<std::array<double, 2>> places;
  for (int k = 0; k < 6; ++k) {
    // Atom 1 sits at the top and the rest follow clockwise: k = 1 gives 30 degrees, (0.866, 0.5).
    // A hexagon of radius 1 also has sides of 1, so the bond length comes out right without
    // scaling.
    const double angle = std::numbers::pi / 2 - k * std::numbers::pi / 3;
    places.push_back({std::cos(angle), std::sin(angle)});
  }
  return carbons("benzene", places, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}});
}

PictureMolecule naphthalene() {
  return carbons(
      "naphthalene",
      {{0.866, 1},
       {1.732, 0.5},
       {1.732, -0.5},
       {0.866, -1},
       {-0.866, -1},
       {-1.732, -0.5},
       {-1.732, 0.5},
       {-0.866, 1},
       {0, 0.5},
       {0, -0.5}},
      {{1, 2}, {2, 3}, {3, 4}, {4, 10}, {10, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 1}, {9, 10}});
}

PictureMolecule lone_atom() {
  return carbons("methyl radical", {{0, 0}}, {});
}

PictureMolecule two_ethylenes() {
  return carbons("two ethylenes", {{0, 0}, {1, 0}, {2.5, 0}, {3.5, 0}}, {{1, 2}, {3, 4}});
}

PictureMolecule fullerene() {
  // The truncated icosahedron: on each edge of an icosahedron the points a third of the way in
  // from either end; the two of one edge are bonded, and those round one vertex form a pentagon.
  const double phi = (1 + std::sqrt(5.0)) / 2;
  // The order of these vertices fixes the atom numbers and also the view, because vertices[0]
  // later becomes the axis.
  std::vector<Vector> vertices;
  for (const double a : {-1.0, 1.0}) {
    for (const double b : {-phi, phi}) {
      vertices.push_back({0, a, b});
      vertices.push_back({a, b, 0});
      vertices.push_back({b, 0, a});
    }
  }
  std::vector<std::array<int, 2>> edges;
  for (int i = 0; i < 12; ++i) {
    for (int j = i + 1; j < 12; ++j) {
      // With t = 1 this is vertex j itself, so diff is the vector from i to j. Neighbours are 2
      // apart, squared 4; the next distance is 2 phi, squared about 10.47, so the tolerance has to
      // absorb nothing but rounding.
      const Vector d = along(vertices[i], vertices[j], 1.0);
      const Vector diff{d[0] - vertices[i][0], d[1] - vertices[i][1], d[2] - vertices[i][2]};
      if (std::fabs(dot(diff, diff) - 4.0) < 1e-9) edges.push_back({i, j});
    }
  }
  // Atom 2e is near edges[e][0], 2e + 1 near edges[e][1].
  std::vector<Vector> atoms;
  std::vector<std::array<int, 2>> bonds;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    atoms.push_back(along(vertices[edges[e][0]], vertices[edges[e][1]], 1.0 / 3));
    atoms.push_back(along(vertices[edges[e][0]], vertices[edges[e][1]], 2.0 / 3));
    bonds.push_back({static_cast<int>(2 * e + 1), static_cast<int>(2 * e + 2)});
  }
  for (std::size_t e = 0; e < edges.size(); ++e) {
    for (std::size_t f = e + 1; f < edges.size(); ++f) {
      for (int s = 0; s < 2; ++s) {
        for (int t = 0; t < 2; ++t) {
          // Atom 2e + s lies next to vertex edges[e][s], so a shared vertex puts both atoms on the
          // same pentagon. They are bonded when the far ends a and b are neighbours too. Each of
          // the 12 vertices gives 5 such pairs, 60 bonds beside the 30 along the edges.
          const int shared = edges[e][s];
          if (shared != edges[f][t]) continue;
          const int a = edges[e][1 - s], b = edges[f][1 - t];
          const Vector d{vertices[a][0] - vertices[b][0], vertices[a][1] - vertices[b][1],
                         vertices[a][2] - vertices[b][2]};
          if (std::fabs(dot(d, d) - 4.0) < 1e-9) {
            bonds.push_back({static_cast<int>(2 * e + s + 1), static_cast<int>(2 * f + t + 1)});
          }
        }
      }
    }
  }
  // Seen from just outside the pentagon round vertex 0, the cage flattens without crossings.
  const double vertex_length = std::sqrt(dot(vertices[0], vertices[0]));
  const Vector axis{vertices[0][0] / vertex_length, vertices[0][1] / vertex_length,
                    vertices[0][2] / vertex_length};
  // A vector at right angles to the axis; it vanishes if the axis runs along z, where x serves
  // instead.
  Vector first{axis[1], -axis[0], 0};
  if (dot(first, first) < 1e-9) first = {1, 0, 0};
  const double first_length = std::sqrt(dot(first, first));
  first = {first[0] / first_length, first[1] / first_length, first[2] / first_length};
  const Vector second{axis[1] * first[2] - axis[2] * first[1],
                      axis[2] * first[0] - axis[0] * first[2],
                      axis[0] * first[1] - axis[1] * first[0]};
  double face = 0;
  for (const Vector& atom : atoms)
    face = std::max(face, dot(atom, axis));
  // The eye must lie beyond the farthest atom along the axis, or a scale would divide by zero or
  // turn negative. At 1.1 the near pentagon is drawn (1.1 + 1) / (1.1 - 1) = 21 times as large as
  // the opposite one and frames the rest.
  const double eye = 1.1 * face;
  std::vector<std::array<double, 2>> places;
  for (const Vector& atom : atoms) {
    const double scale = 1 / (eye - dot(atom, axis));
    places.push_back({dot(atom, first) * scale, dot(atom, second) * scale});
  }
  return carbons("fullerene C60", places, bonds);
}

// Each bond is written on both sides of the diagonal to keep the matrix symmetric.
SquareMatrix matrix_of(const pictures::PictureMolecule& molecule) {
  SquareMatrix matrix(static_cast<int>(molecule.atoms.size()));
  for (const pictures::PictureBond& bond : molecule.bonds)
    matrix(bond.a + 1, bond.b + 1) = matrix(bond.b + 1, bond.a + 1) = 1.0;
  return matrix;
}

}  // namespace tavolen::testing
