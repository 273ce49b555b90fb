// The Hückel lab: sends the molecule and its options to POST /api/calc and shows the answer.
// Every number shown comes from the server's document; the page only lays it out.
"use strict";

const SVG_NS = "http://www.w3.org/2000/svg";
const DEBOUNCE_MS = 300;
const LANGUAGE = (navigator.language || "en").toLowerCase().startsWith("es") ? "es" : "en";
const TEXT = window.LAB_STRINGS[LANGUAGE];

const state = {
  document: null,   // the last answer
  level: null,      // the selected level, K as in the document
  target: "",       // "a:N" for pi atom N, "b:I-J" for a bond
  h: {},            // overrides, by pi atom number
  k: {},            // overrides, by "I-J"
  timer: 0,
  sequence: 0,      // answers to older requests are dropped
  editor: null,
  fromEditor: false,
};

const $ = (id) => document.getElementById(id);

function translatePage() {
  document.documentElement.lang = LANGUAGE;
  for (const element of document.querySelectorAll("[data-text]")) {
    const text = TEXT[element.dataset.text];
    if (text) element.textContent = text;
  }
  document.title = "TAVOLEN – " + TEXT.title;
}

function number(value, digits = 3) {
  return value === null || value === undefined ? TEXT.none : Number(value).toFixed(digits);
}

// The request for the page's present state.
function request() {
  const body = { smiles: $("smiles").value, params: $("params").value, pictures: true,
                 report: true };
  if ($("electrons").value !== "") body.electrons = Number($("electrons").value);
  if ($("charge").value !== "") body.charge = Number($("charge").value);
  if ($("omega").checked) body.omega = true;
  if (Object.keys(state.h).length) body.h = state.h;
  if (Object.keys(state.k).length) body.k = state.k;
  return body;
}

// The address carries the molecule and every option, so that a link repeats the calculation.
function writeHash() {
  const parts = new URLSearchParams();
  parts.set("smiles", $("smiles").value);
  parts.set("params", $("params").value);
  if ($("electrons").value !== "") parts.set("electrons", $("electrons").value);
  if ($("charge").value !== "") parts.set("charge", $("charge").value);
  if ($("omega").checked) parts.set("omega", "1");
  const h = Object.entries(state.h).map(([atom, value]) => atom + ":" + value).join(",");
  const k = Object.entries(state.k).map(([bond, value]) => bond + ":" + value).join(",");
  if (h) parts.set("h", h);
  if (k) parts.set("k", k);
  if (state.level) parts.set("level", String(state.level));
  history.replaceState(null, "", "#" + parts.toString());
}

function overridesOf(text) {
  const values = {};
  for (const item of (text || "").split(",")) {
    const [key, value] = item.split(":");
    if (key && value !== undefined && value !== "" && Number.isFinite(Number(value)))
      values[key] = Number(value);
  }
  return values;
}

function readHash() {
  const parts = new URLSearchParams(location.hash.slice(1));
  if (parts.has("smiles")) $("smiles").value = parts.get("smiles");
  if (parts.has("params")) $("params").value = parts.get("params");
  $("electrons").value = parts.get("electrons") || "";
  $("charge").value = parts.get("charge") || "";
  $("omega").checked = parts.get("omega") === "1";
  state.h = overridesOf(parts.get("h"));
  state.k = overridesOf(parts.get("k"));
  state.level = parts.has("level") ? Number(parts.get("level")) : null;
}

function showError(message) {
  const error = $("error");
  error.textContent = message || "";
  error.hidden = !message;
}

async function compute() {
  clearTimeout(state.timer);
  writeHash();
  const sequence = ++state.sequence;
  document.body.classList.add("busy");
  let status = 0;
  let answer = null;
  try {
    const response = await fetch("api/calc", {
      method: "POST", headers: { "Content-Type": "application/json" },
      body: JSON.stringify(request()),
    });
    status = response.status;
    answer = await response.json();
  } catch (failure) {
    answer = { error: TEXT.unreachable };
  }
  if (sequence !== state.sequence) return;
  document.body.classList.remove("busy");
  if (status !== 200) {
    showError(answer.error);
    return;
  }
  showError("");
  show(answer);
}

function later() {
  clearTimeout(state.timer);
  state.timer = setTimeout(compute, DEBOUNCE_MS);
}

