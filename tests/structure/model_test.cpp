// The Hückel model built from structures: published pi energies of hydrocarbons, the
// heteroatom parameters of both shipped sets, and the chemistry the model refuses to guess.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "compute/calculation.h"
#include "inputs/resources.h"
#include "structure/model.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

// EXPECT_TRUE is used because the fatal ASSERT macros cannot return from a function that has a
// result. A set that fails to load is reported with its error, and an empty set goes back so the
// caller never dereferences an empty optional.
ParameterSet shipped_set(const std::string& name) {
  std::string error;
  bool usage = false;
  std::optional<ParameterSet> set = load_parameter_set(name, error, usage);
  EXPECT_TRUE(set) << error;
  return set ? *set : ParameterSet{};
}

// The whole chain from text to results. The parsed structure is a temporary that lives to the end
// of the return statement, so its molecule is still valid while build_model reads it.
Calculation calculated(const std::string& smiles, const std::string& set = "streitwieser") {
  return calculate_model(build_model(*parse_smiles(smiles).molecule, shipped_set(set)),
                         std::nullopt);
}

struct Published {
  const char* name;
  const char* smiles;
  int electrons;
  double pi_energy;       // E_pi = electrons alpha + pi_energy beta
  double delocalization;  // against isolated double bonds, each other centre at its own alpha
};

// Streitwieser (1961) and Coulson-Streitwieser's Dictionary of pi-electron calculations.
const Published kPublished[] = {
    {"benzene", "c1ccccc1", 6, 8.000, 2.000},
    {"naphthalene", "c1ccc2ccccc2c1", 10, 13.683, 3.683},
    {"azulene", "c1ccc2cccc2cc1", 10, 13.364, 3.364},
    {"fulvene", "C=C1C=CC=C1", 6, 7.466, 1.466},
    {"styrene", "C=Cc1ccccc1", 8, 10.424, 2.424},
    {"anthracene", "c1ccc2cc3ccccc3cc2c1", 14, 19.314, 5.314},
    {"butadiene", "C=CC=C", 4, 4.472, 0.472},
    {"allyl cation", "C=C[CH2+]", 2, 2.828, 0.828},
    {"allyl radical", "C=C[CH2]", 3, 2.828, 0.828},
    {"allyl anion", "C=C[CH2-]", 4, 2.828, 0.828},
    {"cyclopentadienyl anion", "[cH-]1cccc1", 6, 6.472, 2.472},
    {"cyclopentadienyl anion, Kekulé", "C1=CC=C[CH-]1", 6, 6.472, 2.472},
    {"tropylium", "[cH+]1cccccc1", 6, 8.988, 2.988},
    {"cyclopropenyl cation", "C1=C[CH+]1", 2, 4.000, 2.000},
    {"benzyl radical", "[CH2]c1ccccc1", 7, 8.721, 2.721},
    {"toluene (methyl left out)", "Cc1ccccc1", 6, 8.000, 2.000},
    {"1,4-pentadiene (two ethylenes)", "C=CCC=C", 4, 4.000, 0.000},
};

TEST(StructureModel, PublishedPiEnergies) {
  for (const Published& molecule : kPublished) {
    SCOPED_TRACE(molecule.name);
    const Calculation calculation = calculated(molecule.smiles);
    EXPECT_EQ(calculation.model.electrons, molecule.electrons);
    EXPECT_NEAR(calculation.results.PiEnergyBeta, molecule.pi_energy, 5e-4);
    ASSERT_TRUE(calculation.delocalization_energy);
    EXPECT_NEAR(*calculation.delocalization_energy, molecule.delocalization, 5e-4);
  }
}

// One heteroatom and what its type must give. Atoms count from 1 in the order they are written,
// without the hydrogens inside brackets: in c1cc[nH]c1 the nitrogen is atom 4.
struct Heteroatom {
  const char* smiles;
  const char* set;
  int atom;  // the heteroatom's number in the SMILES
  const char* type;
  int electrons;
  double h;
  double k;  // to its first pi neighbour
};

