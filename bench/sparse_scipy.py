"""SciPy's side of the sparse benchmarks, on the same Matrix Market file tavolen reads.

  sparse_scipy.py eigsh FILE.mtx SIGMA K    shift-invert eigsh (SuperLU) for K pairs near SIGMA
  sparse_scipy.py kpm FILE.mtx M R          M Chebyshev moments of R Rademacher vectors

Prints the time and the peak memory of the process; never part of the tests.
"""
import resource
import sys
import time

import numpy as np
import scipy.io
import scipy.sparse.linalg


def peak_megabytes():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0


def eigsh(path, sigma, k):
    matrix = scipy.io.mmread(path).tocsc()
    start = time.perf_counter()
    values = scipy.sparse.linalg.eigsh(matrix, k=k, sigma=sigma, which="LM",
                                       return_eigenvectors=False)
    took = time.perf_counter() - start
    print(f"scipy eigsh  N={matrix.shape[0]}  k={k}  sigma={sigma:.6g}  nearest "
          f"x={sorted(values, key=lambda x: abs(x - sigma))[0]:.6f}  {took:.2f} s  "
          f"peak {peak_megabytes():.0f} MB")


def kpm(path, moments, vectors):
    matrix = scipy.io.mmread(path).tocsr()
    n = matrix.shape[0]
    bound = abs(matrix).sum(axis=1).max() * 1.01
    scaled = matrix / bound
    rng = np.random.default_rng(1)
    start = time.perf_counter()
    mu = np.zeros(moments)
    for _ in range(vectors):
        v0 = rng.choice([-1.0, 1.0], size=n)
        v1 = scaled @ v0
        mu0, mu1 = v0 @ v0, v0 @ v1
        mu[0] += mu0
        mu[1] += mu1
        for step in range(1, moments // 2):
            v2 = 2.0 * (scaled @ v1) - v0
            mu[2 * step] += 2.0 * (v1 @ v1) - mu0
            mu[2 * step + 1] += 2.0 * (v2 @ v1) - mu1
            v0, v1 = v1, v2
    took = time.perf_counter() - start
    print(f"numpy kpm  N={n}  M={moments}  R={vectors}  {took:.2f} s  "
          f"peak {peak_megabytes():.0f} MB")


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "eigsh":
        eigsh(path, float(sys.argv[3]), int(sys.argv[4]))
    else:
        kpm(path, int(sys.argv[3]), int(sys.argv[4]))
