"""Simple Hückel molecular-orbital calculations for scripts and notebooks.

``tavolen.calc`` calculates one molecule -- a SMILES string, an RDKit molecule, a structure or
classic input file, or a Hückel matrix -- and returns a :class:`Result` with the orbital
energies, coefficients and reactivity indices as NumPy arrays, the classic report, the JSON
document of ``tavolen calc --json`` and SVG pictures. ``tavolen.calc_many`` calculates many
molecules on every core.

Energies are E = alpha + x beta: the x of a bonding orbital is positive (beta < 0).
"""

from __future__ import annotations

import os
import threading
from typing import Iterable, Iterator, NamedTuple, Optional, Tuple

try:
    # RDKit's Python package points RDKit's loggers at standard error when it is first imported;
    # imported first, it leaves the core's own capture of RDKit's messages in place.
    from rdkit import rdBase  # noqa: F401
except ImportError:
    pass

from . import _core
from ._frame import frame

__version__: str = _core.__version__
"""The version of tavolen, the same as ``tavolen --version`` of the same build prints."""

__all__ = ["__version__", "RESULTS", "calc", "calc_many", "frame", "Result", "Level", "Frontier",
           "PiEnergy", "Atom", "Bond"]


class Level(NamedTuple):
    """One energy level: degenerate orbitals share it."""

    x: float
    """The orbitals' energy, E = alpha + x beta."""
    degeneracy: int
    """How many orbitals the level has."""
    occupation: float
    """Electrons in the whole level."""
    orbitals: Tuple[int, ...]
    """The level's orbitals, numbered from 1 in descending x."""


class Frontier(NamedTuple):
    """The HOMO or the LUMO."""

    orbital: int
    """Its number, from 1 in descending x."""
    level: int
    """The number of its level, from 1."""
    x: float
    """Its energy, E = alpha + x beta."""


class PiEnergy(NamedTuple):
    """The total pi energy, E_pi = alpha * alpha + beta * beta (in units of alpha and beta)."""

    alpha: int
    """The coefficient of alpha: the pi-electron count."""
    beta: float
    """The coefficient of beta."""


class Atom(NamedTuple):
    """One pi atom, in the order of the matrix rows."""

    index: int
    """Its matrix row, from 1."""
    element: Optional[str]
    """Its element; None for a classic input file or a matrix."""
    type: Optional[str]
    """Its type in the parameter set ("C", "N·", "O:", ...); None without a structure."""
    h: float
    """Its Coulomb parameter: alpha_X = alpha + h beta."""
    electrons: Optional[int]
    """The pi electrons it brings; None without a structure."""
    structure_atom: Optional[int]
    """Its number in the structure (from 1); None without a structure."""


class Bond(NamedTuple):
    """A pi bond between matrix rows a < b (from 1), beta_ab = k beta."""

    a: int
    b: int
    k: float
    order: float
    """Its pi bond order, the Coulson matrix element p_ab."""
    length: Optional[float]
    """Coulson's length in Å of a C-C bond of a structure; None for other bonds."""
    pauling: Optional[float]
    """Pauling's bond order: the fraction of the Kekulé structures with this bond double; None
    where resonance theory does not apply or there is no Kekulé structure."""


_IN_FLIGHT = 8
_DEFAULT_SET = "streitwieser"
_DEFAULT_MAX_ATOMS = _core.DEFAULT_MAX_ATOMS
_named_sets: dict = {}
_named_sets_lock = threading.Lock()


def _parameters(params) -> "_core.Parameters":
    """The loaded set of a params argument; shipped sets are read once."""
    if params is None:
        return _default_parameters()
    if isinstance(params, os.PathLike):
        return _core.Parameters(os.fspath(params))
    if not isinstance(params, str):
        raise TypeError("params is a set name or a parameter file, not "
                        + type(params).__name__)
    if "/" in params or "." in params:  # a file of one's own: read anew, it may have changed
        return _core.Parameters(params)
    with _named_sets_lock:
        loaded = _named_sets.get(params)
        if loaded is None:
            loaded = _named_sets[params] = _core.Parameters(params)
        return loaded


def _default_parameters() -> "_core.Parameters":
    """The default set, marked as not asked for: an .xyz file's heteroatoms need a named one."""
    with _named_sets_lock:
        loaded = _named_sets.get(None)
        if loaded is None:
            loaded = _named_sets[None] = _core.Parameters(_DEFAULT_SET, named=False)
        return loaded


