/*
 * Turns an extended XYZ frame into a periodic structure with bonds, and a carbon structure into a
 * Hückel cell. read_extended_xyz splits the comment line into items, takes the lattice, the
 * repeating directions and the column layout from them, and sorts the atoms into pi atoms and
 * hydrogens. find_bonds then copies the atoms into nearby cells, hashes the copies into cubes and
 * tests distances, so lattice and periodicity must be set before it runs. Pi atoms come first in
 * its working arrays, so their indices there also hold in the structure.
 */
#include "bands/extended_xyz.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <unordered_map>

#include "sparse/text_numbers.h"

namespace tavolen {
namespace {

constexpr int kHydrogen = 1;
constexpr int kCarbon = 6;
// Also sizes the table in Ranges, which has rows and columns 0 to 53 so that atomic numbers index
// it directly.
constexpr int kLargestElement = 53;
// Coordinates beyond this many ångström are no cell's.
constexpr double kLargestCoordinate = 1.0e6;
constexpr std::int64_t kCommentLine = 2;

// std::tolower is defined only for unsigned char values and EOF, hence the cast for bytes that are
// negative as char.
std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The key=value items of an extended XYZ comment line, keys in lower case; the words that are
// no item are the title.
struct CommentItems {
  std::unordered_map<std::string, std::string> values;
  std::string title;
};

// Scans the line once: a run of characters ended by '=' is a key, one ended by a space or the end
// of the line is a title word. The line pbc="T F F" my ribbon gives the value "T F F" under pbc
// and the title "my ribbon".
CommentItems comment_items(std::string_view line) {
  CommentItems items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
      ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != '=' && !std::isspace(static_cast<unsigned char>(line[i])))
      ++i;
    if (i < line.size() && line[i] == '=' && i > start) {
      const std::string key = lower(line.substr(start, i - start));
      ++i;
      std::string value;
      if (i < line.size() && line[i] == '"') {
        // A quoted value may hold spaces. Without a closing quote it runs to the end of the line;
        // otherwise the scan resumes after the quote, which would else begin the next word.
        const std::size_t close = line.find('"', i + 1);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        value = std::string(line.substr(i + 1, end - i - 1));
        i = end == line.size() ? end : end + 1;
      } else {
        const std::size_t begin = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
          ++i;
        value = std::string(line.substr(begin, i - begin));
      }
      // A key given twice keeps its last value.
      items.values[key] = value;
    } else if (i > start) {
      if (!items.title.empty()) items.title += ' ';
      items.title += line.substr(start, i - start);
    }
  }
  return items;
}

std::optional<bool> truth(std::string_view word) {
  const std::string value = lower(word);
  if (value == "t" || value == "true" || value == "1") return true;
  if (value == "f" || value == "false" || value == "0") return false;
  return std::nullopt;
}

std::array<bool, 3> read_pbc(const CommentItems& items) {
  const auto found = items.values.find("pbc");
  // ASE takes a cell without pbc= to repeat along all three vectors.
  if (found == items.values.end()) return {true, true, true};
  std::array<bool, 3> periodic{};
  std::string_view rest = found->second;
  // With fewer than three words an empty one reaches truth, which refuses it; the check after the
  // loop refuses a fourth.
  for (bool& repeats : periodic) {
    const std::string_view word = next_word(rest);
    const auto value = truth(word);
    if (!value)
      throw BandsError(line_message(
          kCommentLine, tr_message("pbc=\"%s\": expected three of T and F", found->second)));
    repeats = *value;
  }
  if (!next_word(rest).empty())
    throw BandsError(line_message(
        kCommentLine, tr_message("pbc=\"%s\": expected three of T and F", found->second)));
  return periodic;
}

std::array<Vector3, 3> read_lattice(const CommentItems& items) {
  const auto found = items.values.find("lattice");
  if (found == items.values.end())
    throw BandsError(line_message(
        kCommentLine, tr_message("no Lattice=\"ax ay az bx by bz cx cy cz\" on the comment line: "
                                 "not a periodic cell")));
  std::array<Vector3, 3> lattice{};
  std::string_view rest = found->second;
  // The numbers fill the lattice row by row: the first three are the first vector, the next three
  // the second.
  for (Vector3& vector : lattice)
    for (double& component : vector) {
      const auto value = finite_number(next_word(rest));
      if (!value || std::fabs(*value) > kLargestCoordinate)
        throw BandsError(line_message(
            kCommentLine,
            tr_message("Lattice=\"%s\": expected nine finite numbers", found->second)));
      component = *value;
    }
  if (!next_word(rest).empty())
    throw BandsError(line_message(
        kCommentLine, tr_message("Lattice=\"%s\": expected nine finite numbers", found->second)));
  return lattice;
}

