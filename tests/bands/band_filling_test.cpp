#include "bands/band_filling.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavolen {
namespace {

// Levels of a mesh, in units of beta (bonding levels positive), and what filling them gives.
struct MeshCase {
  const char* name;
  std::vector<double> levels;
  std::size_t points;
  std::int64_t electrons;  ///< a cell
  double fermi_x;
  double energy_beta;  ///< a cell
};

const MeshCase kMeshes[] = {
    // Two points of a two-band chain with a gap: the Fermi level lies mid-gap.
    {"gap", {1.5, 1.0, -1.0, -1.5}, 2, 2, 0.0, 2.5},
    // An odd electron a cell on one point: the third electron half fills the middle level, which
    // holds the Fermi level.
    {"odd_electrons", {2.0, 0.5, -2.0}, 1, 3, 0.5, 4.5},
    // Two points, three electrons a cell: six electrons fill three levels.
    {"odd_per_cell_even_in_all", {2.0, 1.0, 0.5, -0.5}, 2, 3, 0.0, 3.5},
    // Bands that touch at the Fermi level: no gap to lie in.
    {"touching", {1.0, 0.0, 0.0, -1.0}, 2, 2, 0.0, 1.0},
};

TEST(BandFilling, FermiLevelAndEnergyOfAMesh) {
  for (const MeshCase& c : kMeshes) {
    SCOPED_TRACE(c.name);
    const MeshFilling filling = fill_mesh(c.levels, c.points, c.electrons);
    EXPECT_NEAR(filling.fermi_x, c.fermi_x, 1e-12);
    EXPECT_NEAR(filling.energy_beta, c.energy_beta, 1e-12);
  }
}

// Two bands on three k points of a 1D path G (0), M (0.25), X (0.5): where the edges fall and
// what the gap between them is.
TEST(BandFilling, GapEdgesTheirKPointsAndLabels) {
  const std::vector<PathCorner> corners = {{"G", {0.0, 0.0, 0.0}}, {"X", {0.5, 0.0, 0.0}}};
  // The last point is X's image a reciprocal vector away, -0.5.
  const std::vector<Fraction3> k = {{0.0, 0.0, 0.0}, {0.25, 0.0, 0.0}, {-0.5, 0.0, 0.0}};
  struct GapCase {
    const char* name;
    std::vector<double> x;  ///< two bands a point, point by point
    double gap;
    bool direct;
    std::size_t valence_point, conduction_point;
    const char* valence_label;
    const char* conduction_label;
  };
  const GapCase cases[] = {
      {"direct_at_x", {2.0, -2.0, 1.5, -1.5, 0.5, -0.5}, 1.0, true, 2, 2, "X", "X"},
      {"indirect", {0.5, -2.0, 1.5, -1.5, 2.0, -0.25}, 0.75, false, 0, 2, "G", "X"},
      {"between_corners", {2.0, -2.0, 0.5, -0.5, 1.5, -1.5}, 1.0, true, 1, 1, "", ""},
  };
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BandGap gap = band_gap({&c.x}, {&k}, 2, 2, corners);
    EXPECT_NEAR(gap.x, c.gap, 1e-12);
    EXPECT_FALSE(gap.metallic);
    EXPECT_EQ(gap.direct, c.direct);
    EXPECT_EQ(gap.valence.k, k[c.valence_point]);
    EXPECT_EQ(gap.conduction.k, k[c.conduction_point]);
    EXPECT_EQ(gap.valence.label, c.valence_label);
    EXPECT_EQ(gap.conduction.label, c.conduction_label);
  }
}

}  // namespace
}  // namespace tavolen
