/*
 * Plots one curve of density against x as an SVG string. The x range is taken from the first and
 * last points and the height from the largest density, and one mapping to page coordinates serves
 * the curve, the Fermi line and both axes. Large densities are labelled in thousands or more, with
 * the factor named in the axis title; the curve itself is not rescaled.
 */
#include "pictures/dos_picture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pictures/axis_ticks.h"
#include "pictures/svg.h"

namespace tavolen::pictures {
namespace {

constexpr double kWidth = 640.0;
constexpr double kHeight = 400.0;
constexpr double kLeft = 64.0;
constexpr double kRight = 24.0;
constexpr double kTop = 36.0;
constexpr double kBottom = 48.0;
constexpr int kTicks = 6;         // about as many along x
constexpr int kDensityTicks = 4;  // and up the density
// Tick labels of the density up to this many states fit the margin as they are.
constexpr double kLongestUnscaled = 10000.0;

}  // namespace

std::string dos_picture(const DosCurve& curve) {
  SvgDocument svg(kWidth, kHeight, curve.title.empty() ? "density of states" : curve.title);
  const double plot_width = kWidth - kLeft - kRight;
  const double plot_height = kHeight - kTop - kBottom;
  // This has to come before front(), back() and the dereferenced max_element, which need a curve
  // that is not empty.
  if (curve.x.size() < 2 || curve.density.size() != curve.x.size()) return svg.finish();
  const double low = curve.x.front();
  const double high = curve.x.back();
  // The floor keeps the division in `at` defined when the density is zero throughout; the curve
  // then runs along the bottom of the frame.
  const double top = std::max(*std::max_element(curve.density.begin(), curve.density.end()), 1e-12);
  const auto at = [&](double x, double density) {
    // Page y grows downwards, hence 1 minus the fraction: density 0 lies on the lower edge and
    // `top` on the upper one. A negative density is drawn as 0.
    return Point{kLeft + (x - low) / (high - low) * plot_width,
                 kTop + plot_height * (1.0 - std::clamp(density, 0.0, top) / top)};
  };
  svg.rect({kLeft, kTop}, plot_width, plot_height, R"( fill="none" stroke="#888")");
  std::string data;
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    const Point p = at(curve.x[i], curve.density[i]);
    data += (i == 0 ? "M" : " L") + fixed(p.x, 2) + "," + fixed(p.y, 2);
  }
  svg.path(data, R"( fill="none" stroke="#1f5fa8" stroke-width="1.5")");
  // A Fermi level on or outside the ends of the range gets no line, so nothing is drawn beyond the
  // frame.
  if (curve.fermi > low && curve.fermi < high) {
    const Point bottom = at(curve.fermi, 0.0);
    svg.line(bottom, {bottom.x, kTop}, R"( stroke="#c0392b" stroke-dasharray="5,4")");
    svg.text({bottom.x + 4, kTop + 14}, "E_F",
             R"( font-family="sans-serif" font-size="12" fill="#c0392b")");
  }
  // The tick values and the number of decimals come together, so labels along one axis share the
  // same precision.
  const AxisTicks along = nice_ticks(low, high, kTicks);
  for (const double x : along.values) {
    const Point p = at(x, 0.0);
    svg.line(p, {p.x, p.y + 5}, R"( stroke="#888")");
    svg.text({p.x, p.y + 18}, tick_text(x, along.decimals),
             R"( font-family="sans-serif" font-size="11" text-anchor="middle")");
  }
  // A flake of millions of atoms has densities of millions: counted in thousands or millions,
  // the labels keep to the margin beside the axis.
  const int thousands = top >= kLongestUnscaled ? static_cast<int>(std::log10(top) / 3.0) : 0;
  const double unit = std::pow(1000.0, thousands);
  // Ticks are chosen in the scaled unit so that their labels are round there. With a top of 25000
  // they span 0 to 25, and each is multiplied by 1000 again to find its height.
  const AxisTicks up = nice_ticks(0.0, top / unit, kDensityTicks);
  for (const double density : up.values) {
    const Point p = at(low, density * unit);
    svg.line({p.x - 5, p.y}, p, R"( stroke="#888")");
    svg.text({p.x - 8, p.y + 4}, tick_text(density, up.decimals),
             R"( font-family="sans-serif" font-size="11" text-anchor="end")");
  }
  svg.text({kLeft + plot_width / 2, kHeight - 10}, "x (E = \xCE\xB1 + x\xCE\xB2)",
           R"( font-family="sans-serif" font-size="12" text-anchor="middle")");
  const double middle = kTop + plot_height / 2;
  const char* const kUnits[] = {"", " (thousands)", " (millions)", " (billions)"};
  const std::string name = std::string("states per unit of x") + kUnits[std::min(thousands, 3)];
  svg.text({18, middle}, name,
           R"( font-family="sans-serif" font-size="12" text-anchor="middle")" +
               std::string(" transform=\"rotate(-90 18 ") + fixed(middle, 1) + ")\"");
  svg.text({kLeft, 22}, curve.title, R"( font-family="sans-serif" font-size="13")");
  return svg.finish();
}

}  // namespace tavolen::pictures
