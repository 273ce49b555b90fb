"""The lab's JSON API against a started server: the same documents as `tavolen calc --json`,
the parameter overrides, and every status a request can get."""

import json
import math
import os
import pathlib
import signal
import subprocess
import threading
import zlib

import pytest

from lab import Lab, tavolen_binary, wait_until

SOURCE = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = SOURCE / "tests" / "fixtures"
# Slow enough (half a second with every picture) that requests overlap on a one-thread server.
LONG_POLYENE = "C=C" * 100
JSON_HEADERS = {"Content-Type": "application/json"}


def eigenvalues(document):
    return sorted(orbital["x"] for orbital in document["orbitals"])


@pytest.mark.parametrize("args,payload", [
    (["--smiles", "c1ccccc1"], {"smiles": "c1ccccc1"}),
    (["--smiles", "c1ccncc1", "--params", "van-catledge"],
     {"smiles": "c1ccncc1", "params": "van-catledge"}),
    (["--smiles", "C=CC=C", "--electrons", "2"], {"smiles": "C=CC=C", "electrons": 2}),
    (["--smiles", "O=C1C=CC(=O)C=C1"], {"smiles": "O=C1C=CC(=O)C=C1"}),
    (["--smiles", "C=C[CH2]", "--charge", "1"], {"smiles": "C=C[CH2]", "charge": 1}),
    (["--smiles", "c1ccncc1", "--omega"], {"smiles": "c1ccncc1", "omega": True}),
    (["--smiles", "c1ccncc1", "--omega", "1"], {"smiles": "c1ccncc1", "omega": 1.0}),
    (["--smiles", "c1ccncc1", "--omega", "0"], {"smiles": "c1ccncc1", "omega": 0}),
    (["--smiles", "c1ccccc1", "--twist", "1-6"], {"smiles": "c1ccccc1", "twist": ["1-6"]}),
    (["--smiles", "C1=CC=CC=CC=C1", "--twist", "1-2", "--twist", "5-6"],
     {"smiles": "C1=CC=CC=CC=C1", "twist": [[2, 1], "5-6"]}),
])
def test_answers_the_document_of_calc_json(lab, calc_json, args, payload):
    status, document = lab.calc(payload)
    code, out, err = calc_json(*args)
    assert code == 0, err
    assert status == 200
    assert document == json.loads(out)


def test_answers_and_refusals_match_the_schema_of_calc_json(lab):
    jsonschema = pytest.importorskip("jsonschema")
    schema = json.loads((SOURCE / "docs" / "calc.schema.json").read_text())
    for payload in ({"smiles": "c1ccncc1", "pictures": True, "report": True, "csv": True},
                    {"smiles": "C=C" * 105, "pictures": True}, {"smiles": "c1ccccc1x"}):
        status, document = lab.calc(payload)
        assert status in (200, 422)
        jsonschema.validate(document, schema)


def test_molfile_gives_the_results_of_the_same_file(lab, calc_json):
    block = (FIXTURES / "c60.mol").read_text()
    status, document = lab.calc({"molfile": block})
    code, out, err = calc_json(str(FIXTURES / "c60.mol"))
    assert code == 0, err
    assert status == 200
    expected = json.loads(out)
    for key in ("source", "name", "title"):
        document.pop(key)
        expected.pop(key)
    assert document == expected


def test_pictures_are_svg_of_every_orbital(lab):
    status, document = lab.calc({"smiles": "c1ccc2ccccc2c1", "pictures": True, "report": True})
    assert status == 200
    pictures = document["pictures"]
    assert pictures["levels"].lstrip().startswith("<?xml") and "<svg" in pictures["levels"]
    assert "<svg" in pictures["diagram"]
    assert len(pictures["orbitals"]) == len(document["orbitals"]) == 10
    assert all("<svg" in svg for svg in pictures["orbitals"])
    assert "NAtoms" in document["report"]


def test_csv_is_the_table_of_calc_csv(lab, tmp_path):
    status, document = lab.calc({"smiles": "c1ccncc1", "params": "van-catledge", "csv": True})
    assert status == 200
    table = tmp_path / "table.csv"
    subprocess.run([tavolen_binary(), "calc", "--smiles", "c1ccncc1", "--params", "van-catledge",
                    "--csv", str(table)], check=True, capture_output=True)
    assert document["csv"] == table.read_bytes().decode()


