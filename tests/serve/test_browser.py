"""The lab's page in headless Chromium (Debian's chromium and chromium-driver, python3-selenium):
typing a SMILES shows its levels, a click on a level changes the orbital, the slider moves a
level, a link with the molecule in its address opens it, and a bad SMILES shows the refusal.
Skipped without them. $TAVOLEN_LAB_SCREENSHOT names a PNG to keep the screenshot in."""

import json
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


def start_browser(language, size, profile):
    if not CHROMIUM or not os.access(DRIVER, os.X_OK):
        pytest.skip("chromium and chromium-driver not installed (tools/install-deps.sh test)")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--disable-gpu", "--no-proxy-server",
                     f"--window-size={size}", f"--lang={language}",
                     f"--user-data-dir={profile}"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if os.geteuid() == 0:  # Chromium refuses to run as root inside its sandbox
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(executable_path=DRIVER), options=options)


@pytest.fixture(scope="module")
def browser(tmp_path_factory):
    driver = start_browser("en-US", "1400,1000", tmp_path_factory.mktemp("profile"))
    yield driver
    driver.quit()


def wait(driver, condition, seconds=20):
    return WebDriverWait(driver, seconds).until(lambda d: condition(d))


# Read in one script each, so that a redraw between two element look-ups cannot leave one stale.
def levels(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#levels [data-level]')]"
        ".map(e => e.getAttribute('data-level'))")


def level_xs(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#levels [data-level]')]"
        ".map(e => Number(e.getAttribute('data-x')))")


def orbital_numbers(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#orbital > .picture')].map(e => e.dataset.orbital)")


def click_level(driver, k):
    driver.find_element(By.CSS_SELECTOR, f"#levels [data-level='{k}']").click()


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
    wait(browser, lambda d: orbital_numbers(d) == ["5"])

    click_level(browser, 1)
    wait(browser, lambda d: orbital_numbers(d) == ["1"])
    browser.find_element(By.ID, "levels").send_keys(Keys.ARROW_UP)
    wait(browser, lambda d: orbital_numbers(d) == ["2"])

    # Pyridine's levels follow h of its nitrogen.
    type_smiles(browser, "c1ccncc1")
    wait(browser, lambda d: len(levels(d)) == 6)
    before = level_xs(browser)
    # The nitrogen clicked in the molecular diagram is the atom the slider moves.
    browser.find_element(By.CSS_SELECTOR, "#diagram rect.atom[data-atom='4']").click()
    assert browser.find_element(By.ID, "target").get_attribute("value") == "a:4"
    slider = browser.find_element(By.ID, "slider")
    wait(browser, lambda d: slider.is_enabled())
    for _ in range(10):
        slider.send_keys(Keys.ARROW_RIGHT)
    wait(browser, lambda d: level_xs(d) != before and len(level_xs(d)) == 6)
    assert sum(level_xs(browser)) > sum(before)
    assert "h=4" in browser.current_url or "h=4%3A" in browser.current_url

    shot = os.environ.get("TAVOLEN_LAB_SCREENSHOT")
    path = pathlib.Path(shot) if shot else pathlib.Path(tempfile.mkdtemp()) / "lab.png"
    browser.execute_script("window.scrollTo(0, 0)")
    browser.save_screenshot(str(path))
    assert path.stat().st_size > 10000

    # The model's assumptions are stated beside it.
    type_smiles(browser, "C#Cc1ccccc1")
    wait(browser, lambda d: "triple bond" in d.find_element(By.ID, "warnings").text)

    type_smiles(browser, "c1ccccc1x")
    error = browser.find_element(By.ID, "error")
    wait(browser, lambda d: error.is_displayed())
    assert "cannot read SMILES 'c1ccccc1x'" in error.text


def test_the_omega_technique_and_the_orders_of_attack(lab, browser):
    browser.get("about:blank")
    browser.get(lab.url + "/#smiles=c1ccc2ccccc2c1")
    wait(browser, lambda d: len(levels(d)) == 10)
    # Naphthalene is attacked at its alpha positions (pi atoms 3, 5, 8 and 10 here) by all three.
    marked = wait(browser, lambda d: d.execute_script(
        "return [...document.querySelectorAll('#diagram rect.attack')]"
        ".map(e => Number(e.getAttribute('data-atom'))).sort((a, b) => a - b)"))
    _, document = lab.calc({"smiles": "c1ccc2ccccc2c1"})
    electrophilic = document["localization_energies"]["electrophilic"]
    lowest = min(electrophilic)
    assert marked == [i + 1 for i, value in enumerate(electrophilic) if value - lowest < 1e-9]
    assert len(marked) == 4
    assert "TRE" in browser.find_element(By.ID, "summary").text

    browser.get(lab.url + "/#smiles=c1ccncc1")
    wait(browser, lambda d: len(levels(d)) == 6)
    before = level_xs(browser)
    browser.find_element(By.ID, "omega").click()
    wait(browser, lambda d: level_xs(d) != before)
    assert "omega=1" in browser.current_url


def test_the_editor_and_the_field_keep_in_step(lab, browser):
    _, _, body = lab.request("GET", "/api/health")
    if not json.loads(body)["editor"]:
        pytest.skip("the molecule editor was not installed from npm: the page takes SMILES only")
    browser.get(lab.url + "/#smiles=c1ccncc1&h=4:1")
    wait(browser, lambda d: len(levels(d)) == 6)
    frame = browser.find_element(By.ID, "editor-frame")
    browser.switch_to.frame(frame)
    try:
        smiles = wait(browser, lambda d: d.execute_script("return applet && applet.smiles()"))
        assert smiles.upper().count("N") == 1 and smiles.upper().count("C") == 5
        # What the editor reports for a drawing reaches the field and is calculated.
        browser.execute_script("tell({type: 'smiles', smiles: 'C=CC=C'})")
    finally:
        browser.switch_to.default_content()
    wait(browser, lambda d: len(levels(d)) == 4)
    assert browser.find_element(By.ID, "smiles").get_attribute("value") == "C=CC=C"


def test_a_link_opens_its_molecule(lab, browser):
    browser.get(lab.url + "/#smiles=C%3DCC%3DC&params=van-catledge&level=3")
    wait(browser, lambda d: len(levels(d)) == 4)
    assert browser.find_element(By.ID, "smiles").get_attribute("value") == "C=CC=C"
    assert browser.find_element(By.ID, "params").get_attribute("value") == "van-catledge"
    wait(browser, lambda d: orbital_numbers(d) == ["3"])
    # Script errors and refused loads (the CSP), not the statuses the tests asked for, nor the
    # editor's loader, whose inline script and eval the page's policy refuses.
    console = [entry for entry in browser.get_log("browser")
               if entry["level"] == "SEVERE" and entry["source"] != "network"
               and "jsme" not in entry["message"] and "EvalError" not in entry["message"]]
    assert not console, console


def test_spanish_on_a_phone_sized_screen(lab, tmp_path):
    driver = start_browser("es-ES", "390,844", tmp_path / "profile")
    try:
        driver.get(lab.url + "/#smiles=c1ccccc1")
        wait(driver, lambda d: len(levels(d)) == 4)
        assert driver.find_element(By.ID, "compute").text == "Calcular"
        assert driver.find_element(By.ID, "levels-heading").text == "Niveles de energía"
        # One column, nothing wider than the screen.
        assert driver.execute_script(
            "return document.documentElement.scrollWidth <= window.innerWidth")
        shot = os.environ.get("TAVOLEN_LAB_PHONE_SCREENSHOT")
        if shot:
            driver.save_screenshot(shot)
    finally:
        driver.quit()
