// Groups with equivalent resonance forms: their equivalent atoms share one type whatever form is
// written, and molfile bonds the model cannot read are refused by number.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "compute/calculation.h"
#include "inputs/resources.h"
#include "structure/model.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

// Runs SMILES through parsing, the streitwieser parameter set, model building and calculation,
// then checks that atoms made equivalent by resonance come out equal. The table test compares
// atoms within one molecule, the next checks the averaged parameters by hand-worked means, and
// another compares whole-molecule energies between spellings. The molfile test stands apart: it
// calls only the parser, with one bond type varied. Atom numbers in the tables count from 1 in
// SMILES order, and pi_atom_of turns them into indices from 0 into the model's atoms.
Calculation calculated(const std::string& smiles) {
  std::string error;
  bool usage = false;
  const std::optional<ParameterSet> set = load_parameter_set("streitwieser", error, usage);
  EXPECT_TRUE(set) << error;
  return calculate_model(build_model(*parse_smiles(smiles).molecule, *set), std::nullopt);
}

// The pi atom of structure atom `number` (from 1).
std::size_t pi_atom_of(const HuckelModel& model, int number) {
  for (std::size_t i = 0; i < model.atoms.size(); ++i)
    if (model.atoms[i].structure_atom == number) return i;
  // ADD_FAILURE records the failure without leaving the function, so an index must still be
  // returned, and the caller goes on with atom 0.
  ADD_FAILURE() << "structure atom " << number << " is no pi atom";
  return 0;
}

struct EquivalentAtoms {
  const char* name;
  const char* smiles;
  std::vector<int> atoms;  // structure atoms (from 1) the molecule's symmetry makes equivalent
  // The labels reflect the share of each form: nitrate has two O: to one O·, while squarate's four
  // oxygens, two of each, reduce to one of each. The bytes C2 B7 are the raised dot in UTF-8.
  const char* type;        // the type they share
};

const EquivalentAtoms kGroups[] = {
    {"nitrobenzene", "O=[N+]([O-])c1ccccc1", {1, 3}, "O:|O\xC2\xB7"},
    {"nitrobenzene, the other form", "[O-][N+](=O)c1ccccc1", {1, 3}, "O:|O\xC2\xB7"},
    {"acetate", "CC(=O)[O-]", {3, 4}, "O:|O\xC2\xB7"},
    {"benzoate", "[O-]C(=O)c1ccccc1", {1, 3}, "O:|O\xC2\xB7"},
    {"nitrate", "[O-][N+](=O)[O-]", {1, 3, 4}, "O:|O:|O\xC2\xB7"},
    {"carbonate", "[O-]C([O-])=O", {1, 3, 4}, "O:|O:|O\xC2\xB7"},
    {"acetamidinium", "CC(N)=[NH2+]", {3, 4}, "N+|N:"},
    {"guanidinium", "NC(=[NH2+])N", {1, 3, 4}, "N+|N:|N:"},
    {"acetylacetonate", "CC(=O)[CH-]C(=O)C", {3, 6}, "O:|O\xC2\xB7"},
    {"acetylacetonate as an enolate", "CC([O-])=CC(=O)C", {3, 6}, "O:|O\xC2\xB7"},
    {"squarate", "[O-]C1=C([O-])C(=O)C1=O", {1, 4, 6, 8}, "O:|O\xC2\xB7"},
    {"a nitroalkene", "C=C[N+](=O)[O-]", {4, 5}, "O:|O\xC2\xB7"},
    {"a cyanine", "C[N+](C)=CC=CN(C)C", {2, 7}, "N+|N:"},
};

TEST(ResonanceForms, EquivalentAtomsShareATypeAndTheirResults) {
  for (const EquivalentAtoms& group : kGroups) {
    SCOPED_TRACE(group.name);
    const Calculation calculation = calculated(group.smiles);
    const HuckelModel& model = calculation.model;
    // The first listed atom is the reference for the others. In its own pass only the type check
    // can fail.
    const std::size_t first = pi_atom_of(model, group.atoms.front());
    for (const int number : group.atoms) {
      const std::size_t i = pi_atom_of(model, number);
      const int r = static_cast<int>(i) + 1;
      const int s = static_cast<int>(first) + 1;
      EXPECT_EQ(model.atoms[i].type, group.type) << "atom " << number;
      // The parameters must agree exactly, while the diagonal of the bond order matrix below comes
      // out of a numerical solution and gets a tolerance.
      EXPECT_EQ(model.atoms[i].h, model.atoms[first].h) << "atom " << number;
      EXPECT_EQ(core_charge(model.atoms[i]), core_charge(model.atoms[first])) << "atom " << number;
      EXPECT_NEAR(calculation.results.BondOrder(r, r), calculation.results.BondOrder(s, s), 1e-9)
          << "atom " << number;
    }
  }
}

