#include "bands/graphene_cell.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sparse/graphene.h"

namespace tavolen {
namespace {

// Vacuum past the atoms along a direction that does not repeat, in ångström.
constexpr double kVacuum = 10.0;
// Rings along a finite ribbon whose middle gives the cell, far from its ends.
constexpr int kRibbonLength = 6;
// The cell's window starts this far (in ångström) off any atom: atom coordinates along the
// ribbon are multiples of a quarter of a bond at most.
constexpr double kWindowOffset = 0.0123;

GrapheneCell sheet() {
  const double root3 = std::sqrt(3.0);
  GrapheneCell cell;
  cell.carbons = {{0.0, 0.0, 0.0}, {0.0, kGrapheneBond, 0.0}};
  cell.lattice = {{{root3 * kGrapheneBond, 0.0, 0.0},
                   {root3 / 2.0 * kGrapheneBond, 1.5 * kGrapheneBond, 0.0},
                   {0.0, 0.0, kVacuum}}};
  cell.periodic = {true, true, false};
  return cell;
}

// The atoms of the finite ribbon whose coordinate `along` lies in one period from its middle.
GrapheneCell ribbon_cell(const GrapheneFlake& flake, std::size_t along, double period) {
  const std::size_t across = 1 - along;
  double low = flake.carbons.front()[along];
  double high = low;
  double across_low = flake.carbons.front()[across];
  double across_high = across_low;
  for (const Position& carbon : flake.carbons) {
    low = std::min(low, carbon[along]);
    high = std::max(high, carbon[along]);
    across_low = std::min(across_low, carbon[across]);
    across_high = std::max(across_high, carbon[across]);
  }
  const double start = std::floor((low + high) / 2.0 / period) * period + kWindowOffset;
  GrapheneCell cell;
  for (const Position& carbon : flake.carbons)
    if (carbon[along] >= start && carbon[along] < start + period) {
      Position shifted = carbon;
      shifted[along] -= start - kWindowOffset;
      shifted[across] -= across_low;
      cell.carbons.push_back(shifted);
    }
  std::sort(cell.carbons.begin(), cell.carbons.end(), [&](const Position& a, const Position& b) {
    return std::pair(a[across], a[along]) < std::pair(b[across], b[along]);
  });
  Vector3 repeat{};
  repeat[along] = period;
  Vector3 vacuum{};
  vacuum[across] = across_high - across_low + kVacuum;
  cell.lattice = {repeat, vacuum, Vector3{0.0, 0.0, kVacuum}};
  cell.periodic = {true, false, false};
  return cell;
}

}  // namespace

GrapheneCell build_graphene_cell(const std::string& description) {
  if (description == "sheet") return sheet();
  const double root3 = std::sqrt(3.0);
  // The finite ribbon the cell is cut from (GCC 12 misreads a + between temporaries here as an
  // overlapping copy).
  std::string finite = description;
  finite += ':';
  finite += std::to_string(kRibbonLength);
  for (const std::string_view prefix : {"ribbon:zigzag:", "ribbon:armchair:"})
    if (description.starts_with(prefix) &&
        description.find(':', prefix.size()) != std::string::npos)
      throw BandsError(
          tr_message("'%s': a periodic ribbon takes its width alone (%sW)", description, prefix));
  if (description.starts_with("ribbon:zigzag:"))
    return ribbon_cell(build_graphene(finite), 0, root3 * kGrapheneBond);
  if (description.starts_with("ribbon:armchair:"))
    return ribbon_cell(build_graphene(finite), 1, 3.0 * kGrapheneBond);
  throw BandsError(tr_message(
      "unknown periodic structure '%s' (sheet, ribbon:zigzag:W, ribbon:armchair:W)", description));
}

}  // namespace tavolen
