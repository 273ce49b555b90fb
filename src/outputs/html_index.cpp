#include "outputs/html_index.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "outputs/html_page.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

std::string cell(const std::string& text) {
  return "<td>" + html_escaped(text) + "</td>";
}

// Three decimals, as the summary shows them; the pages hold every digit.
std::string number_cell(std::optional<double> number) {
  if (!number) return "<td></td>";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", *number);
  return "<td class=\"number\">" + std::string(text) + "</td>";
}

// A file name as a relative link: every byte but the unreserved ones percent-encoded, so that a
// '#', '?' or '%' in a molecule's name stays part of the name.
std::string url_path(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string path;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      path.push_back(c);
    } else {
      path += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return path;
}

std::optional<double> orbital_x(const HuckelResults& results, int orbital) {
  if (orbital < 1 || orbital > static_cast<int>(results.Eigenvalues.size())) return std::nullopt;
  return results.Eigenvalues[static_cast<std::size_t>(orbital) - 1];
}

}  // namespace

std::string index_cells(const MoleculeOrigin& origin, const Calculation& calculation) {
  const HuckelResults& results = calculation.results;
  const std::optional<double> homo = orbital_x(results, results.Homo);
  const std::optional<double> lumo = orbital_x(results, results.Lumo);
  std::string cells = cell(origin.record > 0 ? std::to_string(origin.record) : std::string());
  cells += cell(origin.source);
  cells += cell(std::to_string(calculation.model.matrix.order));
  cells += number_cell(homo);
  cells += number_cell(lumo);
  cells += number_cell(homo && lumo ? std::optional(*homo - *lumo) : std::nullopt);
  cells += number_cell(results.PiEnergyBeta);
  return cells;
}

std::string refused_index_cells(const MoleculeOrigin& origin) {
  std::string cells = cell(origin.record > 0 ? std::to_string(origin.record) : std::string());
  cells += cell(origin.source);
  for (int blank = 0; blank < 5; ++blank)
    cells += "<td></td>";
  return cells;
}

std::string html_index_page(const std::vector<IndexEntry>& entries) {
  std::string out = std::string("<!DOCTYPE html>\n<html lang=\"") + tr("en") +
                    "\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += std::string("<title>") +
         tr("H\xC3\xBC"
            "ckel results") +
         "</title>\n";
  out +=
      "<style>body{font-family:sans-serif;margin:1.5em;color:#111}"
      "table{border-collapse:collapse}td,th{border:1px solid #999;padding:.2em .6em;"
      "text-align:left}td.number{text-align:right;font-variant-numeric:tabular-nums}</style>\n"
      "<script>document.addEventListener('DOMContentLoaded',function(){"
      "document.body.dataset.ready='yes'});</script>\n";
  out += std::string("</head>\n<body>\n<h1>") +
         tr("H\xC3\xBC"
            "ckel results") +
         "</h1>\n";
  out += "<table>\n<tr><th>" + std::string(tr("molecule")) + "</th><th>" + tr("record") +
         "</th><th>" + tr("source") + "</th><th>" + tr("pi atoms") + "</th><th>HOMO x</th>" +
         "<th>LUMO x</th><th>" + tr("gap") + "</th><th>E<sub>\xCF\x80</sub> (\xCE\xB2)</th><th>" +
         tr("status") + "</th><th>" + tr("message") + "</th></tr>\n";
  for (const IndexEntry& entry : entries) {
    const std::string name = entry.page.empty()
                                 ? html_escaped(entry.name)
                                 : "<a href=\"" + html_escaped(url_path(entry.page)) + "\">" +
                                       html_escaped(entry.name) + "</a>";
    out += (entry.refused ? "<tr class=\"refused\"><td>" : "<tr><td>") + name + "</td>" +
           entry.cells + cell(entry.refused ? tr("refused") : tr("computed")) +
           cell(entry.message) + "</tr>\n";
  }
  out += "</table>\n</body>\n</html>\n";
  return out;
}

}  // namespace tavolen