def _max_atoms(max_atoms) -> int:
    if max_atoms is None:
        return _DEFAULT_MAX_ATOMS
    if isinstance(max_atoms, bool) or not hasattr(max_atoms, "__index__"):
        raise TypeError("max_atoms is a whole number, not " + type(max_atoms).__name__)
    return max_atoms.__index__()


def _whole(value, name: str) -> int:
    if isinstance(value, bool) or not hasattr(value, "__index__"):
        raise TypeError(f"{name} is a whole number, not " + type(value).__name__)
    return value.__index__()


def _changes(charge, twist, omega) -> "_core.Changes":
    """The charge=, twist= and omega= arguments as the core takes them."""
    if charge is not None:
        charge = _whole(charge, "charge")
    twists = []
    for pair in twist or ():
        if isinstance(pair, (str, bytes)) or len(pair) != 2:
            raise TypeError("twist is a list of (I, J) pairs of pi atoms")
        twists.append((_whole(pair[0], "a twisted atom"), _whole(pair[1], "a twisted atom")))
    if omega is False or omega is None:
        omega = None
    elif omega is True:
        omega = 1.4
    elif isinstance(omega, (int, float)):
        omega = float(omega)
    else:
        raise TypeError("omega is True or a number, not " + type(omega).__name__)
    return _core.Changes(charge, twists, omega)


def _electrons(electrons) -> Optional[int]:
    if electrons is None:
        return None
    if isinstance(electrons, bool) or not hasattr(electrons, "__index__"):
        raise TypeError("electrons is a whole number, not " + type(electrons).__name__)
    return electrons.__index__()


