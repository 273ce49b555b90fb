#!/usr/bin/env python3
"""The JSON document of `tavolen calc --json` computed by NumPy, the yardstick of the whole
calculation of large molecules.

  calc_numpy.py FILE OUT.json

FILE is a classic input file of bench/make_large_inputs.py. The script reads the matrix, solves
it with numpy.linalg.eigh, fills the levels, and computes what calc writes for a molecule of more
than 300 atoms without --polarizabilities and --coefficients: the orbitals' energies and
occupations, the levels, the frontier orbitals, the pi energy, the charge densities, the bond
orders, the free valences, the self-polarizabilities and the performance index, all vectorized;
then writes them with json.dumps. Prints the seconds of each stage.
"""

import json
import sys
import time

import numpy

DEGENERACY = 1e-5
FREE_VALENCE_MAX = 3**0.5


def read_matrix(path):
    with open(path) as f:
        title = f.readline().strip().strip("'")
        words = f.read().split()
    n, electrons = int(words[0]), int(words[1])
    return title, numpy.array(words[2 : 2 + n * n], dtype=float).reshape(n, n), electrons


def levels_of(x, electrons):
    """Levels (first orbital, degeneracy) from the top, and each orbital's occupation."""
    starts = [0] + [k for k in range(1, len(x)) if abs(x[k] - x[k - 1]) > DEGENERACY]
    ends = starts[1:] + [len(x)]
    occupation = numpy.zeros(len(x))
    left, levels = electrons, []
    for first, end in zip(starts, ends):
        placed = min(left, 2 * (end - first))
        occupation[first:end] = placed / (end - first)
        levels.append({"x": float(x[first]), "degeneracy": end - first, "occupation": placed,
                       "orbitals": list(range(first + 1, end + 1))})
        left -= placed
    return levels, occupation


def indices(matrix, x, c, occupation):
    occupied = occupation > 0
    scaled = c[:, occupied] * numpy.sqrt(occupation[occupied])
    bond_orders = numpy.maximum(scaled @ scaled.T, 0.0)
    free = FREE_VALENCE_MAX - numpy.where(matrix != 0, bond_orders, 0.0).sum(axis=1)
    free += numpy.where(numpy.diag(matrix) != 0, numpy.diag(bond_orders), 0.0)
    homo = int(numpy.count_nonzero(occupation >= 0.5))
    squares = c * c
    weights = 1.0 / (x[None, homo:] - x[:homo, None])
    self_pol = 4.0 * numpy.einsum("rj,rj->r", squares[:, :homo], squares[:, homo:] @ weights.T)
    residual = numpy.abs(matrix @ c - c * x).sum(axis=0)
    norm = numpy.abs(matrix).sum(axis=1).max()
    scale = len(x) * numpy.abs(c).sum(axis=0) * numpy.finfo(float).eps * norm
    return bond_orders, free, self_pol, float((residual / scale).max() * 0.1), homo


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    times = {}
    start = time.perf_counter()
    title, matrix, electrons = read_matrix(sys.argv[1])
    times["read"] = time.perf_counter() - start
    start = time.perf_counter()
    x, c = numpy.linalg.eigh(matrix)
    x, c = x[::-1].copy(), c[:, ::-1].copy()
    times["eigh"] = time.perf_counter() - start
    start = time.perf_counter()
    levels, occupation = levels_of(x, electrons)
    bond_orders, free, self_pol, performance, homo = indices(matrix, x, c, occupation)
    times["indices"] = time.perf_counter() - start
    start = time.perf_counter()
    n = len(x)
    rows, columns = numpy.nonzero(numpy.triu(matrix, 1))
    frontier = lambda k: None if not 1 <= k <= n else {"orbital": k, "x": float(x[k - 1])}
    document = {
        "title": title, "source": sys.argv[1], "name": "", "params": None,
        "atoms": [{"index": i + 1, "element": None, "type": None, "h": float(matrix[i, i]),
                   "electrons": None, "structure_atom": None} for i in range(n)],
        "bonds": [{"atoms": [int(i) + 1, int(j) + 1], "k": float(matrix[i, j])}
                  for i, j in zip(rows, columns)],
        "pi_electrons": electrons, "matrix": matrix.tolist(),
        "orbitals": [{"x": float(x[k]), "occupation": float(occupation[k]), "coefficients": None}
                     for k in range(n)],
        "levels": levels, "homo": frontier(homo), "lumo": frontier(homo + 1),
        "homo_lumo_gap": float(x[homo - 1] - x[homo]) if 0 < homo < n else None,
        "pi_energy": {"alpha": electrons, "beta": float(occupation @ x)},
        "delocalization_energy": None, "densities": numpy.diag(bond_orders).tolist(),
        "bond_orders": bond_orders.tolist(), "free_valences": free.tolist(),
        "self_polarizabilities": self_pol.tolist(), "atom_atom_polarizabilities": None,
        "performance_index": performance, "warnings": [],
    }
    with open(sys.argv[2], "w") as out:
        out.write(json.dumps(document, separators=(",", ":")) + "\n")
    times["json"] = time.perf_counter() - start
    print(" ".join(f"{k} {v:.3f} s" for k, v in times.items()))


if __name__ == "__main__":
    main()
