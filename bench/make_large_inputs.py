#!/usr/bin/env python3
"""Writes the large molecules the benchmarks of calculations past 50 atoms run on.

  make_large_inputs.py DIR [N ...]

For each N (500, 1000, 2000 and 4000 by default) DIR receives, as classic input files with one
pi electron per atom:
  flake-N.dat     a rectangular nanographene flake of exactly N atoms: rows of carbon atoms
                  joined into hexagons by bonds between rows at every other atom (the
                  brick-wall form of the honeycomb), as close to square as N allows;
  polyacene-N.dat the linear acene of (N - 2) / 4 rings, 4 k + 2 atoms (N - 2 rounded down to
                  a multiple of 4);
and the same graphs as molfiles (flake-N.mol, polyacene-N.mol: carbon skeletons in one Kekulé
structure, hydrogens implicit, V3000 past 999 atoms), written by RDKit's Python when it is there.
The matrices hold 0 and 1 only, so the files are the same on every machine.
"""

import math
import pathlib
import sys

sys.setrecursionlimit(100000)

SIZES = (500, 1000, 2000, 4000)


def matrix_text(title, n, bonds, electrons):
    rows = [["0"] * n for _ in range(n)]
    for i, j in bonds:
        rows[i][j] = rows[j][i] = "1"
    lines = [f"'{title}'", str(n), str(electrons)]
    lines += [" ".join(row) for row in rows]
    lines.append("0")
    return "\n".join(lines) + "\n"


def flake_shape(n):
    """Rows and atoms per row, rows <= atoms per row, their product n, as square as possible."""
    rows = max(r for r in range(2, math.isqrt(n) + 1) if n % r == 0)
    return rows, n // rows


def flake_bonds(rows, width):
    atom = lambda row, column: row * width + column
    bonds = []
    for row in range(rows):
        bonds += [(atom(row, c), atom(row, c + 1)) for c in range(width - 1)]
        if row + 1 < rows:
            bonds += [(atom(row, c), atom(row + 1, c)) for c in range(row % 2, width, 2)]
    return bonds


def acene_bonds(rings):
    """Two chains of 2 k + 1 atoms, joined at every other atom: k fused hexagons in a line."""
    length = 2 * rings + 1
    bonds = [(i, i + 1) for i in range(length - 1)]
    bonds += [(length + i, length + i + 1) for i in range(length - 1)]
    bonds += [(i, length + i) for i in range(0, length, 2)]
    return 2 * length, bonds


def kekule_pairs(n, bonds):
    """Double bonds of one Kekulé structure: a perfect matching of the bipartite graph, grown
    by augmenting paths from the atoms of one colour."""
    neighbours = [[] for _ in range(n)]
    for i, j in bonds:
        neighbours[i].append(j)
        neighbours[j].append(i)
    colour = [-1] * n
    for start in range(n):
        if colour[start] < 0:
            colour[start], stack = 0, [start]
            while stack:
                a = stack.pop()
                for b in neighbours[a]:
                    if colour[b] < 0:
                        colour[b] = 1 - colour[a]
                        stack.append(b)
    partner = [-1] * n

    def augment(a, seen):
        for b in neighbours[a]:
            if b not in seen:
                seen.add(b)
                if partner[b] < 0 or augment(partner[b], seen):
                    partner[a], partner[b] = b, a
                    return True
        return False

    for a in range(n):
        if colour[a] == 0 and not augment(a, set()):
            raise ValueError("the graph has no Kekulé structure")
    return {(min(a, b), max(a, b)) for a, b in enumerate(partner)}


def molfile_text(title, n, bonds, places):
    """The carbon skeleton as RDKit writes it, at the given 2D places."""
    from rdkit import Chem
    from rdkit.Geometry import Point3D

    double = kekule_pairs(n, bonds)
    mol = Chem.RWMol()
    for _ in range(n):
        mol.AddAtom(Chem.Atom(6))
    for i, j in bonds:
        order = Chem.BondType.DOUBLE if (min(i, j), max(i, j)) in double else Chem.BondType.SINGLE
        mol.AddBond(i, j, order)
    # Without aromaticity perception, so that the molfile keeps this Kekulé structure as single
    # and double bonds instead of aromatic ones.
    Chem.SanitizeMol(mol, Chem.SANITIZE_ALL ^ Chem.SANITIZE_SETAROMATICITY)
    conformer = Chem.Conformer(n)
    conformer.Set3D(False)
    for atom, (x, y) in enumerate(places):
        conformer.SetAtomPosition(atom, Point3D(x, y, 0.0))
    mol.AddConformer(conformer)
    mol.SetProp("_Name", title)
    return Chem.MolToMolBlock(mol, kekulize=False)


def write_molfile(path, title, n, bonds, places):
    try:
        path.write_text(molfile_text(title, n, bonds, places))
    except ImportError:
        print(f"no RDKit for Python: {path} not written", file=sys.stderr)


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for n in [int(a) for a in sys.argv[2:]] or SIZES:
        rows, width = flake_shape(n)
        text = matrix_text(f"Nanographene flake {rows} x {width}", n, flake_bonds(rows, width), n)
        title = f"Nanographene flake {rows} x {width}"
        bonds = flake_bonds(rows, width)
        (out / f"flake-{n}.dat").write_text(matrix_text(title, n, bonds, n))
        places = [(1.2 * (a % width), 1.4 * (a // width)) for a in range(n)]
        write_molfile(out / f"flake-{n}.mol", title, n, bonds, places)
        atoms, bonds = acene_bonds((n - 2) // 4)
        title = f"Polyacene of {(n - 2) // 4} rings"
        (out / f"polyacene-{n}.dat").write_text(matrix_text(title, atoms, bonds, atoms))
        length = atoms // 2
        places = [(1.2 * (a % length), 1.4 * (a // length)) for a in range(atoms)]
        write_molfile(out / f"polyacene-{n}.mol", title, atoms, bonds, places)


if __name__ == "__main__":
    main()
