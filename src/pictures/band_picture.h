#pragma once

#include <string>
#include <vector>

namespace tavolen::pictures {

/// A labelled point of a band structure's k path.
struct PathMark {
  std::string label;      ///< "G" is drawn as Gamma
  double distance = 0.0;  ///< its place along the path
};

/// A band structure as the picture takes it.
struct BandCurves {
  std::vector<double> distance;  ///< each k point's place along the path, ascending
  std::vector<double> x;         ///< band x (E = alpha + x beta) at each point, `bands` a point
  int bands = 0;
  std::vector<PathMark> marks;
  double fermi = 0.0;
  std::string title;
};

/// The band structure as an SVG plot: each band a line over the path, antibonding (smaller x)
/// at the top as energy goes, the labelled k points as vertical lines, the Fermi level dashed.
std::string band_picture(const BandCurves& curves);

}  // namespace tavolen::pictures
