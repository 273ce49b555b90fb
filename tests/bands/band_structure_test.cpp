/*
 * Runs calculate_bands on small model cells and compares gap, Fermi level, path, mesh energy and
 * density of states with closed-form values. Levels are in units of beta with band 0 the
 * uppermost, so the levels of a chain or of graphene come in pairs +x and -x. Two tests check the
 * solver against other routes to the same numbers: a finite ring diagonalised as one matrix, and
 * single k points solved alone. The last test expects a BandsError for input that describes no
 * solvable cell.
 */
#include "bands/band_structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "bands/band_cells.h"
#include "linalg/routines.h"

namespace tavolen {
namespace {

BandResults with_path(const PeriodicCell& cell, int steps = 12, int mesh = 60) {
  BandOptions options;
  options.path_steps = steps;
  options.mesh_points = mesh;
  return calculate_bands(cell, options);
}

// At X the Bloch phase is -1, so the levels are +-|k1 - k2|: bonds 1.1 and 0.9 give +-0.2 and a
// gap of 0.4.
TEST(BandStructure, AlternatingBondsOpenAGapOfTwiceTheirDifferenceAtX) {
  struct Case {
    double k1, k2;
  };
  // The second pair has its stronger bond between the cells, so the gap must not depend on which
  // bond comes first.
  for (const Case& c : {Case{1.1, 0.9}, Case{0.8, 1.2}, Case{1.0, 0.5}}) {
    const BandResults results = with_path(testing::polyacetylene(c.k1, c.k2));
    ASSERT_TRUE(results.gap);
    EXPECT_NEAR(results.gap->x, 2.0 * std::fabs(c.k1 - c.k2), 1e-12);
    EXPECT_TRUE(results.gap->direct);
    EXPECT_FALSE(results.gap->metallic);
    EXPECT_EQ(results.gap->valence.label, "X");
    EXPECT_EQ(results.gap->conduction.label, "X");
    // The levels mirror each other about zero, which puts the middle of the gap there.
    EXPECT_NEAR(results.fermi_x, 0.0, 1e-12);
  }
}

TEST(BandStructure, EqualBondsCloseTheGapAtX) {
  const BandResults results = with_path(testing::polyacetylene());
  ASSERT_TRUE(results.gap);
  EXPECT_TRUE(results.gap->metallic);
  // Compared exactly, unlike the levels: a metallic result has to report zero itself and not a
  // rounding residue.
  EXPECT_EQ(results.gap->x, 0.0);
  EXPECT_EQ(results.gap->valence.label, "X");
  // The path G -> X in 12 steps and its end: x = 2 cos(k / 2) on the upper band.
  ASSERT_EQ(results.path->k.size(), 13u);
  // k is a fraction of the reciprocal vector, so k / 2 in radians is pi times it. The cosine stays
  // non-negative from G (0) to X (0.5), so the upper band needs no absolute value.
  for (std::size_t p = 0; p < results.path->k.size(); ++p)
    EXPECT_NEAR(results.x_at(p, 0), 2.0 * std::cos(M_PI * results.path->k[p][0]), 1e-12);
  // Half the reciprocal vector 2 pi / 2.46.
  EXPECT_NEAR(results.path->distance.back(), M_PI / 2.46, 1e-12);
}

// E_pi a cell of the chain of equal bonds: 2 * (1 / 2 pi) * integral of 2 |cos(k/2)| = 8 / pi.
TEST(BandStructure, PiEnergyAPolyacetyleneCellConvergesOnTheMesh) {
  BandOptions options;
  // With mesh points at m / N the sum misses 8 / pi by about 6e-4 for N = 60 and 6e-6 for N = 600;
  // only the finer mesh meets the tolerance below.
  options.mesh_points = 600;
  const BandResults results = calculate_bands(testing::polyacetylene(), options);
  EXPECT_NEAR(results.pi_energy_beta, 8.0 / M_PI, 1e-4);
  // The density of states holds one state a band.
  double states = 0.0;
  // Each interval is weighted with the density at its later end, so the sum starts at the second
  // point.
  for (std::size_t i = 1; i < results.dos.x.size(); ++i)
    states += results.dos.density[i] * (results.dos.x[i] - results.dos.x[i - 1]);
  EXPECT_NEAR(states, 2.0, 1e-3);
}

TEST(BandStructure, GrapheneTouchesAtKOnItsHexagonalPath) {
  const BandResults results = with_path(testing::graphene(), 30);
  ASSERT_EQ(results.path->corners.size(), 4u);
  EXPECT_EQ(results.path->corners[1].label, "K");
  EXPECT_EQ(results.path->corners[2].label, "M");
  const std::vector<std::size_t>& at = results.path->at;
  // The three bond phases add up to 3 at G, cancel at K, and leave 1 + 1 - 1 = 1 at M.
  EXPECT_NEAR(results.x_at(at[0], 0), 3.0, 1e-12);
  EXPECT_NEAR(results.x_at(at[1], 0), 0.0, 1e-12);
  EXPECT_NEAR(results.x_at(at[2], 0), 1.0, 1e-12);
  EXPECT_NEAR(results.x_at(at[2], 1), -1.0, 1e-12);
  ASSERT_TRUE(results.gap);
  EXPECT_TRUE(results.gap->metallic);
  EXPECT_TRUE(results.gap->direct);
  EXPECT_EQ(results.gap->valence.label, "K");
  EXPECT_NEAR(results.fermi_x, 0.0, 1e-12);
}

// A cell of its lattice's second kind (a1 and a2 120 degrees apart) has its K elsewhere.
TEST(BandStructure, TheObtuseHexagonalLatticeFindsItsOwnK) {
  PeriodicCell cell = testing::graphene();
  // a2' = a2 - a1: the same lattice, 120 degrees between the vectors; the bond to -a2 becomes
  // one to -a2' - a1, the one to a1 - a2 one to -a2'.
  cell.lattice[1] = {cell.lattice[1][0] - cell.lattice[0][0], cell.lattice[1][1], 0.0};
  cell.hoppings = {{0, 1, {0, 0, 0}, 1.0}, {0, 1, {-1, -1, 0}, 1.0}, {0, 1, {0, -1, 0}, 1.0}};
  const BandResults results = with_path(cell, 30);
  // The fractions (2/3, 1/3), a K of the 60 degree vectors, would give |2 + e^(-2 pi i / 3)| =
  // 1.732 here; with these vectors the phases cancel at (1/3, 1/3).
  EXPECT_NEAR(results.x_at(results.path->at[1], 0), 0.0, 1e-12);
  EXPECT_NEAR(results.x_at(results.path->at[2], 0), 1.0, 1e-12);
}

TEST(BandStructure, ARectangularLatticeTakesGXSYG) {
  PeriodicCell cell;
  cell.lattice = {{{1.4, 0, 0}, {0, 2.0, 0}, {0, 0, 10}}};
  cell.periodic = {true, true, false};
  cell.h = {0.0};
  // A bond to the atom's own image counts in both directions and adds 2 k cos. The unequal k keep
  // X and Y apart, so corners in the wrong order would show in the levels.
  cell.hoppings = {{0, 0, {1, 0, 0}, 1.0}, {0, 0, {0, 1, 0}, 0.5}};
  cell.electrons = 1;
  const BandResults results = with_path(cell, 4);
  std::vector<std::string> labels;
  for (const PathCorner& corner : results.path->corners)
    labels.push_back(corner.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"G", "X", "S", "Y", "G"}));
  // x = 2 cos(k1) + cos(k2): G 3, X -1, S -3, Y 1.
  const std::vector<double> expected{3.0, -1.0, -3.0, 1.0, 3.0};
  for (std::size_t c = 0; c < expected.size(); ++c)
    EXPECT_NEAR(results.x_at(results.path->at[c], 0), expected[c], 1e-12) << labels[c];
  // One electron in one band: half filled, no gap.
  EXPECT_FALSE(results.gap);
  EXPECT_FALSE(results.gap_reason.empty());
}

