#!/usr/bin/env python3
"""Writes a SMILES file of generated molecules for the structure benchmarks.

  make_smiles.py FILE [COUNT] [SEED]

COUNT molecules (100,000 by default), one a line with a name: polycyclic aromatic hydrocarbons
from benzene to coronene, some of their CH atoms made aza-nitrogens and others carrying
substituents (F, Cl, Br, OH, NH2, CH3, CHO, vinyl), every one in the default parameter set
(no two nitrogens bonded).
RDKit (python3-rdkit) checks and writes each one; the same seed always gives the same file.
"""

import random
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
# The default set has no N-N resonance parameter: no two aza atoms side by side.
NN_BOND = Chem.MolFromSmarts("[#7]~[#7]")

FRAMEWORKS = [
    "c1ccccc1", "c1ccc2ccccc2c1", "c1ccc2cc3ccccc3cc2c1", "c1ccc2c(c1)ccc1ccccc12",
    "c1cc2ccc3cccc4ccc(c1)c2c34", "c1ccc2cc3cc4ccccc4cc3cc2c1", "c1ccc2c(c1)ccc1c3ccccc3ccc21",
    "c1ccc(cc1)-c1ccccc1", "c1cc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61", "c1ccc2c(c1)-c1cccc3cccc-2c13",
    "c1ccc2cc3ccc4cccc5ccc(c2c1)c3c45",
]
SUBSTITUENTS = ["F", "Cl", "Br", "O", "N", "C", "C=O", "C=C"]


def decorate(framework, rng):
    molecule = Chem.RWMol(Chem.MolFromSmiles(framework))
    ch_atoms = [a.GetIdx() for a in molecule.GetAtoms() if a.GetTotalNumHs() == 1]
    rng.shuffle(ch_atoms)
    aza = rng.randint(0, min(2, len(ch_atoms)))
    for index in ch_atoms[:aza]:
        atom = molecule.GetAtomWithIdx(index)
        atom.SetAtomicNum(7)
        atom.SetNoImplicit(False)
    for index in ch_atoms[aza:aza + rng.randint(0, 3)]:
        fragment = Chem.MolFromSmiles(rng.choice(SUBSTITUENTS))
        offset = molecule.GetNumAtoms()
        for atom in fragment.GetAtoms():
            molecule.AddAtom(Chem.Atom(atom.GetAtomicNum()))
        for bond in fragment.GetBonds():
            molecule.AddBond(bond.GetBeginAtomIdx() + offset, bond.GetEndAtomIdx() + offset,
                             bond.GetBondType())
        molecule.AddBond(index, offset, Chem.BondType.SINGLE)
    try:
        Chem.SanitizeMol(molecule)
    except Exception:  # an aza pattern with no Kekulé structure: skip it
        return None
    if molecule.HasSubstructMatch(NN_BOND):
        return None
    return Chem.MolToSmiles(molecule)


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 11)
    with open(sys.argv[1], "w", encoding="ascii") as out:
        written = 0
        while written < count:
            smiles = decorate(rng.choice(FRAMEWORKS), rng)
            if smiles is None:
                continue
            written += 1
            out.write(f"{smiles} mol{written}\n")


if __name__ == "__main__":
    main()
