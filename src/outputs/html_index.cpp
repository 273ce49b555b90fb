/*
 * Builds the HTML table that lists the molecules of a run, one row apiece. A row comes together in
 * two steps: index_cells() or refused_index_cells() turns a molecule into a string of finished
 * table cells, and html_index_page() sets that string between the name and the status. The heading
 * and both cell builders go by table_columns(), so the columns line up only while all three follow
 * the same list.
 */
#include "outputs/html_index.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "outputs/html_page.h"
#include "outputs/result_tables.h"
#include "outputs/results_catalogue.h"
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
    // The cast keeps bytes above 127 positive: std::isalnum is undefined for most negative values,
    // and a negative byte would index outside kHex. The two halves of '#', 0x23, give %23; a
    // two-byte UTF-8 letter becomes two such groups.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      path.push_back(c);
    } else {
      path += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return path;
}

std::string origin_cells(const MoleculeOrigin& origin) {
  return cell(origin.record > 0 ? std::to_string(origin.record) : std::string()) +
         cell(origin.source);
}

}  // namespace

std::string index_cells(const ResultView& view, const std::vector<Message>& warnings) {
  std::string cells = origin_cells(view.origin);
  for (const auto& [row, column] : table_columns()) {
    // The path is asked first, so numbers() runs only for a row that applies to it. Just the first
    // number of the list is shown; an absent or empty list still yields a blank cell, which keeps
    // the later columns in place.
    const std::optional<ResultNumbers> numbers =
        row->on(view.path()) ? row->numbers(view, column) : std::nullopt;
    cells += number_cell(numbers && !numbers->empty() ? numbers->front() : std::nullopt);
  }
  std::string joined;
  for (const Message& warning : warnings)
    joined += (joined.empty() ? "" : "; ") + warning.translated();
  return cells + cell(joined);
}

std::string refused_index_cells(const MoleculeOrigin& origin) {
  std::string cells = origin_cells(origin);
  // One blank for each catalogue column and one for the warnings: 5 columns give 6 blanks, the
  // same width index_cells() fills.
  for (std::size_t blank = table_columns().size() + 1; blank > 0; --blank)
    cells += "<td></td>";
  return cells;
}

std::string html_index_page(const std::vector<IndexEntry>& entries) {
  std::string out = std::string("<!DOCTYPE html>\n<html lang=\"") + tr("en") +
                    "\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // The literal is split after \xBC because a hex escape takes in all the hex digits that follow
  // it, and the c of the next part is one.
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
         "</th><th>" + tr("source") + "</th>";
  for (const auto& [row, column] : table_columns()) {
    out += "<th title=\"" + html_escaped(tr(row->description)) + "\">" +
           html_escaped(std::string(row->columns[column].table)) + "</th>";
  }
  out += std::string("<th>") + tr("warnings") + "</th><th>" + tr("status") + "</th><th>" +
         tr("message") + "</th></tr>\n";
  for (const IndexEntry& entry : entries) {
    const std::string name = entry.page.empty()
                                 ? html_escaped(entry.name)
                                 : "<a href=\"" + html_escaped(url_path(entry.page)) + "\">" +
                                       html_escaped(entry.name) + "</a>";
    // The ready cells go in unescaped, since they are markup already and their text was escaped
    // when they were built.
    out += (entry.refused ? "<tr class=\"refused\"><td>" : "<tr><td>") + name + "</td>" +
           entry.cells + cell(entry.refused ? tr("refused") : tr("computed")) +
           cell(entry.message) + "</tr>\n";
  }
  out += "</table>\n</body>\n</html>\n";
  return out;
}

}  // namespace tavolen