class Result:
    """One molecule's simple Hückel calculation.

    Orbitals are numbered from 1 in descending x (E = alpha + x beta, so the most bonding
    orbital comes first); the arrays index them from 0. Array attributes are read-only NumPy
    views of the calculation (``numpy.float64``); copy one to change it.

    A result of :func:`calc_many` whose source was refused has the reason in ``error``, keeps
    its ``source``, ``name`` and ``title`` (the name), and every other attribute raises
    ValueError; ``error`` is None on every good result.

    Attributes
    ----------
    x : numpy.ndarray, shape (n,)
        Orbital energies, E = alpha + x beta, descending.
    occupations : numpy.ndarray, shape (n,)
        Electrons in each orbital.
    coefficients : numpy.ndarray, shape (n, n)
        ``coefficients[i, k]`` is atom i's coefficient in orbital k + 1.
    densities : numpy.ndarray, shape (n,)
        Pi-electron density q of each atom.
    bond_orders : numpy.ndarray, shape (n, n)
        Pi bond orders p_ij (the diagonal holds the densities).
    free_valences : numpy.ndarray, shape (n,)
        Free valence of each atom.
    self_polarizabilities : numpy.ndarray, shape (n,)
        Self-polarizability pi_ii of each atom, in units of 1/beta.
    atom_atom_polarizabilities : numpy.ndarray, shape (n, n)
        Atom-atom polarizabilities pi_ij, in units of 1/beta.
    matrix : numpy.ndarray, shape (n, n)
        The Hückel matrix, in units of beta about alpha.
    levels : list of Level
        The energy levels, degenerate orbitals together.
    homo, lumo : Frontier or None
        The highest occupied and lowest unoccupied orbital.
    homo_lumo_gap : float or None
        x(HOMO) - x(LUMO), in units of beta.
    pi_energy : PiEnergy
        The total pi energy as alpha and beta coefficients.
    delocalization_energy : float or None
        E_pi less the localized reference (isolated double bonds, each lone pair and cationic,
        anionic or radical centre at its own alpha), in beta; None where no such reference is
        defined (a changed electron count, a bare matrix).
    delocalization_reference : str or None
        What delocalization_energy is measured against; None when it is None.
    kekule_structures : int or None
        The number of Kekulé structures, exact; None where resonance theory does not apply (a pi
        atom that does not give one electron) or past its work budget.
    clar : dict or None
        The Clar number and one Clar structure: ``number``, ``sextets`` (each ring's pi atoms)
        and ``double_bonds``; None without a Kekulé structure.
    atoms : list of Atom
        The pi atoms, in matrix order.
    bonds : list of Bond
        The pi bonds, with their bond orders and Coulson bond lengths.
    localization_energies : dict or None
        Wheland's localization energies (in beta) of each atom, under "electrophilic",
        "radical" and "nucleophilic" (N - 2, N - 1 and N electrons on the residue); an entry
        is None where the residue cannot hold the electrons. None past 150 pi atoms.
    superdelocalizabilities : dict or None
        Fukui's superdelocalizabilities (in 1/beta) under "electrophilic", "nucleophilic"
        and "radical", as arrays; None when a nonbonding orbital enters them.
    spin_densities : numpy.ndarray, shape (n,)
        Spin density of each atom, every level filled high-spin; zeros for a closed shell.
    somo : Frontier or None
        The first orbital of the highest partly filled level; None for a closed shell.
    frontier_densities : dict
        "homo" and "lumo": the squared coefficients summed over the whole frontier level, as
        arrays (None when there is no such orbital).
    aromaticity : dict
        "tre" (Aihara's topological resonance energy, in beta), "percent_tre" and "repe"
        (the Hess-Schaad resonance energy per pi electron); each None where not defined.
    matching_polynomial, characteristic_polynomial : list of float or None
        Coefficients, highest power first; None past the matching polynomial's budget.
    omega : dict or None
        With ``omega=``: "w", "iterations" and "h", the self-consistent h of each atom.
    warnings : list of str
        Every assumption the model made.
    title, source, name, params : str
        The molecule's title, where it came from ("--smiles", the file's name, "rdkit" or
        "matrix"), its name and the parameter set (None without a structure).
    error : str or None
        Why the source was refused (calc_many only), else None.
    """

    __slots__ = ("_outcome", "_document")

    def __init__(self, outcome: "_core.Outcome") -> None:
        self._outcome = outcome
        self._document = None

    def __getattr__(self, name):
        # The arrays and values the compiled core holds, under their own names; every other
        # result of the catalogue as the JSON document gives it (a per-atom list as an array).
        if name in _PASSED_THROUGH:
            return getattr(self._outcome, name)
        if name in _DENSE_KEYS:
            if self._outcome.error is not None:
                raise ValueError(self._outcome.error)
            if self._document is None:
                import json
                self._document = json.loads(self._outcome.to_json())
            return _as_attribute(self._document.get(name), _CATALOGUE[name])
        raise AttributeError(f"'Result' object has no attribute '{name}'")

    def __dir__(self):
        return sorted(set(object.__dir__(self)) | _PASSED_THROUGH | _DENSE_KEYS)

    @property
    def error(self) -> Optional[str]:
        return self._outcome.error

    @property
    def levels(self):
        return [Level(*level) for level in self._outcome.levels]

    @property
    def homo(self) -> Optional[Frontier]:
        homo = self._outcome.homo
        return None if homo is None else Frontier(*homo)

    @property
    def lumo(self) -> Optional[Frontier]:
        lumo = self._outcome.lumo
        return None if lumo is None else Frontier(*lumo)

    @property
    def homo_lumo_gap(self) -> Optional[float]:
        homo, lumo = self._outcome.homo, self._outcome.lumo
        return None if homo is None or lumo is None else homo[2] - lumo[2]

    @property
    def pi_energy(self) -> PiEnergy:
        return PiEnergy(self._outcome.pi_electrons, self._outcome.pi_energy_beta)

    @property
    def atoms(self):
        return [Atom(*atom) for atom in self._outcome.atoms]

    @property
    def bonds(self):
        return [Bond(*bond) for bond in self._outcome.bonds]

    @property
    def somo(self) -> Optional[Frontier]:
        somo = self._outcome.somo
        return None if somo is None else Frontier(*somo)

    def report(self) -> str:
        """The classic results report, as ``tavolen --batch`` writes it.

        Returns
        -------
        str
            The report's text, lines ending in CR LF; ``.encode("cp1252")`` gives the bytes
            of the report file.
        """
        return self._outcome.report()

    def to_json(self) -> str:
        """The JSON document of ``tavolen calc --json`` (one line, no line end).

        Returns
        -------
        str
            The document; its keys are described by docs/calc.schema.json.
        """
        return self._outcome.to_json()

    def svg(self, kind: str = "levels", orbital: Optional[int] = None) -> str:
        """A picture of the results as an SVG document.

        Parameters
        ----------
        kind : str
            "levels" the energy-level diagram, "orbital" one orbital drawn on the molecule,
            "orbitals" every orbital on one sheet, "diagram" the molecular diagram (densities,
            bond orders, free valences), "charges" the same with pi charges.
        orbital : int, optional
            The orbital of ``kind="orbital"``, from 1; the HOMO when not given.

        Returns
        -------
        str
            The SVG document. A structure is drawn with its file's 2D coordinates or laid out
            by RDKit; a classic input file or a matrix as its bonding graph, as ``tavolen
            calc`` draws them.
        """
        return self._outcome.svg(kind, orbital)

    def _repr_svg_(self) -> Optional[str]:
        return None if self.error else self.svg("levels")

    def _repr_html_(self) -> Optional[str]:
        return None if self.error else self.svg("levels")

    def __repr__(self) -> str:
        outcome = self._outcome
        if outcome.error:
            return f"<tavolen.Result {outcome.source!s} error: {outcome.error}>"
        homo, lumo = outcome.homo, outcome.lumo
        gap = "" if homo is None or lumo is None else f", gap {homo[2] - lumo[2]:.4f}β"
        return (f"<tavolen.Result '{outcome.title}': {outcome.order} pi atoms, "
                f"{outcome.pi_electrons} pi electrons, "
                f"E = {outcome.pi_electrons}α + {outcome.pi_energy_beta:.4f}β{gap}>")


