#!/usr/bin/env python3
"""Writes the sample pictures, then holds every SVG to well-formed, self-contained XML with a
title and a size, and renders it with librsvg to a PNG of that size that is not one flat colour."""
import concurrent.futures
import math
import re
import struct
import subprocess
import sys
import tempfile
import threading
import xml.etree.ElementTree as ET
from pathlib import Path

SVG = "{http://www.w3.org/2000/svg}"
GENERIC_FONTS = {"serif", "sans-serif", "monospace"}


def png_size(data):
    """Width and height from the header of a PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    length, kind = struct.unpack(">I4s", data[8:16])
    assert kind == b"IHDR", "no PNG header"
    return struct.unpack(">II", data[16:24])


def render(svg, png):
    subprocess.run(["rsvg-convert", "-o", str(png), str(svg)], check=True)
    return png.read_bytes()


BLANKS = {}
BLANKS_LOCK = threading.Lock()


def blank_png(width, height, work):
    """A picture of only the white background, rendered the same way: the same encoder turns
    the same pixels into the same bytes, so a picture whose PNG equals it drew nothing."""
    with BLANKS_LOCK:
        if (width, height) not in BLANKS:
            BLANKS[width, height] = render_blank(width, height, work)
        return BLANKS[width, height]


def render_blank(width, height, work):
    path = work / f"blank-{width}x{height}.svg"
    path.write_text(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                    f'viewBox="0 0 {width} {height}"><rect x="0" y="0" width="{width}" '
                    f'height="{height}" fill="white"/></svg>')
    return render(path, path.with_suffix(".png"))


def check_svg(path, work):
    root = ET.parse(path).getroot()
    assert root.tag == SVG + "svg", "the root is not <svg>"
    first = list(root)[0]
    assert first.tag == SVG + "title" and first.text and first.text.strip(), "no <title> first"
    width, height = float(root.get("width")), float(root.get("height"))
    assert root.get("viewBox") == f"0 0 {root.get('width')} {root.get('height')}", "viewBox"
    for element in root.iter():
        assert element.tag not in (SVG + "image", SVG + "style", SVG + "script"), element.tag
        for name, value in element.attrib.items():
            assert "href" not in name, f"a reference: {name}"
            assert "url(" not in value, f"a reference: {value}"
        family = element.get("font-family")
        assert family is None or family in GENERIC_FONTS, f"font {family}"
    png = render(path, work / f"{path.parent.name}-{path.stem}.png")
    size = png_size(png)
    assert size == (math.ceil(width), math.ceil(height)), f"rendered {size} for {width}x{height}"
    assert png != blank_png(*size, work), "the picture is blank"


def main():
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        # The program's arguments, the picture folder last: a sample writer or `calc ... --svg`.
        subprocess.run(sys.argv[1:] + [str(work / "svg")], check=True, stdout=subprocess.DEVNULL)
        paths = sorted((work / "svg").glob("*/*.svg"))
        assert len(paths) > 20, f"only {len(paths)} pictures written"
        assert all(p.parent.parent == work / "svg" for p in paths), "not one folder a molecule"
        def problem(path):
            try:
                check_svg(path, work)
                return None
            except Exception as error:  # report every bad picture, not just the first
                return f"{path.relative_to(work)}: {error}"

        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            problems = [p for p in pool.map(problem, paths) if p]
        for line in problems:
            print(line, file=sys.stderr)
        failures = len(problems)
        print(f"{len(paths)} pictures checked, {failures} bad")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
