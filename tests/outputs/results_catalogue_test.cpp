// The results catalogue against the JSON Schema: each row's key is a key of the document of each
// path that produces it, with the row's description, required unless the row may be left out,
// and the schema has no result key the catalogue does not declare.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "outputs/results_catalogue.h"

namespace tavolen {
namespace {

nlohmann::json schema() {
  std::ifstream in(TAVOLEN_SCHEMA_FILE);
  return nlohmann::json::parse(in);
}

struct PathDocument {
  ResultPath path;
  const char* definition;  ///< the schema's $defs entry of the path's document
};

class CatalogueAgainstSchema : public ::testing::TestWithParam<PathDocument> {};

TEST_P(CatalogueAgainstSchema, EveryRowIsAKeyWithItsDescription) {
  const nlohmann::json document = schema()["$defs"][GetParam().definition];
  const nlohmann::json& properties = document["properties"];
  const std::set<std::string> required = document["required"];
  std::set<std::string> expected_required;
  for (const ResultRow& row : results_catalogue()) {
    if (!row.on(GetParam().path)) continue;
    const std::string key(row.key);
    ASSERT_TRUE(properties.contains(key)) << key;
    EXPECT_EQ(properties[key].value("description", ""), row.description) << key;
    if (row.present == nullptr) expected_required.insert(key);
  }
  EXPECT_EQ(required, expected_required);
}

TEST_P(CatalogueAgainstSchema, EverySchemaKeyIsARow) {
  const nlohmann::json document = schema()["$defs"][GetParam().definition];
  for (const auto& [key, property] : document["properties"].items()) {
    // The lab server's answer adds its own keys to the document; they are not results.
    if (property.value("description", "").starts_with("tavolen serve's")) continue;
    const ResultRow* row = result_row(key);
    ASSERT_NE(row, nullptr) << key;
    EXPECT_TRUE(row->on(GetParam().path)) << key;
  }
}

std::string path_name(const ::testing::TestParamInfo<PathDocument>& path) {
  return path.param.path == kDensePath ? "Dense" : "Sparse";
}

INSTANTIATE_TEST_SUITE_P(Paths, CatalogueAgainstSchema,
                         ::testing::Values(PathDocument{kDensePath, "result"},
                                           PathDocument{kSparsePath, "sparse_result"}),
                         path_name);

TEST(ResultsCatalogue, KeysAreUniqueAndNumericRowsHaveTheirNumbers) {
  std::set<std::string_view> keys;
  for (const ResultRow& row : results_catalogue()) {
    EXPECT_TRUE(keys.insert(row.key).second) << row.key;
    EXPECT_NE(row.paths & kBothPaths, 0U) << row.key;
    // A row is written either from its columns or by its own writer, never both or neither.
    EXPECT_NE(row.columns.empty(), row.numbers != nullptr) << row.key;
    EXPECT_NE(row.numbers != nullptr, row.json != nullptr) << row.key;
    EXPECT_FALSE(std::string_view(row.description).empty()) << row.key;
  }
}

}  // namespace
}  // namespace tavolen