def test_a_large_molecule_has_its_frontier_orbitals_drawn_in_their_places(lab):
    status, document = lab.calc({"smiles": "C=C" * 105, "pictures": True})
    assert status == 200
    orbitals = document["pictures"]["orbitals"]
    assert len(orbitals) == 210
    drawn = [k for k, svg in enumerate(orbitals, 1) if svg is not None]
    assert drawn == [document["homo"]["orbital"], document["lumo"]["orbital"]]
    assert document["pictures"]["warning"]


def test_user_text_is_escaped_in_the_pictures(lab):
    status, document = lab.calc({"molfile": "<script>x</script>\n" +
                                 (FIXTURES / "c60.mol").read_text().split("\n", 1)[1],
                                 "pictures": True})
    assert status == 200
    # The flattened fullerene's bonds cross, so it has no molecular diagram: its title is in
    # the level diagram and the orbitals.
    assert "<script>" not in document["pictures"]["levels"]
    assert all("<script>" not in svg for svg in document["pictures"]["orbitals"] if svg)


def test_overrides_that_restore_carbon_turn_pyridine_into_benzene(lab):
    # Pyridine's N (pi atom 4) with carbon's h and its two bonds with carbon's k is benzene.
    _, benzene = lab.calc({"smiles": "c1ccccc1"})
    status, pyridine = lab.calc({"smiles": "c1ccncc1", "h": {"4": 0}, "k": {"3-4": 1, "5-4": 1}})
    assert status == 200
    assert eigenvalues(pyridine) == pytest.approx(eigenvalues(benzene), abs=1e-12)
    assert pyridine["atoms"][3]["h"] == 0
    assert {tuple(b["atoms"]): b["k"] for b in pyridine["bonds"]}[(3, 4)] == 1


def test_a_larger_h_moves_the_levels_down(lab):
    # A more electronegative atom lowers every level it takes part in (x grows).
    _, plain = lab.calc({"smiles": "c1ccncc1"})
    _, moved = lab.calc({"smiles": "c1ccncc1", "h": {"4": 1.5}})
    assert plain["atoms"][3]["h"] == 0.5 and moved["atoms"][3]["h"] == 1.5
    assert all(b >= a - 1e-12 for a, b in zip(eigenvalues(plain), eigenvalues(moved)))
    assert sum(eigenvalues(moved)) == pytest.approx(sum(eigenvalues(plain)) + 1.0)


@pytest.mark.parametrize("body,place", [
    ("{", "well-formed"),
    ("[1, 2]", "JSON object"),
    ('"c1ccccc1"', "JSON object"),
    ("{}", "no molecule"),
    ('{"smiles": 6}', '"smiles" must be a string'),
    ('{"smiles": "C=C", "molfile": "x"}', "not both"),
    ('{"smiles": "C=C", "colour": 1}', 'unknown key "colour"'),
    ('{"smiles": "C=C", "electrons": -1}', '"electrons"'),
    ('{"smiles": "C=C", "electrons": 2.5}', '"electrons"'),
    ('{"smiles": "C=C", "params": 1}', '"params"'),
    ('{"smiles": "C=C", "h": [1]}', '"h" must be an object'),
    ('{"smiles": "C=C", "h": {"one": 1}}', "'one'"),
    ('{"smiles": "C=C", "h": {"1": "big"}}', "h of atom 1"),
    ('{"smiles": "C=C", "k": {"1-1": 1}}', "'1-1'"),
    ('{"smiles": "C=C", "k": {"1-2": null}}', "k of bond 1-2"),
    ('{"smiles": "C=C", "pictures": "yes"}', '"pictures"'),
    ('{"smiles": "C=C", "csv": 1}', '"csv"'),
    ('{"smiles": "C=C", "omega": -1}', '"omega"'),
    ('{"smiles": "C=C", "twist": "1-2"}', '"twist"'),
    ('{"smiles": "C=C", "charge": 1, "electrons": 1}', "exclude each other"),
    ('{"smiles": ' + "[" * 100 + "]" * 100 + "}", "nests deeper"),
])
def test_malformed_requests_get_400_naming_the_fault(lab, body, place):
    status, answer = lab.calc(body)
    assert status == 400
    assert place in answer["error"]