_PASSED_THROUGH = frozenset({
    "x", "occupations", "coefficients", "densities", "bond_orders", "free_valences",
    "self_polarizabilities", "atom_atom_polarizabilities", "matrix", "delocalization_energy",
    "warnings", "title", "source", "name", "params", "pi_electrons", "performance_index",
    "localization_energies", "superdelocalizabilities", "spin_densities", "frontier_densities",
    "aromaticity", "matching_polynomial", "characteristic_polynomial", "omega",
    "delocalization_reference", "kekule_structures", "clar",
})


def _results_catalogue() -> dict:
    import json
    return {row["key"]: row for row in json.loads(_core.results_catalogue())}


# Every result the program computes, declared once in its results catalogue: key, scope, unit,
# description and the paths ("dense", "sparse") that give it.
RESULTS = _results_catalogue()
_CATALOGUE = RESULTS
_DENSE_KEYS = frozenset(key for key, row in RESULTS.items() if "dense" in row["paths"])
_SPARSE_KEYS = frozenset(key for key, row in RESULTS.items() if "sparse" in row["paths"])


def _as_attribute(value, row: dict):
    # A per-atom index of one number an atom is an array, as the core's own arrays are.
    if value is not None and row["scope"] == "atom" and len(row["columns"]) == 1 \
            and not row["columns"][0]["key"]:
        import numpy as np
        return np.array([np.nan if v is None else v for v in value], dtype=np.float64)
    return value


class SparseResult:
    """The results of the sparse path: the levels of a window around the Fermi level of a large
    pi system, numbered as in the whole spectrum, and with ``dos`` its density of states.

    Attributes
    ----------
    x : numpy.ndarray
        The window's orbital energies (coefficients of beta), descending.
    orbitals : numpy.ndarray
        Their orbital numbers, counted from the top of the whole spectrum.
    occupations : numpy.ndarray
        Their electrons, by the classic rule.
    homo, lumo : tuple of (int, float)
        The frontier orbitals' numbers and x.
    homo_lumo_gap : float
    above, below : int
        How many orbitals lie above the window (all doubly occupied) and below it (all empty).
    levels : list of dict
        The window's levels: x, degeneracy, occupation (electrons), orbitals.
    dos : dict or None
        x, density (states per unit of x, integrating to the atom count) and count (states
        below each x), from ``dos`` Chebyshev moments.
    pi_energy_estimate : tuple of (float, float) or None
        The total pi energy's coefficient of beta from the moments, and its error bound.
    document : dict
        The JSON document ``tavolen calc --json`` writes for the same matrix.
    """

    def __init__(self, document: dict) -> None:
        import numpy as np
        self.document = document
        orbitals = document["orbitals"]
        self.x = np.array([o["x"] for o in orbitals])
        self.orbitals = np.array([o["orbital"] for o in orbitals])
        self.occupations = np.array([o["occupation"] for o in orbitals])
        self.homo = (document["homo"]["orbital"], document["homo"]["x"])
        self.lumo = (document["lumo"]["orbital"], document["lumo"]["x"])
        self.homo_lumo_gap = document["homo_lumo_gap"]
        self.above = document["window"]["above"]
        self.below = document["window"]["below"]
        self.levels = document["levels"]
        self.atom_count = document["atom_count"]
        self.pi_electrons = document["pi_electrons"]
        self.dos = document["dos"]
        estimate = document["pi_energy_estimate"]
        self.pi_energy_estimate = None if estimate is None else (estimate["value"],
                                                                 estimate["error"])
        # Every other result of the sparse path under its catalogue key.
        for key in _SPARSE_KEYS:
            if not hasattr(self, key):
                setattr(self, key, _as_attribute(document.get(key), RESULTS[key]))

    def __repr__(self) -> str:
        return (f"<tavolen.SparseResult {self.atom_count} pi atoms, orbitals "
                f"{self.orbitals[0]}-{self.orbitals[-1]}, HOMO {self.homo[0]}>")


