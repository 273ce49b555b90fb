// Every writer shows every result of the catalogue that a path produces: the test walks the
// catalogue's rows over the JSON document, the table, the SD record, the summary, the page and
// the index's line, of a molecule calculated on the dense path and one on the sparse path.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "compute/compute.h"
#include "inputs/molecule_origin.h"
#include "inputs/resources.h"
#include "outputs/html_index.h"
#include "outputs/molecule_output.h"
#include "outputs/record_output.h"
#include "outputs/result_tables.h"
#include "outputs/results_catalogue.h"

namespace tavolen {
namespace {

// What every writer made of one molecule, and the results it made it from.
struct Written {
  Outcome outcome;
  MoleculeOrigin origin;
  std::string json = {}, table_header = {}, table_row = {}, sd = {}, summary = {}, page = {},
              index_cells = {};

  ResultView view() const {
    if (const auto* dense = std::get_if<Calculation>(&outcome)) return {origin, dense};
    return {origin, nullptr, &std::get<SparseCalculation>(outcome)};
  }
};

Written written(const std::string& smiles, bool sparse) {
  CalcSettings settings;
  std::string error;
  bool usage = false;
  settings.params = *load_parameter_set("streitwieser", error, usage);
  if (sparse) settings.sparse.frontier = 2;
  settings.pictures.html = "pages";
  settings.pictures.several = true;
  const MoleculeJob job = smiles_job(smiles);
  const RecordFormats formats = {jsonl_format(), table_format(','), sd_format(), summary_format()};
  const MoleculeOutput output = process_job(job, settings, formats);
  EXPECT_TRUE(output.error.empty()) << output.error;
  Written made{compute(job, settings), origin_of(job)};
  made.json = output.records.at(0);
  made.table_header = formats[1]->header();
  made.table_row = output.records.at(1);
  made.sd = output.records.at(2);
  made.summary = output.records.at(3);
  if (output.pictures) {
    made.page = output.pictures->html;
    made.index_cells = output.pictures->index_cells;
  }
  return made;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> parts;
  std::istringstream in(line.substr(0, line.find('\r')));
  for (std::string part; std::getline(in, part, ',');)
    parts.push_back(part);
  return parts;
}

// The headings of the summary's per-atom table: the words of the line after "per atom:".
std::set<std::string> summary_headings(const std::string& summary) {
  const std::size_t table = summary.find("per atom:\n");
  if (table == std::string::npos) return {};
  const std::size_t start = table + 10;
  std::istringstream line(summary.substr(start, summary.find('\n', start) - start));
  std::set<std::string> headings;
  for (std::string word; line >> word;)
    headings.insert(word);
  return headings;
}

std::string column_key(const ResultRow& row, const ResultColumn& column) {
  return column.key.empty() ? std::string(row.key)
                            : std::string(row.key) + "." + std::string(column.key);
}

// One writer's promise about each row, or about each column of a numeric row.
struct Writer {
  const char* name;
  bool whole_rows;  ///< checked once a row (c is 0), not once a column
  /// Checks what the writer made of column `c` of `row`.
  void (*check)(const Written& made, const ResultRow& row, std::size_t c);
};

std::optional<double> value_of(const Written& made, const ResultRow& row, std::size_t c) {
  const std::optional<ResultNumbers> numbers = row.numbers(made.view(), c);
  if (!numbers || numbers->empty()) return std::nullopt;
  for (const std::optional<double>& value : *numbers)
    if (value) return value;
  return std::nullopt;
}

const Writer kWriters[] = {
    {"json", true,
     [](const Written& made, const ResultRow& row, std::size_t) {
       if (row.present != nullptr && !row.present(made.view())) return;
       EXPECT_TRUE(nlohmann::json::parse(made.json).contains(std::string(row.key))) << row.key;
     }},
    {"table", false,
     [](const Written& made, const ResultRow& row, std::size_t c) {
       const ResultColumn& column = row.columns[c];
       if (column.table.empty() || row.scope == ResultScope::kAtom) return;
       const std::vector<std::string> header = fields(made.table_header);
       const auto at = std::find(header.begin(), header.end(), std::string(column.table));
       ASSERT_NE(at, header.end()) << column.table;
       const std::vector<std::string> cells = fields(made.table_row);
       const auto index = static_cast<std::size_t>(at - header.begin());
       ASSERT_LT(index, cells.size());
       EXPECT_EQ(cells[index].empty(), !value_of(made, row, c).has_value()) << column.table;
     }},
    {"sd", false,
     [](const Written& made, const ResultRow& row, std::size_t c) {
       const ResultColumn& column = row.columns[c];
       if (column.sd.empty() || !value_of(made, row, c)) return;
       EXPECT_NE(made.sd.find("<" + std::string(column.sd) + ">"), std::string::npos) << column.sd;
     }},
    {"summary and page: per-atom tables", false,
     [](const Written& made, const ResultRow& row, std::size_t c) {
       if (row.scope != ResultScope::kAtom || !row.numbers(made.view(), c)) return;
       const std::string label(row.columns[c].label);
       EXPECT_TRUE(summary_headings(made.summary).contains(label)) << label;
       EXPECT_NE(made.page.find(">" + label + "</th>"), std::string::npos) << label;
     }},
    {"sparse page: the molecule's numbers", false,
     [](const Written& made, const ResultRow& row, std::size_t c) {
       if (made.view().path() != kSparsePath || row.scope == ResultScope::kAtom ||
           !value_of(made, row, c))
         return;
       const std::string key = column_key(row, row.columns[c]);
       EXPECT_NE(made.page.find(">" + key + "</th>"), std::string::npos) << key;
     }},
    {"index", false,
     [](const Written& made, const ResultRow& row, std::size_t c) {
       const ResultColumn& column = row.columns[c];
       if (column.table.empty() || !value_of(made, row, c)) return;
       // One number cell for each value the path gave.
       EXPECT_NE(made.index_cells.find("<td class=\"number\">"), std::string::npos) << column.table;
     }},
};

struct PathCase {
  const char* name;
  const char* smiles;
  bool sparse;
};

void PrintTo(const PathCase& path, std::ostream* out) {
  *out << path.name;
}

class WritersShowTheCatalogue : public ::testing::TestWithParam<PathCase> {};

TEST_P(WritersShowTheCatalogue, EveryRowThePathProducesInEveryWriter) {
  const Written made = written(GetParam().smiles, GetParam().sparse);
  ASSERT_EQ(made.view().path(), GetParam().sparse ? kSparsePath : kDensePath);
  for (const ResultRow& row : results_catalogue()) {
    if (!row.on(made.view().path())) continue;
    for (const Writer& writer : kWriters) {
      SCOPED_TRACE(std::string(writer.name) + ": " + std::string(row.key));
      if (writer.whole_rows) {
        writer.check(made, row, 0);
        continue;
      }
      for (std::size_t c = 0; c < row.columns.size(); ++c)
        writer.check(made, row, c);
    }
  }
}

std::string path_name(const ::testing::TestParamInfo<PathCase>& path) {
  return path.param.name;
}

// Pyridine has every index (a heteroatom, a closed shell); the allyl radical an open shell.
INSTANTIATE_TEST_SUITE_P(Paths, WritersShowTheCatalogue,
                         ::testing::Values(PathCase{"dense", "c1ccncc1", false},
                                           PathCase{"dense_radical", "C=C[CH2]", false},
                                           PathCase{"sparse", "c1ccncc1", true}),
                         path_name);

}  // namespace
}  // namespace tavolen
