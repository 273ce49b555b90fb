#!/usr/bin/env python3
"""Every relative link of the README and of docs/ names a file that exists and, with an anchor,
a heading of that file; the README stays a short front door."""
import pathlib
import re
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
LINK = re.compile(r"\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```.*?^```", re.S | re.M)
FRONT_DOOR_LINES = 200


def pages():
    return [ROOT / "README.md", *sorted((ROOT / "docs").rglob("*.md"))]


def slug(heading):
    """The anchor a Markdown renderer such as GitHub's gives a heading."""
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(page):
    text = FENCE.sub("", page.read_text(encoding="utf-8"))
    return {slug(line.lstrip("#")) for line in text.splitlines() if line.startswith("#")}


def relative_links(page):
    text = FENCE.sub("", page.read_text(encoding="utf-8"))
    for target in LINK.findall(text):
        if not re.match(r"[a-z]+:", target):
            yield target


class DocsLinks(unittest.TestCase):
    def test_slug_follows_the_renderer(self):
        cases = {"The Hückel lab": "the-hückel-lab",
                 "`tavolen calc` on many molecules": "tavolen-calc-on-many-molecules",
                 "Past one machine: MPI": "past-one-machine-mpi"}
        for heading, anchor in cases.items():
            self.assertEqual(slug(heading), anchor)

    def test_every_relative_link_resolves(self):
        broken = []
        for page in pages():
            for target in relative_links(page):
                path, _, anchor = target.partition("#")
                file = (page.parent / path).resolve() if path else page
                if not file.exists():
                    broken.append(f"{page.relative_to(ROOT)}: {target}: no such file")
                elif anchor and file.suffix == ".md" and anchor not in anchors(file):
                    broken.append(f"{page.relative_to(ROOT)}: {target}: no such heading")
        self.assertEqual(broken, [])

    def test_readme_is_a_front_door(self):
        lines = (ROOT / "README.md").read_text(encoding="utf-8").count("\n")
        self.assertLess(lines, FRONT_DOOR_LINES)


if __name__ == "__main__":
    unittest.main()
