#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compute/calculation.h"
#include "compute/settings.h"
#include "inputs/sources.h"
#include "outputs/document.h"
#include "outputs/html_index.h"
#include "pictures/orbital_raster.h"
#include "pictures/picture_set.h"

namespace tavolen {

/// A molecule's pictures, drawn on a worker thread and written in input order.
struct MoleculePictures {
  std::string name;                            ///< what its folder or page is named after
  std::vector<pictures::NamedPicture> images;  ///< empty when it could not be drawn
  /// Pictures drawn pixel by pixel, as PNG files (name and bytes) written with either form.
  std::vector<std::pair<std::string, std::string>> png_files;
  std::string html;         ///< the page, when one is wanted
  Message error;            ///< why it could not be drawn
  Message warning;          ///< which pictures its size left out
  std::size_t record = 0;   ///< its number in a file of several, which its page is named with
  std::string index_cells;  ///< its line of the index of pages, when pages of several are wanted
  std::string refusal;      ///< why the molecule was refused: it has only its line of the index
};

/// Draws the pictures of a calculated molecule; never throws for a molecule that cannot be laid
/// out, but says why in `error`.
MoleculePictures draw_pictures(const MoleculeJob& job, const MoleculeOrigin& origin,
                               const Calculation& calculation, const PictureForms& forms);

/// The pictures of a refused molecule when an index of pages is wanted: none, its line of the
/// index with `reason`; nothing at all otherwise.
std::optional<MoleculePictures> refused_pictures(const MoleculeJob& job,
                                                 const MoleculeOrigin& origin,
                                                 const PictureForms& forms,
                                                 const std::string& reason);

/// The classic report of a calculation as text, one line a record.
std::string classic_report_text(const Calculation& calculation);

/// A file name made of `name`: no '/', '\\' or control characters, no leading '.', not empty,
/// at most 80 bytes of whole UTF-8 characters.
std::string safe_file_name(const std::string& name);

/// A PNG of an SVG document, at twice its size in pixels, drawn by librsvg; empty with `error`
/// set when it cannot be drawn.
std::string png_of_svg(const std::string& svg, std::string& error);

/// A PNG of a raster, encoded by cairo; empty with `error` set when it cannot be encoded.
std::string png_of_raster(const pictures::Raster& raster, std::string& error);

/// Writes each molecule's pictures where the run's options say, naming the folders (or pages)
/// of several molecules after them, each name once.
class PictureWriter {
 public:
  /// Nothing is written until the first molecule.
  explicit PictureWriter(const PictureForms& forms) : forms_(forms) {}
  /// Writes one molecule's pictures; the error message when a file could not be written.
  std::string write(const MoleculePictures& pictures);
  /// Writes the index of the pages of several molecules (FILE/index.html), once every molecule
  /// is written; the error message when it could not be written.
  std::string finish();

 private:
  std::string unique_name(const std::string& name);
  std::string unique_page(const MoleculePictures& pictures);

  PictureForms forms_;
  std::set<std::string> taken_;
  std::set<std::string> pages_taken_;
  std::vector<IndexEntry> index_;
};

}  // namespace tavolen