def test_a_refused_molecule_gets_422_with_the_command_line_message(lab, calc_json):
    for smiles in ("c1ccccc1x", "CC", "C=C" * 151 + "x"):
        status, answer = lab.calc({"smiles": smiles})
        code, _, err = calc_json("--smiles", smiles, "--max-atoms", "300")
        assert status == 422 and code == 2
        # The message line names a long SMILES by its start.
        named = smiles if len(smiles) <= 60 else smiles[:57] + "..."
        assert err.strip() == f"tavolen: --smiles ({named}): {answer['error']}"
        assert answer["source"] == "--smiles" and answer["name"] == smiles


@pytest.mark.parametrize("payload,place", [
    ({"smiles": "C=C", "params": "../../etc/passwd"}, "unknown parameter set"),
    ({"smiles": "C=C", "params": "streitwieser.tsv"}, "unknown parameter set"),
    ({"smiles": "C=C", "h": {"3": 0.5}}, "atom 3"),
    ({"smiles": "C=CC=C", "k": {"1-3": 0.5}}, "1-3"),
    ({"smiles": "C=C", "h": {"1": 11}}, "outside"),
])
def test_refused_options_get_422(lab, payload, place):
    status, answer = lab.calc(payload)
    assert status == 422
    assert place in answer["error"]


@pytest.mark.parametrize("args,payload", [
    (["--twist", "1-3"], {"twist": ["1-3"]}),
    (["--charge", "7"], {"charge": 7}),
])
def test_changes_a_molecule_cannot_take_get_422_with_the_command_line_message(lab, calc_json,
                                                                              args, payload):
    status, answer = lab.calc({"smiles": "c1ccccc1", **payload})
    code, _, err = calc_json("--smiles", "c1ccccc1", *args)
    assert status == 422 and code != 0
    assert answer["error"] in err


def test_a_body_over_one_mebibyte_gets_413(lab):
    padding = " " * (1 << 20)
    status, _, body = lab.request("POST", "/api/calc", '{"smiles": "C=C"}' + padding, JSON_HEADERS)
    assert status == 413
    assert "1 MiB" in json.loads(body)["error"]
    # Just under the limit is read and answered.
    status, _, _ = lab.request("POST", "/api/calc", '{"smiles": "C=C"}' + padding[:-100],
                               JSON_HEADERS)
    assert status == 200


def test_health_and_the_headers_of_every_answer(lab):
    status, headers, body = lab.request("GET", "/api/health")
    assert status == 200
    health = json.loads(body)
    assert health["status"] == "ok" and health["version"]
    assert "streitwieser" in health["params"]
    for path in ("/api/health", "/", "/lab.js", "/nothing-here"):
        _, headers, _ = lab.request("GET", path)
        assert headers["Content-Security-Policy"].startswith("default-src 'self'")
        assert headers["X-Content-Type-Options"] == "nosniff"


def test_other_addresses_and_methods(lab):
    status, _, body = lab.request("GET", "/nothing-here")
    assert status == 404 and "nothing at" in json.loads(body)["error"]
    status, _, _ = lab.request("GET", "/api/calc")
    assert status == 405
    status, _, _ = lab.request("POST", "/api/calc", '{"smiles": "C=C"}', {"Content-Type": "text/plain"})
    assert status == 415
    # The page's folder is all that is served: no way out of it.
    for path in ("/../CMakeLists.txt", "/%2e%2e/CMakeLists.txt", "/..%2fCMakeLists.txt"):
        status, _, _ = lab.request("GET", path)
        assert status in (400, 404)
    status, headers, body = lab.request("GET", "/")
    assert status == 200 and headers["Content-Type"].startswith("text/html")


@pytest.mark.parametrize("content_type,status", [
    ("application/json", 200),
    ("application/json; charset=utf-8", 200),
    ("text/plain", 415),
])
def test_the_content_type_names_json_with_or_without_a_charset(lab, content_type, status):
    answered, _, _ = lab.request("POST", "/api/calc", '{"smiles": "C=C"}',
                                 {"Content-Type": content_type})
    assert answered == status


