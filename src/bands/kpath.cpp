/*
 * Turns a cell's lattice and its periodic directions into k points, either along a path through
 * labelled corners or on a uniform mesh. The corners of a path come from parsed text or, when the
 * caller has none, from the shape of the lattice; band_path checks them against the cell before it
 * samples the segments between them. Points stay in fractions of the reciprocal vectors and become
 * Cartesian only to measure distance. Nothing is kept between calls, and text or corners that do
 * not fit end in a BandsError.
 */
#include "bands/kpath.h"

#include <charconv>
#include <cmath>

namespace tavolen {
namespace {

double dot(const Vector3& u, const Vector3& v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

double length(const Vector3& u) {
  return std::sqrt(dot(u, u));
}

// The periodic directions' indices, in order.
std::vector<std::size_t> periodic_axes(const PeriodicCell& cell) {
  std::vector<std::size_t> axes;
  for (std::size_t axis = 0; axis < 3; ++axis)
    if (cell.periodic[axis]) axes.push_back(axis);
  return axes;
}

// Puts the i-th fraction on the i-th periodic direction and leaves the others zero: axes {0, 2}
// with {0.5, 0.5} give (0.5, 0, 0.5). Needs at least as many axes as fractions.
Fraction3 along(const std::vector<std::size_t>& axes, std::initializer_list<double> fractions) {
  Fraction3 k{};
  std::size_t i = 0;
  for (const double fraction : fractions)
    k[axes[i++]] = fraction;
  return k;
}

// Whether two lattice vectors make a hexagonal net: equally long, 60 or 120 degrees apart.
bool hexagonal(const Vector3& a, const Vector3& b, bool& obtuse) {
  const double la = length(a);
  const double lb = length(b);
  if (std::fabs(la - lb) > 1e-3 * la) return false;
  // The sign tells 60 degrees from 120. Vectors (1.732, 0, 0) and (0.866, 1.5, 0) have the dot
  // product 1.5 and squared length 3, so the cosine is 0.5 and `obtuse` is false. It has a meaning
  // only when the function returns true.
  const double cosine = dot(a, b) / (la * lb);
  obtuse = cosine < 0.0;
  return std::fabs(std::fabs(cosine) - 0.5) < 1e-3;
}

Vector3 cartesian(const std::array<Vector3, 3>& reciprocal, const Fraction3& k) {
  Vector3 point{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t axis = 0; axis < 3; ++axis)
      point[axis] += k[i] * reciprocal[i][axis];
  return point;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Cuts the first word off `text`, which keeps what follows it. Blank text gives an empty word,
// which parse_corner uses to notice a missing field or the end. The word is a view into the
// caller's characters.
std::string_view next_word(std::string_view& text) {
  text = trimmed(text);
  const std::size_t end = text.find_first_of(" \t");
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  return word;
}

PathCorner parse_corner(std::string_view text, std::size_t number) {
  PathCorner corner;
  std::string_view rest = text;
  corner.label = std::string(next_word(rest));
  // A first word that starts like a number means the label was left out: in '0.5 0 0' the 0.5
  // would otherwise become the label.
  if (corner.label.empty() || std::isdigit(static_cast<unsigned char>(corner.label[0])) ||
      corner.label[0] == '-' || corner.label[0] == '.' || corner.label[0] == '+')
    throw BandsError(tr_message("--kpath corner %s '%s': expected 'LABEL F1 F2 F3'", number,
                                std::string(trimmed(text))));
  for (double& fraction : corner.k) {
    const std::string_view word = next_word(rest);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), fraction);
    // from_chars stops at the first character it cannot use, so the end is compared too: '1/3'
    // would otherwise read as 1. It also accepts 'inf' and 'nan', hence the test for a finite
    // value.
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        !std::isfinite(fraction) || std::fabs(fraction) > 1e3)
      throw BandsError(tr_message("--kpath corner %s '%s': '%s' is not a fraction", number,
                                  std::string(trimmed(text)), std::string(word)));
  }
  if (!next_word(rest).empty())
    throw BandsError(tr_message("--kpath corner %s '%s': expected 'LABEL F1 F2 F3'", number,
                                std::string(trimmed(text))));
  return corner;
}

}  // namespace

