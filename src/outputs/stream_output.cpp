/*
 * Gives each molecule's result as one piece of text, either a JSON line or a readable summary.
 * Both formats implement RecordFormat with one method for each outcome (dense, sparse, periodic or
 * refused) and leave the content to the append functions, adding only what separates records. They
 * hold no state, so jsonl_format and summary_format each hand out a single shared object.
 */
#include <memory>
#include <string>

#include "compute/sparse_calculation.h"
#include "outputs/periodic_output.h"
#include "outputs/record_output.h"
#include "outputs/sparse_output.h"
#include "outputs/summary.h"

// The two outputs of one record a molecule that are the program's own forms, not tables: the
// JSON lines and the readable summary.

namespace tavolen {
namespace {

// Each outcome becomes one line of its own. The line end is added here because the append
// functions write the bare document. A header would be a line that is not a record, so it is
// empty.
class JsonLines final : public RecordFormat {
 public:
  std::string header() const override { return {}; }
  std::string computed(const MoleculeJob&, const MoleculeOrigin& origin,
                       const Calculation& calculation) const override {
    std::string line;
    append_calculation_json(line, origin, calculation);
    line.push_back('\n');
    return line;
  }
  // A refused molecule still gets a line, holding its origin and the reason, so a reader of the
  // output can tell which input failed.
  std::string refused(const MoleculeJob&, const MoleculeOrigin& origin,
                      const std::string& reason) const override {
    std::string line;
    append_error_json(line, origin, reason);
    line.push_back('\n');
    return line;
  }
  std::string sparse(const MoleculeJob&, const MoleculeOrigin& origin,
                     const SparseCalculation& calculation) const override {
    std::string line;
    append_sparse_json(line, origin, calculation);
    line.push_back('\n');
    return line;
  }
  std::string periodic(const MoleculeJob&, const MoleculeOrigin& origin,
                       const PeriodicCalculation& calculation) const override {
    std::string line;
    append_periodic_json(line, origin, calculation);
    line.push_back('\n');
    return line;
  }
};

class Summaries final : public RecordFormat {
 public:
  std::string header() const override { return {}; }
  // The separator is a blank line between summaries, whose text already ends with a line end.
  std::string separator() const override { return "\n"; }
  std::string computed(const MoleculeJob&, const MoleculeOrigin& origin,
                       const Calculation& calculation) const override {
    std::string text;
    append_summary(text, origin, calculation);
    return text;
  }
  // A refusal adds no text to the summaries, and the reason is dropped here.
  std::string refused(const MoleculeJob&, const MoleculeOrigin&,
                      const std::string&) const override {
    return {};
  }
  std::string sparse(const MoleculeJob&, const MoleculeOrigin& origin,
                     const SparseCalculation& calculation) const override {
    std::string text;
    append_sparse_summary(text, origin, calculation);
    return text;
  }
  std::string periodic(const MoleculeJob&, const MoleculeOrigin& origin,
                       const PeriodicCalculation& calculation) const override {
    std::string text;
    append_periodic_summary(text, origin, calculation);
    return text;
  }
};

}  // namespace

// The object is made on the first call, which C++ guarantees to happen once even with several
// threads. Later calls share it, which works because the format is const and has no fields.
std::shared_ptr<const RecordFormat> jsonl_format() {
  static const auto format = std::make_shared<const JsonLines>();
  return format;
}

std::shared_ptr<const RecordFormat> summary_format() {
  static const auto format = std::make_shared<const Summaries>();
  return format;
}

}  // namespace tavolen
