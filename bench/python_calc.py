#!/usr/bin/env python3
"""The Python module's speed beside the command line's, on a generated SMILES file.

  PYTHONPATH=build/python /usr/bin/python3 bench/python_calc.py [BUILD_DIR] [COUNT]

BUILD_DIR (default build) holds the tavolen program and python/; COUNT molecules (default 20,000)
are made by bench/make_smiles.py. Prints, per molecule and side by side in one run:
- tavolen.calc on RDKit molecules read beforehand, against `tavolen calc --jsonl -j 1` on the
  same molecules (which reads each SMILES and writes its JSON as well): at most 1.5 x;
- tavolen.calc_many on the SMILES with one thread and with every core: at least
  0.7 x cores x the single-threaded rate;
- `tavolen calc -j cores` for comparison.
Each figure is the best of three rounds (five for calc_many on every core); the machine's
other load shows in the spread.
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else HERE.parent / "build").resolve()
count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
sys.path.insert(0, str(build / "python"))

import tavolen  # noqa: E402
from rdkit import Chem, RDLogger  # noqa: E402

RDLogger.DisableLog("rdApp.*")
cores = os.cpu_count() or 1


def best(run, rounds=3):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def program(*args):
    subprocess.run([str(build / "tavolen"), *map(str, args)], check=True,
                   stdout=subprocess.DEVNULL)


with tempfile.TemporaryDirectory() as work:
    smi = pathlib.Path(work) / "molecules.smi"
    one = pathlib.Path(work) / "one.smi"
    subprocess.run([sys.executable, str(HERE / "make_smiles.py"), str(smi), str(count)],
                   check=True, stdout=subprocess.DEVNULL)
    lines = smi.read_text().splitlines()
    one.write_text(lines[0] + "\n")
    smiles = [line.split()[0] for line in lines]
    molecules = [Chem.MolFromSmiles(s) for s in smiles]

    start_up = best(lambda: program("calc", "-j", "1", "--jsonl", "/dev/null", one), 5)
    cli_one = best(lambda: program("calc", "-j", "1", "--jsonl", "/dev/null", smi)) - start_up
    cli_all = best(lambda: program("calc", "-j", cores, "--jsonl", "/dev/null", smi)) - start_up
    on_molecules = best(lambda: [tavolen.calc(m) for m in molecules])
    on_smiles = best(lambda: [tavolen.calc(s) for s in smiles])
    many_one = best(lambda: sum(1 for _ in tavolen.calc_many(smiles, processes=1)))
    many_all = best(lambda: sum(1 for _ in tavolen.calc_many(smiles, processes=cores)), 5)

us = 1e6 / count
print(f"{count} generated molecules, {cores} cores, load average {os.getloadavg()[0]:.1f}")
print(f"tavolen calc --jsonl -j 1 (start-up taken off)   {cli_one * us:7.1f} us/molecule")
print(f"tavolen.calc(RDKit Mol)                           {on_molecules * us:7.1f} us/molecule"
      f"  {on_molecules / cli_one:.2f} x the command line")
print(f"tavolen.calc(SMILES)                              {on_smiles * us:7.1f} us/molecule"
      f"  {on_smiles / cli_one:.2f} x the command line")
rate_one, rate_all = count / many_one, count / many_all
print(f"tavolen.calc_many(SMILES, processes=1)            {rate_one:9.0f} molecules/s")
print(f"tavolen.calc_many(SMILES, processes={cores:<2})           {rate_all:9.0f} molecules/s"
      f"  {rate_all / rate_one / cores:.2f} x cores x single")
print(f"tavolen calc --jsonl -j {cores:<2}                         {count / cli_all:9.0f}"
      f" molecules/s  {cli_one / cli_all / cores:.2f} x cores x single")