// Where the species and the three positions stand among an atom line's words.
struct Columns {
  std::size_t species = 0;
  std::size_t position = 1;
  std::size_t count = 4;
};

// Adds up the widths to find where each property starts. For species:S:1:pos:R:3:forces:R:3
// species is at 0, pos at 1, and the count is 7. Without the key the defaults of Columns apply;
// with it, both species and pos must be named.
Columns read_columns(const CommentItems& items) {
  const auto found = items.values.find("properties");
  if (found == items.values.end()) return {};
  std::optional<std::size_t> species;
  std::optional<std::size_t> position;
  std::size_t column = 0;
  std::string_view rest = found->second;
  while (!rest.empty()) {
    std::string_view parts[3];
    // The last field has no colon after it, so it takes what is left and empties rest, which ends
    // the outer loop. A list that stops inside an item leaves the remaining parts empty.
    for (std::string_view& part : parts) {
      const std::size_t colon = rest.find(':');
      part = rest.substr(0, colon);
      rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    // The width decides where all later properties start, so it is checked even for those that are
    // not used. The type in parts[1] is not looked at.
    const auto width = whole_number(parts[2]);
    if (parts[0].empty() || !width || *width < 1 || *width > 64)
      throw BandsError(
          line_message(kCommentLine,
                       tr_message("Properties=%s: expected NAME:TYPE:COUNT items", found->second)));
    const std::string name = lower(parts[0]);
    if (name == "species") species = column;
    // A pos of another width is not taken, so the check after the loop refuses the line.
    if (name == "pos" && *width == 3) position = column;
    column += static_cast<std::size_t>(*width);
  }
  if (!species || !position)
    throw BandsError(line_message(
        kCommentLine,
        tr_message("Properties=%s names no species and pos:R:3 columns", found->second)));
  return {*species, *position, column};
}

// Accepts a symbol in any case or an atomic number: "Cl", "CL" and "17" are the same element if
// the symbol table holds it. Numbers whose symbol is empty are skipped, so they match neither way.
// The result 0 means unknown.
int element_of(std::string_view word) {
  const std::string name = lower(word);
  if (name == "h" || name == "d" || name == "1") return kHydrogen;
  const auto number = whole_number(word);
  for (int z = 2; z <= kLargestElement; ++z) {
    const std::string symbol = element_symbol(z);
    if (symbol.empty()) continue;
    if (number ? *number == z : lower(symbol) == name) return z;
  }
  return 0;
}

// Hydrogen and carbon pass under any options; other known elements pass only with
// options.heteroatoms. The two messages differ because without that option the cure may be a
// parameter set, while with it the element itself is not supported.
int pi_element(std::string_view symbol, std::int64_t line, const XyzOptions& options) {
  const int element = element_of(symbol);
  if (element == kHydrogen || element == kCarbon) return element;
  if (element != 0 && options.heteroatoms) return element;
  if (!options.heteroatoms)
    throw BandsError(line_message(
        line, tr_message("element '%s': only carbon pi systems are read from .xyz without a "
                         "parameter set (--params); hydrogens are left out",
                         symbol)));
  throw BandsError(line_message(
      line, tr_message("element '%s' is no pi atom of an .xyz file (B, C, N, O, F, Si, P, S, Cl, "
                       "Ge, As, Se, Br, Te, I; hydrogens are left out)",
                       symbol)));
}

// One atom of the file, or one of its images in a neighbouring cell.
struct Image {
  std::int32_t atom = 0;  // among the pi atoms, or past them the hydrogens
  CellShift shift{};
  Position position{};
};

Vector3 cross(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

double norm(const Vector3& u) {
  return std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
}

// The distance between the faces of the cell across lattice vector `axis`.
double width_across(const std::array<Vector3, 3>& lattice, std::size_t axis) {
  // The other two vectors span the face, and |a . n| / |n| is the height of `a` above it. In a
  // skewed cell this is less than the length of `a`: 2.46 at 60 degrees to its neighbour in the
  // plane gives 2.46 * sin 60 = 2.13. Counting cells by length could therefore take too few. A
  // face of no area gives 0.0 instead of a division by zero.
  const Vector3 normal = cross(lattice[(axis + 1) % 3], lattice[(axis + 2) % 3]);
  const double area = norm(normal);
  const Vector3& a = lattice[axis];
  return area > 0.0 ? std::fabs(a[0] * normal[0] + a[1] * normal[1] + a[2] * normal[2]) / area
                    : 0.0;
}

// Packs the three cube numbers into one integer, 21 bits each. The offset of 2^20 makes numbers
// from -2^20 to 2^20 - 1 non-negative, so that they fit their fields. std::floor matters below
// zero: with size 2, -0.5 falls in cube -1 and 0.5 in cube 0, where a plain cast would put both in
// 0.
std::int64_t grid_key(const Position& p, double size) {
  constexpr std::int64_t kOffset = std::int64_t{1} << 20;
  const auto cell = [&](std::size_t axis) {
    return static_cast<std::int64_t>(std::floor(p[axis] / size)) + kOffset;
  };
  return (cell(0) << 42) | (cell(1) << 21) | cell(2);
}

// Steps to a nearby cube without unpacking the key. This holds as long as each field stays within
// its 21 bits; a step past either end would carry into the next field.
std::int64_t neighbour_key(std::int64_t key, int dx, int dy, int dz) {
  return key + (std::int64_t{dx} << 42) + (std::int64_t{dy} << 21) + dz;
}

bool is_home(const CellShift& shift) {
  return shift[0] == 0 && shift[1] == 0 && shift[2] == 0;
}

// Whether `shift` comes first of the pair shift, -shift: a bond of an atom to its own image is
// listed once.
bool positive(const CellShift& shift) {
  // The first component that is not zero decides: (0 1 -2) is positive and (0 -1 2) is not, so
  // exactly one of a shift and its negative passes. The zero shift gives false.
  for (const std::int32_t s : shift)
    if (s != 0) return s > 0;
  return false;
}

std::string shift_text(const CellShift& shift) {
  return std::to_string(shift[0]) + " " + std::to_string(shift[1]) + " " + std::to_string(shift[2]);
}

// The pair ranges, looked up by atomic numbers.
class Ranges {
 public:
  // The carbon range goes in first, so a C-C entry in options.pairs replaces it. reach_ only
  // grows, and ends no shorter than any range stored, the hydrogen range and the on-top distance;
  // find_bonds relies on this when it uses reach_ as its cube size.
  explicit Ranges(const XyzOptions& options) {
    set(kCarbon, kCarbon, options.carbon);
    for (const PairRange& pair : options.pairs)
      if (pair.a > 0 && pair.b > 0 && pair.a <= kLargestElement && pair.b <= kLargestElement)
        set(pair.a, pair.b, pair.range);
    reach_ = std::max({reach_, options.hydrogen.longest, kOnTopDistance});
  }
  // Null means that no range was given for the two elements, which find_bonds takes as no bond.
  // The pointer is into the table and lives as long as this object.
  const BondRange* find(int a, int b) const {
    const auto& range = ranges_[index(a, b)];
    return range ? &*range : nullptr;
  }
  double reach() const { return reach_; }

 private:
  // Ordering the two numbers makes the table symmetric: (6, 7) and (7, 6) both give 6 * 54 + 7 =
  // 331. Both must lie within 0 to 53.
  static std::size_t index(int a, int b) {
    return static_cast<std::size_t>(std::min(a, b)) * (kLargestElement + 1) +
           static_cast<std::size_t>(std::max(a, b));
  }
  void set(int a, int b, const BondRange& range) {
    ranges_[index(a, b)] = range;
    reach_ = std::max(reach_, range.longest);
  }
  std::vector<std::optional<BondRange>> ranges_ =
      std::vector<std::optional<BondRange>>((kLargestElement + 1) * (kLargestElement + 1));
  double reach_ = 0.0;
};

struct Atoms {
  std::vector<Position> positions;  // pi atoms, then hydrogens
  std::vector<std::int32_t> file_atoms;
  std::vector<std::uint8_t> elements;
  std::size_t pi_atoms = 0;
};

// Every image of every atom within `reach` of the home cell's neighbours.
std::vector<Image> images_of(const Atoms& atoms, const std::array<Vector3, 3>& lattice,
                             const std::array<std::int32_t, 3>& extent) {
  // The home cell is among the images, as shift (0 0 0). An extent of 0 leaves a direction with
  // that cell alone; extents of 2, 0 and 0 give five copies of each atom.
  std::vector<Image> images;
  for (std::int32_t i = -extent[0]; i <= extent[0]; ++i)
    for (std::int32_t j = -extent[1]; j <= extent[1]; ++j)
      for (std::int32_t k = -extent[2]; k <= extent[2]; ++k)
        for (std::size_t atom = 0; atom < atoms.positions.size(); ++atom) {
          Image image{static_cast<std::int32_t>(atom), {i, j, k}, atoms.positions[atom]};
          for (std::size_t axis = 0; axis < 3; ++axis)
            image.position[axis] +=
                i * lattice[0][axis] + j * lattice[1][axis] + k * lattice[2][axis];
          images.push_back(image);
        }
  return images;
}

Message refusal_at(const Atoms& atoms, std::size_t atom, Message reason) {
  return line_message(line_of_atom(atoms.file_atoms[atom]), std::move(reason));
}

// Names the later atom of the file, and the other's image as seen from it.
[[noreturn]] void refuse_on_top(const Atoms& atoms, std::size_t a, std::size_t b, CellShift shift,
                                double distance) {
  // Swapping the atoms turns the view round: if b's image is at (1 0 0) as seen from a, then a's
  // image is at (-1 0 0) as seen from b.
  if (b > a) {
    std::swap(a, b);
    for (std::int32_t& s : shift)
      s = -s;
  }
  throw BandsError(refusal_at(
      atoms, a,
      is_home(shift)
          ? tr_message("atom %s lies on top of atom %s (%s angstrom apart)", atoms.file_atoms[a],
                       atoms.file_atoms[b], number_text(distance))
          : tr_message("atom %s lies on top of the image of atom %s in the cell (%s) across the "
                       "boundary (%s angstrom apart)",
                       atoms.file_atoms[a], atoms.file_atoms[b], shift_text(shift),
                       number_text(distance))));
}

// Fills structure.hydrogens and structure.bonds from `atoms`, reading the lattice and periodicity
// already in `structure`. Each pi atom of the home cell is compared with the images in the cubes
// around it. Hydrogens appear only as partners, so two hydrogens are never compared with each
// other.
void find_bonds(const Atoms& atoms, const XyzOptions& options, PeriodicStructure& structure) {
  const Ranges ranges(options);
  std::array<std::int32_t, 3> extent{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // The extent stays 0 here, so the length of a vector that does not repeat the cell has no
    // effect on the bonds.
    if (!structure.periodic[axis]) continue;
    const double width = width_across(structure.lattice, axis);
    if (!(width > kOnTopDistance))
      throw BandsError(line_message(
          kCommentLine, tr_message("the cell is %s angstrom across lattice vector %s: every atom "
                                   "lies on top of its own image",
                                   number_text(width), axis + 1)));
    // One cell more than the bonds reach across, so that a bond past the neighbours is seen.
    extent[axis] = static_cast<std::int32_t>(std::ceil(ranges.reach() / width)) + 1;
  }
  const std::vector<Image> images = images_of(atoms, structure.lattice, extent);
  const double reach = ranges.reach();
  std::unordered_map<std::int64_t, std::vector<std::size_t>> grid;
  // The buckets hold indices into `images`, which must not change from here on.
  for (std::size_t i = 0; i < images.size(); ++i)
    grid[grid_key(images[i].position, reach)].push_back(i);
  structure.hydrogens.assign(atoms.pi_atoms, 0);
  for (std::size_t a = 0; a < atoms.pi_atoms; ++a) {
    const std::int64_t key = grid_key(atoms.positions[a], reach);
    // The cubes are as wide as the longest reach, so a partner within reach differs by at most one
    // cube along each axis and these 27 hold it. Smaller cubes would lose bonds.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto cell = grid.find(neighbour_key(key, dx, dy, dz));
          if (cell == grid.end()) continue;
          for (const std::size_t index : cell->second) {
            const Image& image = images[index];
            const auto b = static_cast<std::size_t>(image.atom);
            // Skips only the atom itself. Its images stay in, since an atom can bond to them or
            // lie on top of them.
            if (b == a && is_home(image.shift)) continue;
            double distance2 = 0.0;
            for (std::size_t axis = 0; axis < 3; ++axis)
              distance2 += std::pow(image.position[axis] - atoms.positions[a][axis], 2);
            const double distance = std::sqrt(distance2);
            // Tested before any pair is skipped for its order or its range, so it covers hydrogens
            // and images several cells away too.
            if (distance < kOnTopDistance) refuse_on_top(atoms, a, b, image.shift, distance);
            const int element_a = atoms.elements[a];
            const int element_b = atoms.elements[b];
            // Hydrogens are counted on the pi atom and never become bonds. An image counts like a
            // home atom, so a hydrogen written on the far side of the cell still reaches its
            // carbon.
            if (element_b == kHydrogen) {
              if (distance >= options.hydrogen.shortest && distance <= options.hydrogen.longest)
                ++structure.hydrogens[a];
              continue;
            }
            // A bond is met from both ends, from a with shift s and from b with -s; the end with
            // the lower index keeps it. For an atom and its own image both ends have the same
            // index, so the sign of the shift decides.
            if (b < a || (b == a && !positive(image.shift))) continue;
            const BondRange* range = ranges.find(element_a, element_b);
            if (range == nullptr || distance < range->shortest || distance > range->longest)
              continue;
            // Reached only by pairs that are in bonding range. In a cell so narrow that a bond
            // spans shift (2 0 0), the input is refused here instead of losing that bond silently.
            for (std::size_t axis = 0; axis < 3; ++axis)
              if (std::abs(image.shift[axis]) > 1)
                throw BandsError(refusal_at(
                    atoms, a,
                    tr_message("atom %s bonds to the image of atom %s %s cells away along lattice "
                               "vector %s: bonds may reach only the neighbouring cells",
                               atoms.file_atoms[a], atoms.file_atoms[b],
                               std::abs(image.shift[axis]), axis + 1)));
            structure.bonds.push_back(
                {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), image.shift});
          }
        }
  }
  // Orders the bonds by their atoms and then their shift, so the list does not depend on how the
  // cubes were walked.
  std::sort(structure.bonds.begin(), structure.bonds.end(),
            [](const PeriodicBond& x, const PeriodicBond& y) {
              return std::tie(x.a, x.b, x.shift) < std::tie(y.a, y.b, y.shift);
            });
}

}  // namespace