def _is_sparse_matrix(source) -> bool:
    return hasattr(source, "tocoo") and hasattr(source, "nnz")


def _sparse_calc(matrix, electrons, frontier, dos, dos_vectors, dos_tolerance, coefficients,
                 changes) -> SparseResult:
    import io
    import json
    import scipy.io
    text = io.BytesIO()
    # mmwrite finds the symmetry itself: a matrix that is not symmetric is written as general
    # and refused by the reader with the place of an unequal pair.
    scipy.io.mmwrite(text, matrix.tocoo())
    document = _core.sparse_calc(text.getvalue().decode("ascii"), _electrons(electrons),
                                 10 if frontier is None else int(frontier),
                                 None if dos is None else int(dos),
                                 None if dos_vectors is None else int(dos_vectors),
                                 None if dos_tolerance is None else float(dos_tolerance),
                                 bool(coefficients), changes)
    return SparseResult(json.loads(document))


def calc(source, params=None, electrons=None, max_atoms=None, charge=None, twist=None,
         omega=None, frontier=None, dos=None, dos_vectors=None, dos_tolerance=None,
         coefficients=False):
    """Calculates one molecule by the simple Hückel method.

    The calculation runs without the GIL, so that calls on several threads run side by side.

    Parameters
    ----------
    source : str, os.PathLike, rdkit.Chem.Mol or array_like
        What to calculate:

        - a ``str`` naming an existing file, or a ``pathlib.Path``: the file, read by its
          extension as ``tavolen calc`` reads it -- .mol (molfile V2000 or V3000), .sdf/.sd
          (an SD file of one record), .smi/.smiles (one line), anything else a classic input
          file;
        - any other ``str``: a SMILES;
        - an RDKit ``Mol``: the molecule as it is, taken without writing it out as text;
        - a square NumPy matrix (or nested lists): the Hückel matrix in units of beta about
          alpha, diagonal h_i, off-diagonal k_ij; ``electrons`` is then required.
        - a SciPy sparse matrix: the Hückel matrix of a large pi system, calculated on the
          sparse path (the frontier window, and with ``dos`` the density of states) into a
          :class:`SparseResult`; ``electrons`` defaults to the number of rows.
    params : str or os.PathLike, optional
        The parameter set of the heteroatoms: "streitwieser" (the default), "van-catledge",
        or the name of a parameter file of one's own. Ignored for a classic input file or a
        matrix, which carry their own parameters.
    electrons : int, optional
        The pi-electron count, instead of the molecule's own (required for a matrix).
    max_atoms : int, optional
        The largest pi system calculated (10000 by default); a larger one, or a matrix of more
        rows, is refused before it is copied or its Kekulé structure looked for.
    charge : int, optional
        The molecule's pi electrons less ``charge`` (+1 the radical cation); not together
        with ``electrons``.
    twist : list of (int, int), optional
        Bonds, by their pi atoms from 1, whose resonance integral changes sign: a Möbius ring
        or a twisted bond. A pair that is not bonded raises ValueError.
    omega : bool or float, optional
        The omega technique of Wheland and Mann, h_r = h_r0 + w (Z_r - q_r) to
        self-consistency: True for w = 1.4, or w itself. A structure only: a matrix or a
        classic input file raises ValueError, as does a run that does not converge.
    frontier : int, optional
        For a sparse matrix: at least this many orbitals around the Fermi level (10).
    dos : int, optional
        For a sparse matrix: the density of states from this many Chebyshev moments.
    dos_vectors : int, optional
        For a sparse matrix: the density of states from this many random vectors (at least 2;
        implies ``dos``, 1024 moments unless it is given).
    dos_tolerance : float, optional
        For a sparse matrix: random vectors are added until the pi energy's bound is within
        this many beta (implies ``dos``); the document's warnings say when it cannot be.
    coefficients : bool, optional
        For a sparse matrix: the window's orbitals' coefficients in the document.

    Returns
    -------
    Result
        The orbitals, levels, energies and indices.

    Raises
    ------
    ValueError
        The source cannot be calculated: a SMILES or structure that cannot be read or
        modelled, a matrix that is not square or symmetric, a parameter set that does not
        exist; the message is the one ``tavolen calc`` gives.
    OSError
        A file (the source or the parameter file) cannot be read.
    TypeError
        The source is none of the above.

    Examples
    --------
    >>> r = tavolen.calc("C=CC=C")
    >>> r.x
    array([ 1.61803399,  0.61803399, -0.61803399, -1.61803399])
    """
    if _is_sparse_matrix(source):
        return _sparse_calc(source, electrons, frontier, dos, dos_vectors, dos_tolerance,
                            coefficients, _changes(charge, twist, omega))
    return Result(_core.calc(source, _parameters(params), _electrons(electrons),
                             _max_atoms(max_atoms), _changes(charge, twist, omega)))


