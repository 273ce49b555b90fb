#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavolen::pictures {

/// An atom's place in the plane of a picture, in ångström.
using PlanePoint = std::array<float, 2>;

/// A picture drawn pixel by pixel: rows from the top, each pixel opaque 0xFFRRGGBB.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  /// The pixel in column x, row y.
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

/// The colour of a pixel no atom covers.
inline constexpr std::uint32_t kRasterBackground = 0xFFFFFFFF;

/// The longer side of an orbital raster, in pixels, unless asked otherwise: a screen's width.
inline constexpr int kRasterSide = 1200;

/// How the atoms' plane maps onto the raster's pixels.
struct RasterFrame {
  double left = 0.0;    ///< the plane's x at the first column's left edge
  double top = 0.0;     ///< the plane's y at the first row's top edge
  double scale = 1.0;   ///< pixels an ångström
  double radius = 1.0;  ///< the disc of the largest coefficient, in pixels
  int width = 0;
  int height = 0;
  /// The column and row of a point of the plane (y upwards in the plane, down in the raster).
  std::array<double, 2> pixel_of(const PlanePoint& point) const {
    return {(point[0] - left) * scale, (top - point[1]) * scale};
  }
};

/// The frame that fits every atom into `side` pixels along the longer side, with a margin.
RasterFrame raster_frame(const std::vector<PlanePoint>& atoms, int side = kRasterSide);

/// An orbital over its atoms (`coefficients`, one an atom): each atom a disc whose area grows
/// with its coefficient squared, red for a positive and blue for a negative one, fainter as the
/// coefficient falls, and a grey dot where it has (almost) none; where discs meet, the stronger
/// shows. The raster (and one byte a pixel
/// while it is drawn) is all the memory it takes beside the atoms and coefficients.
Raster orbital_raster(const std::vector<PlanePoint>& atoms, const double* coefficients,
                      const RasterFrame& frame);

/// The atoms' 3D places seen along the axis on which they spread least (a flake's normal, for
/// one lying in a coordinate plane).
std::vector<PlanePoint> plane_of(const std::vector<std::array<double, 3>>& atoms);

}  // namespace tavolen::pictures
