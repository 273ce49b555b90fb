#!/usr/bin/env python3
"""Writes the large molecules the benchmarks of calculations past 50 atoms run on.

  make_large_inputs.py DIR [N ...]

For each N (500, 1000, 2000 and 4000 by default) DIR receives, as classic input files with one
pi electron per atom:
  flake-N.dat     a rectangular nanographene flake of exactly N atoms: rows of carbon atoms
                  joined into hexagons by bonds between rows at every other atom (the
                  brick-wall form of the honeycomb), as close to square as N allows;
  polyacene-N.dat the linear acene of (N - 2) / 4 rings, 4 k + 2 atoms (N - 2 rounded down to
                  a multiple of 4).
The matrices hold 0 and 1 only, so the files are the same on every machine.
"""

import math
import pathlib
import sys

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


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for n in [int(a) for a in sys.argv[2:]] or SIZES:
        rows, width = flake_shape(n)
        text = matrix_text(f"Nanographene flake {rows} x {width}", n, flake_bonds(rows, width), n)
        (out / f"flake-{n}.dat").write_text(text)
        atoms, bonds = acene_bonds((n - 2) // 4)
        text = matrix_text(f"Polyacene of {(n - 2) // 4} rings", atoms, bonds, atoms)
        (out / f"polyacene-{n}.dat").write_text(text)


if __name__ == "__main__":
    main()
