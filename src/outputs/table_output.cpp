// The CSV and TSV tables: one row a molecule, for a spreadsheet or pandas.
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "compute/sparse_calculation.h"
#include "outputs/record_output.h"
#include "outputs/result_tables.h"
#include "outputs/results_catalogue.h"

namespace tavolen {
namespace {

// These names open and close the header. Their order must match add_origin and the two fields that
// end each row, or values land under the wrong names.
constexpr std::array kOriginColumns = {"name", "source", "record"};
constexpr std::array kStatusColumns = {"status", "message"};

// One row being formatted: fields in quotes when they hold the separator, a quote or a line end,
// their quotes doubled (RFC 4180), the row ended by CR LF.
class Row {
 public:
  explicit Row(char separator) : separator_(separator) {}

  void add(std::string_view field) {
    // Fields are counted rather than the text tested for emptiness, so an empty first field is
    // still followed by a separator.
    if (fields_++ > 0) text_.push_back(separator_);
    // The closing zero ends the list for find_first_of. The separator is part of the list, so a
    // comma is quoted in a comma-separated table but not in a tab-separated one.
    const char special[] = {separator_, '"', '\r', '\n', '\0'};
    if (field.find_first_of(special) == std::string_view::npos) {
      text_.append(field);
      return;
    }
    text_.push_back('"');
    // Each inner quote is written twice: a"b becomes "a""b".
    for (const char c : field) {
      if (c == '"') text_.push_back('"');
      text_.push_back(c);
    }
    text_.push_back('"');
  }
  void add_origin(const MoleculeOrigin& origin) {
    add(origin.name);
    add(origin.source);
    // A record number of 0 or less leaves the cell empty.
    add(origin.record > 0 ? std::to_string(origin.record) : std::string());
  }
  // The text is moved out, so this is the last call on a row.
  std::string done() { return std::move(text_) + "\r\n"; }

 private:
  char separator_;
  std::string text_;
  std::size_t fields_ = 0;
};

// Each row has the header's width: three origin cells, one for each entry of table_columns(), and
// two for the status. A new kind of row must keep this count.
class TableFormat final : public RecordFormat {
 public:
  explicit TableFormat(char separator) : separator_(separator) {}

  std::string header() const override {
    Row row(separator_);
    for (const char* column : kOriginColumns)
      row.add(column);
    // Each entry pairs a catalogue result with the index of one of its columns, and the rows walk
    // the same list in the same order.
    for (const auto& [result, column] : table_columns())
      row.add(result->columns[column].table);
    for (const char* column : kStatusColumns)
      row.add(column);
    return row.done();
  }

  std::string computed(const MoleculeJob&, const MoleculeOrigin& origin,
                       const Calculation& calculation) const override {
    return results_row(ResultView{origin, &calculation}, calculation.model.warnings);
  }

  std::string sparse(const MoleculeJob&, const MoleculeOrigin& origin,
                     const SparseCalculation& calculation) const override {
    return results_row(ResultView{origin, nullptr, &calculation}, calculation.input.warnings);
  }

  std::string refused(const MoleculeJob&, const MoleculeOrigin& origin,
                      const std::string& reason) const override {
    Row row(separator_);
    row.add_origin(origin);
    // Empty cells fill the result columns, so that the status and reason fall under their own
    // names.
    for (std::size_t empty = table_columns().size(); empty > 0; --empty)
      row.add("");
    row.add("refused");
    row.add(reason);
    return row.done();
  }

 private:
  // The numbers of the results' path in their columns, the others' columns empty.
  std::string results_row(const ResultView& view, const std::vector<Message>& warnings) const {
    Row row(separator_);
    row.add_origin(view.origin);
    for (const auto& [result, column] : table_columns()) {
      // A result that does not exist on this path still takes its cell, which keeps later cells in
      // place.
      if (!result->on(view.path())) {
        row.add("");
        continue;
      }
      // Only the first number goes into the cell. A missing or empty list is passed on as no
      // value.
      const std::optional<ResultNumbers> numbers = result->numbers(view, column);
      row.add(shortest_text(numbers && !numbers->empty() ? numbers->front() : std::nullopt));
    }
    row.add("computed");
    // Warnings share one cell, joined by "; ", and stay in English whatever language the summary
    // uses, so the table's text does not vary with it.
    std::string joined;
    for (const Message& warning : warnings)
      joined += (joined.empty() ? "" : "; ") + warning.english();
    row.add(joined);
    return row.done();
  }

  char separator_;
};

}  // namespace

// Each call makes its own object, because the separator is part of it.
std::shared_ptr<const RecordFormat> table_format(char separator) {
  return std::make_shared<TableFormat>(separator);
}

}  // namespace tavolen
