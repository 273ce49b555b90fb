"""The lab's page in headless Chromium (Debian's chromium and chromium-driver, python3-selenium):
typing a SMILES shows its levels, a click on a level changes the orbital, the slider moves a
level, a link with the molecule in its address opens it, and a bad SMILES shows the refusal.
Skipped without them. $TAVOLEN_LAB_SCREENSHOT names a PNG to keep the screenshot in."""

import os
import pathlib
import shutil
import tempfile

import pytest

webdriver = pytest.importorskip("selenium.webdriver")
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


@pytest.fixture(scope="module")
def browser():
    if not CHROMIUM or not os.access(DRIVER, os.X_OK):
        pytest.skip("chromium and chromium-driver not installed (tools/install-deps.sh test)")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--disable-gpu", "--no-proxy-server",
                     "--window-size=1400,1000", "--lang=en-US"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if os.geteuid() == 0:  # Chromium refuses to run as root inside its sandbox
        options.add_argument("--no-sandbox")
    profile = tempfile.mkdtemp()
    options.add_argument(f"--user-data-dir={profile}")
    driver = webdriver.Chrome(service=Service(executable_path=DRIVER),
                              options=options)
    yield driver
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


def wait(driver, condition, seconds=20):
    return WebDriverWait(driver, seconds).until(lambda d: condition(d))


def levels(driver):
    return driver.find_elements(By.CSS_SELECTOR, "#levels [data-level]")


def level_xs(driver):
    return [float(e.get_attribute("data-x")) for e in levels(driver)]


def orbital_numbers(driver):
    return [e.get_attribute("data-orbital")
            for e in driver.find_elements(By.CSS_SELECTOR, "#orbital > .picture")]


def type_smiles(driver, smiles):
    field = driver.find_element(By.ID, "smiles")
    field.clear()
    field.send_keys(smiles)


def test_the_lab_page(lab, browser):
    browser.get(lab.url + "/")
    wait(browser, lambda d: len(levels(d)) == 6)  # pyridine, the page's first molecule

    type_smiles(browser, "c1ccc2ccccc2c1")
    wait(browser, lambda d: len(levels(d)) == 10)
    assert browser.find_element(By.CSS_SELECTOR, "#diagram svg")
    # The HOMO's level is shown first.
    assert orbital_numbers(browser) == ["5"]

    levels(browser)[0].click()
    wait(browser, lambda d: orbital_numbers(d) == ["1"])
    browser.find_element(By.ID, "levels").send_keys(Keys.ARROW_UP)
    wait(browser, lambda d: orbital_numbers(d) == ["2"])

    # Pyridine's levels follow h of its nitrogen.
    type_smiles(browser, "c1ccncc1")
    wait(browser, lambda d: len(levels(d)) == 6)
    before = level_xs(browser)
    target = browser.find_element(By.ID, "target")
    target.find_element(By.CSS_SELECTOR, "option[value='a:4']").click()
    slider = browser.find_element(By.ID, "slider")
    wait(browser, lambda d: slider.is_enabled())
    for _ in range(10):
        slider.send_keys(Keys.ARROW_RIGHT)
    wait(browser, lambda d: level_xs(d) != before and len(level_xs(d)) == 6)
    assert sum(level_xs(browser)) > sum(before)
    assert "h=4" in browser.current_url or "h=4%3A" in browser.current_url

    shot = os.environ.get("TAVOLEN_LAB_SCREENSHOT")
    path = pathlib.Path(shot) if shot else pathlib.Path(tempfile.mkdtemp()) / "lab.png"
    browser.save_screenshot(str(path))
    assert path.stat().st_size > 10000

    type_smiles(browser, "c1ccccc1x")
    error = browser.find_element(By.ID, "error")
    wait(browser, lambda d: error.is_displayed())
    assert "cannot read SMILES 'c1ccccc1x'" in error.text


def test_a_link_opens_its_molecule(lab, browser):
    browser.get(lab.url + "/#smiles=C%3DCC%3DC&params=van-catledge&level=3")
    wait(browser, lambda d: len(levels(d)) == 4)
    assert browser.find_element(By.ID, "smiles").get_attribute("value") == "C=CC=C"
    assert browser.find_element(By.ID, "params").get_attribute("value") == "van-catledge"
    assert orbital_numbers(browser) == ["3"]
    # Script errors and refused loads (the CSP), not the statuses the tests asked for, nor the
    # editor's loader, whose inline script and eval the page's policy refuses.
    console = [entry for entry in browser.get_log("browser")
               if entry["level"] == "SEVERE" and entry["source"] != "network"
               and "jsme" not in entry["message"] and "EvalError" not in entry["message"]]
    assert not console, console
