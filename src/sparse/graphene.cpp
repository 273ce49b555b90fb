/*
 * Turns a short text description into a flat piece of honeycomb lattice, and that flake into a
 * Hückel matrix. The text is split at colons and its sizes checked, then a shape function lists
 * hexagon rings or two-atom cells by integer lattice coordinates. The work stays on those integers
 * until flake_of numbers the sites by their sorted order, computes positions and finds the bonds
 * by looking up neighbours. That numbering fixes the matrix rows and decides which random site
 * energy each atom receives.
 */
#include "sparse/graphene.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <tuple>

#include "sparse/text_numbers.h"

namespace tavolen {
namespace {

// Flakes past this many atoms are beyond any machine's memory for the calculation.
constexpr std::int64_t kLargestFlake = std::int64_t{1} << 30;

// A lattice site: sublattice A (0) or B (1) of the two-atom cell (i, j). The cell is spanned by
// a1 = d (sqrt 3, 0) and a2 = d (sqrt 3 / 2, 3 / 2); A sits at the cell's origin, B a bond above.
struct Site {
  std::int64_t i = 0;
  std::int64_t j = 0;
  int sub = 0;
  // Row j leads, so atoms are numbered row by row and bonded atoms lie in the same or adjacent
  // rows. Another order would renumber the atoms and hand the disorder energies to other sites.
  auto key() const { return std::tuple(j, i, sub); }
  bool operator<(const Site& other) const { return key() < other.key(); }
};

Position position_of(const Site& site) {
  const double root3 = std::sqrt(3.0);
  const auto i = static_cast<double>(site.i);
  const auto j = static_cast<double>(site.j);
  return {kGrapheneBond * root3 * (i + j / 2.0),
          kGrapheneBond * (1.5 * j + (site.sub == 1 ? 1.0 : 0.0)), 0.0};
}

// The six sites of the ring of hexagon (q, r), its centre at q a1 + r a2 + (0, 2 d).
void add_ring(std::int64_t q, std::int64_t r, std::set<Site>& sites) {
  // Adjacent rings share two sites, and the set keeps each once: rings (0, 0) and (1, 0) both
  // insert A(0, 1) and B(0, 1), which leaves 10 sites, not 12.
  sites.insert({q, r, 1});
  sites.insert({q, r + 1, 0});
  sites.insert({q - 1, r + 1, 0});
  sites.insert({q, r + 1, 1});
  sites.insert({q - 1, r + 1, 1});
  sites.insert({q - 1, r + 2, 0});
}

// Bonds of the lattice: A(i, j) to B(i, j), B(i, j - 1) and B(i + 1, j - 1). `sites` are sorted;
// an atom's number is its place among them.
GrapheneFlake flake_of(const std::vector<Site>& sites) {
  GrapheneFlake flake;
  flake.carbons.reserve(sites.size());
  for (const Site& site : sites)
    flake.carbons.push_back(position_of(site));
  for (std::size_t a = 0; a < sites.size(); ++a) {
    const Site& site = sites[a];
    // Every bond joins an A to a B, so starting from the A sites alone records each bond once.
    if (site.sub != 0) continue;
    for (const Site& partner :
         {Site{site.i, site.j, 1}, Site{site.i, site.j - 1, 1}, Site{site.i + 1, site.j - 1, 1}}) {
      // The binary search needs `sites` sorted by key. It returns the first site not before the
      // partner, which may be a different one, hence the comparison of keys; a partner outside the
      // flake gives no bond.
      const auto found = std::lower_bound(sites.begin(), sites.end(), partner);
      if (found == sites.end() || found->key() != partner.key()) continue;
      const auto b = static_cast<std::int32_t>(found - sites.begin());
      // A partner in row j - 1 has a smaller number than the A site, one in the same row a larger,
      // so the pair is put in order here.
      flake.bonds.emplace_back(std::min(static_cast<std::int32_t>(a), b),
                               std::max(static_cast<std::int32_t>(a), b));
    }
  }
  std::sort(flake.bonds.begin(), flake.bonds.end());
  return flake;
}

GrapheneFlake flake_of_rings(const std::vector<std::pair<std::int64_t, std::int64_t>>& rings) {
  std::set<Site> sites;
  for (const auto& [q, r] : rings)
    add_ring(q, r, sites);
  return flake_of(std::vector<Site>(sites.begin(), sites.end()));
}

// Empty text still gives one empty part, so parts[0] exists for the caller. The parts are views
// into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t colon = text.find(':');
    parts.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    text.remove_prefix(colon + 1);
  }
}

