#!/usr/bin/env python3
"""Simple Hueckel calculation with NumPy: what a chemist would write instead of the program.

  huckel_numpy.py INPUT OUTPUT

Reads the same input file (title, number of atoms, number of pi electrons, the Hueckel matrix
row by row, test flag) and writes the same report sections: the matrix, the eigenvalues and
eigenvectors, the levels with their occupations, HOMO, LUMO, the total pi energy and the
reactivity indices. numpy.linalg.eigh does the diagonalisation.
"""

import sys

import numpy as np


def read_input(path):
    with open(path, encoding="cp1252") as handle:
        lines = handle.read().splitlines()
    title = lines[0].strip().strip("'\"")
    n = int(lines[1].split()[0])
    electrons = int(lines[2].split()[0])
    numbers = []
    row = 3
    while len(numbers) < n * n:
        numbers += [float(x.replace("D", "E").replace("d", "e"))
                    for x in lines[row].replace(",", " ").split()]
        row += 1
    matrix = np.array(numbers[: n * n]).reshape(n, n)
    return title, n, electrons, matrix


def levels_of(energies, tolerance=1e-6):
    """Groups orbitals of equal energy: the level number of each orbital and the level sizes."""
    numbers = np.zeros(len(energies), dtype=int)
    sizes = [1]
    first = 0
    for j in range(1, len(energies)):
        if abs(energies[first] - energies[j]) <= tolerance:
            sizes[-1] += 1
        else:
            sizes.append(1)
            first = j
        numbers[j] = len(sizes) - 1
    return numbers, sizes


def fixed(value, width, decimals):
    """Fortran's Fw.d: no zero before the point, asterisks when the value does not fit."""
    text = f"{value:.{decimals}f}"
    if text.startswith("0."):
        text = text[1:]
    elif text.startswith("-0."):
        text = "-" + text[2:]
    if text.startswith("-") and not text.strip("-.0"):
        text = text[1:]
    return text.rjust(width) if len(text) <= width else "*" * width


def atom_list(out, label, values, digits=3):
    entries = [f"  {label}({i + 1:2d})={fixed(v, digits + 2, digits)}" for i, v in enumerate(values)]
    out.append("")
    for start in range(0, len(entries), 5):
        out.append("    " + "".join(entries[start:start + 5]))
        out.append("")


def main():
    title, n, electrons, h = read_input(sys.argv[1])
    energies, vectors = np.linalg.eigh(h)
    order = np.argsort(-energies, kind="stable")
    energies = energies[order]
    vectors = vectors[:, order]
    # The component of largest magnitude of each eigenvector is made positive.
    largest = np.abs(vectors).argmax(axis=0)
    vectors = vectors * np.sign(vectors[largest, np.arange(n)] + 0.0)[np.newaxis, :]

    # The performance index: the largest scaled residual of the pairs.
    residual = np.abs(h @ vectors - vectors * energies).sum(axis=0)
    scale = n * np.abs(vectors).sum(axis=0) * np.finfo(float).eps * np.abs(h).sum(axis=1).max()
    performance_index = float((residual / scale * 0.1).max())

    numbers, sizes = levels_of(energies)
    left = electrons
    level_electrons = []
    for size in sizes:
        placed = min(max(left, 0), 2 * size)
        level_electrons.append(placed)
        left -= placed
    occupation = np.array([level_electrons[numbers[k]] / sizes[numbers[k]] for k in range(n)])
    lumo = int(np.argmax(occupation < 1e-6))
    homo = lumo - 1
    pi_energy = float(np.dot(energies, occupation))

    occupied = occupation > 0
    bond_order = np.maximum((vectors[:, occupied] * occupation[occupied]) @ vectors[:, occupied].T, 0)
    bonded = (h > 0) | (h.T > 0)
    np.fill_diagonal(bonded, False)
    free_valence = np.sqrt(3.0) - (bond_order * bonded).sum(axis=1)
    c_occ = vectors[:, : homo + 1] ** 2
    c_emp = vectors[:, lumo:] ** 2
    gaps = energies[lumo:][np.newaxis, :] - energies[: homo + 1][:, np.newaxis]
    self_polarizability = 4 * np.einsum("ij,ik,jk->i", c_occ, c_emp, 1 / gaps)

    out = [" " * 8 + title.ljust(72), "", "", f"NAtoms {n:5d}", f" NPiel  {electrons:5d}",
           "Matriz de Huckel ", ""]
    out += ["".join("  " + fixed(v, 6, 3) for v in row) for row in h]
    out += ["", "", "", " EVSCF Performance index = " + fixed(performance_index, 6, 3), "", "",
            "   Autovalores ", "".join("  " + fixed(v, 6, 3) for v in energies), "",
            "  Matriz de autovectores"]
    out += ["".join("  " + fixed(v, 6, 3) for v in vectors[:, k]) for k in range(n)]
    out += ["", ""]
    for k in range(n):
        if k == 0 or numbers[k] != numbers[k - 1]:
            size = sizes[numbers[k]]
            out += ["", "", f"     Tipo  {numbers[k] + 1:3d} Degeneracion {size:3d} Ocupacion "
                    f"{fixed(occupation[k], 4, 2)}", f"     E = alfa + ({fixed(energies[k], 6, 3)}) beta"]
        out.append("    " + "".join("  " + fixed(v, 6, 3) for v in vectors[:, k]))
    for name, k in (("HOMO", homo), ("LUMO", lumo)):
        out += ["", "", f"     {name}: Tipo  {numbers[k] + 1:3d} Degeneracion {sizes[numbers[k]]:3d}",
                f"     E = alfa + ({fixed(energies[k], 6, 3)}) beta"]
    out += ["", "", f"     E_pi ={fixed(electrons, 9, 4)} alfa + ({fixed(pi_energy, 9, 4)}) beta", ""]
    out += ["", "", " " * 19 + "INDICES DE REACCION", "", " Densidad electrones pi sobre atomos"]
    atom_list(out, "q_i", np.diag(bond_order))
    out += ["", "", " Orden de enlace pi "]
    for i in range(n):
        entries = [f"  p_ij({i + 1:2d},{j + 1:2d})={fixed(bond_order[i, j], 5, 3)}"
                   for j in range(i + 1, n)]
        out.append("")
        for start in range(0, len(entries), 5):
            out.append("    " + "".join(entries[start:start + 5]))
            out.append("")
    out += ["", "", " Indices de valencia libre "]
    atom_list(out, "Fr", free_valence)
    out += ["", "", " Atom self polarizability "]
    atom_list(out, "Pirr", self_polarizability)
    out += ["", "", " HOMO - c(I)^2"]
    atom_list(out, "c^2", vectors[:, homo] ** 2, 4)
    out += ["", "", " LUMO - c(I)^2"]
    atom_list(out, "c^2", vectors[:, lumo] ** 2, 4)

    with open(sys.argv[2], "w", encoding="cp1252", newline="\r\n") as handle:
        handle.write("\n".join(out) + "\n")
    print(homo + 1, lumo + 1)


if __name__ == "__main__":
    main()