TEST(ResonanceForms, TheParametersAreTheFormsMeans) {
  // Streitwieser's O· (h 1, k 1) and O: (h 2, k 0.8), half each.
  const HuckelModel acetate = calculated("CC(=O)[O-]").model;
  const std::size_t o = pi_atom_of(acetate, 3);
  EXPECT_DOUBLE_EQ(acetate.atoms[o].h, 1.5);
  EXPECT_DOUBLE_EQ(*acetate.atoms[o].electrons, 1.5);
  EXPECT_FALSE(whole_electrons(acetate.atoms[o]));
  // The bond parameter is averaged like h: (1 + 0.8) / 2 = 0.9 for both C-O bonds.
  for (const PiBond& bond : acetate.bonds)
    EXPECT_DOUBLE_EQ(bond.k, 0.9) << bond.a << "-" << bond.b;
  // The fractional shares add up to a whole count: 1 from carbon and 1.5 from each oxygen.
  EXPECT_EQ(acetate.electrons, 4);
  // Guanidinium's N: N+ (h 2, k 1) in one form of three, N: (h 1.5, k 0.8) in two.
  const HuckelModel guanidinium = calculated("NC(=[NH2+])N").model;
  EXPECT_NEAR(guanidinium.atoms[pi_atom_of(guanidinium, 1)].h, (2.0 + 2 * 1.5) / 3, 1e-12);
  // (1 + 1.6) / 3 is about 0.867. One bond stands for the three equivalent C-N bonds.
  EXPECT_NEAR(guanidinium.bonds.front().k, (1.0 + 2 * 0.8) / 3, 1e-12);
  EXPECT_EQ(guanidinium.electrons, 6);
}

TEST(ResonanceForms, TheWrittenFormDoesNotChangeTheResults) {
  const std::vector<std::vector<const char*>> spellings = {
      {"O=[N+]([O-])c1ccccc1", "[O-][N+](=O)C1=CC=CC=C1"},
      {"[O-]c1ccccc1", "O=C1C=CC=C[CH-]1", "O=C1C=C[CH-]C=C1"},
      {"[n-]1cccc1", "C1=CC=N[CH-]1"},
      {"CC(=O)[CH-]C(=O)C", "CC([O-])=CC(=O)C"},
  };
  for (const auto& forms : spellings) {
    const Calculation first = calculated(forms.front());
    for (const char* smiles : forms) {
      SCOPED_TRACE(smiles);
      const Calculation other = calculated(smiles);
      // Spellings may number the atoms differently, as the two with a ring nitrogen do, so only
      // quantities of the whole molecule are compared.
      EXPECT_NEAR(other.results.PiEnergyBeta, first.results.PiEnergyBeta, 1e-9);
      ASSERT_TRUE(other.delocalization_energy && first.delocalization_energy);
      EXPECT_NEAR(*other.delocalization_energy, *first.delocalization_energy, 1e-9);
    }
  }
}

// A pyridine molfile whose first bond has the type `type`.
std::string pyridine_with_bond_type(int type) {
  std::string block =
      "\n  test\n\n  6  6  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    1.4000    0.0000 N   0  0\n"
      "    1.2124    0.7000    0.0000 C   0  0\n"
      "    1.2124   -0.7000    0.0000 C   0  0\n"
      "    0.0000   -1.4000    0.0000 C   0  0\n"
      "   -1.2124   -0.7000    0.0000 C   0  0\n"
      "   -1.2124    0.7000    0.0000 C   0  0\n";
  // With type 2 first, the bonds alternate round the ring as in a Kekulé structure, so that value
  // gives an ordinary pyridine.
  const int types[] = {type, 1, 2, 1, 2, 1};
  const int ends[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}};
  for (int i = 0; i < 6; ++i) {
    char line[32];
    // Bond fields are three columns wide, so 12 fits as well as a single digit.
    std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", ends[i][0], ends[i][1], types[i]);
    block += line;
  }
  return block + "M  END\n";
}

TEST(ResonanceForms, QueryAndUnknownMolfileBondTypesAreRefused) {
  // The same block with a double bond must be read, which ties the refusals below to the bond type
  // alone.
  EXPECT_NO_THROW(parse_molblock(pyridine_with_bond_type(2)));
  for (const int type : {0, 5, 6, 7, 8, 9, 12}) {
    SCOPED_TRACE(type);
    try {
      parse_molblock(pyridine_with_bond_type(type));
      // Reached only if the parser accepts the type, since a refusal jumps to the handler.
      ADD_FAILURE() << "read";
    } catch (const StructureError& error) {
      EXPECT_EQ(error.message().english(), "bond 1: unsupported bond type");
    }
  }
}

}  // namespace
}  // namespace tavolen