// True for an empty structure too, though read_extended_xyz returns none without pi atoms.
bool PeriodicStructure::carbon_only() const {
  return std::all_of(elements.begin(), elements.end(),
                     [](std::uint8_t element) { return element == kCarbon; });
}

// Looks only for the presence of the lattice key, not at its numbers, so a malformed lattice still
// counts as periodic and gets its error from read_lattice.
bool declares_periodic_cell(std::string_view comment) {
  const CommentItems items = comment_items(comment);
  if (items.values.find("lattice") == items.values.end()) return false;
  try {
    const std::array<bool, 3> periodic = read_pbc(items);
    return periodic[0] || periodic[1] || periodic[2];
  } catch (const BandsError&) {
    return true;  // a bad pbc= is refused as the cell is read
  }
}

bool is_periodic_xyz(std::string_view text) {
  const std::size_t first = text.find('\n');
  // With no line break there is no second line, and so no cell. A comment that ends the text
  // without a break is still read: find then gives npos and substr keeps it all.
  if (first == std::string_view::npos) return false;
  std::string_view comment = text.substr(first + 1);
  comment = comment.substr(0, comment.find('\n'));
  return declares_periodic_cell(comment);
}

PeriodicStructure read_extended_xyz(std::istream& in, const XyzOptions& options) {
  std::string line;
  if (!std::getline(in, line)) throw BandsError(line_message(1, tr_message("empty file")));
  std::string_view rest = line;
  const auto count = whole_number(next_word(rest));
  if (!count || !next_word(rest).empty())
    throw BandsError(line_message(1, tr_message("expected the number of atoms")));
  // The upper bound is 4194304 atoms, which keeps atom numbers well within the 32-bit integers
  // that store them.
  if (*count < 1 || *count > (1 << 22))
    throw BandsError(line_message(1, tr_message("atom count %s out of range", *count)));
  if (!std::getline(in, line)) throw BandsError(line_message(2, tr_message("no comment line")));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const CommentItems items = comment_items(line);
  PeriodicStructure structure;
  structure.title = items.title;
  structure.lattice = read_lattice(items);
  structure.periodic = read_pbc(items);
  if (!structure.periodic[0] && !structure.periodic[1] && !structure.periodic[2])
    throw BandsError(line_message(
        kCommentLine, tr_message("pbc=\"F F F\": the cell repeats along no direction")));
  const Columns columns = read_columns(items);
  Atoms atoms;
  Atoms hydrogens;
  for (std::int64_t atom = 1; atom <= *count; ++atom) {
    const std::int64_t number = atom + 2;
    if (!std::getline(in, line))
      throw BandsError(
          line_message(number, tr_message("the file ends after %s of %s atoms", atom - 1, *count)));
    std::vector<std::string_view> words;
    rest = line;
    // The words are views into `line`, so they hold only until the next getline.
    for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest))
      words.push_back(word);
    // Extra words are let through. The lower limit keeps the species and position indices below
    // within the list, as read_columns counts both in columns.count.
    if (words.size() < columns.count)
      throw BandsError(line_message(
          number, tr_message("expected %s columns, found %s", columns.count, words.size())));
    Position position{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const std::string_view word = words[columns.position + axis];
      const auto value = finite_number(word);
      if (!value || std::fabs(*value) > kLargestCoordinate)
        throw BandsError(
            line_message(number, tr_message("coordinate '%s' is not a finite number", word)));
      position[axis] = *value;
    }
    const int element = pi_element(words[columns.species], number, options);
    Atoms& into = element == kHydrogen ? hydrogens : atoms;
    into.positions.push_back(position);
    into.file_atoms.push_back(static_cast<std::int32_t>(atom));
    into.elements.push_back(static_cast<std::uint8_t>(element));
  }
  atoms.pi_atoms = atoms.positions.size();
  if (atoms.pi_atoms == 0)
    throw BandsError(line_message(*count + 2, options.heteroatoms ? tr_message("no pi atoms")
                                                                  : tr_message("no carbon atoms")));
  // Copied before the hydrogens are appended, so the structure holds pi atoms alone. A file with
  // C, H, C gives file_atoms {1, 3} here and {1, 3, 2} in the working arrays, with pi_atoms 2.
  structure.positions = atoms.positions;
  structure.file_atoms = atoms.file_atoms;
  structure.elements = atoms.elements;
  atoms.positions.insert(atoms.positions.end(), hydrogens.positions.begin(),
                         hydrogens.positions.end());
  atoms.file_atoms.insert(atoms.file_atoms.end(), hydrogens.file_atoms.begin(),
                          hydrogens.file_atoms.end());
  atoms.elements.insert(atoms.elements.end(), hydrogens.elements.begin(), hydrogens.elements.end());
  find_bonds(atoms, options, structure);
  return structure;
}

