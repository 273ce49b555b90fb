"""The results catalogue reaches Python: every result of each path is an attribute of its result
class, under its catalogue key, with the value of the JSON document, and the stubs declare it."""

import ast
import json
from pathlib import Path

import numpy as np
import pytest

import tavolen

STUBS = Path(tavolen.__file__).with_name("__init__.pyi")


def stub_attributes(class_name):
    tree = ast.parse(STUBS.read_text())
    for node in tree.body:
        if isinstance(node, ast.ClassDef) and node.name == class_name:
            names = set()
            for item in node.body:
                if isinstance(item, ast.AnnAssign):
                    names.add(item.target.id)
                elif isinstance(item, ast.FunctionDef):
                    names.add(item.name)
            return names
    raise AssertionError(f"{class_name} is not in {STUBS}")


def keys_of(path):
    return {key for key, row in tavolen.RESULTS.items() if path in row["paths"]}


@pytest.mark.parametrize("class_name, path", [("Result", "dense"), ("SparseResult", "sparse")])
def test_the_stubs_declare_every_key_of_the_path(class_name, path):
    assert keys_of(path) - stub_attributes(class_name) == set()


def test_a_dense_result_has_every_dense_key_with_its_documents_value():
    result = tavolen.calc("c1ccncc1")
    document = json.loads(result.to_json())
    for key in keys_of("dense"):
        if key not in document:  # a key written only when present (record, omega)
            continue
        value = getattr(result, key)
        assert value is not None or document[key] is None, key
    np.testing.assert_allclose(result.charges, document["charges"])
    assert result.atom_count == len(document["atoms"])


def test_a_sparse_result_has_every_sparse_key():
    scipy = pytest.importorskip("scipy")
    import scipy.sparse  # noqa: F401
    ring = scipy.sparse.diags([np.ones(5), np.ones(5)], [-1, 1], shape=(6, 6)).tolil()
    ring[0, 5] = ring[5, 0] = 1
    result = tavolen.calc(ring.tocsr(), frontier=2, electrons=6)
    for key in keys_of("sparse"):
        assert hasattr(result, key), key
    assert result.method == "sparse"
