// The pictures of large molecules: which are drawn, and PNGs inside the renderer's limits.

#include "outputs/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outputs/picture_output.h"

namespace tavolen {
namespace {

// The width and height a PNG's header gives.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png.at(at + i));
    return value;
  };
  return {word(16), word(20)};
}

std::string blank_svg(int width, int height) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
         std::to_string(height) + "'><rect width='10' height='10'/></svg>";
}

struct SizeCase {
  int width;
  int height;
  std::uint32_t png_width;
  std::uint32_t png_height;
};

TEST(PictureScale, PngsAreTwiceTheirSizeUpToTheLongestSide) {
  const SizeCase cases[] = {
      {300, 200, 600, 400},      // small: twice
      {4096, 10, 8192, 20},      // exactly at the cap
      {24038, 400, 8192, 137},   // the diagram that librsvg could not draw at twice its size
      {50, 30000, 14, 8192},     // a tall level diagram
      {4000, 3000, 4730, 3548},  // a large sheet: 4096 x 4096 pixels at the most
  };
  for (const SizeCase& row : cases) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    std::string error;
    const std::string png = png_of_svg(blank_svg(row.width, row.height), error);
    if (error.find("librsvg") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_EQ(error, "");
    const auto [width, height] = png_size(png);
    EXPECT_EQ(width, row.png_width);
    EXPECT_NEAR(height, row.png_height, 1.0);
    EXPECT_LE(std::max(width, height), kMaxPngSide);
    EXPECT_LE(static_cast<double>(width) * height, kMaxPngPixels + width + height);
  }
}

pictures::PictureMolecule square(bool crossed) {
  pictures::PictureMolecule molecule;
  for (const auto& [x, y] : {std::pair(0.0, 0.0), {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
    molecule.atoms.push_back({"C", x, y, static_cast<int>(molecule.atoms.size()), 1.0});
  // A ring 0-1-2-3, or the bonds 0-2 and 1-3 across it.
  molecule.bonds = crossed ? std::vector<pictures::PictureBond>{{0, 2}, {1, 3}, {0, 1}}
                           : std::vector<pictures::PictureBond>{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  return molecule;
}

TEST(PictureScale, CrossingBondsAreCounted) {
  EXPECT_EQ(crossing_bonds(square(false)), 0);
  EXPECT_EQ(crossing_bonds(square(true)), 1);
}

}  // namespace
}  // namespace tavolen
