#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavolen {

/// An exact integer of any size.
using BigCount = boost::multiprecision::cpp_int;

/// The decimal digits of a count.
std::string decimal_text(const BigCount& count);

/// A graph on atoms 0..atoms-1: the pi system's sigma skeleton, whose perfect matchings are its
/// Kekulé structures.
struct MatchingGraph {
  int atoms = 0;
  std::vector<std::pair<int, int>> bonds;  ///< a < b, from 0
};

/// The budget of a matching search: how many (state, step) pairs the transfer matrix may visit.
struct MatchingBudget {
  long long states = 0;
};

/// The atoms taken one by one in an order of small bandwidth (reverse Cuthill-McKee), the states
/// of the transfer matrix being the later atoms already matched within that band. Past 64 atoms
/// of bandwidth the graph is too wide for it.
class MatchingOrder {
 public:
  explicit MatchingOrder(const MatchingGraph& graph);
  bool too_wide() const { return bandwidth_ > 63; }
  int bandwidth() const { return bandwidth_; }
  int atoms() const { return static_cast<int>(order_.size()); }
  int atom_at(int position) const { return order_[static_cast<std::size_t>(position)]; }
  int position_of(int atom) const { return position_[static_cast<std::size_t>(atom)]; }
  /// The later neighbours of the atom at `position`, as offsets from it (1 up to the bandwidth).
  const std::vector<int>& forward(int position) const {
    return forward_[static_cast<std::size_t>(position)];
  }

 private:
  std::vector<int> order_;
  std::vector<int> position_;
  std::vector<std::vector<int>> forward_;
  int bandwidth_ = 0;
};

/// Kekulé structures counted exactly: their number and, for each bond of the graph in its order,
/// the number in which that bond is double.
struct MatchingCount {
  BigCount total;
  std::vector<BigCount> per_bond;
};

/// Counts the perfect matchings of `graph` (and those through each bond when `per_bond`); none
/// when the graph is too wide or the count would pass `budget`.
std::optional<MatchingCount> count_perfect_matchings(const MatchingGraph& graph,
                                                     const MatchingOrder& order, bool per_bond,
                                                     MatchingBudget& budget);

/// One perfect matching of the atoms of `graph` not `removed` (partner of each atom, -1 for a
/// removed one), or an empty vector when there is none. Throws BudgetExceeded past `budget`.
std::vector<int> perfect_matching(const MatchingGraph& graph, const MatchingOrder& order,
                                  const std::vector<bool>& removed, MatchingBudget& budget);

/// Whether the atoms of `graph` not `removed` have a perfect matching. Throws BudgetExceeded past
/// `budget`.
bool has_perfect_matching(const MatchingOrder& order, const std::vector<bool>& removed,
                          MatchingBudget& budget);

/// Thrown when a search spends its budget or its graph is too wide.
struct BudgetExceeded {};

}  // namespace tavolen
