#pragma once

#include <string>
#include <vector>

namespace tavolen::pictures {

/// A density of states as the picture takes it: the curve's points, ascending in x.
struct DosCurve {
  std::vector<double> x;        ///< energies as coefficients of beta
  std::vector<double> density;  ///< states per unit of x
  double fermi = 0.0;           ///< x midway between the HOMO and the LUMO
  std::string title;
};

/// The density of states as an SVG plot: the curve over x (bonding, larger x, to the right),
/// the Fermi level dashed, the axes labelled. One path, whatever the number of points.
std::string dos_picture(const DosCurve& curve);

}  // namespace tavolen::pictures
