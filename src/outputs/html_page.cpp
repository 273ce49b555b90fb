/*
 * Assembles a molecule's results into one HTML page, as a string that grows from the head down to
 * the closing tags. html_page() serves the dense calculation and sparse_html_page() the sparse
 * one; both start from page_head(), open the body themselves and append their sections in reading
 * order. Pictures arrive already drawn and are looked up by file name, so a section whose picture
 * is absent is left out. Plain text passes through html_escaped() on its way in, while SVG is
 * inserted as markup.
 */
#include "outputs/html_page.h"

#include <cmath>
#include <cstdio>

#include "outputs/analysis_summary.h"
#include "outputs/result_tables.h"
#include "pictures/orbital_picture.h"
#include "pictures/svg.h"
#include "textio/base64.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// Plain CSS and a few lines of script: the page must read offline, printed, and without script
// (every orbital is then shown one under the other).
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em;max-width:72em;color:#111}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}"
    "table{border-collapse:collapse}td,th{border:1px solid #999;padding:.2em .6em;text-align:left}"
    "pre{background:#f4f4f4;padding:.6em;overflow-x:auto;font-size:.85em}"
    "svg{width:100%;height:auto;max-height:36em}"
    ".picks a{margin-right:.5em}.picks a.shown{font-weight:bold}"
    ".js .orbital-view{display:none}.js .orbital-view.shown{display:block}"
    "@media print{.picks{display:none}.js .orbital-view{display:block}}";

// The js class is set while the head is still being read, so the style hides the orbital views
// before the body appears; without script the class is never set and they stay visible. show()
// toggles links and views alike by their data-orbital value, and the first call takes its number
// from the body's data-homo.
constexpr const char* kScript =
    "document.documentElement.classList.add('js');"
    "function show(n){document.querySelectorAll('.orbital-view,.picks a').forEach(function(e){"
    "e.classList.toggle('shown',e.dataset.orbital==n)})}"
    "document.addEventListener('DOMContentLoaded',function(){"
    "document.querySelectorAll('.picks a').forEach(function(a){a.addEventListener('click',"
    "function(e){e.preventDefault();show(a.dataset.orbital)})});"
    "show(document.body.dataset.homo);document.body.dataset.ready='yes'});";

std::string fixed(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", std::abs(value) < 5e-5 ? 0.0 : value);
  return text;
}

// The document without any XML declaration before its root element.
std::string inline_svg(const std::string& svg) {
  // An XML declaration has no place inside an HTML body, so everything ahead of the root element
  // is dropped. Text without an <svg tag comes back unchanged.
  const std::size_t root = svg.find("<svg");
  return root == std::string::npos ? svg : svg.substr(root);
}

// The result points into the caller's vector and is good only while that vector is left alone.
// Null means that no picture has this name, which the callers take as a reason to skip the
// section.
const std::string* image(const std::vector<pictures::NamedPicture>& images,
                         const std::string& name) {
  for (const pictures::NamedPicture& picture : images)
    if (picture.file_name == name) return &picture.svg;
  return nullptr;
}

void append_row(std::string& out, const std::string& what, const std::string& value) {
  out += "<tr><th>" + html_escaped(what) + "</th><td>" + html_escaped(value) + "</td></tr>\n";
}

// The orders of attack by localization energy and the aromaticity indices.
void append_analysis_rows(std::string& out, const Calculation& calculation) {
  const Analysis& analysis = calculation.analysis;
  if (analysis.localization) {
    // The table holds pointers to the energy lists, so the loop copies none of them; the rows
    // follow the order written here.
    const std::pair<const char*, const std::vector<std::optional<double>>*> kinds[] = {
        {tr("electrophilic attack"), &analysis.localization->electrophilic},
        {tr("radical attack"), &analysis.localization->radical},
        {tr("nucleophilic attack"), &analysis.localization->nucleophilic},
    };
    for (const auto& [label, energies] : kinds)
      append_row(out, label, attack_order_text(order_of_attack(*energies)));
  }
  if (analysis.somo != 0) append_row(out, tr("SOMO"), std::to_string(analysis.somo));
  // Both figures share one cell, so the row needs the two of them; either one alone gives no row.
  if (analysis.tre && analysis.percent_tre) {
    append_row(out, tr("TRE (Aihara)"),
               fixed(*analysis.tre) + "\xCE\xB2 (" + fixed(*analysis.percent_tre) + " %)");
  }
  if (analysis.repe) append_row(out, tr("REPE (Hess-Schaad)"), fixed(*analysis.repe) + "\xCE\xB2");
}

