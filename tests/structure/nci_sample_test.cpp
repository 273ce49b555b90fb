// The cheaper routines of the analyses against their reference computations on real molecules:
// a sample of the NCI set RDKit ships (one molecule in twenty, hetero atoms of every kind the
// parameter sets take) and a few large benzenoids. The matching polynomial in the fast
// arithmetic against quadruple precision (the same roots and TRE to 1e-12, the same
// coefficients); the localization energies from the molecule's one decomposition against a
// decomposition of each residue (1e-12).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "analysis/filling.h"
#include "analysis/polynomials.h"
#include "analysis/reactivity.h"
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

// The sample's molecules that the model takes, with the large benzenoids after them.
std::vector<HuckelModel> sample_models() {
  std::ifstream file(TAVOLEN_FIXTURES_DIR "/nci-sample.smi");
  EXPECT_TRUE(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  for (const char* benzenoid : {
           "c1cc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61 coronene",
           "c1cc2ccc3cc4ccc5ccc6cc7ccc1c1c7c6c5c4c3c21 ovalene",
           "c1ccc2c(c1)c1cccc3c1c1c2c2ccccc2c2c1c1c3c3ccccc3c3c1c1c2cccc1c1ccccc31 hbc",
           "C1=CC2=NC1=CC3=CC=C(N3)C=C4C=CC(=N4)C=C5C=CC(=C2)N5 porphine",
       })
    lines.emplace_back(benzenoid);
  const ParameterSet set = streitwieser();
  std::vector<HuckelModel> models;
  for (const std::string& line : lines)
    if (std::optional<HuckelModel> model = model_of_line(line, set)) models.push_back(*model);
  // Most of the sample has a pi system the model takes: the checks below run on real molecules.
  EXPECT_GT(models.size(), lines.size() / 2);
  return models;
}

double largest_magnitude(const std::vector<double>& values) {
  double largest = 0.0;
  for (double v : values)
    largest = std::max(largest, std::fabs(v));
  return largest;
}

TEST(NciSample, MatchingPolynomialsMatchQuadruplePrecision) {
  for (const HuckelModel& model : sample_models()) {
    const auto fast = matching_polynomial(model.matrix);
    const auto quad = matching_polynomial(model.matrix, MatchingArithmetic::kQuadruple);
    ASSERT_EQ(fast.has_value(), quad.has_value()) << model.title;
    if (!fast) continue;
    ASSERT_EQ(fast->roots.size(), quad->roots.size()) << model.title;
    for (std::size_t k = 0; k < fast->roots.size(); ++k)
      EXPECT_NEAR(fast->roots[k], quad->roots[k], 1e-12) << model.title << ", root " << k;
    EXPECT_NEAR(aufbau_energy(fast->roots, model.electrons),
                aufbau_energy(quad->roots, model.electrons), 1e-12)
        << model.title;
    const double scale = largest_magnitude(quad->coefficients);
    for (std::size_t p = 0; p < fast->coefficients.size(); ++p)
      EXPECT_NEAR(fast->coefficients[p], quad->coefficients[p], 1e-15 * scale)
          << model.title << ", " << p;
  }
}

// The matrix without atom `removed` (from 1).
SquareMatrix struck_out(const SquareMatrix& matrix, int removed) {
  SquareMatrix residue(matrix.order - 1);
  for (int j = 1, jr = 1; j <= matrix.order; ++j) {
    if (j == removed) continue;
    for (int i = 1, ir = 1; i <= matrix.order; ++i)
      if (i != removed) residue(ir++, jr) = matrix(i, j);
    ++jr;
  }
  return residue;
}

void expect_same(const std::optional<double>& fast, std::optional<double> direct,
                 const std::string& where) {
  ASSERT_EQ(fast.has_value(), direct.has_value()) << where;
  if (fast) {
    EXPECT_NEAR(*fast, *direct, 1e-12) << where;
  }
}

TEST(NciSample, LocalizationEnergiesMatchEachResiduesDecomposition) {
  for (const HuckelModel& model : sample_models()) {
    const int n = model.matrix.order;
    if (n < 2) continue;
    std::vector<double> eigenvalues;
    SquareMatrix eigenvectors;
    decompose_symmetric(model.matrix, eigenvalues, eigenvectors);
    const double pi_energy = aufbau_energy(eigenvalues, model.electrons);
    const LocalizationEnergies fast =
        localization_energies(eigenvalues, eigenvectors, model.electrons, pi_energy);
    const auto direct = [&](const std::vector<double>& residue, int electrons) {
      return electrons_fit(electrons, n - 1)
                 ? std::optional<double>(pi_energy - aufbau_energy(residue, electrons))
                 : std::nullopt;
    };
    for (int r = 1; r <= n; ++r) {
      const std::vector<double> residue = descending_eigenvalues(struck_out(model.matrix, r));
      const std::string where = model.title + ", atom " + std::to_string(r);
      const auto i = static_cast<std::size_t>(r) - 1;
      expect_same(fast.electrophilic[i], direct(residue, model.electrons - 2), where);
      expect_same(fast.radical[i], direct(residue, model.electrons - 1), where);
      expect_same(fast.nucleophilic[i], direct(residue, model.electrons), where);
    }
  }
}

}  // namespace
}  // namespace tavolen
