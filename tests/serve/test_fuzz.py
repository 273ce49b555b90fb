"""A short fuzz pass over request bodies: random and mutated bodies, each answered with one of
the documented statuses and a JSON body, and the server alive after all of them."""

import json
import random

SEEDS = [
    {"smiles": "c1ccncc1", "params": "van-catledge", "h": {"4": 0.8}, "k": {"3-4": 0.9}},
    {"smiles": "C=CC=C", "electrons": 2, "pictures": True},
    {"smiles": "O=C1C=CC(=O)C=C1", "report": True},
    {"molfile": "\n  x\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                "    0.0000    0.0000    0.0000 C   0  0\n"
                "    1.0000    0.0000    0.0000 C   0  0\n  1  2  2  0\nM  END\n"},
]
STATUSES = {200, 400, 413, 422}
PIECES = ['"', "{", "}", "[", "]", ",", ":", "\\", "\\u0000", "\\ud800", "\xff", "null", "true",
          "-1", "1e999", "0.5", '"h"', '"k"', '"smiles"', '"1-2"', "\x00", "\n", "é"]


def mutated(rng, text):
    chars = list(text)
    for _ in range(rng.randint(1, 6)):
        where = rng.randrange(len(chars) + 1)
        what = rng.random()
        if what < 0.4 and chars:
            del chars[min(where, len(chars) - 1)]
        elif what < 0.8:
            chars[where:where] = list(rng.choice(PIECES))
        elif chars:
            chars[min(where, len(chars) - 1)] = chr(rng.randrange(0, 256))
    return "".join(chars)


def random_value(rng, depth=0):
    kind = rng.randrange(7 if depth < 3 else 4)
    if kind == 0:
        return rng.choice([None, True, False])
    if kind == 1:
        return rng.choice([0, -1, 2**40, 0.5, -1e300, 3])
    if kind == 2:
        return rng.choice(["", "c1ccccc1", "C" * 400, "1-2", "x", "[Na+]", "C1=CC=CC=C1"])
    if kind == 3:
        return rng.choice(["streitwieser", "van-catledge", "/etc/passwd"])
    if kind == 4:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(4))]
    keys = ["smiles", "molfile", "params", "electrons", "charge", "omega", "twist", "h", "k",
            "pictures", "report", "1", "2-1"]
    return {rng.choice(keys): random_value(rng, depth + 1) for _ in range(rng.randrange(5))}


def bodies(rng, count):
    for i in range(count):
        if i % 3 == 0:
            yield json.dumps(random_value(rng))
        else:
            yield mutated(rng, json.dumps(rng.choice(SEEDS)))


def test_random_and_mutated_bodies_get_documented_statuses(lab):
    rng = random.Random(24)
    connection = lab.connection()
    for body in bodies(rng, 250):
        status, _, answer = lab.request("POST", "/api/calc", body.encode("utf-8", "surrogatepass"),
                                        {"Content-Type": "application/json"}, connection)
        assert status in STATUSES, (status, body)
        document = json.loads(answer)
        assert isinstance(document, dict)
        if status != 200:
            assert document["error"], body
    connection.close()
    assert lab.alive()
