// Heteroatoms of .xyz files: a geometry typed by its elements and its neighbours gives the same
// Hückel model (h, k, pi electrons, levels) as the same molecule read from its SMILES.

#include "compute/xyz_model.h"

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "compute/calculation.h"
#include "inputs/resources.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

constexpr double kLevelTolerance = 1.0e-12;
// RDKit draws its bonds 1.5 long: scaled to an aromatic ring's 1.40 Å, its X-H bonds lie within
// the hydrogen range too.
constexpr double kBondLength = 1.40;

ParameterSet shipped_set(const std::string& name) {
  std::string error;
  bool usage = false;
  std::optional<ParameterSet> set = load_parameter_set(name, error, usage);
  EXPECT_TRUE(set) << error;
  return set ? *set : ParameterSet{};
}

// A flat geometry of the molecule, hydrogens included, as an XYZ file.
std::string xyz_of(const std::string& smiles) {
  std::unique_ptr<RDKit::RWMol> molecule(RDKit::SmilesToMol(smiles));
  RDKit::MolOps::addHs(*molecule);
  RDDepict::compute2DCoords(*molecule);
  const RDKit::Conformer& conformer = molecule->getConformer();
  const RDKit::Bond* first = molecule->getBondWithIdx(0);
  const double scale = kBondLength / (conformer.getAtomPos(first->getBeginAtomIdx()) -
                                      conformer.getAtomPos(first->getEndAtomIdx()))
                                         .length();
  std::ostringstream out;
  out << molecule->getNumAtoms() << "\n" << smiles << "\n";
  for (const RDKit::Atom* atom : molecule->atoms()) {
    const RDGeom::Point3D& p = conformer.getAtomPos(atom->getIdx());
    out << atom->getSymbol() << " " << p.x * scale << " " << p.y * scale << " 0\n";
  }
  return out.str();
}

HuckelModel model_of_xyz(const std::string& text, const ParameterSet& set) {
  std::istringstream in(text);
  XyzOptions options;
  options.heteroatoms = true;
  HuckelModel model = xyz_model(read_xyz(in, options), set);
  fill_dense_matrix(model);
  return model;
}

std::vector<std::string> sorted_types(const HuckelModel& model) {
  std::vector<std::string> types;
  for (const PiAtom& atom : model.atoms)
    types.push_back(atom.type);
  std::sort(types.begin(), types.end());
  return types;
}

struct Molecule {
  const char* smiles;
  const char* set;
};

void PrintTo(const Molecule& molecule, std::ostream* out) {
  *out << molecule.smiles;
}

class XyzHeteroatoms : public ::testing::TestWithParam<Molecule> {};

TEST_P(XyzHeteroatoms, GiveTheModelOfTheSameMoleculesSmiles) {
  const ParameterSet set = shipped_set(GetParam().set);
  const std::string smiles = GetParam().smiles;
  HuckelModel from_xyz = model_of_xyz(xyz_of(smiles), set);
  HuckelModel from_smiles = build_model(*parse_smiles(smiles).molecule, set);
  EXPECT_EQ(sorted_types(from_xyz), sorted_types(from_smiles));
  EXPECT_EQ(from_xyz.electrons, from_smiles.electrons);
  ASSERT_EQ(from_xyz.bonds.size(), from_smiles.bonds.size());
  const Calculation xyz = calculate_model(std::move(from_xyz), std::nullopt);
  const Calculation structure = calculate_model(std::move(from_smiles), std::nullopt);
  ASSERT_EQ(xyz.results.Eigenvalues.size(), structure.results.Eigenvalues.size());
  for (std::size_t k = 0; k < xyz.results.Eigenvalues.size(); ++k)
    EXPECT_NEAR(xyz.results.Eigenvalues[k], structure.results.Eigenvalues[k], kLevelTolerance) << k;
  EXPECT_NEAR(xyz.results.PiEnergyBeta, structure.results.PiEnergyBeta, kLevelTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Molecules, XyzHeteroatoms,
    ::testing::Values(Molecule{"c1ccncc1", "streitwieser"},     // pyridine-type N
                      Molecule{"c1cc[nH]c1", "streitwieser"},   // pyrrole-type N, its H counted
                      Molecule{"c1ccoc1", "van-catledge"},      // furan's two-electron O
                      Molecule{"O=Cc1ccccc1", "streitwieser"},  // a carbonyl O
                      Molecule{"Nc1ccncc1", "van-catledge"},    // amino N beside a ring N
                      Molecule{"c1ccc2nc3ccccc3cc2c1", "streitwieser"},  // acridine, an aza-flake
                      Molecule{"Fc1ccccc1", "streitwieser"}));

TEST(XyzHeteroatoms, AnAtomWithTooManyNeighboursHasNoType) {
  // Ammonium-like N: four neighbours leave it no p orbital.
  const std::string text =
      "6\n\nN 0 0 0\nC 1.45 0 0\nH -0.5 0.85 0\nH -0.5 -0.85 0\nH 0 0 1.0\nC 2.85 0 0\n";
  try {
    model_of_xyz(text, shipped_set("streitwieser"));
    ADD_FAILURE() << "not refused";
  } catch (const StructureError& error) {
    EXPECT_STREQ(error.what(), "atom 1 (N) with 4 neighbours has no pi type in the model");
  }
}

TEST(XyzHeteroatoms, WithoutASetTheyAreRefusedWithTheLineAndTheElement) {
  std::istringstream in(xyz_of("c1ccncc1"));
  try {
    read_xyz(in);
    ADD_FAILURE() << "not refused";
  } catch (const SparseError& error) {
    EXPECT_NE(std::string(error.what()).find("line 6: element 'N': only carbon pi systems"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace tavolen