std::vector<PathCorner> default_corners(const PeriodicCell& cell) {
  const std::vector<std::size_t> axes = periodic_axes(cell);
  if (axes.size() == 1) return {{"G", {}}, {"X", along(axes, {0.5})}};
  bool obtuse = false;
  if (axes.size() == 2 && hexagonal(cell.lattice[axes[0]], cell.lattice[axes[1]], obtuse)) {
    // K is the centre of the triangle of Gamma and two reciprocal vectors 60 degrees apart:
    // b1 and b2 for lattice vectors 120 degrees apart, b1 and b1 + b2 for 60 degrees.
    const Fraction3 k =
        obtuse ? along(axes, {1.0 / 3.0, 1.0 / 3.0}) : along(axes, {2.0 / 3.0, 1.0 / 3.0});
    return {{"G", {}}, {"K", k}, {"M", along(axes, {0.5, 0.0})}, {"G", {}}};
  }
  std::vector<PathCorner> corners{{"G", {}},
                                  {"X", along(axes, {0.5, 0.0})},
                                  {"S", along(axes, {0.5, 0.5})},
                                  {"Y", along(axes, {0.0, 0.5})},
                                  {"G", {}}};
  // Z follows the closing G, so the last segment runs from Gamma along the third direction.
  if (axes.size() == 3) corners.push_back({"Z", along(axes, {0.0, 0.0, 0.5})});
  return corners;
}

std::vector<PathCorner> parse_kpath(std::string_view text) {
  std::vector<PathCorner> corners;
  for (;;) {
    const std::size_t comma = text.find(',');
    // An empty piece is still parsed, so empty text or a trailing comma is refused as a corner
    // without a label.
    corners.push_back(parse_corner(text.substr(0, comma), corners.size() + 1));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (corners.size() < 2)
    throw BandsError(tr_message("--kpath needs at least two corners, as in 'G 0 0 0, X 0.5 0 0'"));
  return corners;
}

void check_corners(const PeriodicCell& cell, const std::vector<PathCorner>& corners) {
  for (std::size_t c = 0; c < corners.size(); ++c)
    for (std::size_t axis = 0; axis < 3; ++axis)
      if (!cell.periodic[axis] && corners[c].k[axis] != 0.0)
        throw BandsError(tr_message(
            "--kpath corner %s (%s): fraction %s along lattice vector %s, which does not repeat",
            c + 1, corners[c].label, std::to_string(corners[c].k[axis]), axis + 1));
}

KPath band_path(const PeriodicCell& cell, const std::vector<PathCorner>& corners, int steps) {
  KPath path;
  path.corners = corners.empty() ? default_corners(cell) : corners;
  check_corners(cell, path.corners);
  const std::array<Vector3, 3> reciprocal = reciprocal_vectors(cell.lattice);
  double travelled = 0.0;
  for (std::size_t c = 0; c + 1 < path.corners.size(); ++c) {
    const Fraction3& from = path.corners[c].k;
    const Fraction3& to = path.corners[c + 1].k;
    // `steps` must be at least 1, as it divides here.
    Fraction3 step{};
    for (std::size_t axis = 0; axis < 3; ++axis)
      step[axis] = (to[axis] - from[axis]) / steps;
    const double step_length = length(cartesian(reciprocal, step));
    path.at.push_back(path.k.size());
    // Stops short of the segment's end, which the next segment adds as its own start, so that no
    // corner appears twice. Three segments of 10 steps give 31 points, with corners at 0, 10, 20
    // and 30.
    for (int s = 0; s < steps; ++s) {
      Fraction3 k{};
      for (std::size_t axis = 0; axis < 3; ++axis)
        k[axis] = from[axis] + s * step[axis];
      path.k.push_back(k);
      path.distance.push_back(travelled + s * step_length);
    }
    travelled += steps * step_length;
  }
  path.at.push_back(path.k.size());
  path.k.push_back(path.corners.back().k);
  path.distance.push_back(travelled);
  return path;
}

std::vector<Fraction3> k_mesh(const PeriodicCell& cell, int points) {
  const std::vector<std::size_t> axes = periodic_axes(cell);
  std::vector<Fraction3> mesh;
  std::size_t total = 1;
  for (std::size_t i = 0; i < axes.size(); ++i)
    total *= static_cast<std::size_t>(points);
  mesh.reserve(total);
  for (std::size_t index = 0; index < total; ++index) {
    Fraction3 k{};
    // Reads the index as a number in base `points`, one digit a direction, the first changing
    // fastest: with 3 points and two directions, index 5 gives 2/3 and 1/3. The fraction 1 is left
    // out because it repeats 0. Without periodic directions the mesh is Gamma alone.
    std::size_t rest = index;
    for (const std::size_t axis : axes) {
      k[axis] = static_cast<double>(rest % static_cast<std::size_t>(points)) / points;
      rest /= static_cast<std::size_t>(points);
    }
    mesh.push_back(k);
  }
  return mesh;
}

}  // namespace tavolen
