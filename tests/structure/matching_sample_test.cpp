// The matching polynomials of real molecules (a sample of the NCI set RDKit ships, one molecule
// in about twenty, hetero atoms of every kind the parameter sets take) in the fast arithmetic
// against quadruple precision: the same roots and TRE to 1e-12, the same coefficients.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "analysis/filling.h"
#include "analysis/polynomials.h"
#include "inputs/resources.h"
#include "structure/model.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

ParameterSet streitwieser() {
  std::string error;
  bool usage = false;
  std::optional<ParameterSet> set = load_parameter_set("streitwieser", error, usage);
  EXPECT_TRUE(set) << error;
  return set ? *set : ParameterSet{};
}

// The model of a line of the sample, or none for one the model refuses (as calc refuses it).
std::optional<HuckelModel> model_of_line(const std::string& line, const ParameterSet& set) {
  try {
    return build_model(*parse_smiles(line.substr(0, line.find_first_of(" \t"))).molecule, set);
  } catch (const StructureError&) {
    return std::nullopt;
  }
}

double largest_magnitude(const std::vector<double>& values) {
  double largest = 0.0;
  for (double v : values)
    largest = std::max(largest, std::fabs(v));
  return largest;
}

TEST(MatchingPolynomialSample, FastArithmeticMatchesQuadruplePrecision) {
  std::ifstream file(TAVOLEN_FIXTURES_DIR "/nci-sample.smi");
  ASSERT_TRUE(file);
  const ParameterSet set = streitwieser();
  int compared = 0;
  for (std::string line; std::getline(file, line);) {
    const std::optional<HuckelModel> model = model_of_line(line, set);
    if (!model) continue;
    const auto fast = matching_polynomial(model->matrix);
    const auto quad = matching_polynomial(model->matrix, MatchingArithmetic::kQuadruple);
    ASSERT_EQ(fast.has_value(), quad.has_value()) << line;
    if (!fast) continue;
    ++compared;
    ASSERT_EQ(fast->roots.size(), quad->roots.size()) << line;
    for (std::size_t k = 0; k < fast->roots.size(); ++k)
      EXPECT_NEAR(fast->roots[k], quad->roots[k], 1e-12) << line << ", root " << k;
    EXPECT_NEAR(aufbau_energy(fast->roots, model->electrons),
                aufbau_energy(quad->roots, model->electrons), 1e-12)
        << line;
    const double scale = largest_magnitude(quad->coefficients);
    for (std::size_t p = 0; p < fast->coefficients.size(); ++p)
      EXPECT_NEAR(fast->coefficients[p], quad->coefficients[p], 1e-15 * scale) << line << ", " << p;
  }
  // The sample is read, not skipped: most of its molecules have a pi system.
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace tavolen
