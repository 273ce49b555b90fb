#pragma once

#include <string>
#include <vector>

#include "compute/calculation.h"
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

/// Text with &, <, > and quotes written as HTML entities.
std::string html_escaped(const std::string& text);

}  // namespace tavolen
