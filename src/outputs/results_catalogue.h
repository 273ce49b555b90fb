#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "compute/calculation.h"
#include "inputs/molecule_origin.h"

namespace tavolen {

class JsonWriter;
struct SparseCalculation;

/// What one value of a result belongs to.
enum class ResultScope { kMolecule, kAtom, kBond, kLevel, kOrbital, kMatrix };

/// The calculations that produce a result, as bits: a row may be produced by both.
enum ResultPath : unsigned { kDensePath = 1U, kSparsePath = 2U, kBothPaths = 3U };

/// One molecule's results as the writers see them: its origin and the calculation of the path it
/// went by (exactly one of `dense` and `sparse` is set).
struct ResultView {
  const MoleculeOrigin& origin;
  const Calculation* dense = nullptr;
  const SparseCalculation* sparse = nullptr;

  /// The path the results came by.
  ResultPath path() const { return dense != nullptr ? kDensePath : kSparsePath; }
};

/// One value a numeric row's column gives per atom (or once for the molecule); a number the
/// calculation could not give is empty.
using ResultNumbers = std::vector<std::optional<double>>;

/// One number of a numeric row: a molecule's value (E_pi's alpha and beta) or an atom's index
/// of one kind (the electrophilic localization energy).
struct ResultColumn {
  std::string_view key;    ///< the key under the row's key in JSON; empty for a row of one
  std::string_view label;  ///< the short heading of tables and the summary ("q", "L+")
  std::string_view table;  ///< the CSV/TSV column of a molecule's value; empty for none
  std::string_view sd;     ///< the SD data item of a molecule's value; empty for none
};

/// A result declared once: every writer (JSON and its schema, the tables, the SD items, the
/// summary, the HTML page and index, Python) takes its key, scope, unit and description from
/// here, and the values of a numeric row through `numbers`.
struct ResultRow {
  std::string_view key;  ///< the JSON key and the Python attribute
  ResultScope scope;
  std::string_view unit;    ///< "beta", "1/beta", "electrons", "angstrom", "" for a pure number
  const char* description;  ///< one line in English, also its translation's catalogue id
  unsigned paths;           ///< ResultPath bits
  /// The numbers of a numeric row, one column after another; empty for a structured row.
  std::vector<ResultColumn> columns = {};
  /// Column `column` of a numeric row for these results; nothing when not computed.
  std::optional<ResultNumbers> (*numbers)(const ResultView&, std::size_t column) = nullptr;
  /// Writes a structured row's value (a numeric row is written from its columns).
  void (*json)(JsonWriter&, const ResultView&) = nullptr;
  /// Whether the key is written at all for these results; null: always.
  bool (*present)(const ResultView&) = nullptr;
  /// A numeric row of several columns none of which was computed is null, not an object of
  /// nulls.
  bool null_when_absent = false;

  /// Whether `path` produces the row.
  bool on(ResultPath path) const { return (paths & path) != 0; }
};

/// Every result, in the order the JSON document writes them. A new result is one row here.
std::span<const ResultRow> results_catalogue();

/// The row of `key`; null for a key that is not in the catalogue.
const ResultRow* result_row(std::string_view key);

/// The scope's name as the catalogue's dump and the reference write it ("atom").
std::string_view scope_name(ResultScope scope);

/// Writes the row's value for these results (the row must be on their path).
void write_result_json(JsonWriter& json, const ResultRow& row, const ResultView& view);

/// Writes the JSON document of these results: every row of their path, in catalogue order, a
/// row whose `present` says no left out.
void write_results_document(JsonWriter& json, const ResultView& view);

/// The catalogue itself as one JSON array of {key, scope, unit, description, paths, columns},
/// for the reference pages and the tools that check the schema.
std::string catalogue_json();

}  // namespace tavolen
