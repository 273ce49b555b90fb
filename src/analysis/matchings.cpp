/*
 * Perfect matchings are found by sweeping the atoms in a narrow order and keeping, for each
 * position, only the bit masks of later atoms already matched to an earlier one. The constructor
 * of the order fixes the positions and forward offsets. A single transition routine then expands a
 * mask at a position, and counting, the existence test and the construction of one matching are
 * all built on it. Counting carries exact numbers with the masks, while the other two carry sorted
 * sets of masks. Every forward sweep charges the caller's budget, and the width check has to come
 * before any mask is shifted.
 */
#include "analysis/matchings.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace tavolen {
namespace {

using Neighbours = std::vector<std::vector<int>>;

Neighbours neighbours_of(const MatchingGraph& graph) {
  Neighbours neighbours(static_cast<std::size_t>(graph.atoms));
  for (const auto& [a, b] : graph.bonds) {
    neighbours[static_cast<std::size_t>(a)].push_back(b);
    neighbours[static_cast<std::size_t>(b)].push_back(a);
  }
  return neighbours;
}

// Cuthill-McKee from the atom of lowest degree of each connected part, neighbours by degree.
std::vector<int> cuthill_mckee(const Neighbours& neighbours) {
  const std::size_t n = neighbours.size();
  std::vector<int> order;
  std::vector<bool> seen(n, false);
  const auto degree = [&](int atom) { return neighbours[static_cast<std::size_t>(atom)].size(); };
  while (order.size() < n) {
    // The scan restarts once for each connected part. Ties in degree go to the lowest atom number,
    // so the order is reproducible.
    int start = -1;
    for (std::size_t atom = 0; atom < n; ++atom) {
      const int a = static_cast<int>(atom);
      if (!seen[atom] && (start < 0 || degree(a) < degree(start))) start = a;
    }
    std::deque<int> queue{start};
    seen[static_cast<std::size_t>(start)] = true;
    while (!queue.empty()) {
      const int atom = queue.front();
      queue.pop_front();
      order.push_back(atom);
      std::vector<int> next;
      for (const int neighbour : neighbours[static_cast<std::size_t>(atom)])
        if (!seen[static_cast<std::size_t>(neighbour)]) next.push_back(neighbour);
      std::sort(next.begin(), next.end(),
                [&](int x, int y) { return std::pair(degree(x), x) < std::pair(degree(y), y); });
      for (const int neighbour : next) {
        // Atoms are marked when queued, not when taken out, so one with two neighbours already in
        // the queue is still entered only once.
        seen[static_cast<std::size_t>(neighbour)] = true;
        queue.push_back(neighbour);
      }
    }
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// The states one atom's step leads to: `emit(next, bond)` for each, `bond` the index of the
// bond made double or -1 when the atom was matched before or is removed.
template <class Emit>
void step(const MatchingOrder& order, const std::vector<int>& bonds, int position,
          std::uint64_t mask, const std::vector<bool>* removed, Emit&& emit) {
  // Bit 0 stands for the atom at `position` itself and bit d for the atom d places later. An atom
  // that is already matched or removed has exactly one successor: the mask moved down by one
  // place.
  if ((mask & 1U) != 0 ||
      (removed != nullptr && (*removed)[static_cast<std::size_t>(order.atom_at(position))])) {
    emit(mask >> 1U, -1);
    return;
  }
  const std::vector<int>& forward = order.forward(position);
  // An atom that is still free must take a later partner now, since its earlier neighbours have
  // all had their turn. If no forward neighbour is free, nothing is emitted and the state dies
  // out.
  for (std::size_t j = 0; j < forward.size(); ++j) {
    const int offset = forward[j];
    // Offsets reach 63 at most once `too_wide()` has been ruled out, which keeps this shift and
    // the one below within the 64-bit mask.
    if (((mask >> static_cast<unsigned>(offset)) & 1U) != 0) continue;
    if (removed != nullptr &&
        (*removed)[static_cast<std::size_t>(order.atom_at(position + offset))])
      continue;
    // The partner's bit is set before the shift, so it lands one place lower: mask 2 with offset 2
    // becomes 6, then 3. Callers that have no use for bond indices pass an empty `bonds` and get
    // 0.
    emit((mask | (std::uint64_t{1} << static_cast<unsigned>(offset))) >> 1U,
         bonds.empty() ? 0 : bonds[j]);
  }
}

// The budget belongs to the caller and is lowered in place, so successive searches given the same
// object share it. After a throw it stays below zero.
void spend(MatchingBudget& budget, std::size_t states) {
  budget.states -= static_cast<long long>(states);
  if (budget.states < 0) throw BudgetExceeded{};
}

// The bond index of each forward neighbour, parallel to MatchingOrder::forward.
std::vector<std::vector<int>> forward_bonds(const MatchingGraph& graph,
                                            const MatchingOrder& order) {
  std::vector<std::vector<int>> bonds(static_cast<std::size_t>(order.atoms()));
  for (int position = 0; position < order.atoms(); ++position) {
    for (const int offset : order.forward(position)) {
      const int a = order.atom_at(position);
      const int b = order.atom_at(position + offset);
      // The search relies on bonds being stored with the lower atom first and on `order` having
      // been built from this same graph; the position found indexes `per_bond` later.
      const auto found = std::find(graph.bonds.begin(), graph.bonds.end(),
                                   std::pair(std::min(a, b), std::max(a, b)));
      bonds[static_cast<std::size_t>(position)].push_back(
          static_cast<int>(found - graph.bonds.begin()));
    }
  }
  return bonds;
}

// The states of one step, sorted: a few a step for most molecules, where a hash table would
// cost more than the search.
using StateSet = std::vector<std::uint64_t>;

// Sorting is what lets `contains` use a binary search, and dropping duplicates keeps the budget
// charge to distinct states.
void normalize(StateSet& states) {
  std::sort(states.begin(), states.end());
  states.erase(std::unique(states.begin(), states.end()), states.end());
}

bool contains(const StateSet& states, std::uint64_t state) {
  return std::binary_search(states.begin(), states.end(), state);
}

using Layer = std::vector<std::pair<std::uint64_t, BigCount>>;

// Sorts a layer by state and adds the counts of each state's entries into one.
void merge(Layer& layer) {
  std::sort(layer.begin(), layer.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < layer.size(); ++i) {
    // Entries are compacted in place: `kept` counts the distinct states so far, and the test
    // against `i` avoids moving an entry onto itself. States 0, 0, 1 leave two entries, the first
    // with the sum of both counts.
    if (kept > 0 && layer[kept - 1].first == layer[i].first)
      layer[kept - 1].second += layer[i].second;
    else if (kept++ != i)
      layer[kept - 1] = std::move(layer[i]);
  }
  layer.resize(kept);
}

// The layer must already be merged. The pointer leads into the layer and holds only while that
// layer is unchanged.
const BigCount* find(const Layer& layer, std::uint64_t state) {
  const auto found = std::lower_bound(layer.begin(), layer.end(), state,
                                      [](const auto& x, std::uint64_t y) { return x.first < y; });
  return found != layer.end() && found->first == state ? &found->second : nullptr;
}

// The states reached before each step, from the empty one.
std::vector<StateSet> reachable_states(const MatchingOrder& order, const std::vector<bool>& removed,
                                       MatchingBudget& budget, bool keep) {
  std::vector<StateSet> layers;
  StateSet layer{0};
  const std::vector<int> no_bonds;
  // The sweep ends early once no state survives. With `keep`, a result of fewer than atoms + 1
  // layers therefore means that no matching exists; without it, only the last layer is returned.
  for (int position = 0; position < order.atoms() && !layer.empty(); ++position) {
    spend(budget, layer.size());
    StateSet next;
    for (const std::uint64_t mask : layer)
      step(order, no_bonds, position, mask, &removed,
           [&](std::uint64_t state, int) { next.push_back(state); });
    normalize(next);
    if (keep) layers.push_back(std::move(layer));
    layer = std::move(next);
  }
  layers.push_back(std::move(layer));
  return layers;
}

}  // namespace

std::string decimal_text(const BigCount& count) {
  // Eighteen digits at a time, the lowest first.
  constexpr std::uint64_t kChunk = 1'000'000'000'000'000'000ULL;
  std::vector<std::uint64_t> chunks;
  BigCount left = count;
  // The body runs once even for zero, which gives the text "0".
  do {
    chunks.push_back(static_cast<std::uint64_t>(BigCount(left % kChunk)));
    left /= kChunk;
  } while (left != 0);
  std::string text = std::to_string(chunks.back());
  for (std::size_t i = chunks.size() - 1; i-- > 0;) {
    const std::string digits = std::to_string(chunks[i]);
    // Every chunk but the highest needs its leading zeros back: 10^18 + 5 splits into 5 and 1, and
    // the 5 is padded with 17 zeros.
    text.append(18 - digits.size(), '0');
    text += digits;
  }
  return text;
}

MatchingOrder::MatchingOrder(const MatchingGraph& graph) {
  const Neighbours neighbours = neighbours_of(graph);
  order_ = cuthill_mckee(neighbours);
  position_.assign(order_.size(), 0);
  for (std::size_t i = 0; i < order_.size(); ++i)
    position_[static_cast<std::size_t>(order_[i])] = static_cast<int>(i);
  forward_.resize(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) {
    for (const int neighbour : neighbours[static_cast<std::size_t>(order_[i])]) {
      const int offset = position_[static_cast<std::size_t>(neighbour)] - static_cast<int>(i);
      bandwidth_ = std::max(bandwidth_, std::abs(offset));
      // Each bond is kept once, at whichever of its atoms comes earlier, while the bandwidth is
      // taken over both directions.
      if (offset > 0) forward_[i].push_back(offset);
    }
    std::sort(forward_[i].begin(), forward_[i].end());
  }
}

std::optional<MatchingCount> count_perfect_matchings(const MatchingGraph& graph,
                                                     const MatchingOrder& order, bool per_bond,
                                                     MatchingBudget& budget) {
  if (order.too_wide()) return std::nullopt;
  const std::vector<std::vector<int>> bonds = forward_bonds(graph, order);
  const int n = order.atoms();
  // Before the first atom there is one way to have matched nothing. A graph without atoms thus has
  // a total of 1.
  std::vector<Layer> layers{Layer{{0, BigCount(1)}}};
  if (!per_bond) layers.reserve(2);
  try {
    for (int position = 0; position < n; ++position) {
      const Layer& layer = layers.back();
      spend(budget, layer.size());
      Layer next;
      for (const auto& entry : layer) {
        const BigCount& count = entry.second;
        step(order, bonds[static_cast<std::size_t>(position)], position, entry.first, nullptr,
             [&](std::uint64_t state, int) { next.emplace_back(state, count); });
      }
      // Different partial matchings can meet in one state. In a ring of four atoms, states 0 and 3
      // both lead to state 1 at the third step, and their counts 1 + 1 give the total of 2.
      merge(next);
      // `layer` refers into `layers`, so it must not be read from here on.
      if (!per_bond) layers.erase(layers.begin());
      layers.push_back(std::move(next));
    }
    MatchingCount result;
    // No bit can stand for an atom past the end, so state 0 is the only possible final one. It is
    // absent when every state died out.
    const BigCount* final_state = find(layers.back(), 0);
    result.total = final_state == nullptr ? BigCount(0) : *final_state;
    if (!per_bond) return result;
    // Back from the end: the completions of each state, and through them each bond's count.
    result.per_bond.assign(graph.bonds.size(), BigCount(0));
    Layer after{{0, BigCount(1)}};
    for (int position = n - 1; position >= 0; --position) {
      // The way back is charged as well, so counts per bond cost about twice the budget of the
      // total alone.
      spend(budget, layers[static_cast<std::size_t>(position)].size());
      Layer before;
      for (const auto& entry : layers[static_cast<std::size_t>(position)]) {
        const std::uint64_t mask = entry.first;
        const BigCount& count = entry.second;
        BigCount completions = 0;
        step(order, bonds[static_cast<std::size_t>(position)], position, mask, nullptr,
             [&](std::uint64_t state, int bond) {
               // A state missing from `after` has no completion. Otherwise the matchings through
               // this bond are the ways to reach `mask` times the ways to finish from `state`.
               const BigCount* found = find(after, state);
               if (found == nullptr) return;
               completions += *found;
               if (bond >= 0 && (mask & 1U) == 0)
                 result.per_bond[static_cast<std::size_t>(bond)] += count * *found;
             });
        // Entries are added in the order of the sorted layer, so `before` is sorted as `find`
        // requires.
        if (completions != 0) before.emplace_back(mask, std::move(completions));
      }
      after = std::move(before);
    }
    return result;
  } catch (const BudgetExceeded&) {
    return std::nullopt;
  }
}

bool has_perfect_matching(const MatchingOrder& order, const std::vector<bool>& removed,
                          MatchingBudget& budget) {
  if (order.too_wide()) throw BudgetExceeded{};
  const std::vector<StateSet> layers = reachable_states(order, removed, budget, false);
  return contains(layers.back(), 0);
}

std::vector<int> perfect_matching(const MatchingGraph& graph, const MatchingOrder& order,
                                  const std::vector<bool>& removed, MatchingBudget& budget) {
  if (order.too_wide()) throw BudgetExceeded{};
  const int n = order.atoms();
  std::vector<StateSet> layers = reachable_states(order, removed, budget, true);
  // Both tests are needed: a sweep that died early has too few layers, and one that died at the
  // last atom has an empty final layer.
  if (static_cast<int>(layers.size()) != n + 1 || !contains(layers.back(), 0)) return {};
  const std::vector<std::vector<int>> bonds = forward_bonds(graph, order);
  // The states from which the end is reached, back from the end.
  std::vector<StateSet> good(static_cast<std::size_t>(n) + 1);
  good[static_cast<std::size_t>(n)] = {0};
  // Layers are visited in increasing state order, so each good set is built sorted.
  for (int position = n - 1; position >= 0; --position) {
    for (const std::uint64_t mask : layers[static_cast<std::size_t>(position)]) {
      bool completes = false;
      step(order, bonds[static_cast<std::size_t>(position)], position, mask, &removed,
           [&](std::uint64_t state, int) {
             completes = completes || contains(good[static_cast<std::size_t>(position) + 1], state);
           });
      if (completes) good[static_cast<std::size_t>(position)].push_back(mask);
    }
  }
  std::vector<int> partner(static_cast<std::size_t>(graph.atoms), -1);
  std::uint64_t mask = 0;
  // The walk starts from a state known to complete and moves only to states that also complete, so
  // it never has to backtrack. Forward offsets are sorted, so the nearest partner that works is
  // taken.
  for (int position = 0; position < n; ++position) {
    bool taken = false;
    step(order, bonds[static_cast<std::size_t>(position)], position, mask, &removed,
         [&](std::uint64_t state, int) {
           if (taken || !contains(good[static_cast<std::size_t>(position) + 1], state)) return;
           taken = true;
           // The offset made double is the lowest bit newly set.
           const std::uint64_t before = mask >> 1U;
           // A removed atom leaves the state equal to the shifted mask, so its partner stays -1
           // and the bit count below is never given zero.
           if ((mask & 1U) == 0 && state != before) {
             const std::uint64_t added = state & ~before;
             // The shift lowered the partner's bit by one place, hence the + 1: from mask 2 to
             // state 3 the added bit is 2, which has one trailing zero and gives offset 2.
             const int offset = __builtin_ctzll(added) + 1;
             const int a = order.atom_at(position);
             const int b = order.atom_at(position + offset);
             partner[static_cast<std::size_t>(a)] = b;
             partner[static_cast<std::size_t>(b)] = a;
           }
           mask = state;
         });
  }
  return partner;
}

}  // namespace tavolen
