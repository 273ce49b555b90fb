# %% [markdown]
# # Hückel molecular orbitals with tavolen
#
# A walk-through for a class: from butadiene to naphthalene, a heteroaromatic ring with both
# parameter sets, and the pictures. Open it as a notebook (Jupyter and VS Code read the `# %%`
# cells) or run it as a script:
#
#     PYTHONPATH=build/python /usr/bin/python3 examples/notebook.py
#
# Energies are E = α + x β; β is negative, so an orbital with x > 0 is bonding.

# %%
import numpy as np
from rdkit import Chem

import tavolen


def show(result):
    """The level diagram inline in a notebook; in a terminal, a line saying what it holds."""
    try:
        from IPython import get_ipython
        from IPython.display import display
        if get_ipython() is not None:
            display(result)
            return
    except ImportError:
        pass
    print(f"  (level diagram: {len(result.levels)} levels, {len(result.svg())} bytes of SVG)")


# %% [markdown]
# ## Butadiene
# Four pi atoms, four pi electrons: two bonding orbitals filled.

# %%
butadiene = tavolen.calc("C=CC=C")
print(butadiene)
print("x:", np.round(butadiene.x, 4))
print("occupations:", butadiene.occupations)
print("HOMO:", butadiene.homo, " LUMO:", butadiene.lumo)
print("delocalization energy:", round(butadiene.delocalization_energy, 4), "β")
# The central bond has more double-bond character than a single bond, less than a double one.
p = butadiene.bond_orders
print("bond orders 1-2, 2-3:", round(p[0, 1], 4), round(p[1, 2], 4))
show(butadiene)

# %% [markdown]
# ## From the chain to the rings
# The HOMO-LUMO gap narrows as the pi system grows; benzene's delocalization energy is 2 β.

# %%
for smiles, name in [("C=CC=C", "butadiene"), ("C=CC=CC=C", "hexatriene"),
                     ("c1ccccc1", "benzene"), ("c1ccc2ccccc2c1", "naphthalene")]:
    r = tavolen.calc(smiles)
    print(f"{name:12s} {len(r.x):3d} atoms  gap {r.homo_lumo_gap:.4f} β  "
          f"E_deloc {r.delocalization_energy:.4f} β")

# %% [markdown]
# ## Naphthalene: where does an electrophile attack?
# All densities are 1 (an alternant hydrocarbon); the free valence is largest at the four α
# positions, next to the ring fusion (atoms 3, 5, 8 and 10 of this SMILES), which is where
# naphthalene reacts.

# %%
naphthalene = tavolen.calc(Chem.MolFromSmiles("c1ccc2ccccc2c1"))
for atom, f in zip(naphthalene.atoms, naphthalene.free_valences):
    print(f"atom {atom.structure_atom:2d}  q = {naphthalene.densities[atom.index - 1]:.3f}  "
          f"F = {f:.4f}")
show(naphthalene)

# %% [markdown]
# ## Pyridine with both parameter sets
# The nitrogen (type N·, one pi electron) draws density; how much depends on its h and k.

# %%
for params in ["streitwieser", "van-catledge"]:
    pyridine = tavolen.calc("c1ccncc1", params=params)
    nitrogen = next(a for a in pyridine.atoms if a.element == "N")
    print(f"{params:13s} h_N = {nitrogen.h:+.2f}  q_N = {pyridine.densities[nitrogen.index - 1]:.4f}"
          f"  E_pi = {pyridine.pi_energy.alpha}α + {pyridine.pi_energy.beta:.4f}β")

# %% [markdown]
# ## A matrix of one's own, and the classic report
# The cyclopropenyl cation: three atoms in a ring, two electrons.

# %%
ring = np.array([[0, 1, 1], [1, 0, 1], [1, 1, 0]], dtype=float)
cation = tavolen.calc(ring, electrons=2)
print([(round(level.x, 4), level.degeneracy) for level in cation.levels])
print(cation.report()[:400])

# %% [markdown]
# ## Many molecules at once
# `calc_many` uses every core and keeps the input order; a molecule it cannot calculate gives a
# result with the reason in `error`.

# %%
for r in tavolen.calc_many(["c1ccoc1", "C1=CC=CC1", "not a molecule", "O=C1C=CC(=O)C=C1"]):
    print(r.error or f"{r.title}: gap {r.homo_lumo_gap:.4f} β")
