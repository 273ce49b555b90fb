/*
 * Reads a molecule from XYZ text, finds its pi bonds from distances alone, and writes carbon
 * positions back out. read_xyz parses one atom per line, keeps pi atoms in file order and sets
 * hydrogens aside. It then calls bonds_by_distance for an all-carbon molecule or heteroatom_bonds
 * for a mixed one. Both hand visit_close_pairs a callback that tests the distance of each
 * candidate pair and stops the walk when two pi atoms coincide. That pair comes back through
 * on_top, and read_xyz turns it into an error. Bond indices count pi atoms from 0, while
 * file_atoms leads back to the file's own numbering for messages.
 */
#include "sparse/xyz.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "sparse/text_numbers.h"

namespace tavolen {
namespace {

// Coordinates beyond this many ångström are no molecule's; the grid's cell numbers stay small.
constexpr double kLargestCoordinate = 1.0e6;

constexpr int kHydrogen = 1;
constexpr int kCarbon = 6;

struct ElementName {
  std::string_view symbol;
  int number;
};

// The elements that can be pi atoms: those the parameter sets give types to.
constexpr ElementName kPiElements[] = {{"B", 5},   {"C", 6},   {"N", 7},   {"O", 8},   {"F", 9},
                                       {"Si", 14}, {"P", 15},  {"S", 16},  {"Cl", 17}, {"Ge", 32},
                                       {"As", 33}, {"Se", 34}, {"Br", 35}, {"Te", 52}, {"I", 53}};

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for most negative arguments, so the bytes of a non-ASCII word go through
  // unsigned char first.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The atomic number of an element symbol (of any case) or number; 0 for one not read.
int element_of(std::string_view word) {
  // Hydrogen is tested first because kPiElements does not list it; deuterium gets the same number,
  // so callers need one comparison.
  if (same_letters(word, "H") || same_letters(word, "D") || word == "1") return kHydrogen;
  // A word that is a number is settled here: "7" gives 7, "26" gives 0. The comparison is made in
  // 64 bits, so a huge number cannot wrap onto a listed one.
  if (const auto number = whole_number(word)) {
    for (const ElementName& element : kPiElements)
      if (element.number == *number) return element.number;
    return 0;
  }
  for (const ElementName& element : kPiElements)
    if (same_letters(word, element.symbol)) return element.number;
  return 0;
}

std::string distance_text(double distance) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", distance);
  return text;
}

// The cell of a point, packed into one key (21 bits a coordinate).
std::int64_t cell_key(std::int64_t x, std::int64_t y, std::int64_t z) {
  // The offset moves cells -2^20 to 2^20 - 1 onto 0 to 2^21 - 1, so the three fields do not
  // overlap and the key stays non-negative. With a reach of 1.7, a coordinate of 1e6 lies in cell
  // 588235, within that range.
  constexpr std::int64_t kOffset = std::int64_t{1} << 20;
  return ((x + kOffset) << 42) | ((y + kOffset) << 21) | (z + kOffset);
}

}  // namespace

namespace {

// Calls visit(i, j, distance²) for each pair i < j of `positions` closer than `reach` (and some
// farther), i among the first `visitors`, through a grid of cells of that size: O(N) for atoms
// spread as molecules are. Stops as soon as visit returns false: atoms heaped on one point
// would otherwise be visited in every pair.
template <typename Visit>
void visit_close_pairs(const std::vector<Position>& positions, std::size_t visitors, double reach,
                       Visit visit) {
  std::vector<std::array<std::int64_t, 3>> cells(positions.size());
  std::unordered_map<std::int64_t, std::vector<std::int32_t>> grid;
  grid.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // floor rather than a bare cast: at a reach of 1.7, -0.5 belongs to cell -1, but truncation
    // would put it in cell 0 and make that cell twice as wide.
    for (std::size_t axis = 0; axis < 3; ++axis)
      cells[i][axis] = static_cast<std::int64_t>(std::floor(positions[i][axis] / reach));
    grid[cell_key(cells[i][0], cells[i][1], cells[i][2])].push_back(static_cast<std::int32_t>(i));
  }
  // Only i is limited to the visitors; j may be any later atom, which is how a pi atom meets the
  // hydrogens stored behind it.
  for (std::size_t i = 0; i < std::min(visitors, positions.size()); ++i) {
    // Cells are as wide as the reach, so two atoms closer than that differ by at most one cell on
    // each axis: 1.6 and 1.8 fall in cells 0 and 1. The 27 cells around i therefore hold all its
    // close partners.
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          const auto cell =
              grid.find(cell_key(cells[i][0] + dx, cells[i][1] + dy, cells[i][2] + dz));
          // find, unlike operator[], adds no empty cells to the grid while it is searched.
          if (cell == grid.end()) continue;
          for (const std::int32_t j : cell->second) {
            // Skips the atom itself and pairs already met from the other side, so a pair arrives
            // once, with i < j.
            if (static_cast<std::size_t>(j) <= i) continue;
            double distance2 = 0.0;
            for (std::size_t axis = 0; axis < 3; ++axis) {
              const double d = positions[i][axis] - positions[static_cast<std::size_t>(j)][axis];
              distance2 += d * d;
            }
            // Leaves the whole function, not just this cell's loop.
            if (!visit(static_cast<std::int32_t>(i), j, distance2)) return;
          }
        }
  }
}

