#!/usr/bin/env python3
"""Sets the descriptions of the JSON Schema's result keys from the results catalogue.

Usage: update-schema.py CATALOGUE_PROGRAM SCHEMA (CATALOGUE_PROGRAM is the build's
tavolen-results-catalogue). A new catalogue row needs its key's schema (its type) written by hand
in `result` and/or `sparse_result`; its description comes from here. The test
ResultsCatalogue.MatchesTheSchema fails until both agree.
"""
import json
import subprocess
import sys
from pathlib import Path

program, schema_path = sys.argv[1], Path(sys.argv[2])
catalogue = json.loads(subprocess.run([program], capture_output=True, text=True,
                                      check=True).stdout)
schema = json.loads(schema_path.read_text())
documents = {"dense": schema["$defs"]["result"], "sparse": schema["$defs"]["sparse_result"]}
for row in catalogue:
    for path in row["paths"]:
        properties = documents[path]["properties"]
        if row["key"] not in properties:
            sys.exit(f"{schema_path}: {row['key']} ({path}) has no schema yet; write its type")
        properties[row["key"]]["description"] = row["description"]
schema_path.write_text(json.dumps(schema, indent=2, ensure_ascii=False) + "\n")
