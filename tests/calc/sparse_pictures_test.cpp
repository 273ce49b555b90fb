// The sparse path's pictures through the real program: the HOMO and the LUMO of an .xyz flake as
// PNG rasters sized for the screen, beside the density of states.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::ProgramRun;
using testing::read_bytes;
using testing::run_in;
using testing::TempDir;

ProgramRun calc_in(const TempDir& dir, const std::string& arguments) {
  return run_in(dir, TAVOLEN_CALC_BINARY, arguments);
}

// The width and height a PNG's header gives.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png.at(i));
    return value;
  };
  return {word(16), word(20)};
}

TEST(SparsePictures, FrontierOrbitalsOfAFlakeAreScreenWideRasters) {
  TempDir dir;
  ASSERT_EQ(calc_in(dir, "build --graphene triangle:6 -o flake.xyz").status, 0);
  for (const char* form : {"--png", "--svg"}) {
    SCOPED_TRACE(form);
    const ProgramRun run =
        calc_in(dir, std::string("calc --frontier 4 --dos=64 ") + form + " pics flake.xyz");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"pics/homo.png", "pics/lumo.png"}) {
      const std::string png = read_bytes(dir.file(name));
      ASSERT_GT(png.size(), 24U) << name;
      EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
      const auto [width, height] = png_size(png);
      EXPECT_EQ(std::max(width, height), 1200U) << name;
      EXPECT_GT(std::min(width, height), 600U) << name;  // a triangle, not a line
    }
  }
  EXPECT_NE(read_bytes(dir.file("pics/dos.svg")).find("<path"), std::string::npos);
}

TEST(SparsePictures, AMatrixWithoutPlacesHasNoOrbitalPictures) {
  TempDir dir;
  ASSERT_EQ(calc_in(dir, "build --graphene hexagon:3 -o flake.mtx").status, 0);
  const ProgramRun run = calc_in(dir, "calc --frontier 4 --png pics flake.mtx");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("orbital pictures need the atoms' places"), std::string::npos) << run.err;
  EXPECT_TRUE(read_bytes(dir.file("pics/homo.png")).empty());
}

}  // namespace
}  // namespace tavolen