// Both ends count as inside. Squares are compared to spare a root, which needs bounds that are not
// negative: 1.40 gives 1.96, between 1.44 and 2.89 for the default range.
bool within(const BondRange& range, double distance2) {
  return distance2 >= range.shortest * range.shortest && distance2 <= range.longest * range.longest;
}

// The range of each pair of elements, looked up by their atomic numbers.
class RangeTable {
 public:
  explicit RangeTable(const XyzOptions& options) : reach_(options.carbon.longest) {
    set(kCarbon, kCarbon, options.carbon);
    // Numbers outside 1 to kLargest are skipped, as they would index past the table. A later entry
    // for the same two elements replaces an earlier one, even the C-C range set above.
    for (const PairRange& pair : options.pairs)
      if (pair.a > 0 && pair.b > 0 && pair.a <= kLargest && pair.b <= kLargest)
        set(pair.a, pair.b, pair.range);
    // The grid only promises pairs up to its cell size, so the reach must cover every distance
    // tested later, X-H and on-top included. The default options give 2.25, from C-Te and C-I.
    reach_ = std::max({reach_, options.hydrogen.longest, kOnTopDistance});
  }
  // Null means the two elements never bond, as for O-O in the default list. The pointer leads into
  // the table and lives no longer than it.
  const BondRange* find(int a, int b) const {
    return ranges_[index(a, b)] ? &*ranges_[index(a, b)] : nullptr;
  }
  double reach() const { return reach_; }

 private:
  static constexpr int kLargest = 53;
  // The smaller number picks the row, so the order of the elements does not matter: (6, 7) and (7,
  // 6) both give 6 * 54 + 7 = 331.
  static std::size_t index(int a, int b) {
    return static_cast<std::size_t>(std::min(a, b)) * (kLargest + 1) +
           static_cast<std::size_t>(std::max(a, b));
  }
  void set(int a, int b, const BondRange& range) {
    ranges_[index(a, b)] = range;
    reach_ = std::max(reach_, range.longest);
  }
  std::vector<std::optional<BondRange>> ranges_ =
      std::vector<std::optional<BondRange>>((kLargest + 1) * (kLargest + 1));
  double reach_;
};

}  // namespace

// C-C is absent because it comes from XyzOptions::carbon.
std::vector<PairRange> heteroatom_ranges() {
  return {
      {6, 5, {1.40, 1.70}},  {6, 7, {1.12, 1.60}},  {6, 8, {1.15, 1.55}},   {6, 9, {1.25, 1.45}},
      {6, 14, {1.70, 1.95}}, {6, 15, {1.65, 1.90}}, {6, 16, {1.55, 1.90}},  {6, 17, {1.60, 1.85}},
      {6, 32, {1.80, 2.05}}, {6, 33, {1.80, 2.05}}, {6, 34, {1.80, 2.05}},  {6, 35, {1.80, 2.05}},
      {6, 52, {2.00, 2.25}}, {6, 53, {2.00, 2.25}}, {5, 7, {1.35, 1.60}},   {7, 7, {1.15, 1.50}},
      {7, 8, {1.15, 1.45}},  {7, 16, {1.50, 1.75}}, {16, 16, {1.95, 2.10}},
  };
}

std::string element_symbol(int atomic_number) {
  for (const ElementName& element : kPiElements)
    if (element.number == atomic_number) return std::string(element.symbol);
  return {};
}