// Treats each atom as a carbon without looking at structure.elements, so the caller has to know
// that carbon_only holds. Bond shifts pass over unchanged, as Hopping counts them from `a` to `b`
// in the same way. input_atoms keeps the numbers of the file, which skip the hydrogens.
PeriodicCell carbon_cell(const PeriodicStructure& structure) {
  PeriodicCell cell;
  cell.title = structure.title;
  cell.lattice = structure.lattice;
  cell.periodic = structure.periodic;
  cell.h.assign(structure.positions.size(), 0.0);
  cell.electrons = static_cast<std::int64_t>(structure.positions.size());
  cell.input_atoms = structure.file_atoms;
  for (const PeriodicBond& bond : structure.bonds)
    cell.hoppings.push_back({bond.a, bond.b, bond.shift, 1.0});
  return cell;
}

void write_extended_xyz(std::ostream& out, const std::vector<Position>& carbons,
                        const std::array<Vector3, 3>& lattice, const std::array<bool, 3>& periodic,
                        const std::string& title) {
  char text[160];
  out << carbons.size() << "\nLattice=\"";
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // i + axis is 0 only for the first number, so spaces stand between the nine and none after
      // the opening quote.
      std::snprintf(text, sizeof text, "%s%.8f", i + axis == 0 ? "" : " ", lattice[i][axis]);
      out << text;
    }
  // The column layout written here equals the defaults of Columns. pbc is quoted because its value
  // holds spaces, which would end a bare value in comment_items.
  out << "\" Properties=species:S:1:pos:R:3 pbc=\"" << (periodic[0] ? 'T' : 'F') << ' '
      << (periodic[1] ? 'T' : 'F') << ' ' << (periodic[2] ? 'T' : 'F') << "\" " << title << '\n';
  for (const Position& position : carbons) {
    std::snprintf(text, sizeof text, "C %.8f %.8f %.8f\n", position[0], position[1], position[2]);
    out << text;
  }
}

}  // namespace tavolen
