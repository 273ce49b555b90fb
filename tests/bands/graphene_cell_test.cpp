#include "bands/graphene_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "bands/band_structure.h"
#include "bands/extended_xyz.h"

namespace tavolen {
namespace {

// The cell as its file gives it: written and read back, bonds found by distance.
PeriodicCell cell_of(const std::string& description) {
  const GrapheneCell built = build_graphene_cell(description);
  std::ostringstream out;
  write_extended_xyz(out, built.carbons, built.lattice, built.periodic, description);
  std::istringstream in(out.str());
  return carbon_cell(read_extended_xyz(in));
}

BandResults bands_of(const std::string& description, int steps = 60) {
  BandOptions options;
  options.path_steps = steps;
  return calculate_bands(cell_of(description), options);
}

TEST(GrapheneCell, TheSheetIsGraphene) {
  const BandResults results = bands_of("sheet", 30);
  EXPECT_EQ(results.bands, 2);
  EXPECT_EQ(results.path->corners[1].label, "K");
  EXPECT_NEAR(results.x_at(results.path->at[0], 0), 3.0, 1e-9);
  EXPECT_NEAR(results.x_at(results.path->at[1], 0), 0.0, 1e-9);
  EXPECT_NEAR(results.x_at(results.path->at[2], 0), 1.0, 1e-9);
}

// W columns of rings make W + 2 dimer lines; simple Hückel theory closes the gap exactly when
// the dimer lines are 3 p + 2.
TEST(GrapheneCell, ArmchairRibbonsAreGaplessExactlyWhenTheirDimerLinesAre3PPlus2) {
  for (int w = 1; w <= 8; ++w) {
    const std::string description = "ribbon:armchair:" + std::to_string(w);
    const BandResults results = bands_of(description, 20);
    const int dimer_lines = w + 2;
    EXPECT_EQ(results.bands, 2 * dimer_lines) << description;
    ASSERT_TRUE(results.gap) << description;
    if (dimer_lines % 3 == 2) {
      EXPECT_LT(results.gap->x, 1e-9) << description;
      EXPECT_EQ(results.gap->valence.label, "G") << description;
    } else {
      EXPECT_GT(results.gap->x, 0.1) << description;
    }
  }
}

// The edge states: x = 0 at k = pi, and within (2/3 pi, pi] ever closer to 0 as the ribbon
// widens; for k below 2/3 pi the bands keep away from 0.
TEST(GrapheneCell, ZigzagRibbonsHaveTheirFlatBandFromTwoThirdsPiToPi) {
  for (int w : {4, 12}) {
    const std::string description = "ribbon:zigzag:" + std::to_string(w);
    const BandResults results = bands_of(description, 60);
    EXPECT_EQ(results.bands, 2 * (w + 1)) << description;
    const std::int32_t homo = results.bands / 2 - 1;
    for (std::size_t p = 0; p < results.path->k.size(); ++p) {
      const double k = 2.0 * M_PI * results.path->k[p][0];
      const double edge = std::fabs(results.x_at(p, homo));
      // The edge state's x falls as (2 cos(k / 2))^(rows) past 2/3 pi.
      if (k >= 0.8 * M_PI) {
        EXPECT_LT(edge, 2.0 * std::pow(2.0 * std::cos(k / 2.0), w)) << description << " k " << k;
      }
      if (k <= 0.5 * M_PI) {
        EXPECT_GT(edge, 0.1) << description << " k " << k;
      }
    }
    EXPECT_NEAR(results.x_at(results.path->k.size() - 1, homo), 0.0, 1e-9);
    EXPECT_NEAR(results.x_at(results.path->k.size() - 1, homo + 1), 0.0, 1e-9);
  }
}

TEST(GrapheneCell, RefusesWhatItCannotBuild) {
  for (const char* description : {"ribbon:zigzag:3:4", "ribbon:chiral:3", "hexagon:3", "sheet:2"})
    EXPECT_THROW(build_graphene_cell(description), MessageError) << description;
}

}  // namespace
}  // namespace tavolen
