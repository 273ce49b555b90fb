#!/usr/bin/env python3
"""Writes the sample pictures, then holds every SVG to well-formed, self-contained XML with a
title and a size, and renders it with librsvg to a PNG of that size that is not one flat colour."""
import math
import re
import struct
import subprocess
import sys
import tempfile
import zlib
import xml.etree.ElementTree as ET
from pathlib import Path

SVG = "{http://www.w3.org/2000/svg}"
GENERIC_FONTS = {"serif", "sans-serif", "monospace"}


def png_pixels(data):
    """Width, height and the unfiltered rows of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert depth == 8 and colour in (2, 6), f"unexpected PNG type {depth}/{colour}"
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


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
    png = work / (path.stem + ".png")
    subprocess.run(["rsvg-convert", "-o", str(png), str(path)], check=True)
    png_width, png_height, rows = png_pixels(png.read_bytes())
    assert (png_width, png_height) == (math.ceil(width), math.ceil(height)), \
        f"rendered {png_width}x{png_height} for {width}x{height}"
    assert len(set(rows)) > 1 or len(set(rows[0][i:i + 4] for i in range(0, len(rows[0]), 4))) > 1, \
        "the picture is blank"


def main():
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        subprocess.run([sys.argv[1], str(work / "svg")], check=True)
        paths = sorted((work / "svg").glob("*/*.svg"))
        assert len(paths) > 20, f"only {len(paths)} pictures written"
        failures = 0
        for path in paths:
            try:
                check_svg(path, work)
            except Exception as error:  # report every bad picture, not just the first
                failures += 1
                print(f"{path.relative_to(work)}: {error}", file=sys.stderr)
        print(f"{len(paths)} pictures checked, {failures} bad")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
