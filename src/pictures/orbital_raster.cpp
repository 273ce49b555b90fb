#include "pictures/orbital_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavolen::pictures {
namespace {

// A flake's C-C bond: neighbouring discs stay apart at the largest coefficient.
constexpr double kBondLength = 1.42;
constexpr double kLargestRadius = 0.45 * kBondLength;
// Atoms closer than this share their pixels in any picture.
constexpr double kSmallestSpan = 4.0 * kBondLength;
constexpr int kMargin = 8;

struct Colour {
  double red;
  double green;
  double blue;
};

constexpr Colour kPositive{0.80, 0.10, 0.10};
constexpr Colour kNegative{0.10, 0.30, 0.80};
constexpr std::uint32_t kSkeleton = 0xFFD0D0D0;
// The grey dot of an atom, as a share of the largest disc's radius.
constexpr double kDotShare = 0.15;

std::uint32_t shade(const Colour& colour, double strength) {
  const auto channel = [strength](double value) {
    return static_cast<std::uint32_t>(std::lround(255.0 * (1.0 - strength * (1.0 - value))));
  };
  return 0xFF000000U | channel(colour.red) << 16 | channel(colour.green) << 8 |
         channel(colour.blue);
}

struct Bounds {
  double low_x = std::numeric_limits<double>::max();
  double high_x = std::numeric_limits<double>::lowest();
  double low_y = std::numeric_limits<double>::max();
  double high_y = std::numeric_limits<double>::lowest();
};

Bounds bounds_of(const std::vector<PlanePoint>& atoms) {
  Bounds bounds;
  for (const PlanePoint& atom : atoms) {
    bounds.low_x = std::min(bounds.low_x, double{atom[0]});
    bounds.high_x = std::max(bounds.high_x, double{atom[0]});
    bounds.low_y = std::min(bounds.low_y, double{atom[1]});
    bounds.high_y = std::max(bounds.high_y, double{atom[1]});
  }
  if (atoms.empty()) bounds = {0.0, 0.0, 0.0, 0.0};
  return bounds;
}

double largest_magnitude(const double* coefficients, std::size_t count) {
  double largest = 0.0;
  for (std::size_t i = 0; i < count; ++i)
    largest = std::max(largest, std::fabs(coefficients[i]));
  return largest;
}

// Paints the pixels of a disc about `centre` whose strength `level` is above what they show: the
// stronger of two overlapping discs stays on top, in whatever order they come.
void draw_disc(const std::array<double, 2>& centre, double radius, std::uint32_t colour,
               std::uint8_t level, Raster& raster, std::vector<std::uint8_t>& drawn) {
  const auto [x, y] = centre;
  radius = std::max(radius, 0.5);
  const int own_x = static_cast<int>(std::floor(x));
  const int own_y = static_cast<int>(std::floor(y));
  const int first_x = std::max(0, static_cast<int>(std::floor(x - radius)));
  const int last_x = std::min(raster.width - 1, static_cast<int>(std::floor(x + radius)));
  const int first_y = std::max(0, static_cast<int>(std::floor(y - radius)));
  const int last_y = std::min(raster.height - 1, static_cast<int>(std::floor(y + radius)));
  for (int row = first_y; row <= last_y; ++row) {
    for (int column = first_x; column <= last_x; ++column) {
      const double dx = column + 0.5 - x;
      const double dy = row + 0.5 - y;
      // A disc smaller than a pixel still marks the pixel it stands in.
      const bool own = column == own_x && row == own_y;
      if (!own && dx * dx + dy * dy > radius * radius) continue;
      const std::size_t at =
          static_cast<std::size_t>(row) * static_cast<std::size_t>(raster.width) +
          static_cast<std::size_t>(column);
      if (drawn[at] >= level) continue;
      drawn[at] = level;
      raster.pixels[at] = colour;
    }
  }
}

}  // namespace

RasterFrame raster_frame(const std::vector<PlanePoint>& atoms, int side) {
  const Bounds bounds = bounds_of(atoms);
  // Each span widened to the smallest one, about the middle.
  const double span_x = std::max(bounds.high_x - bounds.low_x, kSmallestSpan);
  const double span_y = std::max(bounds.high_y - bounds.low_y, kSmallestSpan);
  const double middle_x = (bounds.low_x + bounds.high_x) / 2.0;
  const double middle_y = (bounds.low_y + bounds.high_y) / 2.0;
  RasterFrame frame;
  // The discs at the edges stay whole inside the margin.
  const double reach = 2.0 * kLargestRadius;
  const int pixels = std::max(side, 4 * kMargin);
  frame.scale = (pixels - 2.0 * kMargin) / (std::max(span_x, span_y) + reach);
  frame.radius = std::max(0.5, kLargestRadius * frame.scale);
  const auto length = [&](double span) {
    return std::min(pixels,
                    static_cast<int>(std::ceil((span + reach) * frame.scale + 2.0 * kMargin)));
  };
  frame.width = length(span_x);
  frame.height = length(span_y);
  frame.left = middle_x - frame.width / (2.0 * frame.scale);
  frame.top = middle_y + frame.height / (2.0 * frame.scale);
  return frame;
}

Raster orbital_raster(const std::vector<PlanePoint>& atoms, const double* coefficients,
                      const RasterFrame& frame) {
  Raster raster{frame.width, frame.height,
                std::vector<std::uint32_t>(
                    static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
                    kRasterBackground)};
  std::vector<std::uint8_t> drawn(raster.pixels.size(), 0);  // the strength each pixel shows
  const double largest =
      std::max(largest_magnitude(coefficients, atoms.size()), std::numeric_limits<double>::min());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const double strength = std::fabs(coefficients[i]) / largest;
    const auto level = static_cast<std::uint8_t>(std::lround(254.0 * strength) + 1);
    // The disc's area follows c², its colour's strength |c|; an atom of no weight is a grey dot,
    // so that the flake's shape shows.
    if (level == 1) {
      draw_disc(frame.pixel_of(atoms[i]), frame.radius * kDotShare, kSkeleton, 1, raster, drawn);
      continue;
    }
    draw_disc(frame.pixel_of(atoms[i]), std::max(frame.radius * kDotShare, frame.radius * strength),
              shade(coefficients[i] > 0.0 ? kPositive : kNegative, strength), level, raster, drawn);
  }
  return raster;
}

std::vector<PlanePoint> plane_of(const std::vector<std::array<double, 3>>& atoms) {
  std::array<double, 3> low{};
  std::array<double, 3> high{};
  low.fill(std::numeric_limits<double>::max());
  high.fill(std::numeric_limits<double>::lowest());
  for (const auto& atom : atoms)
    for (std::size_t axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], atom[axis]);
      high[axis] = std::max(high[axis], atom[axis]);
    }
  // The axis of the smallest spread is left out; the other two keep their right-handed order.
  std::size_t normal = 2;
  for (std::size_t axis = 0; axis < 2; ++axis)
    if (high[axis] - low[axis] < high[normal] - low[normal]) normal = axis;
  const std::size_t first = (normal + 1) % 3;
  const std::size_t second = (normal + 2) % 3;
  std::vector<PlanePoint> plane;
  plane.reserve(atoms.size());
  for (const auto& atom : atoms)
    plane.push_back({static_cast<float>(atom[first]), static_cast<float>(atom[second])});
  return plane;
}

}  // namespace tavolen::pictures