// The escapes \xC2\xB7 are the UTF-8 bytes of the middle dot, which marks a type giving one
// electron; a colon marks a lone pair giving two.
const Heteroatom kHeteroatoms[] = {
    {"c1ccncc1", "streitwieser", 4, "N\xC2\xB7", 1, 0.5, 1.0},
    {"c1ccncc1", "van-catledge", 4, "N\xC2\xB7", 1, 0.51, 1.02},
    {"c1cc[nH]c1", "streitwieser", 4, "N:", 2, 1.5, 0.8},
    {"c1cc[nH]c1", "van-catledge", 4, "N:", 2, 1.37, 0.89},
    {"c1ccoc1", "streitwieser", 4, "O:", 2, 2.0, 0.8},
    {"c1ccoc1", "van-catledge", 4, "O:", 2, 2.09, 0.66},
    {"c1cc[nH+]cc1", "streitwieser", 4, "N+", 1, 2.0, 1.0},
    {"C=O", "streitwieser", 2, "O\xC2\xB7", 1, 1.0, 1.0},
    {"Clc1ccccc1", "van-catledge", 1, "Cl", 2, 1.48, 0.62},
    {"c1ccsc1", "van-catledge", 4, "S:", 2, 1.11, 0.69},
    {"Nc1ccccc1", "streitwieser", 1, "N:", 2, 1.5, 0.8},
    // A heteroatom pair: nitrosobenzene's N=O bond.
    {"O=Nc1ccccc1", "streitwieser", 1, "O\xC2\xB7", 1, 1.0, 0.7},
    {"O=Nc1ccccc1", "van-catledge", 1, "O\xC2\xB7", 1, 0.97, 1.14},
};

TEST(StructureModel, HeteroatomParametersOfBothSets) {
  for (const Heteroatom& row : kHeteroatoms) {
    SCOPED_TRACE(std::string(row.smiles) + " with " + row.set);
    const HuckelModel model = build_model(*parse_smiles(row.smiles).molecule, shipped_set(row.set));
    // Atoms outside the pi system get no place in the model, so its numbering can differ from that
    // of the SMILES. The atom is looked up by the structure number it carries.
    const auto atom = std::find_if(model.atoms.begin(), model.atoms.end(),
                                   [&](const PiAtom& a) { return a.structure_atom == row.atom; });
    ASSERT_NE(atom, model.atoms.end());
    // The distance from begin() counts from 0, while the matrix and the bonds number pi atoms from
    // 1.
    const int index = static_cast<int>(atom - model.atoms.begin()) + 1;
    EXPECT_EQ(atom->type, row.type);
    EXPECT_EQ(atom->electrons, row.electrons);
    // Exact equality is intended: the set's h must reach the diagonal without any arithmetic on
    // it.
    EXPECT_EQ(model.matrix(index, index), row.h);
    // Takes the first bond in the list that touches the atom at either end. For nitrosobenzene's
    // oxygen this is its only bond, N=O, so k is the pair's 0.7 and not the 1.0 that the same
    // oxygen type has with carbon.
    const auto bond = std::find_if(model.bonds.begin(), model.bonds.end(),
                                   [&](const PiBond& b) { return b.a == index || b.b == index; });
    ASSERT_NE(bond, model.bonds.end());
    EXPECT_EQ(bond->k, row.k);
    // The bond list and the matrix both hold k, and the two must agree.
    EXPECT_EQ(model.matrix(bond->a, bond->b), row.k);
  }
}

TEST(StructureModel, ResultsDoNotDependOnAtomNumbering) {
  // Each pair writes one molecule from two starting atoms, so the matrices differ only by a
  // permutation of rows and columns. Eigenvalues and energy must then agree to within rounding.
  const std::pair<const char*, const char*> orderings[] = {
      {"c1ccncc1", "n1ccccc1"},
      {"Oc1ccc(C=O)cc1", "O=Cc1ccc(O)cc1"},
      {"c1ccc2ccccc2c1", "c12ccccc1cccc2"},
  };
  for (const auto& [first, second] : orderings) {
    SCOPED_TRACE(std::string(first) + " / " + second);
    const Calculation a = calculated(first);
    const Calculation b = calculated(second);
    // Fatal, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ(a.results.Eigenvalues.size(), b.results.Eigenvalues.size());
    for (std::size_t i = 0; i < a.results.Eigenvalues.size(); ++i)
      EXPECT_NEAR(a.results.Eigenvalues[i], b.results.Eigenvalues[i], 1e-12);
    EXPECT_NEAR(a.results.PiEnergyBeta, b.results.PiEnergyBeta, 1e-12);
    // The same atom, found by its type and neighbours, has the same density either way.
    std::vector<double> da, db;
    // The diagonal of the bond order matrix holds the atoms' densities; its indices count from 1.
    for (int i = 1; i <= a.results.BondOrder.order; ++i)
      da.push_back(a.results.BondOrder(i, i));
    for (int i = 1; i <= b.results.BondOrder.order; ++i)
      db.push_back(b.results.BondOrder(i, i));
    // Sorting takes the numbering out of the comparison: densities are matched by rank, not by
    // atom.
    std::sort(da.begin(), da.end());
    std::sort(db.begin(), db.end());
    for (std::size_t i = 0; i < da.size(); ++i)
      EXPECT_NEAR(da[i], db[i], 1e-12);
  }
}