// An SVG document from the server, as a node of this page.
function svgNode(text) {
  const parsed = new DOMParser().parseFromString(text, "image/svg+xml");
  const root = parsed.documentElement;
  if (root.nodeName !== "svg") return document.createTextNode("");
  root.removeAttribute("width");
  root.removeAttribute("height");
  return document.importNode(root, true);
}

function replace(container, node) {
  container.replaceChildren(node);
}

// The level diagram: one row a level, bonding (large x) at the bottom, a bar for each orbital.
function drawLevels(doc) {
  const levels = doc.levels;
  const xs = levels.map((level) => level.x);
  const top = Math.max(...xs), bottom = Math.min(...xs);
  const span = Math.max(top - bottom, 1e-9);
  const width = 260, height = Math.max(220, 28 * levels.length), margin = 18;
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  svg.setAttribute("role", "presentation");
  const alpha = margin + (height - 2 * margin) * (top - 0) / span;
  if (0 <= top && 0 >= bottom) {
    const line = document.createElementNS(SVG_NS, "line");
    Object.entries({ x1: 40, x2: width - 10, y1: alpha, y2: alpha, class: "alpha" })
      .forEach(([key, value]) => line.setAttribute(key, value));
    svg.appendChild(line);
  }
  levels.forEach((level, index) => {
    const k = index + 1;
    const y = margin + (height - 2 * margin) * (top - level.x) / span;
    const group = document.createElementNS(SVG_NS, "g");
    group.setAttribute("data-level", String(k));
    group.setAttribute("data-x", String(level.x));
    group.setAttribute("data-y", y.toFixed(2));
    group.setAttribute("class", "level" + (k === state.level ? " selected" : ""));
    group.setAttribute("role", "option");
    group.setAttribute("aria-selected", k === state.level ? "true" : "false");
    group.setAttribute("aria-label", `${TEXT.level} ${k}: x = ${number(level.x)}`);
    const hit = document.createElementNS(SVG_NS, "rect");
    Object.entries({ x: 0, y: y - 9, width, height: 18, class: "hit" })
      .forEach(([key, value]) => hit.setAttribute(key, value));
    group.appendChild(hit);
    const bar = 44 / level.degeneracy;
    level.orbitals.forEach((orbital, i) => {
      const line = document.createElementNS(SVG_NS, "line");
      const x1 = 70 + i * (bar + 8);
      Object.entries({ x1, x2: x1 + bar, y1: y, y2: y, class: "bar" })
        .forEach(([key, value]) => line.setAttribute(key, value));
      group.appendChild(line);
      const electrons = doc.orbitals[orbital - 1].occupation;
      if (electrons > 0) {
        const mark = document.createElementNS(SVG_NS, "text");
        mark.setAttribute("x", x1 + bar / 2);
        mark.setAttribute("y", y - 3);
        mark.setAttribute("class", "electrons");
        mark.textContent = electrons >= 1.5 ? "↑↓" : "↑";
        group.appendChild(mark);
      }
    });
    const label = document.createElementNS(SVG_NS, "text");
    label.setAttribute("x", 4);
    label.setAttribute("y", y + 4);
    label.setAttribute("class", "x");
    label.textContent = number(level.x);
    group.appendChild(label);
    if (doc.homo && doc.homo.level === k) group.appendChild(tag(width - 8, y + 4, TEXT.homo));
    if (doc.lumo && doc.lumo.level === k) group.appendChild(tag(width - 8, y + 4, TEXT.lumo));
    group.addEventListener("click", () => selectLevel(k));
    svg.appendChild(group);
  });
  replace($("levels"), svg);
}

function tag(x, y, text) {
  const element = document.createElementNS(SVG_NS, "text");
  element.setAttribute("x", x);
  element.setAttribute("y", y);
  element.setAttribute("class", "frontier");
  element.textContent = text;
  return element;
}

// The orbitals of the selected level, each its own picture.
function showOrbital() {
  const doc = state.document;
  const container = $("orbital");
  container.replaceChildren();
  if (!doc || !state.level || !doc.pictures || !doc.pictures.orbitals) return;
  const level = doc.levels[state.level - 1];
  $("orbital-name").textContent = `${level.orbitals.join(", ")} (x = ${number(level.x)})`;
  for (const orbital of level.orbitals) {
    const picture = document.createElement("div");
    picture.className = "picture";
    picture.dataset.orbital = String(orbital);
    picture.appendChild(svgNode(doc.pictures.orbitals[orbital - 1]));
    container.appendChild(picture);
  }
  for (const group of $("levels").querySelectorAll("[data-level]")) {
    const selected = Number(group.dataset.level) === state.level;
    group.classList.toggle("selected", selected);
    group.setAttribute("aria-selected", selected ? "true" : "false");
  }
}

