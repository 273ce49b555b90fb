#pragma once

#include <string>
#include <utility>
#include <vector>

#include "compute/calculation.h"
#include "compute/sparse_calculation.h"
#include "outputs/document.h"
#include "pictures/picture_set.h"

namespace tavolen {

/// What a molecule's page is made of.
struct PageParts {
  const MoleculeOrigin* origin = nullptr;
  const Calculation* calculation = nullptr;
  const std::vector<pictures::NamedPicture>* images = nullptr;
  std::string summary;  ///< the readable summary of `tavolen calc`
  std::string report;   ///< the classic report
};

/// A self-contained HTML page of one molecule: a table of its results, the level diagram, the
/// orbitals (one shown large, picked from the sheet), the molecular diagram, the summary and the
/// classic report. Everything is inline; the page loads nothing.
std::string html_page(const PageParts& parts);

/// What a molecule's page of the sparse path is made of.
struct SparsePageParts {
  const MoleculeOrigin* origin = nullptr;
  const SparseCalculation* calculation = nullptr;
  const std::vector<pictures::NamedPicture>* images = nullptr;  ///< dos.svg with --dos
  /// The orbitals drawn pixel by pixel (homo.png, lumo.png): name and PNG bytes.
  const std::vector<std::pair<std::string, std::string>>* rasters = nullptr;
  std::string summary;  ///< the readable summary of `tavolen calc`
};

/// The self-contained page of a molecule of the sparse path: its numbers, the window's levels,
/// the density of states and the HOMO and LUMO drawn over the atoms, and the summary.
std::string sparse_html_page(const SparsePageParts& parts);

/// Text with &, <, > and quotes written as HTML entities.
std::string html_escaped(const std::string& text);

}  // namespace tavolen
