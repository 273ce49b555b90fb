#include "sparse/xyz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "sparse/text_numbers.h"

namespace tavolen {
namespace {

// Coordinates beyond this many ångström are no molecule's; the grid's cell numbers stay small.
constexpr double kLargestCoordinate = 1.0e6;

enum class Element { kCarbon, kHydrogen, kOther };

Element element_of(std::string_view word) {
  if (word == "C" || word == "c" || word == "6") return Element::kCarbon;
  if (word == "H" || word == "h" || word == "D" || word == "1") return Element::kHydrogen;
  return Element::kOther;
}

std::string distance_text(double distance) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", distance);
  return text;
}

// The cell of a point, packed into one key (21 bits a coordinate).
std::int64_t cell_key(std::int64_t x, std::int64_t y, std::int64_t z) {
  constexpr std::int64_t kOffset = std::int64_t{1} << 20;
  return ((x + kOffset) << 42) | ((y + kOffset) << 21) | (z + kOffset);
}

}  // namespace

std::vector<std::pair<std::int32_t, std::int32_t>> bonds_by_distance(
    const std::vector<Position>& positions, const BondRange& range,
    std::pair<std::int32_t, std::int32_t>* on_top) {
  const double size = std::max(range.longest, kOnTopDistance);
  std::vector<std::array<std::int64_t, 3>> cells(positions.size());
  std::unordered_map<std::int64_t, std::vector<std::int32_t>> grid;
  grid.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    for (std::size_t axis = 0; axis < 3; ++axis)
      cells[i][axis] = static_cast<std::int64_t>(std::floor(positions[i][axis] / size));
    grid[cell_key(cells[i][0], cells[i][1], cells[i][2])].push_back(static_cast<std::int32_t>(i));
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> bonds;
  const double shortest2 = range.shortest * range.shortest;
  const double longest2 = range.longest * range.longest;
  const double on_top2 = kOnTopDistance * kOnTopDistance;
  bool found_on_top = false;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          const auto cell =
              grid.find(cell_key(cells[i][0] + dx, cells[i][1] + dy, cells[i][2] + dz));
          if (cell == grid.end()) continue;
          for (const std::int32_t j : cell->second) {
            if (static_cast<std::size_t>(j) <= i) continue;
            double distance2 = 0.0;
            for (std::size_t axis = 0; axis < 3; ++axis) {
              const double d = positions[i][axis] - positions[static_cast<std::size_t>(j)][axis];
              distance2 += d * d;
            }
            if (distance2 < on_top2 && on_top != nullptr && !found_on_top) {
              *on_top = {static_cast<std::int32_t>(i), j};
              found_on_top = true;
            }
            if (distance2 >= shortest2 && distance2 <= longest2)
              bonds.emplace_back(static_cast<std::int32_t>(i), j);
          }
        }
  }
  std::sort(bonds.begin(), bonds.end());
  return bonds;
}

XyzMolecule read_xyz(std::istream& in, const BondRange& range) {
  XyzMolecule molecule;
  std::string line;
  std::int64_t number = 1;
  if (!std::getline(in, line)) throw SparseError(line_error(1, "empty file"));
  std::string_view rest = line;
  const auto count = whole_number(next_word(rest));
  if (!count || !next_word(rest).empty())
    throw SparseError(line_error(1, "expected the number of atoms"));
  if (*count < 1 || *count > std::numeric_limits<std::int32_t>::max() / 2)
    throw SparseError(line_error(1, "atom count " + std::to_string(*count) + " out of range"));
  if (!std::getline(in, line)) throw SparseError(line_error(2, "no comment line"));
  ++number;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  molecule.title = line;
  std::vector<std::int64_t> lines;
  for (std::int64_t atom = 1; atom <= *count; ++atom) {
    if (!std::getline(in, line))
      throw SparseError(line_error(number, "the file ends after " + std::to_string(atom - 1) +
                                               " of " + std::to_string(*count) + " atoms"));
    ++number;
    rest = line;
    const std::string_view symbol = next_word(rest);
    Position position{};
    for (double& coordinate : position) {
      const std::string_view word = next_word(rest);
      const auto value = finite_number(word);
      if (!value)
        throw SparseError(line_error(number, word.empty() ? "expected 'ELEMENT X Y Z'"
                                                          : "coordinate '" + std::string(word) +
                                                                "' is not a finite number"));
      if (std::fabs(*value) > kLargestCoordinate)
        throw SparseError(
            line_error(number, "coordinate " + std::string(word) + " beyond 1e6 angstrom"));
      coordinate = *value;
    }
    switch (element_of(symbol)) {
      case Element::kHydrogen:
        continue;
      case Element::kOther:
        throw SparseError(line_error(number, "element '" + std::string(symbol) +
                                                 "': only carbon pi systems are read from .xyz "
                                                 "(hydrogens are left out)"));
      case Element::kCarbon:
        break;
    }
    molecule.carbons.push_back(position);
    molecule.file_atoms.push_back(static_cast<std::int32_t>(atom));
    lines.push_back(number);
  }
  if (molecule.carbons.empty()) throw SparseError(line_error(number, "no carbon atoms"));
  std::pair<std::int32_t, std::int32_t> on_top{-1, -1};
  molecule.bonds = bonds_by_distance(molecule.carbons, range, &on_top);
  if (on_top.first >= 0) {
    const auto a = static_cast<std::size_t>(on_top.first);
    const auto b = static_cast<std::size_t>(on_top.second);
    double distance2 = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis)
      distance2 += std::pow(molecule.carbons[a][axis] - molecule.carbons[b][axis], 2);
    throw SparseError(
        line_error(lines[b], "atom " + std::to_string(molecule.file_atoms[b]) +
                                 " lies on top of atom " + std::to_string(molecule.file_atoms[a]) +
                                 " (line " + std::to_string(lines[a]) + ", " +
                                 distance_text(std::sqrt(distance2)) + " angstrom apart)"));
  }
  return molecule;
}

SparseSymmetricMatrix huckel_matrix(const XyzMolecule& molecule) {
  std::vector<SparseEntry> entries;
  entries.reserve(molecule.bonds.size());
  for (const auto& [a, b] : molecule.bonds)
    entries.push_back({b, a, 1.0});
  return SparseSymmetricMatrix::from_entries(static_cast<std::int32_t>(molecule.carbons.size()),
                                             entries);
}

void write_xyz(std::ostream& out, const std::vector<Position>& carbons, const std::string& title) {
  out << carbons.size() << '\n' << title << '\n';
  char line[128];
  for (const Position& position : carbons) {
    std::snprintf(line, sizeof line, "C %.6f %.6f %.6f\n", position[0], position[1], position[2]);
    out << line;
  }
}

}  // namespace tavolen
