"""Type stubs of the tavolen module: simple Hückel calculations with NumPy arrays."""

import os
from typing import Any, Dict, Iterable, Iterator, List, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt
import pandas
from rdkit import Chem

__version__: str

_Params = Union[str, os.PathLike[str], None]
_Omega = Union[bool, float, None]
Source = Union[str, os.PathLike[str], Chem.Mol, npt.ArrayLike]

class Level(NamedTuple):
    x: float
    degeneracy: int
    occupation: float
    orbitals: Tuple[int, ...]

class Frontier(NamedTuple):
    orbital: int
    level: int
    x: float

class PiEnergy(NamedTuple):
    alpha: int
    beta: float

class Atom(NamedTuple):
    index: int
    element: Optional[str]
    type: Optional[str]
    h: float
    electrons: Optional[int]
    structure_atom: Optional[int]

class Bond(NamedTuple):
    a: int
    b: int
    k: float
    order: float
    """The pi bond order p_ab."""
    length: Optional[float]
    """Coulson's bond length in Å (C-C bonds of structures), else None."""
    pauling: Optional[float]
    """Pauling's bond order, the fraction of Kekulé structures with the bond double."""

RESULTS: Dict[str, dict]
"""Every result, by its key: scope, unit, description, paths ("dense", "sparse"), columns."""

class Result:
    """One molecule's simple Hückel calculation; see help(tavolen.Result)."""

    @property
    def error(self) -> Optional[str]: ...
    x: npt.NDArray[np.float64]
    occupations: npt.NDArray[np.float64]
    coefficients: npt.NDArray[np.float64]
    densities: npt.NDArray[np.float64]
    bond_orders: npt.NDArray[np.float64]
    free_valences: npt.NDArray[np.float64]
    self_polarizabilities: npt.NDArray[np.float64]
    atom_atom_polarizabilities: npt.NDArray[np.float64]
    matrix: npt.NDArray[np.float64]
    delocalization_energy: Optional[float]
    delocalization_reference: Optional[str]
    kekule_structures: Optional[int]
    clar: Optional[Dict[str, Any]]
    performance_index: float
    warnings: List[str]
    title: str
    source: str
    name: str
    params: Optional[str]
    pi_electrons: int
    localization_energies: Optional[Dict[str, List[Optional[float]]]]
    """Wheland's L_r in beta: "electrophilic", "radical", "nucleophilic"; None past 150 atoms."""
    superdelocalizabilities: Optional[Dict[str, npt.NDArray[np.float64]]]
    """Fukui's S_r in 1/beta: "electrophilic", "nucleophilic", "radical"; None with x = 0."""
    spin_densities: npt.NDArray[np.float64]
    """High-spin filling of each level; zeros for a closed shell."""
    frontier_densities: Dict[str, Optional[npt.NDArray[np.float64]]]
    """"homo", "lumo": squared coefficients summed over the whole frontier level."""
    aromaticity: Dict[str, Optional[float]]
    """"tre", "percent_tre" (Aihara) and "repe" (Hess-Schaad), each None where not defined."""
    matching_polynomial: Optional[List[float]]
    """Coefficients, highest power first; None past the budget."""
    characteristic_polynomial: Optional[List[float]]
    """Coefficients of det(x I - H), highest power first; None past the budget."""
    omega: Optional[Dict[str, Union[float, int, List[float]]]]
    """With omega=: "w", "iterations" and "h", the self-consistent h of each atom."""
    atom_count: int
    orbitals: List[dict]
    """Each orbital as the JSON document has it: x, occupation, coefficients."""
    charges: Optional[npt.NDArray[np.float64]]
    """The net pi charge of each atom; None for a matrix without atom types."""
    record: Optional[int]
    properties: Optional[Dict[str, str]]
    @property
    def somo(self) -> Optional[Frontier]: ...
    @property
    def levels(self) -> List[Level]: ...
    @property
    def homo(self) -> Optional[Frontier]: ...
    @property
    def lumo(self) -> Optional[Frontier]: ...
    @property
    def homo_lumo_gap(self) -> Optional[float]: ...
    @property
    def pi_energy(self) -> PiEnergy: ...
    @property
    def atoms(self) -> List[Atom]: ...
    @property
    def bonds(self) -> List[Bond]: ...
    def report(self) -> str:
        """The classic results report, lines ending in CR LF."""
    def to_json(self) -> str:
        """The JSON document of `tavolen calc --json`."""
    def svg(self, kind: str = "levels", orbital: Optional[int] = None) -> str:
        """A picture: "levels", "orbital", "orbitals", "diagram" or "charges"."""
    def _repr_svg_(self) -> Optional[str]: ...
    def _repr_html_(self) -> Optional[str]: ...

class SparseResult:
    """The frontier window (and density of states) of a large pi system's sparse matrix."""
    x: npt.NDArray[np.float64]
    orbitals: npt.NDArray[np.int64]
    occupations: npt.NDArray[np.float64]
    homo: Tuple[int, float]
    lumo: Tuple[int, float]
    homo_lumo_gap: float
    above: int
    below: int
    levels: List[dict]
    atom_count: int
    pi_electrons: int
    dos: Optional[dict]
    pi_energy_estimate: Optional[Tuple[float, float]]
    document: dict
    title: str
    source: str
    name: str
    record: Optional[int]
    properties: Optional[Dict[str, str]]
    params: Optional[str]
    method: str
    bond_count: int
    window: dict
    warnings: List[str]

def calc(source: Source, params: _Params = None, electrons: Optional[int] = None,
         max_atoms: Optional[int] = None, charge: Optional[int] = None,
         twist: Optional[Sequence[Tuple[int, int]]] = None, omega: _Omega = None,
         frontier: Optional[int] = None, dos: Optional[int] = None,
         dos_vectors: Optional[int] = None, dos_tolerance: Optional[float] = None,
         coefficients: bool = False) -> Union[Result, SparseResult]:
    """Calculates one molecule: a SMILES, a file, an RDKit Mol or a matrix (with electrons); a
    SciPy sparse matrix on the sparse path, into a SparseResult."""

def calc_many(sources: Iterable[Source], params: _Params = None,
              electrons: Optional[int] = None,
              processes: Optional[int] = None,
              max_atoms: Optional[int] = None, charge: Optional[int] = None,
              twist: Optional[Sequence[Tuple[int, int]]] = None,
              omega: _Omega = None) -> Iterator[Result]:
    """Calculates many molecules on threads, yielding results in input order."""

def frame(results: Iterable[Union[Result, SparseResult]], per_atom: bool = False) -> "pandas.DataFrame":
    """Results as a pandas DataFrame: one row a molecule (the results catalogue's molecule-level
    values and error), or with per_atom=True one row a pi atom."""
