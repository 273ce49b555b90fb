// The Hückel lab: sends the molecule and its options to POST /api/calc and shows the answer.
// Every number shown comes from the server's document; the page only lays it out.
"use strict";

const SVG_NS = "http://www.w3.org/2000/svg";
const DEBOUNCE_MS = 300;
const LANGUAGE = (navigator.language || "en").toLowerCase().startsWith("es") ? "es" : "en";
const TEXT = window.LAB_STRINGS[LANGUAGE];
// The fixed scale of the level diagram, widened when a level falls outside it.
const FIXED_X = 3;
// Past this many atoms the matrix is left to the JSON download: a table of its size is unread.
const MATRIX_ATOMS = 60;
// The slider's ranges: h of an atom, and the size of k of a bond (its sign is the twist's).
const RANGES = { a: [-2, 3], b: [0, 2] };

const state = {
  document: null,   // the last answer shown; null after a refusal
  level: null,      // the selected level, K as in the document
  target: "",       // "a:N" for pi atom N, "b:I-J" for a bond
  h: {},            // overrides, by pi atom number
  k: {},            // overrides of the size of k, by "I-J"
  twist: [],        // bonds "I-J" whose beta changes sign
  timer: 0,
  busy: false,      // a request is in flight: the next one waits for its answer
  pending: false,   // the page changed while it was in flight
  editor: null,
  viewer: null,     // 3Dmol's viewer, once the 3D view is first shown
  viewerInstalled: false,
  geometry: { molecule: null, value: null },  // the 3D places, for the molecule they belong to
  viewerMolecule: null,  // the molecule the 3D view was last fitted to
  view: "",         // "2d" or "3d" as chosen; empty: 3D where the flat drawing is not there
  allCoefficients: false,
  results: null,    // the results catalogue's rows, when the server gave them
  fromEditor: false,
  written: "",      // the hash this page wrote last
};

const $ = (id) => document.getElementById(id);

function say(key, values = {}) {
  return TEXT[key].replace(/\{(\w+)\}/g, (_, name) => String(values[name]));
}

function translatePage() {
  document.documentElement.lang = LANGUAGE;
  for (const element of document.querySelectorAll("[data-text]")) {
    const text = TEXT[element.dataset.text];
    if (text) element.textContent = text;
  }
  document.title = "TAVOLEN – " + TEXT.title;
}

// A number as the page shows it: fixed digits, a true minus sign, and never "−0.000".
function number(value, digits = 3) {
  if (value === null || value === undefined) return TEXT.none;
  const text = Number(value).toFixed(digits);
  if (/^-0\.?0*$/.test(text)) return text.slice(1);
  return text.startsWith("-") ? "−" + text.slice(1) : text;
}

// The molecule the request names: a new one needs its 3D places again.
function moleculeKey() {
  return $("smiles").value;
}

// The request for the page's present state.
function request() {
  const body = { smiles: $("smiles").value, params: $("params").value, pictures: true,
                 report: true, csv: true, language: LANGUAGE };
  if ($("electrons").value !== "") body.electrons = Number($("electrons").value);
  if ($("charge").value !== "") body.charge = Number($("charge").value);
  if ($("omega").checked) body.omega = true;
  if (Object.keys(state.h).length) body.h = state.h;
  if (Object.keys(state.k).length) body.k = state.k;
  if (state.twist.length) body.twist = state.twist;
  if (state.viewerInstalled && state.geometry.molecule !== moleculeKey()) body.geometry = true;
  return body;
}

// The address carries the molecule, every option and the selection, so that a link repeats the
// calculation and shows what its sender saw.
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
  if (state.target) parts.set("target", state.target);
  if (state.view) parts.set("view", state.view);
  if (!$("fixed-scale").checked) parts.set("scale", "auto");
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
  const target = parts.get("target") || "";
  state.target = /^(a:\d+|b:\d+-\d+)$/.test(target) ? target : "";
  state.view = ["2d", "3d"].includes(parts.get("view")) ? parts.get("view") : "";
  $("fixed-scale").checked = parts.get("scale") !== "auto";
}

