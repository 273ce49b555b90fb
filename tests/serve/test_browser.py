"""The lab's page in headless Chromium (Debian's chromium and chromium-driver, python3-selenium):
typing a SMILES shows its levels, a click on a level changes the orbital, the slider moves a
level (during a drag too), a twist survives the slider, a refusal clears the old results, the
level diagram's fixed scale, the coefficients and the matrix, the 3D view, links and downloads,
the keyboard, and Spanish on a phone. Skipped without them. $TAVOLEN_LAB_SCREENSHOT names a PNG
to keep the screenshot in."""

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
    # SwiftShader draws the 3D view's WebGL without a GPU.
    for argument in ("--headless=new", "--disable-gpu", "--no-proxy-server",
                     "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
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


def open_page(driver, url, count):
    driver.get("about:blank")
    driver.get(url)
    wait(driver, lambda d: len(levels(d)) == count)


def page_state(driver, script):
    return driver.execute_script("return " + script)


def test_a_drag_updates_the_levels_while_it_lasts(lab, browser):
    open_page(browser, lab.url + "/#smiles=c1ccc2ccccc2c1&target=a:1", 10)
    # Every request the page sends, and how many were in flight at once. Each answer is held
    # back 100 ms, so that on a quick machine too an answer outlasts several steps of the drag.
    browser.execute_script("""
        window.drag = {inFlight: 0, most: 0, sent: 0, redrawn: 0};
        const fetch = window.fetch;
        const held = () => new Promise(resolve => setTimeout(resolve, 100));
        window.fetch = async (...args) => {
          if (String(args[0]).includes('api/calc')) {
            drag.sent++; drag.most = Math.max(drag.most, ++drag.inFlight);
            try { const answer = await fetch(...args); await held(); return answer; }
            finally { drag.inFlight--; }
          }
          return fetch(...args);
        };
        new MutationObserver(() => drag.redrawn++).observe(
          document.getElementById('levels'), {childList: true});""")
    # A drag: the slider moves a step every 40 ms, and the levels are read as it goes.
    browser.execute_script("""
        const slider = document.getElementById('slider');
        drag.steps = 0; drag.redrawnDuring = 0;
        drag.timer = setInterval(() => {
          slider.value = String(Number(slider.value) + 0.05);
          slider.dispatchEvent(new Event('input', {bubbles: true}));
          if (++drag.steps === 40) {
            drag.redrawnDuring = drag.redrawn;
            clearInterval(drag.timer);
          }
        }, 40);""")
    wait(browser, lambda d: page_state(d, "drag.steps") == 40)
    done = page_state(browser, "drag")
    assert done["redrawnDuring"] >= 2, done  # answers shown before the drag ended
    assert done["most"] == 1, done           # never two requests at once
    assert done["sent"] < 40, done           # steps made while waiting are not all sent
    # The answers to earlier steps do not pull the slider back; the last position wins.
    final = float(browser.find_element(By.ID, "slider").get_attribute("value"))
    assert final == pytest.approx(40 * 0.05)
    _, document = lab.calc({"smiles": "c1ccc2ccccc2c1", "h": {"1": final}})
    expected = sorted(level["x"] for level in document["levels"])
    wait(browser, lambda d: sorted(level_xs(d)) == pytest.approx(expected, abs=1e-9))


def test_a_twist_survives_a_slider_step_and_is_drawn(lab, browser):
    open_page(browser, lab.url + "/#smiles=c1ccccc1", 4)
    Select = pytest.importorskip("selenium.webdriver.support.select").Select
    Select(browser.find_element(By.ID, "target")).select_by_value("b:1-2")
    browser.find_element(By.ID, "twist").click()
    # A Möbius ring: levels at ±1.732 and a pair at 0.
    wait(browser, lambda d: sorted(level_xs(d)) == pytest.approx([-1.732, 0, 1.732], abs=1e-3))
    assert browser.find_element(By.ID, "slider").get_attribute("value") == "1"
    browser.find_element(By.ID, "slider").send_keys(Keys.ARROW_RIGHT)
    wait(browser, lambda d: "k=1-2%3A1.05" in d.current_url)
    _, document = lab.calc({"smiles": "c1ccccc1", "k": {"1-2": 1.05}, "twist": ["1-2"]})
    expected = sorted(level["x"] for level in document["levels"])
    wait(browser, lambda d: sorted(level_xs(d)) == pytest.approx(expected, abs=1e-9))
    assert "twist=1-2" in browser.current_url
    assert browser.find_element(By.ID, "twist").is_selected()
    # The twisted bond is dashed in the molecular diagram and in the orbital.
    for picture in ("#diagram", "#orbital"):
        twisted = browser.find_elements(By.CSS_SELECTOR, f"{picture} line.bond.twisted")
        assert [line.get_attribute("data-atoms") for line in twisted][:1] == ["1-2"], picture


def test_a_refusal_clears_the_old_results(lab, browser):
    open_page(browser, lab.url + "/#smiles=c1ccccc1", 4)
    assert browser.find_element(By.ID, "download-json").is_enabled()
    type_smiles(browser, "c1cccc1x")
    error = browser.find_element(By.ID, "error")
    wait(browser, lambda d: error.is_displayed())
    wait(browser, lambda d: not levels(d))
    for place in ("#orbital svg", "#diagram svg", "#charges tbody tr", "#coefficients td",
                  "#matrix td"):
        assert not browser.find_elements(By.CSS_SELECTOR, place), place
    for button in browser.find_elements(By.CSS_SELECTOR, ".downloads button"):
        assert not button.is_enabled(), button.get_attribute("id")
    # A molecule again brings everything back.
    type_smiles(browser, "C=CC=C")
    wait(browser, lambda d: len(levels(d)) == 4)
    assert not error.is_displayed()
    assert browser.find_element(By.ID, "download-json").is_enabled()
    # A server that stopped answering clears them as well.
    browser.execute_script("window.fetch = () => Promise.reject(new TypeError('stopped'))")
    type_smiles(browser, "C=CC=CC=C")
    wait(browser, lambda d: "cannot be reached" in error.text)
    assert not levels(browser)
    assert not browser.find_element(By.ID, "download-json").is_enabled()


def lowest_level_y(driver):
    return page_state(driver, "Math.max(...[...document.querySelectorAll('#levels [data-level]')]"
                              ".map(e => Number(e.dataset.y)))")


def set_value(driver, value):
    box = driver.find_element(By.ID, "value")
    box.clear()
    box.send_keys(str(value))


def test_the_fixed_scale_shows_a_level_move(lab, browser):
    open_page(browser, lab.url + "/#smiles=c1ccncc1&target=a:4", 6)
    positions = {}
    for fixed in (True, False):
        if browser.find_element(By.ID, "fixed-scale").is_selected() != fixed:
            browser.find_element(By.ID, "fixed-scale").click()
        for h in (0.5, 1.5):
            set_value(browser, h)
            wait(browser, lambda d: f"h=4%3A{h}" in d.current_url)
            _, document = lab.calc({"smiles": "c1ccncc1", "h": {"4": h}})
            top = max(level["x"] for level in document["levels"])
            wait(browser, lambda d: max(level_xs(d)) == pytest.approx(top, abs=1e-9))
            positions[fixed, h] = lowest_level_y(browser)
    # On the fixed scale the lowest level goes down the page as h grows; a scale of the levels'
    # own keeps it where it was.
    assert positions[True, 1.5] > positions[True, 0.5] + 20
    assert positions[False, 1.5] == pytest.approx(positions[False, 0.5], abs=1)
    assert "scale=auto" in browser.current_url
    browser.find_element(By.ID, "fixed-scale").click()
    text = browser.find_element(By.ID, "levels").text
    assert "E = α + xβ (β < 0)" in text and "α" in text.split()


def test_the_allyl_radical_has_a_somo_and_no_negative_zero(lab, browser):
    open_page(browser, lab.url + "/#smiles=C%3DC%5BCH2%5D", 3)
    _, document = lab.calc({"smiles": "C=C[CH2]"})
    middle = document["somo"]["level"]
    group = browser.find_element(By.CSS_SELECTOR, f"#levels [data-level='{middle}']")
    assert "SOMO" in group.text and "HOMO" not in group.text
    assert "SOMO" in group.get_attribute("aria-label")
    assert "1 electron" in group.get_attribute("aria-label")
    wait(browser, lambda d: "SOMO" in d.find_element(By.ID, "orbital-name").text)
    assert "HOMO" not in browser.find_element(By.ID, "orbital-name").text
    # Its nonbonding level is at x = 0 to within rounding, written without a sign.
    page = browser.find_element(By.TAG_NAME, "main").text
    assert "−0.000" not in page and "-0.000" not in page
    assert "0.000" in group.text
    bottom = browser.find_element(By.CSS_SELECTOR, "#levels [data-level='1']")
    assert "HOMO" not in bottom.get_attribute("aria-label")
    assert "2 electrons" in bottom.get_attribute("aria-label")


def test_the_coefficients_of_a_degenerate_level_and_the_matrix(lab, browser):
    open_page(browser, lab.url + "/#smiles=c1ccccc1&target=b:1-2", 4)
    _, document = lab.calc({"smiles": "c1ccccc1"})
    degenerate = next(k for k, level in enumerate(document["levels"], 1)
                      if level["degeneracy"] == 2)
    click_level(browser, degenerate)
    orbitals = document["levels"][degenerate - 1]["orbitals"]
    heads = lambda d: [e.text for e in d.find_elements(By.CSS_SELECTOR,  # noqa: E731
                                                          "#coefficients thead th")]
    wait(browser, lambda d: heads(d) == ["Atom"] + [f"ψ{j}" for j in orbitals])
    rows = browser.find_elements(By.CSS_SELECTOR, "#coefficients tbody tr")
    assert len(rows) == 6
    for r, tr in enumerate(rows):
        cells = [td.text.replace("−", "-") for td in tr.find_elements(By.TAG_NAME, "td")]
        expected = [document["orbitals"][j - 1]["coefficients"][r] for j in orbitals]
        assert [float(c) for c in cells] == pytest.approx(expected, abs=5e-4)
    assert "level" in browser.find_element(By.CSS_SELECTOR, "#coefficients caption").text
    browser.find_element(By.ID, "all-coefficients").click()
    wait(browser, lambda d: len(heads(d)) == 7)
    browser.find_element(By.ID, "all-coefficients").click()
    wait(browser, lambda d: len(heads(d)) == 3)
    # The matrix in units of beta, the chosen bond's k marked in both of its places.
    chosen = browser.find_elements(By.CSS_SELECTOR, "#matrix td.chosen")
    assert sorted(td.get_attribute("data-place") for td in chosen) == ["1-2", "2-1"]
    assert [td.text for td in chosen] == ["1.00", "1.00"]
    cells = browser.find_elements(By.CSS_SELECTOR, "#matrix tbody td")
    assert len(cells) == 36
    browser.find_element(By.CSS_SELECTOR, "#diagram rect.atom[data-atom='3']").click()
    wait(browser, lambda d: [td.get_attribute("data-place") for td in
                             d.find_elements(By.CSS_SELECTOR, "#matrix td.chosen")] == ["3-3"])


C60 = ("C12=C3C4=C5C6=C1C7=C8C9=C1C%10=C%11C(=C29)C3=C2C3=C4C4=C5C5=C9C6=C7C6=C7C8=C1C1=C8"
       "C%10=C%10C%11=C2C2=C3C3=C4C4=C5C5=C%11C%12=C(C6=C95)C7=C1C1=C%12C5=C%11C4=C3C3=C5"
       "C(=C81)C%10=C23")


def canvas_size(driver):
    return page_state(driver, "[...document.querySelectorAll('#view3d canvas')]"
                              ".map(c => c.clientWidth * c.clientHeight)")


def test_the_3d_view_is_the_default_for_c60_and_offered_for_all(lab, browser):
    _, _, body = lab.request("GET", "/api/health")
    if not json.loads(body)["viewer"]:
        pytest.skip("the 3D viewer was not installed from npm")
    from urllib.parse import quote
    open_page(browser, lab.url + "/#smiles=" + quote(C60), 15)
    wait(browser, lambda d: canvas_size(d) and canvas_size(d)[0] > 10000)
    assert not browser.find_element(By.ID, "diagram").is_displayed()
    assert browser.find_element(By.ID, "show-3d").get_attribute("aria-pressed") == "true"
    assert not browser.find_element(By.CSS_SELECTOR, "#view3d").text.strip()
    # A flat molecule starts flat and turns 3D on request, the choice kept in its link.
    open_page(browser, lab.url + "/#smiles=c1ccccc1", 4)
    assert browser.find_element(By.CSS_SELECTOR, "#diagram svg").is_displayed()
    browser.find_element(By.ID, "show-3d").click()
    wait(browser, lambda d: canvas_size(d) and canvas_size(d)[0] > 10000)
    assert "view=3d" in browser.current_url


def test_a_link_restores_the_choice_and_downloads_are_named_after_the_molecule(lab, browser):
    open_page(browser, lab.url + "/#smiles=c1ccncc1&target=a:4&level=2", 6)
    assert browser.find_element(By.ID, "target").get_attribute("value") == "a:4"
    assert browser.find_element(By.ID, "slider").is_enabled()
    assert browser.find_element(By.ID, "value").get_attribute("value") == "0.5"
    wait(browser, lambda d: orbital_numbers(d) == ["2"])
    browser.execute_script("""
        window.saved = [];
        HTMLAnchorElement.prototype.click = function () { saved.push(this.download); };""")
    for button in ("json", "csv", "report", "levels", "diagram", "orbital"):
        browser.find_element(By.ID, f"download-{button}").click()
    assert page_state(browser, "saved") == [
        "c1ccncc1.json", "c1ccncc1.csv", "c1ccncc1.out", "c1ccncc1-levels.svg",
        "c1ccncc1-diagram.svg", "c1ccncc1-orbital-2.svg"]


def test_the_keyboard_reaches_levels_atoms_and_the_slider(lab, browser):
    open_page(browser, lab.url + "/#smiles=c1ccncc1", 6)
    levels_box = browser.find_element(By.ID, "levels")
    levels_box.send_keys(Keys.HOME)
    wait(browser, lambda d: orbital_numbers(d) == ["1"])
    levels_box.send_keys(Keys.END)
    wait(browser, lambda d: orbital_numbers(d) == ["6"])
    assert levels_box.get_attribute("aria-activedescendant") == "level-6"
    atom = browser.find_element(By.CSS_SELECTOR, "#diagram rect.atom[data-atom='4']")
    assert atom.get_attribute("tabindex") == "0" and "N" in atom.get_attribute("aria-label")
    bond = browser.find_element(By.CSS_SELECTOR, "#diagram text.bond-order[data-atoms]")
    assert bond.get_attribute("tabindex") == "0"
    # Tab from the levels' box goes on through the diagram's atoms in turn.
    browser.execute_script("arguments[0].focus()", atom)
    atom.send_keys(Keys.ENTER)
    assert browser.find_element(By.ID, "target").get_attribute("value") == "a:4"
    assert browser.switch_to.active_element.get_attribute("id") == "slider"
    before = level_xs(browser)
    browser.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
    wait(browser, lambda d: level_xs(d) != before and len(level_xs(d)) == 6)
    for table in ("summary", "charges", "coefficients", "matrix"):
        assert browser.find_element(By.CSS_SELECTOR, f"#{table} caption").text, table


def test_the_atoms_table_follows_the_results_catalogue(lab, browser):
    open_page(browser, lab.url + "/#smiles=C%3DC%5BCH2%5D", 3)
    _, _, body = lab.request("GET", "/api/results")
    rows = {row["key"]: row for row in json.loads(body)}
    heads = browser.find_elements(By.CSS_SELECTOR, "#charges thead abbr")
    named = {head.text: head.get_attribute("title") for head in heads}
    # Each heading is a catalogue column's label with its row's description; the radical's
    # spins are there, its superdelocalizabilities (null) are not.
    assert named["q"] == rows["densities"]["description"]
    assert named["spin"] == rows["spin_densities"]["description"]
    assert named["L+"] == rows["localization_energies"]["description"]
    assert not any(label.startswith("S_") for label in named)
    open_page(browser, lab.url + "/#smiles=C%3DCC%3DC", 4)
    heads = [e.text for e in browser.find_elements(By.CSS_SELECTOR, "#charges thead abbr")]
    assert "spin" not in heads and "q" in heads  # a closed shell's spins are all zero


def smallest_text(driver, container):
    """The smallest text of the pictures in `container`, in CSS pixels on the screen."""
    return page_state(driver, f"""Math.min(...[...document.querySelectorAll('{container} svg text')]
        .filter(t => t.getClientRects().length && t.textContent.trim())
        .map(t => parseFloat(getComputedStyle(t).fontSize) * t.getScreenCTM().a))""")


def test_spanish_on_a_phone(lab, tmp_path):
    driver = start_browser("es-ES", "500,900", tmp_path / "profile")
    try:
        # The screen of a phone, 375 × 812 CSS pixels, which a desktop window cannot be made.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 375, "height": 812, "deviceScaleFactor": 2,
                                "mobile": True})
        driver.get(lab.url + "/#smiles=c1ccc2ccccc2c1")
        wait(driver, lambda d: len(levels(d)) == 10)
        assert driver.execute_script("return window.innerWidth") == 375
        assert driver.find_element(By.ID, "compute").text == "Calcular"
        assert driver.find_element(By.ID, "levels-heading").text == "Niveles de energía"
        # The pictures' captions and the server's words are Spanish.
        assert "diagrama molecular" in driver.find_element(By.CSS_SELECTOR, "#diagram svg").text
        # Nothing wider than the screen; levels and orbital one at a time, switched.
        assert driver.execute_script(
            "return document.documentElement.scrollWidth <= window.innerWidth")
        assert driver.find_element(By.ID, "levels").is_displayed()
        assert not driver.find_element(By.ID, "orbital").is_displayed()
        assert smallest_text(driver, "#levels") >= 10
        assert smallest_text(driver, "#diagram") >= 10
        driver.find_element(By.ID, "pane-orbital").click()
        assert driver.find_element(By.ID, "orbital").is_displayed()
        assert not driver.find_element(By.ID, "levels").is_displayed()
        assert "ocupación" in driver.find_element(By.ID, "orbital").text
        assert smallest_text(driver, "#orbital") >= 10
        shot = os.environ.get("TAVOLEN_LAB_PHONE_SCREENSHOT")
        if shot:
            driver.save_screenshot(shot)
        type_smiles(driver, "C#Cc1ccccc1")
        wait(driver, lambda d: "triple" in d.find_element(By.ID, "warnings").text)
        assert "enlace triple" in driver.find_element(By.ID, "warnings").text
        type_smiles(driver, "c1ccccc1x")
        wait(driver, lambda d: d.find_element(By.ID, "error").is_displayed())
        assert "no se puede leer el SMILES" in driver.find_element(By.ID, "error").text
    finally:
        driver.quit()
