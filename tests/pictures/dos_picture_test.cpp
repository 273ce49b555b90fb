#include "pictures/dos_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/svg_reading.h"

namespace tavolen::pictures {
namespace {

DosCurve semicircle(std::size_t points, double fermi) {
  DosCurve curve;
  curve.fermi = fermi;
  curve.title = "semicircle";
  for (std::size_t i = 0; i < points; ++i) {
    const double x = -2.0 + 4.0 * (static_cast<double>(i) + 0.5) / static_cast<double>(points);
    curve.x.push_back(x);
    curve.density.push_back(std::sqrt(4.0 - x * x));
  }
  return curve;
}

// One path through every point, the highest point at the top of the frame, the Fermi level a
// dashed line at its x, no texts over each other.
TEST(DosPicture, DrawsTheCurveAsOnePathWithTheFermiLevel) {
  const DosCurve curve = semicircle(500, 0.5);
  const testing::SvgElement svg = testing::parse_svg(dos_picture(curve));
  const auto paths = testing::find_all(svg, "path");
  ASSERT_EQ(paths.size(), 1U);
  const std::string& data = paths[0]->attributes.at("d");
  EXPECT_EQ(static_cast<std::size_t>(std::count(data.begin(), data.end(), 'L')),
            curve.x.size() - 1);
  const auto lines = testing::find_all(svg, "line");
  const auto dashed = std::find_if(lines.begin(), lines.end(), [](const testing::SvgElement* e) {
    return e->attributes.count("stroke-dasharray") > 0;
  });
  ASSERT_NE(dashed, lines.end());
  // The frame spans x = -2..2 over 552 pixels from 64: x = 0.5 lies at 64 + 2.5 / 4 * 552.
  EXPECT_NEAR((*dashed)->number("x1"), 64.0 + 2.5 / 4.0 * 552.0, 2.0);
  EXPECT_EQ(testing::overlapping_texts(svg), std::vector<std::string>{});
}

// The axis under the curve is labelled at round values, whatever the curve's own ends.
TEST(DosPicture, TicksFallAtRoundValues) {
  DosCurve curve = semicircle(200, 0.0);
  for (double& x : curve.x)
    x *= 3.03 / 2.0;
  const testing::SvgElement svg = testing::parse_svg(dos_picture(curve));
  std::vector<std::string> labels;
  for (const testing::SvgElement* text : testing::find_all(svg, "text"))
    if (text->attributes.count("text-anchor") && text->attributes.at("text-anchor") == "middle")
      labels.push_back(text->text);
  const std::vector<std::string> whole{"\u22123", "\u22122", "\u22121", "0", "1", "2", "3"};
  EXPECT_TRUE(std::search(labels.begin(), labels.end(), whole.begin(), whole.end()) != labels.end())
      << testing::find_all(svg, "text").size();
  EXPECT_EQ(testing::overlapping_texts(svg), std::vector<std::string>{});
}

// The densities of a very large system are counted in thousands or millions beside the axis,
// so that their labels stay clear of the axis's name.
TEST(DosPicture, LargeDensitiesAreCountedInThousandsOrMillions) {
  for (const auto& [scale, name] :
       {std::pair{1.0, "states per unit of x"}, std::pair{4e4, "states per unit of x (thousands)"},
        std::pair{3e6, "states per unit of x (millions)"}}) {
    SCOPED_TRACE(name);
    DosCurve curve = semicircle(100, 0.0);
    for (double& density : curve.density)
      density *= scale;
    const testing::SvgElement svg = testing::parse_svg(dos_picture(curve));
    std::vector<std::string> texts;
    for (const testing::SvgElement* text : testing::find_all(svg, "text"))
      texts.push_back(text->text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end());
    EXPECT_EQ(testing::overlapping_texts(svg), std::vector<std::string>{});
  }
}

TEST(DosPicture, LeavesOutAFermiLevelOffTheCurve) {
  const testing::SvgElement svg = testing::parse_svg(dos_picture(semicircle(50, 7.0)));
  for (const testing::SvgElement* line : testing::find_all(svg, "line"))
    EXPECT_EQ(line->attributes.count("stroke-dasharray"), 0U);
}

}  // namespace
}  // namespace tavolen::pictures