void append_table(std::string& out, const PageParts& parts) {
  const Calculation& calculation = *parts.calculation;
  const HuckelResults& results = calculation.results;
  // Orbitals count from 1 and the vector from 0, so orbital 3 reads Eigenvalues[2]. The lower
  // bound is tested before the cast, as a negative number would turn into a huge index; 0 or a
  // number past the end gives a dash.
  const auto x_of = [&](int orbital) {
    return orbital >= 1 && static_cast<std::size_t>(orbital) <= results.Eigenvalues.size()
               ? fixed(results.Eigenvalues[static_cast<std::size_t>(orbital - 1)])
               : std::string("-");
  };
  out += "<table class=\"summary\">\n";
  append_row(out, tr("source"), parts.origin->source);
  append_row(out, tr("pi atoms"), std::to_string(calculation.model.matrix.order));
  append_row(out, tr("pi electrons"), std::to_string(calculation.model.electrons));
  append_row(out, tr("HOMO (x)"), std::to_string(results.Homo) + " (" + x_of(results.Homo) + ")");
  append_row(out, tr("LUMO (x)"), std::to_string(results.Lumo) + " (" + x_of(results.Lumo) + ")");
  // With 6 electrons and a PiEnergyBeta of 8 the cell reads 6α + 8.0000β.
  append_row(out, tr("pi energy"),
             std::to_string(calculation.model.electrons) + "\xCE\xB1 + " +
                 fixed(results.PiEnergyBeta) + "\xCE\xB2");
  if (calculation.delocalization_energy)
    append_row(out, tr("delocalization energy"),
               fixed(*calculation.delocalization_energy) + "\xCE\xB2");
  append_analysis_rows(out, calculation);
  out += "</table>\n";
}

// Every per-atom index the catalogue declares and the calculation gave: a row an atom, a column
// an index, its description as the heading's title.
void append_atom_table(std::string& out, const ResultView& view, std::size_t atoms) {
  const std::vector<AtomColumn> columns = atom_columns(view);
  // Without a column there would be nothing but atom numbers, so the heading is left out as well.
  if (columns.empty()) return;
  out += std::string("<h2>") + tr("Atoms") + "</h2>\n<table class=\"atoms\">\n<tr><th>" +
         tr("atom") + "</th>";
  for (const AtomColumn& column : columns) {
    out += "<th title=\"" + html_escaped(tr(column.row->description)) + "\">" +
           html_escaped(std::string(column.column->label)) + "</th>";
  }
  out += "</tr>\n";
  for (std::size_t i = 0; i < atoms; ++i) {
    out += "<tr><td>" + std::to_string(i + 1) + "</td>";
    for (const AtomColumn& column : columns) {
      // A column may hold fewer values than there are atoms. The index is checked before the read,
      // and a short column shows a dash just as a missing value does.
      const std::optional<double> value =
          i < column.values.size() ? column.values[i] : std::nullopt;
      out += "<td>" + (value ? fixed(*value) : std::string("-")) + "</td>";
    }
    out += "</tr>\n";
  }
  out += "</table>\n";
}

// Every molecule's number of the results' path, by its key, its description as the title.
void append_molecule_table(std::string& out, const ResultView& view) {
  out += "<table class=\"summary\">\n";
  append_row(out, tr("source"), view.origin.source);
  for (const ResultCell& cell : molecule_cells(view)) {
    // Unlike the atom table, which marks a gap with a dash, this one drops the row.
    if (!cell.value) continue;
    std::string key(cell.row->key);
    // Appended piece by piece: GCC 12 takes "." + a string for an overlapping copy.
    if (!cell.column->key.empty()) {
      key += '.';
      key += cell.column->key;
    }
    out += "<tr><th title=\"" + html_escaped(tr(cell.row->description)) + "\">" +
           html_escaped(key) + "</th><td>" + html_escaped(shortest_text(cell.value)) +
           "</td></tr>\n";
  }
  out += "</table>\n";
}

void append_window_levels(std::string& out, const FrontierWindow& window) {
  out += std::string("<h2>") + tr("Frontier window") +
         "</h2>\n<table class=\"levels\">\n<tr><th>x</th><th>" + tr("degeneracy") + "</th><th>" +
         tr("electrons") + "</th><th>" + tr("orbitals") + "</th></tr>\n";
  // The window is walked from its last level to its first, so the table runs opposite to the
  // stored order.
  for (auto level = window.levels.rbegin(); level != window.levels.rend(); ++level) {
    // A level names its orbitals by the first one and the degeneracy: first 5 with degeneracy 3
    // gives 5-7, and degeneracy 1 gives just 5.
    const std::string orbitals = level->degeneracy == 1
                                     ? std::to_string(level->first)
                                     : std::to_string(level->first) + "-" +
                                           std::to_string(level->first + level->degeneracy - 1);
    out += "<tr><td>" + fixed(level->x) + "</td><td>" + std::to_string(level->degeneracy) +
           "</td><td>" + std::to_string(level->electrons) + "</td><td>" + orbitals + "</td></tr>\n";
  }
  out += "</table>\n";
}

