// The molecule the pictures are drawn on, from a structure or a classic input file: atoms mapped
// to the model's rows, the file's own coordinates kept, and a graph that cannot be drawn refused.

#include "outputs/depiction.h"

#include <GraphMol/RWMol.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "compute/modelling.h"
#include "inputs/resources.h"
#include "pictures/picture_set.h"
#include "pictures/svg_reading.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

using testing::find_all;
using testing::parse_svg;
using testing::SvgElement;

// Sixty aromatic carbons; ring numbers are reused once closed, and those past 9 take the % form.
constexpr const char* kC60 =
    "c12c3c4c5c1c1c6c7c2c2c8c3c3c9c4c4c%10c5c5c1c1c6c6c%11c7c2c2c7c8c3c3c8c9c4c4c9c%10c5c5c1c1c6c6"
    "c%11c2c2c7c3c3c8c4c4c9c5c1c1c6c2c3c41";

CalcSettings settings() {
  CalcSettings settings;
  std::string error;
  bool usage = false;
  // The result is dereferenced at once, so these tests depend on this set being found among the
  // resources; `error` and `usage` are not looked at.
  settings.params = *load_parameter_set("streitwieser", error, usage);
  return settings;
}

MoleculeJob job_of(InputKind kind, std::string text) {
  MoleculeJob job;
  job.kind = kind;
  job.source = "test";
  job.text = std::move(text);
  return job;
}

pictures::PictureMolecule picture_of(const MoleculeJob& job) {
  // The calculation runs first and is passed on with its job, because the picture needs the
  // model's rows as well as the structure.
  return picture_molecule(job, calculate_job(job, settings()));
}

// A classic input file of `n` carbon atoms, bonded where `bonded(i, j)` (from 1).
template <typename Bonded>
std::string classic_text(int n, int electrons, Bonded bonded) {
  // Title, atom count, electron count, then the full matrix and a closing 0. Two bonded atoms with
  // two electrons give the rows " 0 1" and " 1 0". Both triangles are written from `bonded`, so it
  // has to be symmetric.
  std::string text = "'graph'\n" + std::to_string(n) + "\n" + std::to_string(electrons) + "\n";
  for (int i = 1; i <= n; ++i) {
    // The diagonal is ruled out before `bonded` is asked, so a predicate may be true for an atom
    // with itself, as the star's is for atom 1.
    for (int j = 1; j <= n; ++j)
      text += i != j && bonded(i, j) ? " 1" : " 0";
    text += "\n";
  }
  return text + "0\n";
}

double distance(const pictures::PictureAtom& a, const pictures::PictureAtom& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Every pair of atoms apart, every bond about as long as the first.
void expect_drawn_apart(const pictures::PictureMolecule& molecule) {
  // Guards the use of `bonds[0]` below. A failed ASSERT leaves only this helper, and the calling
  // test goes on.
  ASSERT_FALSE(molecule.bonds.empty());
  const double bond = distance(molecule.atoms[static_cast<std::size_t>(molecule.bonds[0].a)],
                               molecule.atoms[static_cast<std::size_t>(molecule.bonds[0].b)]);
  // The limits scale with the first bond, so any drawing unit will do: with a bond of 1.5, atoms
  // must be more than 0.75 apart and bonds between 1.2 and 1.8 long.
  for (std::size_t i = 0; i < molecule.atoms.size(); ++i)
    for (std::size_t j = i + 1; j < molecule.atoms.size(); ++j)
      EXPECT_GT(distance(molecule.atoms[i], molecule.atoms[j]), 0.5 * bond) << i << " " << j;
  for (const pictures::PictureBond& b : molecule.bonds)
    EXPECT_NEAR(distance(molecule.atoms[static_cast<std::size_t>(b.a)],
                         molecule.atoms[static_cast<std::size_t>(b.b)]),
                bond, 0.2 * bond);
}

TEST(Depiction, StructureDrawsHeavyAtomsWithTheirRows) {
  const pictures::PictureMolecule molecule = picture_of(job_of(InputKind::kSmiles, "Cc1ccccc1"));
  ASSERT_EQ(molecule.atoms.size(), 7u);
  EXPECT_EQ(molecule.bonds.size(), 7u);
  // -1 marks an atom outside the pi system. It still takes a place in `atoms`, so the ring atoms 1
  // to 6 map to rows 0 to 5.
  EXPECT_EQ(molecule.atoms[0].pi, -1);  // the methyl
  for (std::size_t i = 1; i < 7; ++i) {
    EXPECT_EQ(molecule.atoms[i].label, "C");
    EXPECT_EQ(molecule.atoms[i].pi, static_cast<int>(i) - 1);
  }
  expect_drawn_apart(molecule);
}

TEST(Depiction, MolfileKeepsItsOwnCoordinates) {
  const std::string block =
      "ethylene\n  drawn\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
      "    1.2500   -3.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.5000   -3.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  2  0\nM  END\n";
  const pictures::PictureMolecule molecule = picture_of(job_of(InputKind::kMolBlock, block));
  ASSERT_EQ(molecule.atoms.size(), 2u);
  EXPECT_DOUBLE_EQ(molecule.atoms[0].x, 1.25);
  EXPECT_DOUBLE_EQ(molecule.atoms[1].x, 2.5);
  // The negative y also shows that the axis is not flipped on the way into the picture molecule.
  EXPECT_DOUBLE_EQ(molecule.atoms[1].y, -3.0);
}

TEST(Depiction, ClassicGraphIsLaidOutByNumber) {
  // A difference of 5 occurs only between atoms 1 and 6, and that bond closes the ring.
  const auto ring = [](int i, int j) { return std::abs(i - j) == 1 || std::abs(i - j) == 5; };
  const pictures::PictureMolecule molecule =
      picture_of(job_of(InputKind::kClassic, classic_text(6, 6, ring)));
  ASSERT_EQ(molecule.atoms.size(), 6u);
  EXPECT_EQ(molecule.bonds.size(), 6u);
  // Labels count from 1, as in the input file, while `pi` counts rows from 0.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(molecule.atoms[i].label, std::to_string(i + 1));
    EXPECT_EQ(molecule.atoms[i].pi, static_cast<int>(i));
  }
  expect_drawn_apart(molecule);
}