def test_requests_addressed_to_another_host_get_403(lab):
    for host in ("127.0.0.1", f"127.0.0.1:{lab.port}", "localhost:1", "[::1]:8321"):
        status, _, _ = lab.request("GET", "/api/health", headers={"Host": host})
        assert status == 200, host
    for host in ("evil.example", "evil.example:8321", "127.0.0.1.evil.example", "0.0.0.0"):
        status, _, body = lab.request("GET", "/api/health", headers={"Host": host})
        assert status == 403, host
        assert "this machine" in json.loads(body)["error"]


def post_in_thread(server, payload, results):
    def run():
        try:
            results.append(server.calc(payload)[0])
        except OSError as error:
            results.append(error)

    thread = threading.Thread(target=run)
    thread.start()
    return thread


def test_a_full_queue_gets_503_and_the_others_their_answers():
    with Lab("-j", "1", "--queue", "0") as server:
        results = []
        threads = [post_in_thread(server, {"smiles": LONG_POLYENE, "pictures": True}, results)
                   for _ in range(6)]
        for thread in threads:
            thread.join()
        assert sorted(set(results)) == [200, 503], results
        assert server.alive()
        assert server.stop() == 0


def test_sigterm_finishes_the_requests_in_flight():
    server = Lab("-j", "1")
    results = []
    thread = post_in_thread(server, {"smiles": LONG_POLYENE, "pictures": True}, results)
    assert wait_until(lambda: json.loads(server.request("GET", "/api/health")[2])["calculations"])
    server.process.send_signal(signal.SIGTERM)
    thread.join()
    assert server.stop() == 0
    assert results == [200]


def test_a_non_loopback_address_is_named_on_start():
    # Only started and stopped: nothing is sent to it.
    server = Lab("--host", "0.0.0.0")
    warning = server.process.stdout.readline()
    assert server.stop() == 0
    assert "0.0.0.0" in server.start_lines[0]
    assert "0.0.0.0" in warning and "other machines" in warning


def test_usage_errors_exit_64():
    for args in (["--port", "70000"], ["--max-atoms", "0"], ["--colour"], ["-j", "x"], ["--host"]):
        done = subprocess.run([tavolen_binary(), "serve", *args], capture_output=True, text=True)
        assert done.returncode == 64, args
        assert "tavolen serve --help" in done.stderr


def test_open_hands_the_address_to_the_desktop(tmp_path):
    # A stand-in xdg-open that writes down what it was given.
    opened = tmp_path / "opened"
    opener = tmp_path / "xdg-open"
    opener.write_text(f'#!/bin/sh\nprintf %s "$1" > "{opened}"\n')
    opener.chmod(0o755)
    env = dict(os.environ, PATH=f"{tmp_path}:{os.environ.get('PATH', '')}")
    server = Lab("--open", env=env)
    try:
        assert wait_until(lambda: opened.exists() and opened.read_text())
        assert opened.read_text() == server.url + "/"
    finally:
        assert server.stop() == 0


# Chromium's Accept-Encoding, and the answers' codings the server chooses for it and for others.
@pytest.mark.parametrize("accept,coding", [
    ("gzip, deflate, br, zstd", "br"),
    ("gzip, deflate", "gzip"),
    ("br;q=0, gzip", "gzip"),
    ("identity", None),
    (None, None),
])
def test_answers_are_coded_as_the_client_takes_them(lab, accept, coding):
    payload = json.dumps({"smiles": "c1ccc2ccccc2c1", "pictures": True})
    headers = dict(JSON_HEADERS, **({"Accept-Encoding": accept} if accept else {}))
    status, plain_headers, plain = lab.request("POST", "/api/calc", payload, JSON_HEADERS)
    assert status == 200 and "Content-Encoding" not in plain_headers
    status, answer_headers, body = lab.request("POST", "/api/calc", payload, headers)
    assert status == 200
    assert answer_headers.get("Content-Encoding") == coding
    assert int(answer_headers["Content-Length"]) == len(body)
    if coding == "gzip":
        body = zlib.decompress(body, 16 + zlib.MAX_WBITS)
    elif coding == "br":
        assert len(body) < len(plain) / 4
        brotli = pytest.importorskip("brotli")
        body = brotli.decompress(body)
    assert json.loads(body) == json.loads(plain)
    # The page's own files too; a small answer goes as it is.
    _, file_headers, script = lab.request("GET", "/lab.js", headers=headers)
    assert file_headers.get("Content-Encoding") == coding
    _, small_headers, _ = lab.request("GET", "/api/health", headers=headers)
    assert "Content-Encoding" not in small_headers