std::int64_t size_of(std::string_view word, const std::string& description) {
  const auto value = whole_number(word);
  // The upper limit of 2^20 keeps products such as 6 r^2 far inside 64 bits, so that check_atoms
  // compares a true number.
  if (!value || *value < 1 || *value > (std::int64_t{1} << 20))
    throw SparseError(
        tr_message("bad size '%s' in '%s' (a whole number from 1)", word, description));
  return *value;
}

// Called before any ring or site is listed, so that an oversized flake is refused without first
// filling memory. The limit also keeps atom numbers within the 32 bits that flake_of casts them
// to.
void check_atoms(std::int64_t atoms, const std::string& description) {
  if (atoms > kLargestFlake)
    throw SparseError(
        tr_message("'%s' would have %s atoms, more than %s", description, atoms, kLargestFlake));
}

GrapheneFlake hexagon(std::int64_t r, const std::string& description) {
  check_atoms(6 * r * r, description);
  std::vector<std::pair<std::int64_t, std::int64_t>> rings;
  for (std::int64_t q = -(r - 1); q <= r - 1; ++q)
    for (std::int64_t s = -(r - 1); s <= r - 1; ++s)
      if (std::abs(q + s) <= r - 1) rings.emplace_back(q, s);
  return flake_of_rings(rings);
}

GrapheneFlake triangle(std::int64_t n, const std::string& description) {
  check_atoms(n * n + 4 * n + 1, description);
  std::vector<std::pair<std::int64_t, std::int64_t>> rings;
  for (std::int64_t q = 0; q < n; ++q)
    for (std::int64_t s = 0; q + s < n; ++s)
      rings.emplace_back(q, s);
  return flake_of_rings(rings);
}

GrapheneFlake zigzag_ribbon(std::int64_t w, std::int64_t l, const std::string& description) {
  // Two more than the ribbon really has: w = 1, l = 1 gives 8 here for a ring of 6.
  check_atoms(2 * (w + 1) * (l + 1), description);
  std::vector<std::pair<std::int64_t, std::int64_t>> rings;
  // Each row up leans half a ring to the right, so q steps back by one every second row; without r
  // / 2 the ribbon would be a slanted parallelogram.
  for (std::int64_t r = 0; r < w; ++r)
    for (std::int64_t q = 0; q < l; ++q)
      rings.emplace_back(q - r / 2, r);
  return flake_of_rings(rings);
}

// Columns u = 2 q + r across, rows r along: neighbouring columns are half a ring apart, so the
// long sides are armchair edges.
GrapheneFlake armchair_ribbon(std::int64_t w, std::int64_t l, const std::string& description) {
  check_atoms(4 * (w + 1) * (l + 1), description);
  std::vector<std::pair<std::int64_t, std::int64_t>> rings;
  // A column holds a ring only in every second r, so 2 l values of r give l rings per column. The
  // parity test also makes the halving of u - r exact, for negative differences too.
  for (std::int64_t r = 0; r < 2 * l; ++r)
    for (std::int64_t u = 0; u < w; ++u)
      if ((u - r) % 2 == 0) rings.emplace_back((u - r) / 2, r);
  return flake_of_rings(rings);
}

