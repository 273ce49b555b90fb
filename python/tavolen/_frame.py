"""Results as pandas DataFrames, their columns taken from the results catalogue."""

from __future__ import annotations

import json
from functools import lru_cache
from typing import FrozenSet, Iterable, List, Optional, Tuple

# Identify a molecule in every frame, whatever became of it.
_IDENTITY = ("name", "source", "record")


@lru_cache(maxsize=None)
def catalogue() -> Tuple[dict, ...]:
    """The results catalogue: a dict a result with its key, scope, unit, description, the paths
    that produce it ("dense", "sparse") and its numeric columns."""
    from . import _core  # here, so that the naming below serves the reference page's generator
    return tuple(json.loads(_core.catalogue_json()))


def column_name(row: dict, column: dict) -> str:
    """A numeric column's name in a frame: the tables' own where it has one, else the key and
    its part (``localization_energies_electrophilic``)."""
    if column.get("table"):
        return column["table"]
    return row["key"] if not column["key"] else f"{row['key']}_{column['key']}"


def frame_columns(row: dict) -> Optional[List[Tuple[str, dict]]]:
    """The frame columns of a catalogue row with the column each is made of: molecule-level
    values in the frame of molecules, per-atom numbers in the frame of atoms; None for a row
    neither frame shows (a matrix, the levels)."""
    if row["scope"] == "molecule":
        parts = row["columns"] or [{"key": "", "table": ""}]
    elif row["scope"] == "atom":
        parts = row["columns"]
    else:
        parts = [column for column in row["columns"] if column.get("table")]
    return [(column_name(row, column), column) for column in parts] or None


def _part(value, column: dict):
    if value is None or not column["key"]:
        return value
    return value.get(column["key"]) if isinstance(value, dict) else None


@lru_cache(maxsize=None)
def molecule_columns(paths: FrozenSet[str] = frozenset({"dense", "sparse"})
                     ) -> Tuple[Tuple[str, str, dict], ...]:
    """(column name, key, column) of every molecule-level value of a result of `paths`: each
    molecule-scope row, and the tables' columns of the other rows (the HOMO's and the LUMO's
    x)."""
    columns = []
    for row in catalogue():
        if row["scope"] != "atom" and paths.intersection(row["paths"]):
            columns += [(name, row["key"], column) for name, column in frame_columns(row) or []]
    return tuple(columns)


@lru_cache(maxsize=None)
def atom_columns() -> Tuple[Tuple[str, str, dict], ...]:
    """(column name, key, column) of every per-atom value of the catalogue's atom rows."""
    columns = []
    for row in catalogue():
        if row["scope"] == "atom":
            columns += [(name, row["key"], column) for name, column in frame_columns(row) or []]
    return tuple(columns)


def _document(result) -> dict:
    document = getattr(result, "document", None)  # a SparseResult carries its own
    return document if document is not None else json.loads(result.to_json())


def _path(result) -> str:
    return "sparse" if getattr(result, "document", None) is not None else "dense"


def _molecule_row(result, columns) -> dict:
    error = getattr(result, "error", None)
    if error:
        row = {"name": result.name, "source": result.source, "title": result.title}
    else:
        document = _document(result)
        row = {name: _part(document.get(key), column) for name, key, column in columns}
    row["error"] = error
    return row


def _atom_rows(result) -> List[dict]:
    if getattr(result, "error", None):
        return []
    document = _document(result)
    identity = {key: document.get(key) for key in _IDENTITY}
    rows = []
    for i, atom in enumerate(document.get("atoms") or []):
        row = dict(identity)
        row.update(atom)
        for name, key, column in atom_columns():
            values = _part(document.get(key), column)
            row[name] = None if values is None else values[i]
        rows.append(row)
    return rows


def frame(results: Iterable, per_atom: bool = False):
    """Results as a pandas DataFrame (pandas is needed for this function alone).

    Parameters
    ----------
    results : iterable of Result or SparseResult
        From :func:`calc` or :func:`calc_many`; a refused one keeps its row, its values
        missing and the reason under ``error``.
    per_atom : bool
        False: one row a molecule, a column for each molecule-level result of the results
        catalogue (the tables' names where they have one: ``homo_x``, ``pi_energy_beta``,
        ``tre``, ...) and ``error``. True: one row a pi atom of each molecule, with the
        molecule's ``name``, ``source`` and ``record``, the atom's ``index``, ``element``,
        ``type``, ``h`` and ``electrons``, and a column for each per-atom result
        (``densities``, ``free_valences``, ``localization_energies_electrophilic``, ...).

    Returns
    -------
    pandas.DataFrame
    """
    try:
        import pandas
    except ImportError as error:
        raise ImportError("tavolen.frame needs pandas (Debian: python3-pandas; "
                          "pip install pandas)") from error
    if per_atom:
        rows = [row for result in results for row in _atom_rows(result)]
        return pandas.DataFrame(rows)
    results = list(results)
    # The columns of the paths the results came by: no sparse window beside dense molecules.
    paths = frozenset(_path(result) for result in results if not getattr(result, "error", None))
    columns = molecule_columns(paths or frozenset({"dense"}))
    names = [name for name, _, _ in columns] + ["error"]
    return pandas.DataFrame([_molecule_row(result, columns) for result in results], columns=names)