std::vector<std::pair<std::int32_t, std::int32_t>> bonds_by_distance(
    const std::vector<Position>& positions, const BondRange& range,
    std::pair<std::int32_t, std::int32_t>* on_top) {
  std::vector<std::pair<std::int32_t, std::int32_t>> bonds;
  const double on_top2 = kOnTopDistance * kOnTopDistance;
  bool found_on_top = false;
  // The cell size is at least kOnTopDistance, so coinciding atoms are found even when the bond
  // range is shorter.
  visit_close_pairs(positions, positions.size(), std::max(range.longest, kOnTopDistance),
                    [&](std::int32_t i, std::int32_t j, double distance2) {
                      if (distance2 < on_top2 && on_top != nullptr && !found_on_top) {
                        *on_top = {i, j};
                        found_on_top = true;
                        return false;  // the molecule is refused: its bonds are not wanted
                      }
                      // The grid also offers pairs beyond the range, so the exact distance decides
                      // here.
                      if (within(range, distance2)) bonds.emplace_back(i, j);
                      return true;
                    });
  // The partners of one atom arrive cell by cell, not in index order.
  std::sort(bonds.begin(), bonds.end());
  return bonds;
}

namespace {

// The bonds of a molecule with heteroatoms, each pair by its own range, and the hydrogens on
// each pi atom; `hydrogens` stand after the pi atoms in `positions`.
std::vector<std::pair<std::int32_t, std::int32_t>> heteroatom_bonds(
    XyzMolecule& molecule, const std::vector<Position>& positions, const XyzOptions& options,
    std::pair<std::int32_t, std::int32_t>* on_top) {
  // Needs molecule.elements already filled, and a non-null on_top, which is written without a
  // check.
  const RangeTable table(options);
  const auto pi_atoms = static_cast<std::int32_t>(molecule.carbons.size());
  molecule.hydrogens.assign(molecule.carbons.size(), 0);
  std::vector<std::pair<std::int32_t, std::int32_t>> bonds;
  const double on_top2 = kOnTopDistance * kOnTopDistance;
  // Pairs of two hydrogens are not visited: only the pi atoms' neighbours are counted.
  const auto visitors = static_cast<std::size_t>(pi_atoms);
  visit_close_pairs(
      positions, visitors, table.reach(), [&](std::int32_t i, std::int32_t j, double d2) {
        // This test must come first: elements has entries for pi atoms only, so a hydrogen's index
        // would run past its end. A hydrogen is never reported as on top of an atom; one outside
        // the X-H range is just not counted.
        if (j >= pi_atoms) {
          auto& count = molecule.hydrogens[static_cast<std::size_t>(i)];
          // The count is one byte and stops at 255 instead of wrapping to 0.
          if (within(options.hydrogen, d2) && count < 255) ++count;
          return true;
        }
        // Tested before the range lookup, so coinciding atoms are caught even when their elements
        // have no range.
        if (d2 < on_top2) {
          *on_top = {i, j};
          return false;  // the molecule is refused
        }
        const BondRange* range = table.find(molecule.elements[static_cast<std::size_t>(i)],
                                            molecule.elements[static_cast<std::size_t>(j)]);
        if (range != nullptr && within(*range, d2)) bonds.emplace_back(i, j);
        return true;
      });
  std::sort(bonds.begin(), bonds.end());
  return bonds;
}

}  // namespace

namespace {

// The element of an atom's line as a pi atom's atomic number, 1 for a hydrogen; refuses the
// elements `options` does not read.
int pi_element(std::string_view symbol, std::int64_t line, const XyzOptions& options) {
  const int element = element_of(symbol);
  if (element == kHydrogen || element == kCarbon) return element;
  if (element != 0 && options.heteroatoms) return element;
  // Without heteroatoms, a known element such as N and an unreadable word get the same message;
  // the one below is left for words element_of cannot place.
  if (!options.heteroatoms) {
    throw SparseError(line_message(
        line, tr_message("element '%s': only carbon pi systems are read from .xyz without a "
                         "parameter set (--params); hydrogens are left out",
                         symbol)));
  }
  throw SparseError(line_message(
      line, tr_message("element '%s' is no pi atom of an .xyz file (B, C, N, O, F, Si, P, S, Cl, "
                       "Ge, As, Se, Br, Te, I; hydrogens are left out)",
                       symbol)));
}

// Takes three words off `rest` and leaves what follows unread, so extra columns after Z are
// ignored.
Position read_position(std::string_view& rest, std::int64_t line) {
  Position position{};
  for (double& coordinate : position) {
    const std::string_view word = next_word(rest);
    const auto value = finite_number(word);
    if (!value)
      throw SparseError(line_message(
          line, word.empty() ? tr_message("expected 'ELEMENT X Y Z'")
                             : tr_message("coordinate '%s' is not a finite number", word)));
    if (std::fabs(*value) > kLargestCoordinate)
      throw SparseError(line_message(line, tr_message("coordinate %s beyond 1e6 angstrom", word)));
    coordinate = *value;
  }
  return position;
}

void refuse_on_top(const XyzMolecule& molecule, std::pair<std::int32_t, std::int32_t> on_top) {
  const auto a = static_cast<std::size_t>(on_top.first);
  const auto b = static_cast<std::size_t>(on_top.second);
  double distance2 = 0.0;
  for (std::size_t axis = 0; axis < 3; ++axis)
    distance2 += std::pow(molecule.carbons[a][axis] - molecule.carbons[b][axis], 2);
  const std::int32_t atom_a = molecule.file_atoms[a];
  const std::int32_t atom_b = molecule.file_atoms[b];
  throw SparseError(
      line_message(line_of_atom(atom_b),
                   tr_message("atom %s lies on top of atom %s (line %s, %s angstrom apart)", atom_b,
                              atom_a, line_of_atom(atom_a), distance_text(std::sqrt(distance2)))));
}

}  // namespace