struct Refusal {
  // A std::string rather than a char pointer, because one row holds a NUL byte. Its length is
  // given as 8 + 1 + 6 = 15, since a plain literal would end at the NUL. The message counts bytes
  // from 1, hence position 9.
  std::string smiles;
  const char* set;
  const char* message;  // a part of the message
};

const Refusal kRefusals[] = {
    {"c1ccsc1", "streitwieser", "atom 4 (S, type S:) has no parameters in set streitwieser"},
    {"c1cc[nH+]cc1", "van-catledge", "atom 4 (N, type N+) has no parameters in set van-catledge"},
    {"C=C=C", "streitwieser", "atom 2 (C) has two double or triple bonds (a cumulene)"},
    {"CS(=O)c1ccccc1", "van-catledge", "atom 2 (S) is hypervalent"},
    {"[O]c1ccccc1", "streitwieser", "atom 1 (O) is a radical"},
    {"[Fe].c1ccccc1", "streitwieser", "atom 1 (Fe) is a metal"},
    {"CCCC", "streitwieser", "no pi system"},
    {"C1=CC(", "streitwieser", "cannot read SMILES 'C1=CC('"},
    {"c1cccc1", "streitwieser", "cannot read SMILES 'c1cccc1': Can't kekulize mol"},
    // A carbon of charge -2 or +2 would bring 3 or -1 pi electrons; one of +3, -2.
    {"C=C[C-2]C=C", "streitwieser", "atom 3 (C) has no pi type in the model"},
    {"[CH+2]C=C", "streitwieser", "atom 1 (C) has no pi type in the model"},
    {"[C+3]=C", "streitwieser", "atom 1 (C) has no pi type in the model"},
    {"[CH]C=C", "streitwieser", "atom 1 (C) has no pi type in the model"},  // a carbene
    {"*C=C", "streitwieser", "atom 1 (*) is a query or dummy atom: not modelled"},
    {"[*]c1ccccc1", "streitwieser", "atom 1 (*) is a query or dummy atom"},
    {std::string("c1ccccc1\0C(=O)O", 15), "streitwieser", "NUL byte at position 9"},
};

TEST(StructureModel, RefusesWhatItCannotModel) {
  for (const Refusal& row : kRefusals) {
    SCOPED_TRACE(row.smiles);
    try {
      // Parsing and building share the try block because the table mixes texts that cannot be read
      // with structures that can be read but not modelled.
      build_model(*parse_smiles(row.smiles).molecule, shipped_set(row.set));
      ADD_FAILURE() << "not refused";
    } catch (const StructureError& error) {
      // Searches for a part of the message, so the text around it may change; the full message is
      // printed on failure.
      EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos) << error.what();
    }
  }
}

// A SMILES past --max-atoms is refused before RDKit parses it (its ring closures take seconds by
// the ten thousand) when its aromatic atoms alone are too many; chlorine and bromine count none.
TEST(StructureModel, AromaticAtomsPastTheLimitAreCountedFromTheText) {
  // Ring number 1 is closed at the end of each copy and opened again by the next, so the text is a
  // valid chain of 600 rings of six atoms.
  std::string rings;
  for (int i = 0; i < 600; ++i)
    rings += "c1ccccc1";  // 3600 aromatic atoms in 4800 characters
  try {
    parse_smiles(rings, 3000);
    ADD_FAILURE() << "not refused";
  } catch (const StructureError& error) {
    EXPECT_NE(std::string(error.what()).find("3600 pi atoms are more than --max-atoms 3000"),
              std::string::npos)
        << error.what();
  }
  // The limit itself is allowed: 3600 atoms pass with a limit of 3600.
  EXPECT_NO_THROW(parse_smiles(rings, 3600));
  // 11 aromatic atoms, a chain of 4100 carbons, a chlorine and a bromine.
  const std::string substituted = "[nH]1cccc1" + std::string(4100, 'C') + "c1ccc(Cl)cc1Br";
  EXPECT_NO_THROW(parse_smiles(substituted, 11));
  // One less than the 11 aromatic atoms is enough for a refusal, which shows the count is exact
  // and not just low enough to pass.
  EXPECT_THROW(parse_smiles(substituted, 10), StructureError);
}