TEST(Depiction, DisconnectedPartsAreBothDrawnApart) {
  // With four atoms, a sum of 3 is only the pair 1-2 and a sum of 7 only the pair 3-4.
  const auto two_ethylenes = [](int i, int j) { return (i + j == 3) || (i + j == 7); };
  const pictures::PictureMolecule molecule =
      picture_of(job_of(InputKind::kClassic, classic_text(4, 4, two_ethylenes)));
  ASSERT_EQ(molecule.atoms.size(), 4u);
  EXPECT_EQ(molecule.bonds.size(), 2u);
  // The distance check also covers pairs from different parts, so two parts laid on top of each
  // other would fail here.
  expect_drawn_apart(molecule);
}

TEST(Depiction, AtomOfTooManyBondsIsRefusedByName) {
  // Atom 1 is bonded to atoms 2 to 6, five bonds, one more than the layout accepts.
  const auto star = [](int i, int j) { return i == 1 || j == 1; };
  const MoleculeJob job = job_of(InputKind::kClassic, classic_text(6, 6, star));
  // Kept outside the try block: the calculation itself must accept this graph, and only the
  // drawing may refuse it.
  const Calculation calculation = calculate_job(job, settings());
  try {
    picture_molecule(job, calculation);
    FAIL() << "a carbon of five bonds was laid out";
  } catch (const StructureError& error) {
    EXPECT_STREQ(error.what(), "cannot lay out the molecule: atom 1 has more than 4 bonds");
  }
}

struct Awkward {
  const char* name;
  std::string smiles;
  // Sets the number of pictures, of distinct lobe places and of density labels expected below.
  int pi_atoms;
};

// Adds two carbons a step, so `n` has to be even: 4 gives C=CC=C, while 5 would give the same four
// atoms.
std::string polyene(int n) {
  std::string smiles;
  for (int i = 0; i < n / 2; ++i)
    smiles += "C=C";
  return smiles;
}

TEST(Depiction, AMoleculePastTheDrawnAtomsIsRefusedByItsCountBeforeItsLayout) {
  // Six ring atoms and `kMaxDrawnAtoms` - 5 chain atoms make one more than the limit: 6 + 995 =
  // 1001 for a limit of 1000. The chain is saturated, so the atom count grows without enlarging
  // the pi system.
  const std::string chain = "c1ccccc1" + std::string(kMaxDrawnAtoms - 5, 'C');
  const MoleculeJob job = job_of(InputKind::kSmiles, chain);
  try {
    picture_of(job);
    ADD_FAILURE() << "a molecule of " << kMaxDrawnAtoms + 1 << " atoms was laid out";
  } catch (const StructureError& error) {
    // The numbers are written out, so a change of `kMaxDrawnAtoms` has to be followed here.
    EXPECT_STREQ(error.what(), "the molecule has 1001 atoms, more than 1000 to draw");
  }
  // `lay_out` is also called directly, on a copy it may modify. No conformer afterwards shows that
  // the count was checked before any coordinates were added.
  RDKit::RWMol molecule(*parse_smiles(chain).molecule);
  EXPECT_THROW(lay_out(molecule), StructureError);
  EXPECT_EQ(molecule.getNumConformers(), 0u);
}

TEST(Depiction, AwkwardMoleculesDrawEveryPicture) {
  const Awkward molecules[] = {
      {"two atoms", "C=C", 2},
      {"fifty atoms", polyene(50), 50},
      {"C60", kC60, 60},
      {"two parts", "C=C.C=CC=C", 6},
  };
  for (const Awkward& molecule : molecules) {
    SCOPED_TRACE(molecule.name);
    const MoleculeJob job = job_of(InputKind::kSmiles, molecule.smiles);
    const Calculation calculation = calculate_job(job, settings());
    std::map<std::string, SvgElement> pictures;
    for (const pictures::NamedPicture& named :
         pictures::all_pictures(picture_molecule(job, calculation), calculation.results))
      pictures[named.file_name] = parse_svg(named.svg);
    // Three pictures more than there are pi atoms, 63 for C60. The map is keyed by file name, so
    // two pictures sharing a name would leave the count short.
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(molecule.pi_atoms + 3));
    const auto picture = [&](const std::string& name) -> const SvgElement& {
      // `at` throws for a missing name, where `[]` would quietly add an empty picture.
      return pictures.at(name);
    };
    EXPECT_TRUE(testing::overlapping_texts(picture("levels.svg")).empty());
    // Every pi atom is drawn at a place of its own, however many parts the molecule has.
    std::set<std::pair<long, long>> places;
    // Centres are rounded to whole units and kept in a set, so circles sharing a centre count
    // once. An orbital may lie on one part alone, yet C=C.C=CC=C still needs six places, so atoms
    // without a share in it must have their lobe elements too.
    for (const SvgElement* lobe : find_all(picture("orbital-1.svg"), "circle", "lobe"))
      places.insert({std::lround(lobe->number("cx")), std::lround(lobe->number("cy"))});
    EXPECT_EQ(places.size(), static_cast<std::size_t>(molecule.pi_atoms));
    EXPECT_EQ(find_all(picture("diagram.svg"), "text", "density").size(),
              static_cast<std::size_t>(molecule.pi_atoms));
  }
}

}  // namespace
}  // namespace tavolen
