/*
 * Turns a table of band values into an SVG string. The vertical range comes from the data plus a
 * margin, and a single mapping from path distance and x to page coordinates places the marks,
 * bands, Fermi line and ticks, so they stay aligned. Later shapes paint over earlier ones: frame
 * and marks first, then bands, then the Fermi line and axis texts. Input whose sizes do not fit
 * together yields a document with no plot.
 */
#include "pictures/band_picture.h"

#include <algorithm>
#include <cmath>

#include "pictures/svg.h"

namespace tavolen::pictures {
namespace {

constexpr double kWidth = 640.0;
constexpr double kHeight = 480.0;
constexpr double kLeft = 64.0;
constexpr double kRight = 24.0;
constexpr double kTop = 36.0;
constexpr double kBottom = 48.0;
constexpr int kTicks = 6;
constexpr const char* kFont = R"( font-family="sans-serif" font-size="12")";

// Three exact spellings become the UTF-8 bytes of the Greek capital letter; other labels, such as
// "K" or a lower-case "g", pass unchanged.
std::string shown_label(const std::string& label) {
  if (label == "G" || label == "Gamma" || label == "GAMMA") return "\xCE\x93";
  return label;
}

}  // namespace

std::string band_picture(const BandCurves& curves) {
  SvgDocument svg(kWidth, kHeight, curves.title.empty() ? "band structure" : curves.title);
  const std::size_t points = curves.distance.size();
  const auto bands = static_cast<std::size_t>(std::max(curves.bands, 0));
  // The size check keeps the index p * bands + band inside x further down. A negative band count
  // has already become 0, so it ends here too.
  if (points < 2 || bands == 0 || curves.x.size() != points * bands) return svg.finish();
  const double plot_width = kWidth - kLeft - kRight;
  const double plot_height = kHeight - kTop - kBottom;
  const auto [low_it, high_it] = std::minmax_element(curves.x.begin(), curves.x.end());
  // Values from -2 to 2 get 0.2 on either side. Flat bands have no range of their own, so the 0.1
  // floor keeps the division by high - low defined.
  const double margin = std::max(0.05 * (*high_it - *low_it), 0.1);
  const double low = *low_it - margin;
  const double high = *high_it + margin;
  const double start = curves.distance.front();
  const double length = std::max(curves.distance.back() - start, 1e-12);
  const auto at = [&](double distance, double x) {
    // Energy upward: the smallest x (most antibonding) at the top.
    return Point{kLeft + (distance - start) / length * plot_width,
                 kTop + plot_height * (x - low) / (high - low)};
  };
  svg.rect({kLeft, kTop}, plot_width, plot_height, R"( fill="none" stroke="#888")");
  for (const PathMark& mark : curves.marks) {
    const Point top = at(mark.distance, low);
    svg.line(top, {top.x, kTop + plot_height}, R"( stroke="#bbb")");
    svg.text({top.x, kTop + plot_height + 18}, shown_label(mark.label),
             std::string(kFont) + R"( text-anchor="middle")");
  }
  for (std::size_t band = 0; band < bands; ++band) {
    std::string data;
    for (std::size_t p = 0; p < points; ++p) {
      // x is stored point by point: with 3 bands, band 1 at point 2 is element 2 * 3 + 1 = 7.
      const Point q = at(curves.distance[p], curves.x[p * bands + band]);
      data += (p == 0 ? "M" : " L") + fixed(q.x, 2) + "," + fixed(q.y, 2);
    }
    svg.path(data, R"( fill="none" stroke="#1f5fa8" stroke-width="1.5")");
  }
  // A level outside the range would land beyond the frame, so it is left out.
  if (curves.fermi > low && curves.fermi < high) {
    const Point left = at(start, curves.fermi);
    svg.line(left, {kLeft + plot_width, left.y}, R"( stroke="#c0392b" stroke-dasharray="5,4")");
    svg.text({kLeft + plot_width - 4, left.y - 4}, "E_F",
             R"( font-family="sans-serif" font-size="12" fill="#c0392b" text-anchor="end")");
  }
  // Both ends count: six equal intervals give seven ticks, from low to high.
  for (int tick = 0; tick <= kTicks; ++tick) {
    const double x = low + (high - low) * tick / kTicks;
    const Point p = at(start, x);
    svg.line(p, {p.x - 5, p.y}, R"( stroke="#888")");
    svg.text({p.x - 8, p.y + 4}, signed_fixed(x, 2),
             R"( font-family="sans-serif" font-size="11" text-anchor="end")");
  }
  const double middle = kTop + plot_height / 2;
  svg.text({16, middle}, "x (E = \xCE\xB1 + x\xCE\xB2)",
           std::string(kFont) + R"( text-anchor="middle")" + " transform=\"rotate(-90 16 " +
               fixed(middle, 1) + ")\"");
  svg.text({kLeft + plot_width / 2, kHeight - 8}, "k",
           std::string(kFont) + R"( text-anchor="middle")");
  svg.text({kLeft, 22}, curves.title, R"( font-family="sans-serif" font-size="13")");
  return svg.finish();
}

}  // namespace tavolen::pictures
