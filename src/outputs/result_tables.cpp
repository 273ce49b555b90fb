/*
 * Evaluates the numeric rows of the results catalogue for one calculation, or lists them without
 * one in table_columns(). The cells and columns returned point into the catalogue's static rows,
 * so they outlive the view they were made from.
 */
#include "outputs/result_tables.h"

#include <cmath>

#include "textio/json_writer.h"

namespace tavolen {

std::vector<ResultCell> molecule_cells(const ResultView& view) {
  std::vector<ResultCell> cells;
  for (const ResultRow& row : results_catalogue()) {
    if (row.scope == ResultScope::kAtom || row.numbers == nullptr || !row.on(view.path())) continue;
    for (std::size_t c = 0; c < row.columns.size(); ++c) {
      const std::optional<ResultNumbers> numbers = row.numbers(view, c);
      // A missing result and an empty list both become an empty value; the cell is still added, so
      // it keeps its place.
      const std::optional<double> value =
          numbers && !numbers->empty() ? numbers->front() : std::nullopt;
      cells.push_back({&row, &row.columns[c], value});
    }
  }
  return cells;
}

std::vector<AtomColumn> atom_columns(const ResultView& view) {
  std::vector<AtomColumn> columns;
  for (const ResultRow& row : results_catalogue()) {
    if (row.scope != ResultScope::kAtom || row.numbers == nullptr || !row.on(view.path())) continue;
    for (std::size_t c = 0; c < row.columns.size(); ++c) {
      std::optional<ResultNumbers> values = row.numbers(view, c);
      if (values) columns.push_back({&row, &row.columns[c], std::move(*values)});
    }
  }
  return columns;
}

std::vector<std::pair<const ResultRow*, std::size_t>> table_columns() {
  std::vector<std::pair<const ResultRow*, std::size_t>> columns;
  for (const ResultRow& row : results_catalogue()) {
    // The path is not tested here, so the columns are the same for dense and sparse molecules.
    if (row.scope == ResultScope::kAtom || row.numbers == nullptr) continue;
    for (std::size_t c = 0; c < row.columns.size(); ++c)
      if (!row.columns[c].table.empty()) columns.emplace_back(&row, c);
  }
  return columns;
}

std::string shortest_text(std::optional<double> number) {
  // NaN and the infinities give empty text too.
  if (!number || !std::isfinite(*number)) return {};
  char digits[kShortestRoom];
  return std::string(digits, write_number(*number, digits));
}

}  // namespace tavolen