TEST(StructureModel, TripleBondIsComputedWithItsAssumptionStated) {
  const Calculation calculation = calculated("C#Cc1ccccc1");
  // Fatal, because the next check reads the first warning.
  ASSERT_EQ(calculation.model.warnings.size(), 1u);
  EXPECT_NE(calculation.model.warnings[0].english().find("triple bond between atoms 1 and 2"),
            std::string::npos);
  // The triple bond gives only one of its two pi bonds to the model: 2 electrons, and 6 from the
  // ring.
  EXPECT_EQ(calculation.model.electrons, 8);
}

struct ChargeCase {
  const char* name;
  const char* smiles;
  bool lone_pair;  // an anionic heteroatom of one type in every form, warned about
};

// Charges that add up to zero make no ion; an anionic heteroatom that keeps its type in every
// resonance form is warned about as a lone-pair atom. Every one has a localized reference.
const ChargeCase kCharges[] = {
    {"nitrobenzene", "c1ccccc1[N+](=O)[O-]", false},
    {"pyridine N-oxide", "[O-][n+]1ccccc1", false},
    {"a betaine", "C[N+](C)(C)CC(=O)[O-]", false},
    {"an enolate", "C=CC=C[O-]", true},
    {"an enolate written as its carbanion", "[CH2-]C=CC=O", true},
    {"a 1,3-diketonate", "CC(=O)[CH-]C(=O)C", false},
    {"the allyl cation", "C=C[CH2+]", false},
};

TEST(StructureModel, ChargedMoleculesHaveALocalizedReference) {
  for (const ChargeCase& row : kCharges) {
    SCOPED_TRACE(row.name);
    const Calculation calculation = calculated(row.smiles);
    bool warned = false;
    for (const Message& message : calculation.model.warnings)
      warned = warned || message.english().find("lone-pair atom") != std::string::npos;
    EXPECT_EQ(warned, row.lone_pair);
    EXPECT_TRUE(calculation.delocalization_energy);
  }
}

// The set is fixed, so the tests can rely on its values. The atom limit is passed only because the
// overrides come after it in the argument list.
HuckelModel overridden(const std::string& smiles, const ParameterOverrides& overrides) {
  return build_model(*parse_smiles(smiles).molecule, shipped_set("streitwieser"), kDefaultMaxAtoms,
                     overrides);
}

TEST(StructureModel, OverridesReplaceTheSetsValuesEverywhere) {
  // Pyridine's N (pi atom 4) with carbon's h and k is benzene: matrix, bonds, and the localized
  // reference of its delocalization energy alike.
  const ParameterOverrides carbon{{{4, 0.0}}, {{{3, 4}, 1.0}, {{4, 5}, 1.0}}};
  HuckelModel model = overridden("c1ccncc1", carbon);
  // The atoms vector counts from 0 and the matrix from 1, so atoms[3] and matrix(4, 4) are the
  // same atom.
  EXPECT_EQ(model.atoms[3].h, 0.0);
  EXPECT_EQ(model.matrix(4, 4), 0.0);
  for (const PiBond& bond : model.bonds) {
    EXPECT_EQ(bond.k, 1.0) << bond.a << "-" << bond.b;
    EXPECT_EQ(model.matrix(bond.a, bond.b), 1.0);
    // Both halves of the matrix are checked, since it has to stay symmetric.
    EXPECT_EQ(model.matrix(bond.b, bond.a), 1.0);
  }
  // The model is moved away here, so the checks on it have to come first.
  const Calculation calculation = calculate_model(std::move(model), std::nullopt);
  EXPECT_NEAR(calculation.results.PiEnergyBeta, 8.0, 1e-12);
  ASSERT_TRUE(calculation.delocalization_energy);
  // This catches a reference that ignores the overrides. With h = 0.5 a localized C=N bond is
  // worth about 2.56, the reference 6.56, and the difference 1.44 in place of 2.0.
  EXPECT_NEAR(*calculation.delocalization_energy, 2.0, 1e-12);
}