function showError(message) {
  const error = $("error");
  error.textContent = message || "";
  error.hidden = !message;
}

// A refusal leaves nothing of the molecule before it on the page: no levels, orbitals or tables
// that could be taken for the new one's, and nothing to download.
function clearResults() {
  state.document = null;
  for (const id of ["levels", "orbital", "diagram", "warnings", "orbital-name"])
    $(id).replaceChildren();
  for (const id of ["summary", "charges", "coefficients", "matrix"]) {
    const table = $(id);
    for (const body of table.tBodies) body.replaceChildren();
    if (id !== "summary") table.tHead.replaceChildren();
    if (id === "coefficients" || id === "matrix") table.caption.textContent = "";
  }
  clearView3d();
  enableDownloads(false);
}

// The newest state of the page is calculated: now, or once the request in flight is answered.
// At most one request is in flight, so that a drag of the slider shows each answer as it comes
// and the last position always wins.
function compute() {
  clearTimeout(state.timer);
  writeHash();
  if (state.busy) {
    state.pending = true;
    return;
  }
  send();
}

async function send() {
  state.busy = true;
  state.pending = false;
  document.body.classList.add("busy");
  const body = request();
  let status = 0;
  let answer = null;
  try {
    const response = await fetch("api/calc", {
      method: "POST", headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    status = response.status;
    answer = await response.json();
  } catch (failure) {
    answer = { error: TEXT.unreachable };
  }
  state.busy = false;
  // An answer for a molecule the field no longer holds is dropped: the newer request follows.
  const stale = state.pending && body.smiles !== $("smiles").value;
  if (!stale) {
    if (status !== 200) {
      showError(answer.message || answer.error || TEXT.unreachable);
      clearResults();
    } else {
      showError("");
      if (body.geometry) state.geometry = { molecule: body.smiles, value: answer.geometry };
      show(answer);
    }
  }
  if (state.pending) send();
  else document.body.classList.remove("busy");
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
  const width = Number(root.getAttribute("width"));
  root.removeAttribute("width");
  root.removeAttribute("height");
  const node = document.importNode(root, true);
  // The width it was drawn at, which a phone keeps (scrolling) rather than shrink its texts.
  if (width > 0) node.style.setProperty("--drawn-width", width + "px");
  return node;
}

function svgElement(name, attributes = {}, text = "") {
  const element = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text) element.textContent = text;
  return element;
}

// The names a level goes by: SOMO where the document says its orbitals hold one electron each,
// HOMO and LUMO otherwise.
function frontierNames(doc, k) {
  const names = [];
  const somo = doc.somo ? doc.somo.level : null;
  if (somo === k) names.push(TEXT.somo);
  if (doc.homo && doc.homo.level === k && somo !== k) names.push(TEXT.homo);
  if (doc.lumo && doc.lumo.level === k && somo !== k) names.push(TEXT.lumo);
  return names;
}

function occupationText(level) {
  const electrons = level.occupation;
  if (electrons === 0) return TEXT.noElectrons;
  if (electrons === 1) return TEXT.oneElectron;
  return say("electronsOf", { n: Number.isInteger(electrons) ? electrons : number(electrons, 2) });
}

// The range of x the diagram spans: −3 to 3 on the fixed scale (widened to take every level),
// else the levels' own.
function scaleOf(xs) {
  const top = Math.max(...xs), bottom = Math.min(...xs);
  if ($("fixed-scale").checked)
    return [Math.min(-FIXED_X, Math.floor(bottom)), Math.max(FIXED_X, Math.ceil(top))];
  const pad = Math.max((top - bottom) * 0.05, 0.1);
  return [bottom - pad, top + pad];
}

// The level diagram: one row a level, bonding (large x) at the bottom, a bar for each orbital,
// drawn at the size it is shown, so that its texts keep their size on any screen.
function drawLevels(doc) {
  const levels = doc.levels;
  const [low, high] = scaleOf(levels.map((level) => level.x));
  const width = Math.max(220, Math.min(420, $("levels").clientWidth || 260));
  const height = Math.max(380, 30 * levels.length);
  const top = 34, bottom = 14, axis = 44;
  const svg = svgElement("svg", { viewBox: `0 0 ${width} ${height}`, width, height,
                                  role: "presentation" });
  // E = α + xβ with β < 0: the bonding levels (x > 0) lie low, the antibonding ones at the top.
  const heightOf = (x) => top + (height - top - bottom) * (x - low) / (high - low);
  svg.appendChild(svgElement("text", { x: 4, y: 14, class: "axis-caption" }, TEXT.energyAxis));
  for (let x = Math.ceil(low); x <= Math.floor(high); ++x) {
    const y = heightOf(x);
    svg.appendChild(svgElement("line", { x1: axis - 4, x2: axis, y1: y, y2: y, class: "tick" }));
  }
  svg.appendChild(svgElement("line", { x1: axis, x2: axis, y1: top - 6, y2: height - bottom,
                                       class: "axis" }));
  const alpha = heightOf(0);
  svg.appendChild(svgElement("line", { x1: axis, x2: width - 6, y1: alpha, y2: alpha,
                                       class: "alpha" }));
  svg.appendChild(svgElement("text", { x: axis - 8, y: alpha + 4, class: "alpha-label" }, "α"));
  const ys = levels.map((level) => heightOf(level.x));
  const labels = spread(ys, 14, height - 2);
  const barsLeft = axis + 62;
  levels.forEach((level, index) => {
    const k = index + 1;
    const y = ys[index];
    const names = frontierNames(doc, k);
    const group = svgElement("g", {
      "data-level": String(k), id: `level-${k}`, "data-x": String(level.x),
      "data-y": y.toFixed(2), class: "level" + (k === state.level ? " selected" : ""),
      role: "option", "aria-selected": k === state.level ? "true" : "false",
      "aria-label": [`${TEXT.level} ${k}: x = ${number(level.x)}`, ...names,
                     occupationText(level),
                     level.degeneracy > 1 ? say("degenerate", { n: level.degeneracy }) : ""]
        .filter(Boolean).join(", "),
    });
    group.appendChild(svgElement("rect", { x: 0, y: y - 9, width, height: 18, class: "hit" }));
    const bar = Math.min(44, 88 / level.degeneracy);
    level.orbitals.forEach((orbital, i) => {
      const x1 = barsLeft + i * (bar + 6);
      group.appendChild(svgElement("line", { x1, x2: x1 + bar, y1: y, y2: y, class: "bar" }));
      const electrons = doc.orbitals[orbital - 1].occupation;
      if (electrons > 0) {
        group.appendChild(svgElement("text", { x: x1 + bar / 2, y: y - 3, class: "electrons" },
                                     electrons >= 1.5 ? "↑↓" : "↑"));
      }
    });
    group.appendChild(svgElement("text", { x: axis + 4, y: labels[index] + 4, class: "x" },
                                 number(level.x)));
    if (names.length) {
      group.appendChild(svgElement("text", { x: width - 6, y: labels[index] + 4,
                                             class: "frontier" }, names.join(", ")));
    }
    group.addEventListener("click", () => selectLevel(k));
    svg.appendChild(group);
  });
  $("levels").replaceChildren(svg);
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

// The orbitals of the selected level, each its own picture, and their coefficients.
function showOrbital() {
  const doc = state.document;
  const container = $("orbital");
  container.replaceChildren();
  if (!doc || !state.level) return;
  const level = doc.levels[state.level - 1];
  const names = frontierNames(doc, state.level);
  $("orbital-name").textContent = `${level.orbitals.join(", ")} (x = ${number(level.x)})` +
    (names.length ? " · " + names.join(", ") : "");
  for (const orbital of doc.pictures && doc.pictures.orbitals ? level.orbitals : []) {
    const picture = document.createElement("div");
    picture.className = "picture";
    picture.dataset.orbital = String(orbital);
    const svg = doc.pictures.orbitals[orbital - 1];
    if (svg) {
      picture.appendChild(svgNode(svg));
    } else {
      picture.classList.add("missing");
      picture.textContent = pictureNote(doc) || TEXT.none;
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
  showCoefficients();
  draw3d();
}

function selectLevel(k) {
  const doc = state.document;
  if (!doc) return;
  state.level = Math.min(Math.max(1, k), doc.levels.length);
  showOrbital();
  writeHash();
}

function cell(tag, text, className) {
  const element = document.createElement(tag);
  element.textContent = text;
  if (className) element.className = className;
  return element;
}

function row(table, cells) {
  const tr = document.createElement("tr");
  cells.forEach((text, index) => tr.appendChild(cell(index === 0 ? "th" : "td", text)));
  table.appendChild(tr);
  return tr;
}

function atomName(atom) {
  return `${atom.index} ${atom.element || ""}`.trim();
}

// c_rj of the selected level's orbitals (every orbital of a degenerate level), or of all
// orbitals, one column an orbital and one row an atom.
function showCoefficients() {
  const doc = state.document;
  const table = $("coefficients");
  const level = doc.levels[state.level - 1];
  const shown = state.allCoefficients ? doc.orbitals.map((_, j) => j + 1) : level.orbitals;
  table.caption.textContent = state.allCoefficients ? TEXT.allCoefficientsCaption
    : say("coefficientsOf", { k: state.level, x: number(level.x) });
  const head = document.createElement("tr");
  head.appendChild(cell("th", TEXT.atom));
  for (const j of shown) {
    const th = cell("th", `ψ${j}`, level.orbitals.includes(j) ? "chosen" : "");
    th.scope = "col";
    th.dataset.orbital = String(j);
    head.appendChild(th);
  }
  table.tHead.replaceChildren(head);
  const body = table.tBodies[0];
  body.replaceChildren();
  const missing = shown.some((j) => !doc.orbitals[j - 1].coefficients);
  doc.atoms.forEach((atom, r) => {
    const tr = row(body, [atomName(atom)]);
    tr.firstChild.scope = "row";
    for (const j of shown) {
      const values = doc.orbitals[j - 1].coefficients;
      tr.appendChild(cell("td", values ? number(values[r]) : TEXT.none,
                          level.orbitals.includes(j) ? "chosen" : ""));
    }
  });
  if (missing) table.caption.textContent += ` (${TEXT.none})`;
  $("all-coefficients").textContent = state.allCoefficients ? TEXT.levelCoefficients
    : TEXT.allCoefficients;
  $("all-coefficients").setAttribute("aria-pressed", String(state.allCoefficients));
}

// The Hückel matrix in units of beta, the chosen atom's h and bond's k marked.
function showMatrix(doc) {
  const table = $("matrix");
  const order = doc.matrix ? doc.matrix.length : 0;
  table.tHead.replaceChildren();
  table.tBodies[0].replaceChildren();
  if (!order || order > MATRIX_ATOMS) {
    table.caption.textContent = say("matrixTooLarge", { n: doc.atoms.length });
    return;
  }
  table.caption.textContent = TEXT.matrixCaption;
  const [kind, key] = state.target.split(":");
  const chosen = new Set();
  if (kind === "a") chosen.add(`${key}-${key}`);
  if (kind === "b") {
    const [a, b] = key.split("-");
    chosen.add(`${a}-${b}`).add(`${b}-${a}`);
  }
  const head = document.createElement("tr");
  head.appendChild(cell("th", ""));
  doc.atoms.forEach((atom) => {
    const th = cell("th", atomName(atom));
    th.scope = "col";
    head.appendChild(th);
  });
  table.tHead.appendChild(head);
  doc.matrix.forEach((values, r) => {
    const tr = row(table.tBodies[0], [atomName(doc.atoms[r])]);
    tr.firstChild.scope = "row";
    values.forEach((value, c) => {
      const place = `${r + 1}-${c + 1}`;
      const className = [r === c ? "diagonal" : "", value === 0 && r !== c ? "zero" : "",
                         chosen.has(place) ? "chosen" : ""].filter(Boolean).join(" ");
      const td = cell("td", value === 0 && r !== c ? "0" : number(value, 2), className);
      td.dataset.place = place;
      tr.appendChild(td);
    });
  });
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

// The per-atom results the document has, one column each: [label, values, description]. They
// are named by the results catalogue the server declares them in (/api/results), each heading
// with its description; a column of nothing but zeros and nulls (a closed shell's spins) is left
// out.
function atomColumns(doc) {
  const columns = [];
  const rows = state.results || [
    { key: "densities", columns: [{ key: "", label: TEXT.density }] },
    { key: "free_valences", columns: [{ key: "", label: TEXT.freeValence }] },
    { key: "spin_densities", columns: [{ key: "", label: TEXT.spin }] },
    { key: "localization_energies", columns: [{ key: "electrophilic", label: TEXT.attackE },
                                              { key: "radical", label: TEXT.attackR },
                                              { key: "nucleophilic", label: TEXT.attackN }] }];
  for (const row of rows) {
    if (row.scope && row.scope !== "atom") continue;
    for (const column of row.columns || []) {
      const values = column.key ? optional(doc, row.key, column.key) : optional(doc, row.key);
      if (!Array.isArray(values) || values.length !== doc.atoms.length) continue;
      if (values.every((value) => value === null || value === 0)) continue;
      columns.push([column.label, values, row.description || ""]);
    }
  }
  return columns;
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

  const columns = atomColumns(doc);
  const head = document.createElement("tr");
  head.appendChild(cell("th", TEXT.atom));
  for (const [label, , description] of columns) {
    const th = document.createElement("th");
    th.appendChild(description ? cell("abbr", label) : document.createTextNode(label));
    if (description) th.firstChild.title = description;
    head.appendChild(th);
  }
  for (const th of head.children) th.scope = "col";
  $("charges").tHead.replaceChildren(head);
  const body = $("charges").tBodies[0];
  body.replaceChildren();
  doc.atoms.forEach((atom, i) => {
    row(body, [atomName(atom), ...columns.map(([, values]) => number(values[i]))]);
  });
  showMatrix(doc);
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
      const offset = { E: 0, R: 12, N: 24 }[letter];
      svg.appendChild(svgElement("text", { x: Number(box.getAttribute("x")) + offset,
                                           y: Number(box.getAttribute("y")) - 3,
                                           class: "attack-mark" }, letter));
    });
  }
}

// The diagram's atoms and bond orders as buttons a keyboard reaches.
function focusableDiagram(doc) {
  const svg = $("diagram").querySelector("svg");
  if (!svg) return;
  for (const mark of svg.querySelectorAll("rect.atom[data-atom], text.bond-order[data-atoms]")) {
    mark.setAttribute("tabindex", "0");
    mark.setAttribute("role", "button");
    if (mark.hasAttribute("data-atom")) {
      const atom = doc.atoms[Number(mark.dataset.atom) - 1];
      mark.setAttribute("aria-label", say("atomLabel", { n: atom.index,
                                                         element: atom.element || "" }));
    } else {
      mark.setAttribute("aria-label", say("bondLabel", { bond: mark.dataset.atoms }));
    }
  }
}

// The atoms and bonds whose h or k the slider moves.
function fillTargets(doc) {
  const select = $("target");
  const previous = state.target;
  select.replaceChildren();
  select.appendChild(new Option(TEXT.none, ""));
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

// The chosen atom's h, or the size of the chosen bond's k: the value last asked for (so that an
// answer to an earlier step of a drag does not pull the slider back), else the document's. A
// twisted bond's k is negative in the document; its sign is the twist box's, not the slider's.
function targetValue() {
  const doc = state.document;
  if (!doc || !state.target) return null;
  const [kind, key] = state.target.split(":");
  const asked = (kind === "a" ? state.h : state.k)[key];
  if (asked !== undefined) return asked;
  if (kind === "a") return doc.atoms[Number(key) - 1].h;
  const bond = doc.bonds.find((b) => `${b.atoms[0]}-${b.atoms[1]}` === key);
  if (!bond) return null;
  return state.twist.includes(key) ? -bond.k : bond.k;
}

function syncSlider() {
  const bond = state.target.startsWith("b:") ? state.target.slice(2) : "";
  $("twist").disabled = !bond;
  $("twist").checked = Boolean(bond) && state.twist.includes(bond);
  const slider = $("slider");
  const value = targetValue();
  const kind = bond ? "b" : "a";
  [slider.min, slider.max] = RANGES[kind].map(String);
  slider.disabled = value === null;
  $("value").disabled = value === null;
  $("slider-label").textContent = bond ? "k" : "h";
  if (value !== null) {
    slider.value = String(value);
    $("value").value = String(Number(value.toFixed(3)));
  } else {
    $("value").value = "";
  }
}

function setTargetValue(value) {
  if (!state.target || !Number.isFinite(value)) return;
  const [kind, key] = state.target.split(":");
  (kind === "a" ? state.h : state.k)[key] = value;
  compute();
}

function moveSlider() {
  const value = Number($("slider").value);
  $("value").value = String(value);
  setTargetValue(value);
}

function typeValue() {
  const box = $("value");
  const value = Number(box.value);
  if (box.value === "" || !box.checkValidity() || Math.abs(value) > 10) return;
  $("slider").value = String(value);
  setTargetValue(value);
}

function chooseTarget(choice) {
  if (![...$("target").options].some((option) => option.value === choice)) return false;
  $("target").value = choice;
  state.target = choice;
  syncSlider();
  if (state.document) showMatrix(state.document);
  writeHash();
  return true;
}

function pictureNote(doc) {
  const messages = doc.messages || {};
  if (messages.pictures) return messages.pictures;
  return doc.pictures ? doc.pictures.warning || doc.pictures.error : "";
}

// The model's assumptions and the pictures' omissions, in the page's language.
function showWarnings(doc) {
  const list = $("warnings");
  list.replaceChildren();
  const warnings = [...((doc.messages && doc.messages.warnings) || doc.warnings || [])];
  const note = pictureNote(doc);
  if (note) warnings.push(note);
  for (const warning of warnings) list.appendChild(cell("li", warning));
}

function enableDownloads(on) {
  for (const button of document.querySelectorAll(".downloads button")) button.disabled = !on;
  if (on && state.document) {
    const pictures = state.document.pictures || {};
    $("download-diagram").disabled = !pictures.diagram;
    $("download-levels").disabled = !pictures.levels;
  }
}

// The flat drawing unless it is not there (a cage, a bowl: its layout crosses bonds) or the 3D
// view was chosen.
function wants3d() {
  if (state.view) return state.view === "3d";
  const doc = state.document;
  return Boolean(doc && doc.pictures && !doc.pictures.diagram);
}

function showView() {
  const three = wants3d();
  $("show-2d").setAttribute("aria-pressed", String(!three));
  $("show-3d").setAttribute("aria-pressed", String(three));
  $("diagram").hidden = three;
  $("view3d").hidden = !three;
  draw3d();
}

function clearView3d() {
  if (state.viewer) {
    state.viewer.removeAllShapes();
    state.viewer.render();
  }
}

function note3d(text) {
  if (state.viewer) {
    state.viewer.removeAllShapes();
    state.viewer.render();
  }
  let message = $("view3d").querySelector(".note");
  if (!message) {
    message = cell("p", "", "note");
    $("view3d").appendChild(message);
  }
  message.textContent = text;
  message.hidden = !text;
}

// The molecule in three dimensions, the selected orbital's coefficients as spheres on its atoms
// (volume as |c|³, so that their areas go as c² as in the flat pictures; blue positive, red
// negative) and twisted bonds dashed.
function draw3d() {
  const doc = state.document;
  if ($("view3d").hidden || !doc) return;
  if (!window.$3Dmol) return note3d(TEXT.noViewer);
  const geometry = state.geometry.molecule === moleculeKey() ? state.geometry.value : null;
  if (!geometry) return note3d(TEXT.noGeometry);
  if (!state.viewer) {
    try {
      state.viewer = window.$3Dmol.createViewer($("view3d"), { backgroundColor: "white" });
    } catch (failure) {
      return note3d(TEXT.noWebgl);
    }
    if (!state.viewer) return note3d(TEXT.noWebgl);
  }
  note3d("");
  const viewer = state.viewer;
  viewer.removeAllShapes();
  const place = (i) => {
    const [x, y, z] = geometry.atoms[i - 1].xyz;
    return { x, y, z };
  };
  const piOf = {};
  doc.atoms.forEach((atom) => { piOf[atom.structure_atom] = atom.index; });
  for (const [a, b] of geometry.bonds) {
    const bond = piOf[a] && piOf[b] ? `${Math.min(piOf[a], piOf[b])}-${Math.max(piOf[a], piOf[b])}`
      : "";
    const twisted = state.twist.includes(bond);
    viewer.addCylinder({ start: place(a), end: place(b), radius: twisted ? 0.09 : 0.12,
                         color: twisted ? "#d26a00" : "#8a8f98", dashed: twisted,
                         fromCap: 1, toCap: 1 });
  }
  const level = state.level ? doc.levels[state.level - 1] : null;
  const orbital = level ? doc.orbitals[level.orbitals[0] - 1] : null;
  geometry.atoms.forEach((atom, i) => {
    const pi = piOf[i + 1];
    const c = orbital && orbital.coefficients && pi ? orbital.coefficients[pi - 1] : null;
    if (c === null || Math.abs(c) < 1e-6) {
      viewer.addSphere({ center: place(i + 1), radius: 0.2, color: "#5b6470" });
    } else {
      viewer.addSphere({ center: place(i + 1), radius: 1.6 * Math.abs(c),
                         color: c > 0 ? "#1d3f8f" : "#c0392b", alpha: 0.85 });
    }
  });
  if (state.viewerMolecule !== moleculeKey()) {
    viewer.zoomTo();
    state.viewerMolecule = moleculeKey();
  }
  viewer.render();
}

function show(doc) {
  state.document = doc;
  showWarnings(doc);
  const count = doc.levels.length;
  if (!state.level || state.level > count) {
    state.level = doc.somo ? doc.somo.level : doc.homo ? doc.homo.level : 1;
  }
  drawLevels(doc);
  if (doc.pictures && doc.pictures.diagram) {
    $("diagram").replaceChildren(svgNode(doc.pictures.diagram));
    markAttack(doc);
    focusableDiagram(doc);
  } else {
    $("diagram").replaceChildren();
  }
  showTables(doc);
  fillTargets(doc);
  enableDownloads(true);
  showView();
  showOrbital();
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
  for (const key of ["pictures", "report", "csv", "geometry", "messages"]) delete copy[key];
  return JSON.stringify(copy, null, 1);
}

// The molecule's own name in the files' names, as far as a file name can carry it.
function fileBase(doc) {
  const name = (doc.name || doc.title || "molecule").normalize("NFC")
    .replace(/[^\p{L}\p{N}._+=()-]+/gu, "_").replace(/^[._]+/, "").slice(0, 60);
  return name || "molecule";
}

function wireDownloads() {
  const when = (handler) => () => { if (state.document) handler(state.document); };
  $("download-json").addEventListener("click", when((d) =>
    download(`${fileBase(d)}.json`, "application/json", stripped(d))));
  $("download-csv").addEventListener("click", when((d) =>
    download(`${fileBase(d)}.csv`, "text/csv", d.csv)));
  $("download-report").addEventListener("click", when((d) =>
    download(`${fileBase(d)}.out`, "text/plain", d.report)));
  $("download-levels").addEventListener("click", when((d) =>
    download(`${fileBase(d)}-levels.svg`, "image/svg+xml", d.pictures && d.pictures.levels)));
  $("download-diagram").addEventListener("click", when((d) =>
    download(`${fileBase(d)}-diagram.svg`, "image/svg+xml", d.pictures && d.pictures.diagram)));
  $("download-orbital").addEventListener("click", when((d) => {
    if (!d.pictures || !state.level) return;
    const orbital = d.levels[state.level - 1].orbitals[0];
    download(`${fileBase(d)}-orbital-${orbital}.svg`, "image/svg+xml",
             d.pictures.orbitals[orbital - 1]);
  }));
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

// An atom or a bond order of the molecular diagram, as the choice of the slider.
function diagramChoice(mark) {
  if (mark.hasAttribute("data-atoms")) {
    const [a, b] = mark.getAttribute("data-atoms").split("-").map(Number);
    return `b:${Math.min(a, b)}-${Math.max(a, b)}`;
  }
  return "a:" + mark.getAttribute("data-atom");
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
  $("target").addEventListener("change", () => chooseTarget($("target").value));
  $("slider").addEventListener("input", moveSlider);
  $("value").addEventListener("input", typeValue);
  $("diagram").addEventListener("click", (event) => {
    const mark = event.target.closest("[data-atom], [data-atoms]");
    if (mark && chooseTarget(diagramChoice(mark))) $("slider").focus();
  });
  $("diagram").addEventListener("keydown", (event) => {
    const mark = event.target.closest("[data-atom], [data-atoms]");
    if (!mark || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    if (chooseTarget(diagramChoice(mark))) $("slider").focus();
  });
  $("twist").addEventListener("change", () => {
    const bond = state.target.slice(2);
    state.twist = state.twist.filter((other) => other !== bond);
    if ($("twist").checked) state.twist.push(bond);
    compute();
  });
  $("reset").addEventListener("click", () => {
    state.h = {};
    state.k = {};
    state.twist = [];
    compute();
  });
  $("fixed-scale").addEventListener("change", () => {
    if (state.document) drawLevels(state.document);
    showOrbital();
    writeHash();
  });
  $("all-coefficients").addEventListener("click", () => {
    state.allCoefficients = !state.allCoefficients;
    if (state.document) showCoefficients();
  });
  for (const [id, view] of [["show-2d", "2d"], ["show-3d", "3d"]]) {
    $(id).addEventListener("click", () => {
      state.view = view;
      showView();
      writeHash();
    });
  }
  for (const [id, pane] of [["pane-levels", "levels"], ["pane-orbital", "orbital"]]) {
    $(id).addEventListener("click", () => {
      document.body.dataset.pane = pane;
      $("pane-levels").setAttribute("aria-pressed", String(pane === "levels"));
      $("pane-orbital").setAttribute("aria-pressed", String(pane === "orbital"));
    });
  }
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
  // The level diagram is drawn at its shown size: a new width draws it again.
  let width = 0;
  new ResizeObserver(() => {
    const now = $("levels").clientWidth;
    if (state.document && Math.abs(now - width) > 8) {
      width = now;
      drawLevels(state.document);
      showOrbital();
    }
  }).observe($("levels"));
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

// 3Dmol.js, when the server has it, loaded only once a 3D view could be wanted.
function loadViewer(available) {
  state.viewerInstalled = Boolean(available);
  if (!available) return Promise.resolve();
  return new Promise((resolve) => {
    const script = document.createElement("script");
    script.src = "3dmol/3Dmol-min.js";
    script.onload = () => resolve();
    script.onerror = () => {
      state.viewerInstalled = false;
      resolve();
    };
    document.head.appendChild(script);
  });
}

async function start() {
  translatePage();
  readHash();
  wireControls();
  wireDownloads();
  let viewer = Promise.resolve();
  try {
    const health = await (await fetch("api/health")).json();
    const chosen = $("params").value;
    $("params").replaceChildren(...health.params.map((name) => new Option(name, name)));
    $("params").value = health.params.includes(chosen) ? chosen : health.params[0];
    loadEditor(health.editor);
    viewer = loadViewer(health.viewer);
    const results = await fetch("api/results?language=" + LANGUAGE);
    if (results.ok) state.results = await results.json();
  } catch (failure) {
    showError(TEXT.unreachable);
  }
  compute();
  await viewer;
  if (state.document) showView();
}

start();
