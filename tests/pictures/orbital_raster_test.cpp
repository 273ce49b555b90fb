// The frontier orbital drawn as a raster: sized for the screen, coloured by sign where the
// coefficients are large, the background where no atom is.

#include "pictures/orbital_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tavolen::pictures {
namespace {

std::uint32_t red_of(std::uint32_t pixel) {
  return pixel >> 16 & 0xFF;
}
std::uint32_t blue_of(std::uint32_t pixel) {
  return pixel & 0xFF;
}

std::uint32_t pixel_at(const Raster& raster, const RasterFrame& frame, const PlanePoint& point) {
  const auto [x, y] = frame.pixel_of(point);
  return raster.at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

// A row of five atoms 1.42 apart and one far above: large, small and no coefficients.
const std::vector<PlanePoint> kAtoms{{0.0F, 0.0F},  {1.42F, 0.0F}, {2.84F, 0.0F},
                                     {4.26F, 0.0F}, {5.68F, 0.0F}, {2.84F, 20.0F}};
const double kCoefficients[] = {0.8, -0.5, 0.0, 0.1, -0.3, 0.0};

TEST(OrbitalRaster, TheLongerSideIsTheScreensWidth) {
  const RasterFrame frame = raster_frame(kAtoms);
  EXPECT_EQ(frame.height, kRasterSide);  // 20 Å high, 5.7 Å wide
  EXPECT_LT(frame.width, frame.height);
  const Raster raster = orbital_raster(kAtoms, kCoefficients, frame);
  EXPECT_EQ(raster.pixels.size(), static_cast<std::size_t>(frame.width) * frame.height);
  const RasterFrame wide = raster_frame({{0.0F, 0.0F}, {100.0F, 3.0F}}, 800);
  EXPECT_EQ(wide.width, 800);
  EXPECT_LT(wide.height, 100);
}

TEST(OrbitalRaster, AtomsAreColouredByTheirSignAndTheBackgroundIsLeftWhereNoneIs) {
  const RasterFrame frame = raster_frame(kAtoms);
  const Raster raster = orbital_raster(kAtoms, kCoefficients, frame);
  const std::uint32_t positive = pixel_at(raster, frame, kAtoms[0]);
  const std::uint32_t negative = pixel_at(raster, frame, kAtoms[1]);
  EXPECT_NE(positive, kRasterBackground);
  EXPECT_GT(red_of(positive), blue_of(positive) + 100);
  EXPECT_GT(blue_of(negative), red_of(negative) + 100);
  // The weaker coefficient is paler: nearer white in the colour it lacks.
  EXPECT_GT(blue_of(pixel_at(raster, frame, kAtoms[3])), blue_of(positive));
  // Halfway between the far atom and the row, and at the corners, no atom.
  EXPECT_EQ(pixel_at(raster, frame, {2.84F, 10.0F}), kRasterBackground);
  EXPECT_EQ(raster.at(0, 0), kRasterBackground);
  EXPECT_EQ(raster.at(raster.width - 1, raster.height - 1), kRasterBackground);
  // An atom without weight is a grey dot.
  const std::uint32_t dot = pixel_at(raster, frame, kAtoms[5]);
  EXPECT_NE(dot, kRasterBackground);
  EXPECT_EQ(red_of(dot), blue_of(dot));
}

TEST(OrbitalRaster, TheLargerCoefficientsDiscIsTheLargerOne) {
  const RasterFrame frame = raster_frame(kAtoms);
  const Raster raster = orbital_raster(kAtoms, kCoefficients, frame);
  const auto coloured_along_the_row = [&](const PlanePoint& atom) {
    const auto [x, y] = frame.pixel_of(atom);
    int count = 0;
    for (int dx = -static_cast<int>(frame.radius) - 1; dx <= static_cast<int>(frame.radius) + 1;
         ++dx)
      if (raster.at(static_cast<int>(x) + dx, static_cast<int>(y)) != kRasterBackground) ++count;
    return count;
  };
  EXPECT_GT(coloured_along_the_row(kAtoms[0]), coloured_along_the_row(kAtoms[1]));
  EXPECT_GT(coloured_along_the_row(kAtoms[1]), coloured_along_the_row(kAtoms[4]));
}

// Where discs overlap the stronger one shows, whichever atom comes first.
TEST(OrbitalRaster, TheStrongerOfTwoOverlappingDiscsShows) {
  const std::vector<PlanePoint> close{{0.0F, 0.0F}, {0.3F, 0.0F}, {6.0F, 6.0F}};
  const double first[] = {0.9, -0.7, 0.0};
  const double second[] = {-0.7, 0.9, 0.0};
  const RasterFrame frame = raster_frame(close);
  const PlanePoint between{0.15F, 0.0F};
  EXPECT_GT(red_of(pixel_at(orbital_raster(close, first, frame), frame, between)), 150U);
  EXPECT_GT(red_of(pixel_at(orbital_raster(close, second, frame), frame, between)), 150U);
}

TEST(OrbitalRaster, AFlakeIsSeenAlongItsThinnestAxis) {
  const std::vector<std::array<double, 3>> flake{{1.0, 0.0, 5.0}, {2.0, 0.1, 7.0}, {3.0, 0.0, 9.0}};
  const std::vector<PlanePoint> plane = plane_of(flake);
  ASSERT_EQ(plane.size(), 3U);
  // y is left out: (z, x) in right-handed order.
  EXPECT_EQ(plane[1][0], 7.0F);
  EXPECT_EQ(plane[1][1], 2.0F);
}

}  // namespace
}  // namespace tavolen::pictures