TEST(StructureModel, OverridesLeaveTheOtherAtomsAndBondsToTheSet) {
  const HuckelModel plain = overridden("c1ccncc1", {});
  const HuckelModel model = overridden("c1ccncc1", {{{1, 0.25}}, {{{1, 2}, 0.75}}});
  EXPECT_EQ(model.atoms[0].h, 0.25);
  EXPECT_EQ(model.matrix(1, 2), 0.75);
  // Compared with a model built without overrides, so the test does not repeat the set's numbers.
  EXPECT_EQ(model.atoms[3].h, plain.atoms[3].h);
  EXPECT_EQ(model.matrix(3, 4), plain.matrix(3, 4));
}

TEST(StructureModel, OverridesOfAtomsOrBondsNotThereAreRefused) {
  // Atoms 1 and 3 both exist in the ring but are not neighbours. An override that matches nothing
  // is an error, not silently dropped.
  const std::pair<ParameterOverrides, const char*> rows[] = {
      {{{{7, 0.5}}, {}}, "h given for atom 7, but the pi system has 6 atoms"},
      {{{}, {{{1, 3}, 0.5}}}, "k given for atoms 1-3, which no pi bond joins"},
  };
  for (const auto& [overrides, message] : rows) {
    SCOPED_TRACE(message);
    try {
      overridden("c1ccccc1", overrides);
      ADD_FAILURE() << "not refused";
    } catch (const StructureError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

// The sparse path's model: the same atoms, bonds, h, k, electrons and localized reference as the
// dense one, its matrix left out until it is filled from them.
TEST(StructurePiSystem, HoldsTheDenseModelsValuesWithoutItsMatrix) {
  // These apply to each structure in the loop, so one added there needs a pi bond between its pi
  // atoms 1 and 2, or the build is refused.
  const ParameterOverrides overrides{{{2, 0.3}}, {{{1, 2}, 0.9}}};
  for (const char* smiles : {"c1ccncc1", "O=Cc1ccc(N)cn1", "c1ccoc1", "C=C[CH2+]", "Clc1ccsc1"}) {
    SCOPED_TRACE(smiles);
    const ParsedStructure parsed = parse_smiles(smiles);
    const ParameterSet set = shipped_set("van-catledge");
    const HuckelModel dense = build_model(*parsed.molecule, set, kDefaultMaxAtoms, overrides);
    HuckelModel lists = build_pi_system(*parsed.molecule, set, overrides);
    // Order 0 shows that no matrix was set up; build_pi_system leaves that to fill_dense_matrix.
    EXPECT_EQ(lists.matrix.order, 0);
    EXPECT_EQ(lists.electrons, dense.electrons);
    // Exact equality on a computed energy: both builders have to reach it by the same arithmetic.
    EXPECT_EQ(lists.localized_energy, dense.localized_energy);
    ASSERT_EQ(lists.bonds.size(), dense.bonds.size());
    fill_dense_matrix(lists);
    ASSERT_EQ(lists.matrix.order, dense.matrix.order);
    // Equal matrices also prove h and k equal, which is why the bond lists are compared by size
    // alone.
    EXPECT_EQ(lists.matrix.values, dense.matrix.values);
  }
}

TEST(StructurePiSystem, PastTheLimitTheDenseModelSaysSoByItsType) {
  // Pyrrole's five pi atoms: its N is counted only once the pi system is perceived.
  const ParsedStructure parsed = parse_smiles("C1=CC=CN1");
  EXPECT_THROW(build_model(*parsed.molecule, shipped_set("streitwieser"), 4), PastDenseLimit);
  // Here parse_smiles has its own limit: six pi atoms against 5.
  EXPECT_THROW(parse_smiles("C1=CC=CC=C1", 5), PastDenseLimit);
  // build_pi_system takes no limit, so the structure refused above goes through.
  EXPECT_EQ(build_pi_system(*parsed.molecule, shipped_set("streitwieser")).atoms.size(), 5U);
}

}  // namespace
}  // namespace tavolen
