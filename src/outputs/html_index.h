#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compute/calculation.h"
#include "outputs/document.h"
#include "outputs/results_catalogue.h"

namespace tavolen {

/// One molecule's line in the index of a folder of pages.
struct IndexEntry {
  std::string page;      ///< the page's file name in the folder; empty when it has none
  std::string name;      ///< what the link says
  std::string cells;     ///< its results as table cells, from index_cells()
  bool refused = false;  ///< the molecule was refused: no results, no page
  std::string message;   ///< why it was refused, or why its page was not written
};

/// The results a molecule's line of the index shows, as HTML table cells: record, source, each
/// molecule's number the catalogue gives a table column (blank where the path has none), and
/// the warnings.
std::string index_cells(const ResultView& view, const std::vector<Message>& warnings);

/// The cells of a refused molecule's line: its record and source, the results left blank.
std::string refused_index_cells(const MoleculeOrigin& origin);

/// The page `index.html` of a folder of pages: a table of every molecule read, in input order,
/// with a link to each page, a refused molecule with its reason instead.
std::string html_index_page(const std::vector<IndexEntry>& entries);

}  // namespace tavolen