GrapheneFlake patch(std::int64_t w, std::int64_t h, const std::string& description) {
  check_atoms(2 * w * h, description);
  std::vector<Site> sites;
  sites.reserve(static_cast<std::size_t>(2 * w * h));
  // Built from cells, not rings, so edge atoms with a single bond can remain. The start of i moves
  // back every second row to keep the sides upright: for h = 3 the rows start at 0, 0 and -1.
  for (std::int64_t j = 0; j < h; ++j)
    for (std::int64_t i = -(j / 2); i < -(j / 2) + w; ++i)
      for (int sub = 0; sub < 2; ++sub)
        sites.push_back({i, j, sub});
  std::sort(sites.begin(), sites.end());
  return flake_of(sites);
}

}  // namespace

GrapheneFlake build_graphene(const std::string& description) {
  const std::vector<std::string_view> parts = split(description);
  const auto sizes = [&](std::size_t from, std::size_t count) {
    // The number of parts must match exactly, so a surplus size, as in hexagon:3:4, is refused
    // just like a missing one.
    if (parts.size() != from + count)
      throw SparseError(count == 1 ? tr_message("'%s' needs 1 size", description)
                                   : tr_message("'%s' needs %s sizes", description, count));
    std::vector<std::int64_t> values;
    for (std::size_t i = from; i < parts.size(); ++i)
      values.push_back(size_of(parts[i], description));
    return values;
  };
  if (parts[0] == "hexagon") return hexagon(sizes(1, 1)[0], description);
  if (parts[0] == "triangle") return triangle(sizes(1, 1)[0], description);
  if (parts[0] == "patch") {
    const auto wh = sizes(1, 2);
    return patch(wh[0], wh[1], description);
  }
  if (parts[0] == "ribbon" && parts.size() > 1 && parts[1] == "zigzag") {
    const auto wl = sizes(2, 2);
    return zigzag_ribbon(wl[0], wl[1], description);
  }
  if (parts[0] == "ribbon" && parts.size() > 1 && parts[1] == "armchair") {
    const auto wl = sizes(2, 2);
    return armchair_ribbon(wl[0], wl[1], description);
  }
  throw SparseError(tr_message(
      "unknown flake '%s' (hexagon:R, triangle:N, ribbon:zigzag:W:L, ribbon:armchair:W:L, "
      "patch:W:H)",
      description));
}

double seeded_uniform(std::uint64_t seed, std::uint64_t index) {
  // Unsigned arithmetic wraps by definition, so the result is the same on every platform. Changing
  // a constant changes both the disorder and the random vectors of the density of states.
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ULL + index + 0x632BE59BD9B4E019ULL;
  for (int round = 0; round < 2; ++round) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
  }
  // The top 53 bits fill a double's mantissa exactly, so the largest result is 1 - 2^-53 and 1 is
  // never reached.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

SparseSymmetricMatrix flake_matrix(const GrapheneFlake& flake, double disorder,
                                   std::uint64_t seed) {
  std::vector<SparseEntry> entries;
  entries.reserve(flake.bonds.size() + (disorder > 0.0 ? flake.carbons.size() : 0));
  const auto atoms = static_cast<std::int32_t>(flake.carbons.size());
  // With disorder 2, a draw of 0.75 becomes a site energy of 2 (0.75 - 0.5) = 0.5. Zero or
  // negative disorder adds no diagonal entries.
  if (disorder > 0.0)
    for (std::int32_t atom = 0; atom < atoms; ++atom)
      entries.push_back(
          {atom, atom, disorder * (seeded_uniform(seed, static_cast<std::uint64_t>(atom)) - 0.5)});
  // Each bond is entered once, larger number first, not once for each triangle of the matrix.
  for (const auto& [a, b] : flake.bonds)
    entries.push_back({b, a, 1.0});
  return SparseSymmetricMatrix::from_entries(atoms, entries);
}

}  // namespace tavolen
