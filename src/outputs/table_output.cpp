// The CSV and TSV tables: one row a molecule, for a spreadsheet or pandas.
#include <array>
#include <cmath>
#include <optional>

#include "outputs/record_output.h"
#include "textio/json_writer.h"

namespace tavolen {
namespace {

constexpr std::array kColumns = {"name",
                                 "source",
                                 "record",
                                 "pi_atoms",
                                 "pi_electrons",
                                 "homo_x",
                                 "lumo_x",
                                 "homo_lumo_gap",
                                 "pi_energy_alpha",
                                 "pi_energy_beta",
                                 "delocalization_energy",
                                 "tre",
                                 "percent_tre",
                                 "repe",
                                 "status",
                                 "message"};

// The shortest digits that read back as the same double, as in the JSON; empty for none.
std::string number_text(std::optional<double> number) {
  if (!number || !std::isfinite(*number)) return {};
  char digits[kShortestRoom];
  return std::string(digits, write_number(*number, digits));
}

std::optional<double> orbital_x(const HuckelResults& results, int orbital) {
  if (orbital < 1 || orbital > static_cast<int>(results.Eigenvalues.size())) return std::nullopt;
  return results.Eigenvalues[static_cast<std::size_t>(orbital) - 1];
}

// One row being formatted: fields in quotes when they hold the separator, a quote or a line end,
// their quotes doubled (RFC 4180), the row ended by CR LF.
class Row {
 public:
  explicit Row(char separator) : separator_(separator) {}

  void add(std::string_view field) {
    if (fields_++ > 0) text_.push_back(separator_);
    const char special[] = {separator_, '"', '\r', '\n', '\0'};
    if (field.find_first_of(special) == std::string_view::npos) {
      text_.append(field);
      return;
    }
    text_.push_back('"');
    for (const char c : field) {
      if (c == '"') text_.push_back('"');
      text_.push_back(c);
    }
    text_.push_back('"');
  }
  void add_origin(const MoleculeOrigin& origin) {
    add(origin.name);
    add(origin.source);
    add(origin.record > 0 ? std::to_string(origin.record) : std::string());
  }
  std::string done() { return std::move(text_) + "\r\n"; }

 private:
  char separator_;
  std::string text_;
  std::size_t fields_ = 0;
};

class TableFormat final : public RecordFormat {
 public:
  explicit TableFormat(char separator) : separator_(separator) {}

  std::string header() const override {
    Row row(separator_);
    for (const char* column : kColumns)
      row.add(column);
    return row.done();
  }

  std::string computed(const MoleculeJob&, const MoleculeOrigin& origin,
                       const Calculation& calculation) const override {
    const HuckelResults& results = calculation.results;
    const std::optional<double> homo = orbital_x(results, results.Homo);
    const std::optional<double> lumo = orbital_x(results, results.Lumo);
    Row row(separator_);
    row.add_origin(origin);
    row.add(std::to_string(calculation.model.matrix.order));
    row.add(std::to_string(calculation.model.electrons));
    row.add(number_text(homo));
    row.add(number_text(lumo));
    row.add(number_text(homo && lumo ? std::optional(*homo - *lumo) : std::nullopt));
    row.add(std::to_string(calculation.model.electrons));
    row.add(number_text(results.PiEnergyBeta));
    row.add(number_text(calculation.delocalization_energy));
    // The aromaticity indices where the analysis computed them (none past its size limits).
    row.add(number_text(calculation.analysis.tre));
    row.add(number_text(calculation.analysis.percent_tre));
    row.add(number_text(calculation.analysis.repe));
    row.add("computed");
    std::string warnings;
    for (const Message& warning : calculation.model.warnings)
      warnings += (warnings.empty() ? "" : "; ") + warning.english();
    row.add(warnings);
    return row.done();
  }

  std::string refused(const MoleculeJob&, const MoleculeOrigin& origin,
                      const std::string& reason) const override {
    Row row(separator_);
    row.add_origin(origin);
    for (std::size_t empty = 3; empty + 2 < kColumns.size(); ++empty)
      row.add("");
    row.add("refused");
    row.add(reason);
    return row.done();
  }

 private:
  char separator_;
};

}  // namespace

std::shared_ptr<const RecordFormat> table_format(char separator) {
  return std::make_shared<TableFormat>(separator);
}

}  // namespace tavolen
