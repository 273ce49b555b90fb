#pragma once

#include <utility>
#include <vector>

#include "analysis/pi_system.h"
#include "huckel/matrix.h"

namespace tavolen::testing {

/// A bond of a test molecule, atoms from 1.
struct TestBond {
  int a;
  int b;
  double k = 1.0;
};

/// The Hückel matrix of `n` atoms with the given bonds and, for the atoms listed, their h.
inline SquareMatrix graph_matrix(int n, const std::vector<TestBond>& bonds,
                                 const std::vector<std::pair<int, double>>& h = {}) {
  SquareMatrix m(n);
  for (const TestBond& bond : bonds)
    m(bond.a, bond.b) = m(bond.b, bond.a) = bond.k;
  for (const auto& [atom, value] : h)
    m(atom, atom) = value;
  return m;
}

/// A ring of n carbons, bond n-1 closing it.
inline std::vector<TestBond> ring_bonds(int n) {
  std::vector<TestBond> bonds;
  for (int i = 1; i < n; ++i)
    bonds.push_back({i, i + 1});
  bonds.push_back({1, n});
  return bonds;
}

/// Naphthalene: the periphery 1-2-3-4-10-5-6-7-8-9, bridgeheads 9 and 10.
inline std::vector<TestBond> naphthalene_bonds() {
  return {{1, 2}, {2, 3}, {3, 4}, {4, 10}, {5, 10}, {5, 6},
          {6, 7}, {7, 8}, {8, 9}, {1, 9},  {9, 10}};
}

/// Azulene: the five-membered ring 1-2-3-4-10, the seven-membered 4-5-6-7-8-9-10.
inline std::vector<TestBond> azulene_bonds() {
  return {{1, 2}, {2, 3}, {3, 4},  {4, 5},  {5, 6}, {6, 7},
          {7, 8}, {8, 9}, {9, 10}, {1, 10}, {4, 10}};
}

/// Pentalene: two five-membered rings 1-2-3-4-8 and 4-5-6-7-8.
inline std::vector<TestBond> pentalene_bonds() {
  return {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {1, 8}, {4, 8}};
}

/// Fulvene: the exocyclic carbon 1 on carbon 2 of the ring 2-3-4-5-6.
inline std::vector<TestBond> fulvene_bonds() {
  return {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {2, 6}};
}

/// A pi system of carbons as a structure gives it: hydrogens on each atom, the Kekulé double
/// bonds marked.
inline PiSystem hydrocarbon(int n, const std::vector<TestBond>& bonds,
                            const std::vector<std::pair<int, int>>& doubles,
                            const std::vector<int>& hydrogens) {
  PiSystem system;
  system.matrix = graph_matrix(n, bonds);
  system.electrons = n;
  system.structure = true;
  for (int i = 0; i < n; ++i)
    system.atoms.push_back({true, hydrogens[static_cast<std::size_t>(i)], 1, 1, 0});
  for (const TestBond& bond : bonds) {
    bool kekule_double = false;
    for (const auto& [a, b] : doubles)
      kekule_double = kekule_double || (a == bond.a && b == bond.b) || (a == bond.b && b == bond.a);
    system.bonds.push_back(
        {std::min(bond.a, bond.b), std::max(bond.a, bond.b), bond.k, kekule_double});
  }
  return system;
}

}  // namespace tavolen::testing
