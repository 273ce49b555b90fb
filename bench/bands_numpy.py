"""The band structure of a 1,000-atom cell on 200 k points: tavolen calc --bands beside a NumPy
loop of eigvalsh(H(k)) over the same Bloch matrices, built from the cell the program reports.

Usage: bands_numpy.py TAVOLEN WORK_DIR [ATOMS] [POINTS] [SAMPLE] [CALC_OPTION...]. NumPy's loop
runs over SAMPLE of the points (all unless given) and its time is scaled to all of them, for a
machine where the whole loop would take too long. Prints both times, their ratio and the largest
difference between the two sets of bands."""

import json
import subprocess
import sys
import time

import numpy as np


def bloch_matrices(cell, points):
    h = np.array(cell["h"])
    n = len(h)
    base = np.diag(h).astype(complex)
    for k in points:
        matrix = base.copy()
        for bond in cell["bonds"]:
            a, b = bond["atoms"][0] - 1, bond["atoms"][1] - 1
            term = bond["k"] * np.exp(2j * np.pi * np.dot(k, bond["cell"]))
            matrix[a, b] += term
            matrix[b, a] += np.conj(term)
        yield matrix


def main():
    tavolen, work = sys.argv[1], sys.argv[2]
    atoms = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    points = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    sample = int(sys.argv[5]) if len(sys.argv) > 5 else points
    options = sys.argv[6:]
    rows = atoms // 2 - 1  # a zigzag ribbon of W rows has 2 (W + 1) atoms a cell
    cell_file = f"{work}/ribbon.xyz"
    subprocess.run([tavolen, "build", "--graphene", f"ribbon:zigzag:{rows}", "--periodic",
                    "-o", cell_file], check=True)
    # G -> X in POINTS - 1 steps is POINTS k points; the mesh of one point adds Gamma once more.
    started = time.perf_counter()
    subprocess.run([tavolen, "calc", cell_file, f"--bands={points - 1}", "--kmesh", "1",
                    "--json", f"{work}/bands.json", *options], check=True)
    ours = time.perf_counter() - started
    with open(f"{work}/bands.json", encoding="utf-8") as file:
        document = json.load(file)
    k_points = [np.array(k) for k in document["bands"]["k"]]
    chosen = np.linspace(0, len(k_points) - 1, min(sample, len(k_points))).round().astype(int)
    matrices = list(bloch_matrices(document["cell"], [k_points[i] for i in chosen]))
    started = time.perf_counter()
    theirs = [np.linalg.eigvalsh(matrix) for matrix in matrices]
    numpy_time = (time.perf_counter() - started) * len(k_points) / len(chosen)
    ours_x = np.array(document["bands"]["x"])[chosen]
    difference = max(np.max(np.abs(np.sort(x)[::-1] - ours_x[i])) for i, x in enumerate(theirs))
    print(f"cell of {document['cell']['pi_atoms']} pi atoms, {len(k_points)} k points")
    print(f"tavolen calc --bands (whole run: read, {len(k_points) + 1} ZHEEVD, JSON): {ours:.2f} s")
    print(f"NumPy loop of eigvalsh(H(k)), matrices built beforehand: {numpy_time:.2f} s"
          f" ({len(chosen)} of the points timed)")
    print(f"ratio tavolen / NumPy: {ours / numpy_time:.3f} (target <= 0.3)")
    print(f"largest difference of the bands: {difference:.2e}")


if __name__ == "__main__":
    main()