// The ring of M cells: its Hückel matrix, bonds leaving the last cell closing onto the first.
std::vector<double> ring_levels(const PeriodicCell& cell, int repeats) {
  const auto n = static_cast<std::size_t>(cell.orbitals());
  const std::size_t order = n * static_cast<std::size_t>(repeats);
  std::vector<double> matrix(order * order);
  for (int m = 0; m < repeats; ++m) {
    const std::size_t base = n * static_cast<std::size_t>(m);
    for (std::size_t a = 0; a < n; ++a)
      matrix[(base + a) * order + base + a] += cell.h[a];
    for (const Hopping& bond : cell.hoppings) {
      // The remainder of a negative number is negative in C++, hence the second one: shift -1 from
      // cell 0 of 4 gives (-1 + 4) % 4 = 3. Only the shift along the first lattice vector is used,
      // so the cell must repeat along that one alone.
      const int to = ((m + bond.shift[0]) % repeats + repeats) % repeats;
      const std::size_t row = base + static_cast<std::size_t>(bond.a);
      const std::size_t column =
          n * static_cast<std::size_t>(to) + static_cast<std::size_t>(bond.b);
      // Added, not assigned, since on a short ring several bonds can join the same two atoms.
      // Filling both triangles makes the storage order irrelevant to dsyevd.
      matrix[row * order + column] += bond.k;
      matrix[column * order + row] += bond.k;
    }
  }
  const int size = static_cast<int>(order);
  std::vector<double> values(order);
  // These sizes meet dsyevd's minimum for eigenvectors too, more than the values alone require.
  std::vector<double> work(1 + 6 * order + 2 * order * order);
  std::vector<int> iwork(3 + 5 * order);
  const int lwork = static_cast<int>(work.size());
  const int liwork = static_cast<int>(iwork.size());
  int info = 0;
  reference_linear_algebra().dsyevd("N", "L", &size, matrix.data(), &size, values.data(),
                                    work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
  // ASSERT_EQ would not compile here, as it returns void from a function that returns a vector.
  EXPECT_EQ(info, 0);
  // dsyevd returns ascending values; the bands run from the highest x down.
  std::sort(values.begin(), values.end(), std::greater<>());
  return values;
}

// A wave fits on a ring of M cells only if its phase closes after M steps, which holds at k = m /
// M. The ring's levels are therefore the bands at those points.
TEST(BandStructure, ACellRepeatedAsARingHasTheBandsAtItsKPoints) {
  const PeriodicCell cell = testing::hetero_polymer();
  for (const int repeats : {3, 4, 7}) {
    BandOptions options;
    options.mesh_points = repeats;
    std::vector<Fraction3> points;
    for (int m = 0; m < repeats; ++m)
      points.push_back({static_cast<double>(m) / repeats, 0, 0});
    std::vector<double> sampled = bands_on(cell, points, options);
    // The bands arrive point by point while the ring has no k to sort by, so both are compared as
    // one descending list.
    std::sort(sampled.begin(), sampled.end(), std::greater<>());
    const std::vector<double> ring = ring_levels(cell, repeats);
    ASSERT_EQ(sampled.size(), ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i)
      EXPECT_NEAR(sampled[i], ring[i], 1e-11) << repeats << " cells, level " << i;
    // E_pi of the ring, cell by cell, is the mesh's of as many points.
    double ring_energy = 0.0;
    // Two electrons a level: 3 cells of 6 electrons fill the top 9 of 12 levels.
    for (std::int64_t e = 0; e < cell.electrons * repeats / 2; ++e)
      ring_energy += 2.0 * ring[static_cast<std::size_t>(e)];
    EXPECT_NEAR(calculate_bands(cell, options).pi_energy_beta, ring_energy / repeats, 1e-11);
  }
}

TEST(BandStructure, ThreadsGiveTheBandsOfOneThread) {
  const PeriodicCell cell = testing::hetero_polymer();
  BandOptions options;
  const std::vector<Fraction3> points = k_mesh(cell, 64);
  const std::vector<double> together = bands_on(cell, points, options);
  for (std::size_t p = 0; p < points.size(); p += 9) {
    const std::vector<double> alone = bands_at(cell, points[p], reference_linear_algebra());
    // Exact equality: sharing the points among threads may not change even the last bit. The bands
    // of a point lie together, so with four bands, band 2 of point 9 is entry 38.
    for (std::size_t b = 0; b < alone.size(); ++b)
      EXPECT_EQ(together[p * alone.size() + b], alone[b]) << p << " " << b;
  }
}

TEST(BandStructure, RefusesWhatItCannotCalculate) {
  struct Case {
    const char* what;
    PeriodicCell cell;
    BandOptions options;
  };
  PeriodicCell flat = testing::polyacetylene();
  flat.periodic = {false, false, false};
  // The bond to the next cell goes too, so that the missing periodicity is the only thing to
  // refuse.
  flat.hoppings.pop_back();
  PeriodicCell stray = testing::polyacetylene();
  stray.hoppings.push_back({0, 2, {0, 0, 0}, 1.0});
  PeriodicCell across = testing::polyacetylene();
  across.hoppings.push_back({0, 1, {0, 1, 0}, 1.0});
  PeriodicCell self = testing::polyacetylene();
  // With a zero shift this joins the atom to itself; the same pair with a nonzero shift is a valid
  // bond to an image.
  self.hoppings.push_back({1, 1, {0, 0, 0}, 1.0});
  PeriodicCell empty = testing::polyacetylene();
  empty.h.clear();
  empty.hoppings.clear();
  PeriodicCell plane = testing::polyacetylene();
  // Parallel to the first vector, so the cell has no volume.
  plane.lattice[2] = {1.0, 0.0, 0.0};
  BandOptions too_many;
  // Two pi atoms hold at most four electrons.
  too_many.electrons = 5;
  BandOptions no_mesh;
  no_mesh.mesh_points = 0;
  const Case cases[] = {
      {"repeats along no direction", flat, {}},
      {"no such pi atom", stray, {}},
      {"does not repeat along lattice vector 2", across, {}},
      {"bonded to itself", self, {}},
      {"no pi atoms", empty, {}},
      {"do not span space", plane, {}},
      {"holds 0 to 4", testing::polyacetylene(), too_many},
      {"--kmesh 0", testing::polyacetylene(), no_mesh},
  };
  for (const Case& c : cases) {
    try {
      calculate_bands(c.cell, c.options);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const BandsError& error) {
      EXPECT_NE(error.message().english().find(c.what), std::string::npos)
          << error.message().english();
    }
  }
}

}  // namespace
}  // namespace tavolen