XyzMolecule read_xyz(std::istream& in, const XyzOptions& options) {
  XyzMolecule molecule;
  std::string line;
  // The number of the last line read, used in error messages.
  std::int64_t number = 1;
  if (!std::getline(in, line)) throw SparseError(line_message(1, tr_message("empty file")));
  std::string_view rest = line;
  const auto count = whole_number(next_word(rest));
  if (!count || !next_word(rest).empty())
    throw SparseError(line_message(1, tr_message("expected the number of atoms")));
  // The upper limit keeps atom numbers and indices within the int32_t that bonds and file_atoms
  // store.
  if (*count < 1 || *count > std::numeric_limits<std::int32_t>::max() / 2)
    throw SparseError(line_message(1, tr_message("atom count %s out of range", *count)));
  if (!std::getline(in, line)) throw SparseError(line_message(2, tr_message("no comment line")));
  ++number;
  // getline keeps the carriage return of a Windows line ending, which would otherwise end up in
  // the title.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  molecule.title = line;
  std::vector<std::uint8_t> elements;
  std::vector<Position> hydrogens;  // kept only when heteroatoms count them as neighbours
  bool heteroatoms = false;
  for (std::int64_t atom = 1; atom <= *count; ++atom) {
    // With a count of 3 and only two atom lines, `number` is still 4 here and the message says 2
    // of 3 atoms.
    if (!std::getline(in, line))
      throw SparseError(
          line_message(number, tr_message("the file ends after %s of %s atoms", atom - 1, *count)));
    ++number;
    rest = line;
    const std::string_view symbol = next_word(rest);
    // Coordinates are read before the element is judged, so a hydrogen's line must be well formed
    // too.
    const Position position = read_position(rest, number);
    const int element = pi_element(symbol, number, options);
    if (element == kHydrogen) {
      if (options.heteroatoms) hydrogens.push_back(position);
      continue;
    }
    heteroatoms = heteroatoms || element != kCarbon;
    molecule.carbons.push_back(position);
    molecule.file_atoms.push_back(static_cast<std::int32_t>(atom));
    elements.push_back(static_cast<std::uint8_t>(element));
  }
  if (molecule.carbons.empty())
    throw SparseError(line_message(
        number, options.heteroatoms ? tr_message("no pi atoms") : tr_message("no carbon atoms")));
  std::pair<std::int32_t, std::int32_t> on_top{-1, -1};
  // Decided by the atoms found, not by the option: a pure carbon file read with heteroatoms
  // allowed still takes the simpler path, and its hydrogens are dropped.
  if (heteroatoms) {
    // Must precede heteroatom_bonds, which looks up ranges through molecule.elements.
    molecule.elements = std::move(elements);
    std::vector<Position> positions = molecule.carbons;
    // Hydrogens go last, so an index below carbons.size() is a pi atom's in both lists.
    positions.insert(positions.end(), hydrogens.begin(), hydrogens.end());
    molecule.bonds = heteroatom_bonds(molecule, positions, options, &on_top);
  } else {
    molecule.bonds = bonds_by_distance(molecule.carbons, options.carbon, &on_top);
  }
  // The search stopped early in this case, so the bonds are incomplete and must not be returned.
  if (on_top.first >= 0) refuse_on_top(molecule, on_top);
  return molecule;
}

// Each bond is entered once, larger index first, and the diagonal gets no entries: a six-ring
// gives order 6 with 6 entries. Elements are not consulted, so a bond to a heteroatom would also
// count as 1.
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
  // Coordinates within 1e6 take at most 15 characters each, so a line needs about 50 of these 128
  // bytes.
  char line[128];
  for (const Position& position : carbons) {
    std::snprintf(line, sizeof line, "C %.6f %.6f %.6f\n", position[0], position[1], position[2]);
    out << line;
  }
}

}  // namespace tavolen
