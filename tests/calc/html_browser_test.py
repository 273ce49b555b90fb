#!/usr/bin/env python3
"""Opens the pages of `tavolen calc --html` in headless Chromium: the page's own script must run
to its end (it marks the body), nothing may reach the console, and the screenshot must not be
blank. Usage: html_browser_test.py TAVOLEN_CALC EXAMPLES_DIR. Skipped (status 77) without
Chromium."""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77


def chromium_command(profile):
    command = [shutil.which("chromium") or shutil.which("chromium-browser"), "--headless",
               "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
               "--enable-logging=stderr", "--v=0", "--window-size=1000,1400"]
    if os.geteuid() == 0:  # Chromium refuses to run as root inside its sandbox
        command.append("--no-sandbox")
    return command


def run_chromium(work, arguments, url):
    profile = tempfile.mkdtemp(dir=work)
    done = subprocess.run(chromium_command(profile) + arguments + [url], capture_output=True,
                          text=True, timeout=120, cwd=work)
    assert done.returncode == 0, f"chromium ended with {done.returncode}: {done.stderr[-2000:]}"
    console = [line for line in done.stderr.splitlines()
               if ":CONSOLE(" in line or "Uncaught" in line]
    assert not console, "console: " + "\n".join(console)
    return done.stdout


def check_page(page, work):
    url = page.resolve().as_uri()
    dom = run_chromium(work, ["--dump-dom"], url)
    assert 'data-ready="yes"' in dom, f"{page.name}: the page's script did not run to its end"
    shot = work / f"{page.stem}.png"
    run_chromium(work, [f"--screenshot={shot}"], url)
    blank = work / "blank.html"
    blank.write_text("<!DOCTYPE html><html><body></body></html>")
    blank_shot = work / "blank.png"
    if not blank_shot.exists():
        run_chromium(work, [f"--screenshot={blank_shot}"], blank.resolve().as_uri())
    assert shot.read_bytes() != blank_shot.read_bytes(), f"{page.name}: the page is blank"


def main():
    if not (shutil.which("chromium") or shutil.which("chromium-browser")):
        print("chromium not installed (tools/install-deps.sh test): skipped")
        return SKIP
    calc, examples = sys.argv[1], Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        subprocess.run([calc, "calc", str(examples / "naphthalene.dat"), "--smiles",
                        "O=C1C=CC(=O)C=C1", "--html", str(work / "pages")],
                       check=True, stdout=subprocess.DEVNULL)
        pages = sorted((work / "pages").glob("*.html"))
        assert len(pages) == 3, f"pages written (two and the index): {pages}"
        for page in pages:
            check_page(page, work)
        print(f"{len(pages)} pages opened in chromium")
    return 0


if __name__ == "__main__":
    sys.exit(main())
