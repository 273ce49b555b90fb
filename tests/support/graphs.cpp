#include "support/graphs.h"

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace tavolen::testing {
namespace {

using Point = std::array<double, 3>;

// The 12 vertices of an icosahedron, (0, +-1, +-phi) and its cyclic permutations; neighbours
// are 2 apart.
std::vector<Point> icosahedron() {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<Point> points;
  for (double a : {-1.0, 1.0}) {
    for (double b : {-phi, phi}) {
      points.push_back({0.0, a, b});
      points.push_back({a, b, 0.0});
      points.push_back({b, 0.0, a});
    }
  }
  return points;
}

bool adjacent(const Point& p, const Point& q) {
  double d = 0.0;
  for (int i = 0; i < 3; ++i)
    d += (p[i] - q[i]) * (p[i] - q[i]);
  return std::fabs(d - 4.0) < 1e-9;
}

}  // namespace

SquareMatrix c60_matrix() {
  const std::vector<Point> v = icosahedron();
  // One atom per ordered pair (u, w) of neighbours: the atom on edge uw next to u.
  std::map<std::pair<int, int>, int> atom;
  for (int u = 0; u < 12; ++u) {
    for (int w = 0; w < 12; ++w) {
      if (u != w && adjacent(v[u], v[w]))
        atom.emplace(std::pair{u, w}, static_cast<int>(atom.size()) + 1);
    }
  }
  SquareMatrix m(static_cast<int>(atom.size()));
  for (const auto& [edge, i] : atom) {
    const auto [u, w] = edge;
    const int across = atom.at({w, u});
    m(i, across) = 1.0;
    for (int y = 0; y < 12; ++y) {
      // The pentagon around u: atoms (u, w) and (u, y) for neighbours w and y of each other.
      if (y != w && atom.count({u, y}) != 0 && adjacent(v[w], v[y])) m(i, atom.at({u, y})) = 1.0;
    }
  }
  return m;
}

SquareMatrix random_molecule(int n, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  SquareMatrix m(n);
  for (int i = 1; i <= n; ++i) {
    if (unit(engine) < 0.2) m(i, i) = -1.0 + 3.0 * unit(engine);
  }
  std::vector<std::pair<int, int>> bonds;
  for (int i = 1; i < n; ++i)
    bonds.emplace_back(i, i + 1);
  std::uniform_int_distribution<int> atom(1, n);
  for (int b = 0; b < n / 4; ++b) {
    const int i = atom(engine);
    const int j = atom(engine);
    if (i != j) bonds.emplace_back(i, j);
  }
  for (const auto& [i, j] : bonds)
    m(i, j) = m(j, i) = 0.5 + unit(engine);
  return m;
}

SquareMatrix graphene_flake(int rings) {
  // Brick-wall form of the honeycomb: rows of 2 rings + 1 atoms, rungs between rows at every
  // other atom, alternating from row to row.
  const int width = 2 * rings + 1;
  const int rows = rings + 1;
  const int n = width * rows;
  SquareMatrix m(n);
  auto id = [width](int row, int column) { return row * width + column + 1; };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column + 1 < width; ++column)
      m(id(row, column), id(row, column + 1)) = m(id(row, column + 1), id(row, column)) = 1.0;
    if (row + 1 == rows) continue;
    for (int column = row % 2; column < width; column += 2)
      m(id(row, column), id(row + 1, column)) = m(id(row + 1, column), id(row, column)) = 1.0;
  }
  return m;
}

}  // namespace tavolen::testing