def bond_lengths(geometry):
    places = [atom["xyz"] for atom in geometry["atoms"]]
    return [math.dist(places[a - 1], places[b - 1]) for a, b in geometry["bonds"]]


@pytest.mark.parametrize("payload,atoms,bonds,source", [
    ({"smiles": "c1ccccc1"}, 6, 6, "embedded"),
    ({"molfile": (FIXTURES / "c60.mol").read_text()}, 60, 90, "embedded"),  # a flat drawing
    ({"smiles": "C=CC(=O)O"}, 5, 4, "embedded"),  # the sp3 oxygen's atom is there too
])
def test_geometry_places_every_atom_in_three_dimensions(lab, payload, atoms, bonds, source):
    status, document = lab.calc(dict(payload, geometry=True))
    assert status == 200
    geometry = document["geometry"]
    assert geometry["source"] == source
    assert len(geometry["atoms"]) == atoms and len(geometry["bonds"]) == bonds
    assert all(1.15 < length < 1.6 for length in bond_lengths(geometry))
    # The pi atoms are found among them by their structure atom.
    for atom in document["atoms"]:
        assert geometry["atoms"][atom["structure_atom"] - 1]["element"] == atom["element"]
    if atoms == 60:  # a closed cage, not a flat sheet
        zs = [atom["xyz"][2] for atom in geometry["atoms"]]
        assert max(zs) - min(zs) > 5


def test_geometry_of_a_molfile_in_three_dimensions_is_its_own(lab):
    block = """ethylene
     handmade   3D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.8000    0.6000    0.8000 C   0  0  0  0  0  0  0  0  0  0  0  0
  2  1  2  0
M  END
"""
    status, document = lab.calc({"molfile": block, "geometry": True})
    assert status == 200
    assert document["geometry"]["source"] == "input"
    assert document["geometry"]["atoms"][1]["xyz"] == [0.8, 0.6, 0.8]


def test_a_language_translates_the_messages_and_pictures_not_the_document(lab):
    payload = {"smiles": "C=C[CH2]", "pictures": True}
    _, english = lab.calc(payload)
    status, spanish = lab.calc(dict(payload, language="es-ES"))
    assert status == 200
    assert spanish["warnings"] == english["warnings"]
    assert "superdeslocalizabilidades no definidas: un orbital no enlazante (x = 0) las haría " \
        "infinitas" in spanish["messages"]["warnings"]
    assert ": diagrama molecular" in spanish["pictures"]["diagram"]
    assert ": molecular diagram" in english["pictures"]["diagram"]
    assert "ocupación" in spanish["pictures"]["orbitals"][0]
    # English asked for is English whatever the server's own language.
    _, asked = lab.calc(dict(payload, language="en"))
    assert asked["messages"]["warnings"] == english["warnings"]
    status, refusal = lab.calc({"smiles": "c1ccccc1x", "language": "es"})
    assert status == 422
    assert refusal["error"].startswith("cannot read SMILES")
    assert refusal["message"].startswith("no se puede leer el SMILES")


def test_the_results_catalogue_names_the_columns_in_the_asked_language(lab):
    status, _, english = lab.request("GET", "/api/results")
    assert status == 200
    status, _, spanish = lab.request("GET", "/api/results?language=es")
    english, spanish = json.loads(english), json.loads(spanish)
    assert [row["key"] for row in spanish] == [row["key"] for row in english]
    assert [row["columns"] for row in spanish] == [row["columns"] for row in english]
    densities = next(row for row in spanish if row["key"] == "densities")
    assert densities["scope"] == "atom" and densities["columns"] == [{"key": "", "label": "q"}]
    assert "densidad" in densities["description"]
    # Every numeric row of the document is one the catalogue declares.
    _, document = lab.calc({"smiles": "c1ccncc1"})
    assert {row["key"] for row in english} >= set(document) - {"title", "source", "name"}
