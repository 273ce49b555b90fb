#!/usr/bin/env python3
"""Times numpy.linalg.eigh alone on classic input files, the yardstick of large calculations.

  eigh_numpy.py FILE... [--repeat R] [--peak]

Prints, per file, N and the best of R (3) wall-clock times of eigh (eigenvalues and
eigenvectors) on the matrix, read as NumPy holds it; the BLAS NumPy runs on comes first. With
--peak, also the peak resident size of a fresh Python that loads the matrix from NumPy's own
binary file and calls eigh once: eigh's memory, without the text the matrix was read from.
"""

import os
import resource
import subprocess
import sys
import tempfile
import time

import numpy


def read_matrix(path):
    with open(path) as f:
        f.readline()  # the title
        words = f.read().split()
    n = int(words[0])
    values = numpy.array(words[2 : 2 + n * n], dtype=float)
    return values.reshape(n, n)


def best_time(matrix, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        numpy.linalg.eigh(matrix)
        best = min(best, time.perf_counter() - start)
    return best


def eigh_peak_kib(matrix):
    """The largest resident size, in KiB, of a process that holds `matrix` and runs eigh on it."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "matrix.npy")
        numpy.save(path, matrix)
        script = "import numpy, sys; numpy.linalg.eigh(numpy.load(sys.argv[1]))"
        subprocess.run([sys.executable, "-c", script, path], check=True)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss


def blas_name():
    """The BLAS and LAPACK libraries loaded into this process, as the dynamic loader found them."""
    with open("/proc/self/maps") as maps:
        paths = {line.split()[-1] for line in maps if "blas" in line or "lapack" in line}
    return ", ".join(sorted(p for p in paths if p.startswith("/"))) or "an unknown BLAS"


def main():
    args = sys.argv[1:]
    repeat = 3
    peak = "--peak" in args
    if peak:
        args.remove("--peak")
    if "--repeat" in args:
        at = args.index("--repeat")
        repeat = int(args[at + 1])
        del args[at : at + 2]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    print(f"numpy {numpy.__version__} on {blas_name()}")
    for path in args:
        matrix = read_matrix(path)
        seconds = best_time(matrix, repeat)
        line = f"{path}: N = {len(matrix)}, eigh {seconds * 1000:.1f} ms"
        if peak:
            line += f", peak {eigh_peak_kib(matrix)} KiB"
        print(line)


if __name__ == "__main__":
    main()
