// Resonance theory of structures against published Kekulé counts and Clar numbers, and where it
// is refused.

#include <gtest/gtest.h>

#include <string>

#include "compute/calculation.h"
#include "inputs/resources.h"
#include "structure/model.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

Calculation calculated(const std::string& smiles) {
  std::string error;
  bool usage = false;
  const std::optional<ParameterSet> set = load_parameter_set("streitwieser", error, usage);
  EXPECT_TRUE(set) << error;
  return calculate_model(build_model(*parse_smiles(smiles).molecule, *set), std::nullopt);
}

struct Published {
  const char* name;
  const char* smiles;
  int kekule;
  int clar;
};

// Kekulé counts from Cyvin and Gutman, Kekulé Structures in Benzenoid Hydrocarbons (1988); Clar
// numbers from Clar, The Aromatic Sextet (1972), and for C60 from Zhang and Ye (2007).
const Published kPublished[] = {
    {"benzene", "c1ccccc1", 2, 1},
    {"naphthalene", "c1ccc2ccccc2c1", 3, 1},
    {"anthracene", "c1ccc2cc3ccccc3cc2c1", 4, 1},
    {"phenanthrene", "c1ccc2c(c1)ccc1ccccc12", 5, 2},
    {"pyrene", "c1cc2ccc3cccc4ccc(c1)c2c34", 6, 2},
    {"triphenylene", "c1ccc2c(c1)c1ccccc1c1ccccc21", 9, 3},
    {"coronene", "c1cc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61", 20, 3},
    {"pyridine", "c1ccncc1", 2, 1},
    {"C60",
     "c12c3c4c5c1c1c6c7c2c2c8c3c3c9c4c4c%10c5c5c1c1c6c6c%11c7c2c2c7c8c3c3c8c9c4c4c9c%10c5c5c1c1c6c6"
     "c%11c2c2c7c3c3c8c4c4c9c5c1c1c6c2c3c41",
     12500, 8},
};

TEST(ResonanceTheory, PublishedKekuleCountsAndClarNumbers) {
  for (const Published& molecule : kPublished) {
    SCOPED_TRACE(molecule.name);
    const Calculation calculation = calculated(molecule.smiles);
    const auto& resonance = calculation.analysis.resonance;
    ASSERT_TRUE(resonance && resonance->kekule_structures);
    EXPECT_EQ(decimal_text(*resonance->kekule_structures), std::to_string(molecule.kekule));
    ASSERT_TRUE(resonance->clar);
    EXPECT_EQ(resonance->clar->number, molecule.clar);
    EXPECT_EQ(resonance->pauling.size(), calculation.model.bonds.size());
  }
}

TEST(ResonanceTheory, RefusedWhereAnAtomDoesNotGiveOneElectron) {
  for (const char* smiles : {"c1ccc[nH]1", "c1ccoc1", "[cH-]1cccc1", "CC(=O)[O-]"}) {
    SCOPED_TRACE(smiles);
    const Calculation calculation = calculated(smiles);
    EXPECT_FALSE(calculation.analysis.resonance);
    EXPECT_FALSE(calculation.analysis.resonance_refusal.empty());
  }
}

}  // namespace
}  // namespace tavolen
