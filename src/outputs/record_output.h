#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compute/calculation.h"
#include "inputs/sources.h"
#include "outputs/document.h"
#include "report/output_file.h"

namespace tavolen {

struct SparseCalculation;
struct PeriodicCalculation;

/// A file of one record a molecule, in input order, beside the summary or the JSON: a table
/// (CSV, TSV) or an SD file. A record is formatted on the thread that calculated the molecule.
class RecordFormat {
 public:
  virtual ~RecordFormat() = default;
  /// What the file starts with (a table's header line); may be empty.
  virtual std::string header() const = 0;
  /// What goes between a record and the one before it, once one has been written (the blank
  /// line between two summaries); empty records take none.
  virtual std::string separator() const { return {}; }
  /// The record of a calculated molecule.
  virtual std::string computed(const MoleculeJob& job, const MoleculeOrigin& origin,
                               const Calculation& calculation) const = 0;
  /// The record of a refused molecule, in its place, with `reason`.
  virtual std::string refused(const MoleculeJob& job, const MoleculeOrigin& origin,
                              const std::string& reason) const = 0;
  /// The record of a molecule calculated on the sparse path; a format without a place for its
  /// results (a table's columns of the whole spectrum) records it as refused.
  virtual std::string sparse(const MoleculeJob& job, const MoleculeOrigin& origin,
                             const SparseCalculation&) const {
    return refused(job, origin, "the sparse path's results have no place in this output");
  }
  /// The record of a cell or a repeat unit calculated on the periodic path; a format without a
  /// place for its bands (an SD file's structures) records it as refused.
  virtual std::string periodic(const MoleculeJob& job, const MoleculeOrigin& origin,
                               const PeriodicCalculation&) const {
    return refused(job, origin, "a periodic cell's bands have no place in this output");
  }
};

/// The formats of the outputs of one record a molecule, by option: "--jsonl", "--csv", "--tsv",
/// "--sdf", and "summary" for the readable summary; nothing for another. The one place an output
/// of a new kind is added.
std::shared_ptr<const RecordFormat> record_format_for(std::string_view option);

/// One JSON object a line: the document of a calculated molecule, {"source", "name", "error"}
/// in a refused one's place.
std::shared_ptr<const RecordFormat> jsonl_format();

/// The readable summary of each calculated molecule, a blank line between two; nothing for a
/// refused one, which is named on standard error.
std::shared_ptr<const RecordFormat> summary_format();

/// The comma-separated table (RFC 4180, CR LF line ends) or, with '\t', the tab-separated one.
std::shared_ptr<const RecordFormat> table_format(char separator);

/// The SD file of the input structures with the results as TAVOLEN_* data items, written by
/// RDKit's SDWriter.
std::shared_ptr<const RecordFormat> sd_format();

/// A record file being written: a file that replaces the old one whole when finished or, for
/// "-", standard output.
class RecordFile {
 public:
  /// Opens `path` and writes the format's header; `error()` says why when it cannot.
  RecordFile(std::string path, const RecordFormat& format);
  /// Appends one molecule's record, after the format's separator when one came before.
  void add(const std::string& record);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  /// Appends one record; a failure is kept for finish().
  void write(const std::string& record);
  /// Puts the file in place (the old one stays when `keep` is false); the error message when
  /// any write failed.
  std::string finish(bool keep = true);
  /// Why the file cannot be written; empty while it can.
  const std::string& error() const { return file_.error(); }

 private:
  std::string path_;
  std::string separator_;
  bool any_ = false;  ///< a record was added, empty or not
  OutputFile file_;
};

}  // namespace tavolen