function selectLevel(k) {
  const doc = state.document;
  if (!doc) return;
  state.level = Math.min(Math.max(1, k), doc.levels.length);
  showOrbital();
  writeHash();
}

function row(table, cells) {
  const tr = document.createElement("tr");
  cells.forEach((cell, index) => {
    const element = document.createElement(index === 0 ? "th" : "td");
    element.textContent = cell;
    tr.appendChild(element);
  });
  table.appendChild(tr);
}

function showTables(doc) {
  const summary = $("summary").tBodies[0];
  summary.replaceChildren();
  row(summary, [TEXT.piEnergy, `${doc.pi_energy.alpha}α + ${number(doc.pi_energy.beta)}β`]);
  row(summary, [TEXT.gap, doc.homo_lumo_gap === null ? TEXT.none : number(doc.homo_lumo_gap) + "β"]);
  row(summary, [TEXT.deloc, doc.delocalization_energy === null ? TEXT.none
                                                              : number(doc.delocalization_energy) + "β"]);
  for (const [key, label] of [["tre", TEXT.tre], ["repe", TEXT.repe]]) {
    if (doc[key] !== undefined && doc[key] !== null && typeof doc[key] !== "object")
      row(summary, [label, number(doc[key]) + "β"]);
  }
  const charges = $("charges").tBodies[0];
  charges.replaceChildren();
  doc.atoms.forEach((atom, i) => {
    const density = doc.densities[i];
    const given = atom.electrons === null ? null : atom.electrons - density;
    row(charges, [`${atom.index} ${atom.element || ""}`, number(density), number(given)]);
  });
}

// The atoms and bonds whose h or k the slider moves.
function fillTargets(doc) {
  const select = $("target");
  const previous = state.target;
  select.replaceChildren();
  const none = new Option(TEXT.none, "");
  select.appendChild(none);
  for (const atom of doc.atoms)
    select.appendChild(new Option(`h ${atom.index} ${atom.type || ""}`, "a:" + atom.index));
  for (const bond of doc.bonds) {
    const [a, b] = bond.atoms;
    select.appendChild(new Option(`k ${a}-${b}`, `b:${a}-${b}`));
  }
  select.value = [...select.options].some((o) => o.value === previous) ? previous : "";
  state.target = select.value;
  syncSlider();
}

function targetValue() {
  const doc = state.document;
  if (!doc || !state.target) return null;
  const [kind, key] = state.target.split(":");
  if (kind === "a") return doc.atoms[Number(key) - 1].h;
  const bond = doc.bonds.find((b) => `${b.atoms[0]}-${b.atoms[1]}` === key);
  return bond ? bond.k : null;
}

function syncSlider() {
  const slider = $("slider");
  const value = targetValue();
  slider.disabled = value === null;
  $("slider-label").textContent = state.target.startsWith("b:") ? "k" : "h";
  if (value !== null) {
    slider.value = String(value);
    $("slider-value").textContent = number(value, 2);
  } else {
    $("slider-value").textContent = "";
  }
}

function moveSlider() {
  if (!state.target) return;
  const [kind, key] = state.target.split(":");
  const value = Number($("slider").value);
  (kind === "a" ? state.h : state.k)[key] = value;
  $("slider-value").textContent = number(value, 2);
  later();
}

function show(doc) {
  state.document = doc;
  const count = doc.levels.length;
  if (!state.level || state.level > count) state.level = doc.homo ? doc.homo.level : 1;
  drawLevels(doc);
  showOrbital();
  if (doc.pictures && doc.pictures.diagram) replace($("diagram"), svgNode(doc.pictures.diagram));
  else $("diagram").replaceChildren();
  showTables(doc);
  fillTargets(doc);
  writeHash();
}

