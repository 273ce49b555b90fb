#!/usr/bin/env python3
"""Writes the inputs the whole-process benchmarks run on.

  make_inputs.py DIR [COUNT] [SEED]

DIR/ring50.dat is the 50-atom cyclic polyene (50 pi electrons). DIR/batch/ receives COUNT input
files (1000 by default): the molecules of examples/ in turn with random Hueckel matrices of 2 to
50 atoms in between. The same seed always gives the same files.
"""

import pathlib
import random
import sys

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent / "examples"


def matrix_text(title, matrix, electrons, test_flag=0):
    lines = [f"'{title}'", str(len(matrix)), str(electrons)]
    lines += [" ".join(f"{value:7.3f}" for value in row) for row in matrix]
    lines.append(str(test_flag))
    return "\n".join(lines) + "\n"


def ring(n):
    matrix = [[0.0] * n for _ in range(n)]
    for i in range(n):
        j = (i + 1) % n
        matrix[i][j] = matrix[j][i] = 1.0
    return matrix


def random_molecule(rng, n):
    """A connected skeleton (a chain with a few extra bonds) with heteroatom-like diagonal
    terms and bond terms of 0.5 to 1.5, rounded to three decimals as a chemist would type them."""
    matrix = [[0.0] * n for _ in range(n)]
    for i in range(n):
        if rng.random() < 0.2:
            matrix[i][i] = round(rng.uniform(-1.0, 2.0), 3)
    bonds = [(i, i + 1) for i in range(n - 1)]
    for _ in range(n // 4):
        i, j = rng.sample(range(n), 2)
        bonds.append((min(i, j), max(i, j)))
    for i, j in bonds:
        matrix[i][j] = matrix[j][i] = round(rng.uniform(0.5, 1.5), 3)
    return matrix


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1965)
    batch = out / "batch"
    batch.mkdir(parents=True, exist_ok=True)
    (out / "ring50.dat").write_text(matrix_text("Polieno ciclico C50H50", ring(50), 50))

    examples = sorted(EXAMPLES.glob("*.dat"))
    for index in range(count):
        name = batch / f"input{index:04d}.dat"
        if examples and index % 4 == 0:
            name.write_bytes(examples[(index // 4) % len(examples)].read_bytes())
            continue
        n = rng.randint(2, 50)
        # A closed shell where the matrix allows it; never more electrons than fit below the
        # lowest orbital.
        electrons = n if n % 2 == 0 else n - 1
        name.write_text(matrix_text(f"Aleatoria {index}", random_molecule(rng, n), electrons))


if __name__ == "__main__":
    main()