def calc_many(sources: Iterable, params=None, electrons=None,
              processes: Optional[int] = None, max_atoms=None, charge=None, twist=None,
              omega=None) -> Iterator[Result]:
    """Calculates many molecules in parallel, yielding their results in input order.

    The sources are calculated on threads of the compiled core, outside the GIL, a few
    thousand ahead of what has been taken from the generator; a source that fails gives, in
    its place, a result whose ``error`` holds the message instead of stopping the run.

    Parameters
    ----------
    sources : iterable
        Sources as :func:`calc` takes them (SMILES, files, RDKit molecules, matrices), read
        from the iterable as the calculation goes on, so it may be a generator of any length.
    params : str or os.PathLike, optional
        The parameter set for every source, as in :func:`calc`.
    electrons : int, optional
        The pi-electron count for every source, as in :func:`calc`.
    processes : int, optional
        How many threads calculate; every core by default, at most four a core (and 1024).
    max_atoms : int, optional
        The largest pi system calculated, as in :func:`calc`.
    charge : int, optional
        For every source, as in :func:`calc`.
    twist : list of (int, int), optional
        For every source, as in :func:`calc`.
    omega : bool or float, optional
        For every source, as in :func:`calc`.

    Yields
    ------
    Result
        One result per source, in the sources' order.

    Raises
    ------
    ValueError, OSError
        Only for ``params`` or ``processes``; a bad source is reported in its result.
    """
    if processes is None:
        processes = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") \
            else os.cpu_count() or 1
    processes = _electrons(processes)
    batch = _core.Batch(_parameters(params), _electrons(electrons), processes,
                        _max_atoms(max_atoms), _changes(charge, twist, omega))
    return _results(batch, iter(sources), max(64, 32 * processes))


def _results(batch, sources: Iterator, size: int) -> Iterator[Result]:
    # A few chunks in flight: the threads calculate the next ones while the caller takes this
    # one. The sources stay referenced until their chunk is taken (an RDKit molecule is read in
    # place), and the threads are stopped before they are let go, however the generator ends.
    pending = []
    done = False
    try:
        while True:
            while not done and len(pending) < _IN_FLIGHT:
                chunk = []
                for source in sources:
                    chunk.append(source)
                    if len(chunk) == size:
                        break
                if len(chunk) < size:
                    done = True
                if chunk:
                    pending.append((batch.submit(chunk), chunk))
            if not pending:
                return
            chunk, _ = pending.pop(0)
            for outcome in _core.take(chunk):
                yield Result(outcome)
    finally:
        batch.close()
