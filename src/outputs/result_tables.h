#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outputs/results_catalogue.h"

namespace tavolen {

/// One number of a numeric row as the tables show it: the row, its column and the value.
struct ResultCell {
  const ResultRow* row = nullptr;
  const ResultColumn* column = nullptr;
  std::optional<double> value;  ///< empty: not computed for this molecule
};

/// One column of a per-atom table: a numeric atom row's column, a value for each atom.
struct AtomColumn {
  const ResultRow* row = nullptr;
  const ResultColumn* column = nullptr;
  ResultNumbers values;  ///< one per atom; an empty value was not computed for that atom
};

/// Every molecule-scope number of the catalogue that these results' path produces, in catalogue
/// order (the CSV columns, the SD items, the page's and the index's cells read these).
std::vector<ResultCell> molecule_cells(const ResultView& view);

/// The per-atom columns these results have: every column of a numeric atom row of their path
/// that the calculation gave, in catalogue order.
std::vector<AtomColumn> atom_columns(const ResultView& view);

/// The molecule's numbers that name a table column (the CSV's and the index's), in catalogue
/// order, whichever path produces them: a row and the index of its column.
std::vector<std::pair<const ResultRow*, std::size_t>> table_columns();

/// A number as the tables write it: the shortest digits that read back as the same double, as
/// in the JSON; empty for none.
std::string shortest_text(std::optional<double> number);

}  // namespace tavolen
