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
  twist: [],        // bonds "I-J" whose beta changes sign
  timer: 0,
  sequence: 0,      // answers to older requests are dropped
  editor: null,
  fromEditor: false,
  written: "",      // the hash this page wrote last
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
                 report: true, csv: true };
  if ($("electrons").value !== "") body.electrons = Number($("electrons").value);
  if ($("charge").value !== "") body.charge = Number($("charge").value);
  if ($("omega").checked) body.omega = true;
  if (Object.keys(state.h).length) body.h = state.h;
  if (Object.keys(state.k).length) body.k = state.k;
  if (state.twist.length) body.twist = state.twist;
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
  if (state.twist.length) parts.set("twist", state.twist.join(","));
  if (state.level) parts.set("level", String(state.level));
  state.written = "#" + parts.toString();
  history.replaceState(null, "", state.written);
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
  state.twist = (parts.get("twist") || "").split(",").filter((bond) => /^\d+-\d+$/.test(bond));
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
  const width = 260, height = Math.max(340, 30 * levels.length), margin = 18;
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  svg.setAttribute("role", "presentation");
  // E = α + xβ with β < 0: the bonding levels (x > 0) lie low, the antibonding ones at the top.
  const heightOf = (x) => margin + (height - 2 * margin) * (x - bottom) / span;
  const alpha = heightOf(0);
  if (0 <= top && 0 >= bottom) {
    const line = document.createElementNS(SVG_NS, "line");
    Object.entries({ x1: 40, x2: width - 10, y1: alpha, y2: alpha, class: "alpha" })
      .forEach(([key, value]) => line.setAttribute(key, value));
    svg.appendChild(line);
  }
  const ys = levels.map((level) => heightOf(level.x));
  const labels = spread(ys, 12, height - 4);
  levels.forEach((level, index) => {
    const k = index + 1;
    const y = ys[index];
    const group = document.createElementNS(SVG_NS, "g");
    group.setAttribute("data-level", String(k));
    group.setAttribute("id", `level-${k}`);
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
    label.setAttribute("y", labels[index] + 4);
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

// Label heights at least `gap` apart and above `limit`, each as near its level as that allows,
// so that the x values of close levels stay readable.
function spread(ys, gap, limit) {
  const order = ys.map((y, i) => i).sort((a, b) => ys[a] - ys[b]);
  const placed = ys.slice();
  let previous = -Infinity;
  for (const i of order) {
    placed[i] = Math.max(ys[i], previous + gap);
    previous = placed[i];
  }
  let next = limit + gap;
  for (const i of order.reverse()) {
    placed[i] = Math.min(placed[i], next - gap);
    next = placed[i];
  }
  return placed;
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
    const svg = doc.pictures.orbitals[orbital - 1];
    if (svg) {
      picture.appendChild(svgNode(svg));
    } else {
      picture.classList.add("missing");
      picture.textContent = doc.pictures.warning || TEXT.none;
    }
    container.appendChild(picture);
  }
  // Screen readers follow the selected level as the keys move it.
  $("levels").setAttribute("aria-activedescendant", `level-${state.level}`);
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

// A key of the document, or null when this build's calculation does not have it.
function optional(doc, ...path) {
  let value = doc;
  for (const key of path) {
    if (value === null || value === undefined || !(key in value)) return null;
    value = value[key];
  }
  return value === undefined ? null : value;
}

function energy(value) {
  return value === null ? TEXT.none : number(value) + "β";
}

function showTables(doc) {
  const summary = $("summary").tBodies[0];
  summary.replaceChildren();
  row(summary, [TEXT.piEnergy, `${doc.pi_energy.alpha}α + ${number(doc.pi_energy.beta)}β`]);
  row(summary, [TEXT.gap, energy(doc.homo_lumo_gap)]);
  row(summary, [TEXT.deloc, energy(doc.delocalization_energy)]);
  const tre = optional(doc, "aromaticity", "tre");
  if (tre !== null) {
    const percent = optional(doc, "aromaticity", "percent_tre");
    row(summary, [TEXT.tre, energy(tre) + (percent === null ? "" : ` (${number(percent, 2)} %)`)]);
  }
  const repe = optional(doc, "aromaticity", "repe");
  if (repe !== null) row(summary, [TEXT.repe, energy(repe)]);

  // Densities and the other per-atom results the document has, one column each.
  const columns = [[TEXT.density, doc.densities], [TEXT.freeValence, doc.free_valences]];
  const spin = optional(doc, "spin_densities");
  if (spin && spin.some((value) => value !== 0)) columns.push([TEXT.spin, spin]);
  for (const [kind, label] of [["electrophilic", TEXT.attackE], ["radical", TEXT.attackR],
                               ["nucleophilic", TEXT.attackN]]) {
    const values = optional(doc, "localization_energies", kind);
    if (values) columns.push([label, values]);
  }
  const head = $("charges").tHead.rows[0];
  head.replaceChildren();
  for (const label of [TEXT.atom, ...columns.map(([label]) => label)]) {
    const cell = document.createElement("th");
    cell.textContent = label;
    head.appendChild(cell);
  }
  const body = $("charges").tBodies[0];
  body.replaceChildren();
  doc.atoms.forEach((atom, i) => {
    row(body, [`${atom.index} ${atom.element || ""}`,
               ...columns.map(([, values]) => number(values[i]))]);
  });
  markAttack(doc);
}

// The orders of attack on the molecular diagram: the atom (or atoms) of the lowest localization
// energy of each kind is marked, E electrophilic, R radical, N nucleophilic.
function markAttack(doc) {
  const energies = optional(doc, "localization_energies");
  const svg = $("diagram").querySelector("svg");
  if (!energies || !svg) return;
  for (const [kind, letter] of [["electrophilic", "E"], ["radical", "R"], ["nucleophilic", "N"]]) {
    const values = energies[kind] || [];
    const known = values.filter((value) => value !== null);
    if (!known.length) continue;
    const lowest = Math.min(...known);
    values.forEach((value, i) => {
      if (value === null || value - lowest > 1e-9) return;
      const box = svg.querySelector(`rect.atom[data-atom="${i + 1}"]`);
      if (!box) return;
      box.classList.add("attack");
      const mark = document.createElementNS(SVG_NS, "text");
      const offset = { E: 0, R: 12, N: 24 }[letter];
      mark.setAttribute("x", Number(box.getAttribute("x")) + offset);
      mark.setAttribute("y", Number(box.getAttribute("y")) - 3);
      mark.setAttribute("class", "attack-mark");
      mark.textContent = letter;
      svg.appendChild(mark);
    });
  }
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
  const bond = state.target.startsWith("b:") ? state.target.slice(2) : "";
  $("twist").disabled = !bond;
  $("twist").checked = Boolean(bond) && state.twist.includes(bond);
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

// The model's assumptions and the pictures' omissions, as the document states them.
function showWarnings(doc) {
  const list = $("warnings");
  list.replaceChildren();
  const warnings = [...(doc.warnings || [])];
  if (doc.pictures && doc.pictures.warning) warnings.push(doc.pictures.warning);
  if (doc.pictures && doc.pictures.error) warnings.push(doc.pictures.error);
  for (const warning of warnings) {
    const item = document.createElement("li");
    item.textContent = warning;
    list.appendChild(item);
  }
}

function show(doc) {
  state.document = doc;
  showWarnings(doc);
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
  delete copy.csv;
  return JSON.stringify(copy, null, 1);
}

function wireDownloads() {
  const doc = () => state.document || {};
  $("download-json").addEventListener("click", () =>
    state.document && download("molecule.json", "application/json", stripped(doc())));
  $("download-csv").addEventListener("click", () =>
    download("molecule.csv", "text/csv", doc().csv));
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
  state.twist = [];
  state.level = null;
  state.target = "";
  if (!state.fromEditor) showInEditor();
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
  // An atom or a bond order clicked in the molecular diagram is the one the slider moves.
  $("diagram").addEventListener("click", (event) => {
    const mark = event.target.closest("[data-atom], [data-atoms]");
    if (!mark) return;
    let choice = "a:" + mark.getAttribute("data-atom");
    if (mark.hasAttribute("data-atoms")) {
      const [a, b] = mark.getAttribute("data-atoms").split("-").map(Number);
      choice = `b:${Math.min(a, b)}-${Math.max(a, b)}`;
    }
    if (![...$("target").options].some((option) => option.value === choice)) return;
    $("target").value = choice;
    state.target = choice;
    syncSlider();
    $("slider").focus();
  });
  $("twist").addEventListener("change", () => {
    const bond = state.target.slice(2);
    state.twist = state.twist.filter((other) => other !== bond);
    if ($("twist").checked) state.twist.push(bond);
    later();
  });
  $("reset").addEventListener("click", () => {
    state.h = {};
    state.k = {};
    state.twist = [];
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
  // A link followed from the page itself (or an address edited) changes the hash alone.
  window.addEventListener("hashchange", () => {
    if (location.hash === state.written) return;
    readHash();
    showInEditor();
    compute();
  });
}

// The JSME editor, when the server has it, in a frame of its own (editor.html), kept in step
// with the SMILES field by messages.
function loadEditor(available) {
  const unavailable = () => {
    $("editor").hidden = true;
    $("editor-note").hidden = false;
  };
  if (!available) {
    unavailable();
    return;
  }
  const frame = document.createElement("iframe");
  frame.id = "editor-frame";
  frame.title = TEXT.editor;
  frame.src = "editor.html";
  $("editor").appendChild(frame);
  const late = setTimeout(unavailable, 15000);
  window.addEventListener("message", (event) => {
    if (event.origin !== location.origin || event.source !== frame.contentWindow) return;
    const message = event.data || {};
    if (message.type === "ready") {
      clearTimeout(late);
      state.editor = frame.contentWindow;
      showInEditor();
    } else if (message.type === "smiles" && typeof message.smiles === "string" &&
               message.smiles && message.smiles !== $("smiles").value) {
      $("smiles").value = message.smiles;
      state.fromEditor = true;
      moleculeChanged();
      state.fromEditor = false;
    }
  });
}

function showInEditor() {
  if (state.editor) state.editor.postMessage({ type: "set", smiles: $("smiles").value },
                                             location.origin);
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