// Ends after the closing head tag and leaves the body to the caller, which has to open it with the
// data-homo attribute that the script reads.
std::string page_head(const std::string& title) {
  // The catalogue gives the language of its own texts, so the page says which it is written in.
  std::string out = std::string("<!DOCTYPE html>\n<html lang=\"") + tr("en") +
                    "\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>" + html_escaped(title) + " \xE2\x80\x93 " +
         html_escaped(tr("H\xC3\xBC"
                         "ckel results")) +
         "</title>\n";
  // Style and script go in raw, because HTML entities are not decoded inside these elements.
  // Neither text may therefore contain its own closing tag.
  out += std::string("<style>") + kStyle + "</style>\n<script>" + kScript + "</script>\n";
  return out + "</head>\n";
}

void append_orbitals(std::string& out, const PageParts& parts) {
  const std::vector<int> order = pictures::sheet_order(parts.calculation->results);
  out += std::string("<h2>") + tr("Orbitals") + "</h2>\n<p class=\"picks\">";
  for (const int k : order) {
    const std::string n = std::to_string(k);
    out += "<a href=\"#orbital-" + n + "\" data-orbital=\"" + n + "\">" + n + "</a>";
  }
  out += "</p>\n";
  for (const int k : order) {
    const std::string n = std::to_string(k);
    // The id is the target of the link above, which works as a plain jump when there is no script;
    // data-orbital repeats the number so that show() can match link and view.
    if (const std::string* svg = image(*parts.images, "orbital-" + n + ".svg"))
      out += "<div class=\"orbital-view\" id=\"orbital-" + n + "\" data-orbital=\"" + n + "\">" +
             inline_svg(*svg) + "</div>\n";
  }
  if (const std::string* sheet = image(*parts.images, "orbitals.svg"))
    out += std::string("<h3>") + tr("All orbitals") + "</h3>\n" + inline_svg(*sheet) + "\n";
}

}  // namespace

std::string html_escaped(const std::string& text) {
  // The pictures' XML escapes serve HTML as well (&apos; is an HTML entity too).
  return pictures::xml_escaped(text);
}

std::string html_page(const PageParts& parts) {
  // The pointers in parts start out null and are followed here without a test, so origin,
  // calculation and images must be set before the call.
  const std::string title = parts.calculation->model.title;
  std::string out = page_head(title);
  out += "<body data-homo=\"" + std::to_string(parts.calculation->results.Homo) + "\">\n";
  out += "<h1>" + html_escaped(title) + "</h1>\n";
  append_table(out, parts);
  append_atom_table(out, ResultView{*parts.origin, parts.calculation},
                    parts.calculation->model.atoms.size());
  if (const std::string* levels = image(*parts.images, "levels.svg"))
    out += std::string("<h2>") + tr("Energy levels") + "</h2>\n" + inline_svg(*levels) + "\n";
  append_orbitals(out, parts);
  if (const std::string* diagram = image(*parts.images, "diagram.svg"))
    out += std::string("<h2>") + tr("Molecular diagram") + "</h2>\n" + inline_svg(*diagram) + "\n";
  if (const std::string* clar = image(*parts.images, "clar.svg"))
    out += std::string("<h2>") + tr("Clar structure") + "</h2>\n" + inline_svg(*clar) + "\n";
  out += std::string("<h2>") + tr("Summary") + "</h2>\n<pre class=\"summary\">" +
         html_escaped(parts.summary) + "</pre>\n";
  out += std::string("<h2>") + tr("Classic report") + "</h2>\n<pre class=\"report\">" +
         html_escaped(parts.report) + "</pre>\n</body>\n</html>\n";
  return out;
}

std::string sparse_html_page(const SparsePageParts& parts) {
  const SparseCalculation& calculation = *parts.calculation;
  // An untitled input falls back on the name of its origin, so heading and browser tab show the
  // same text.
  const std::string title =
      calculation.input.title.empty() ? parts.origin->name : calculation.input.title;
  std::string out = page_head(title);
  out += "<body data-homo=\"" + std::to_string(calculation.window.homo) + "\">\n";
  out += "<h1>" + html_escaped(title) + "</h1>\n";
  // The view's dense calculation is null here and the sparse one is given instead.
  append_molecule_table(out, ResultView{*parts.origin, nullptr, &calculation});
  append_window_levels(out, calculation.window);
  if (const std::string* dos = image(*parts.images, "dos.svg"))
    out += std::string("<h2>") + tr("Density of states") + "</h2>\n" + inline_svg(*dos) + "\n";
  for (const auto& [name, png] : *parts.rasters) {
    // The heading is the file name without its extension: homo.png becomes homo, and a name
    // without a dot stays whole because rfind then returns npos. The PNG bytes are embedded as
    // base64, so the page needs no image file beside it; that alphabet has no character to escape
    // in an attribute.
    out += "<h2>" + html_escaped(name.substr(0, name.rfind('.'))) + "</h2>\n<img alt=\"" +
           html_escaped(name) + "\" src=\"data:image/png;base64," + base64(png) + "\">\n";
  }
  out += std::string("<h2>") + tr("Summary") + "</h2>\n<pre class=\"summary\">" +
         html_escaped(parts.summary) + "</pre>\n</body>\n</html>\n";
  return out;
}

}  // namespace tavolen