function download(name, type, text) {
  if (text === undefined || text === null) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function stripped(doc) {
  const copy = Object.assign({}, doc);
  delete copy.pictures;
  delete copy.report;
  return JSON.stringify(copy, null, 1);
}

function wireDownloads() {
  const doc = () => state.document || {};
  $("download-json").addEventListener("click", () =>
    state.document && download("molecule.json", "application/json", stripped(doc())));
  $("download-report").addEventListener("click", () =>
    download("molecule.out", "text/plain", doc().report));
  $("download-levels").addEventListener("click", () =>
    download("levels.svg", "image/svg+xml", doc().pictures && doc().pictures.levels));
  $("download-diagram").addEventListener("click", () =>
    download("diagram.svg", "image/svg+xml", doc().pictures && doc().pictures.diagram));
  $("download-orbital").addEventListener("click", () => {
    const d = doc();
    if (!d.pictures || !state.level) return;
    const orbital = d.levels[state.level - 1].orbitals[0];
    download(`orbital-${orbital}.svg`, "image/svg+xml", d.pictures.orbitals[orbital - 1]);
  });
}

// The overrides belong to one molecule's numbering: a new molecule starts from the set.
function moleculeChanged() {
  state.h = {};
  state.k = {};
  state.level = null;
  state.target = "";
  if (state.editor && !state.fromEditor) {
    try {
      state.editor.readGenericMolecularInput($("smiles").value);
    } catch (ignored) {
      // A SMILES the editor cannot read is still sent; the server says what is wrong.
    }
  }
  later();
}

function wireControls() {
  $("smiles-form").addEventListener("submit", (event) => {
    event.preventDefault();
    compute();
  });
  $("smiles").addEventListener("input", moleculeChanged);
  for (const id of ["params", "electrons", "charge", "omega"])
    $(id).addEventListener("change", later);
  $("electrons").addEventListener("input", later);
  $("target").addEventListener("change", () => {
    state.target = $("target").value;
    syncSlider();
  });
  $("slider").addEventListener("input", moveSlider);
  $("reset").addEventListener("click", () => {
    state.h = {};
    state.k = {};
    compute();
  });
  $("levels").addEventListener("keydown", (event) => {
    if (!state.document) return;
    // Up is toward the antibonding levels, drawn at the top: a larger K is a smaller x.
    if (event.key === "ArrowUp") selectLevel((state.level || 1) + 1);
    else if (event.key === "ArrowDown") selectLevel((state.level || 1) - 1);
    else if (event.key === "Home") selectLevel(1);
    else if (event.key === "End") selectLevel(state.document.levels.length);
    else return;
    event.preventDefault();
  });
  window.addEventListener("hashchange", () => {
    const before = location.hash;
    readHash();
    if (before) compute();
  });
}

// The JSME editor, when the server has it: loaded from the server, kept in step with the field.
function loadEditor(available) {
  if (!available) {
    $("editor").hidden = true;
    $("editor-note").hidden = false;
    return;
  }
  window.jsmeOnLoad = () => {
    const box = $("editor");
    const width = Math.min(box.clientWidth || 360, 420);
    state.editor = new window.JSApplet.JSME("editor", width + "px", "300px",
                                            { options: "oldlook,nocanonize" });
    state.editor.readGenericMolecularInput($("smiles").value);
    state.editor.setCallBack("AfterStructureModified", () => {
      const smiles = state.editor.smiles();
      if (!smiles || smiles === $("smiles").value) return;
      $("smiles").value = smiles;
      state.fromEditor = true;
      moleculeChanged();
      state.fromEditor = false;
    });
  };
  const script = document.createElement("script");
  script.src = "jsme/jsme.nocache.js";
  script.onerror = () => {
    $("editor").hidden = true;
    $("editor-note").hidden = false;
  };
  document.head.appendChild(script);
  // The editor's loader needs inline script and eval, which the page's policy refuses: where it
  // does not start, the SMILES field is the way in.
  setTimeout(() => {
    if (state.editor) return;
    $("editor").hidden = true;
    $("editor-note").hidden = false;
  }, 4000);
}

async function start() {
  translatePage();
  readHash();
  wireControls();
  wireDownloads();
  try {
    const health = await (await fetch("api/health")).json();
    const chosen = $("params").value;
    $("params").replaceChildren(...health.params.map((name) => new Option(name, name)));
    $("params").value = health.params.includes(chosen) ? chosen : health.params[0];
    loadEditor(health.editor);
  } catch (failure) {
    showError(TEXT.unreachable);
  }
  compute();
}

start();
