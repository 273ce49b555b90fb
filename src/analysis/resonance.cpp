/*
 * Counts the Kekulé structures of a pi system, derives Pauling bond orders from the count and
 * searches for a Clar structure. resonance_theory turns the system into a matching graph with
 * atoms from 0 and one ordering, which both steps share. The count runs first, because the Clar
 * search is started only when it is known that a structure exists. Each step has its own limit of
 * states; passing it leaves that result unset and adds a warning instead of failing the whole
 * calculation.
 */
#include "analysis/resonance.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace tavolen {
namespace {

MatchingGraph graph_of(const PiSystem& system) {
  MatchingGraph graph;
  graph.atoms = static_cast<int>(system.atoms.size());
  for (const SystemBond& bond : system.bonds)
    graph.bonds.emplace_back(bond.a - 1, bond.b - 1);
  return graph;
}

// count / total (count <= total) as a double, both cut to their 63 leading bits of total's size
// first: exact to far below a double's precision whatever their size.
double fraction(const BigCount& count, const BigCount& total) {
  // msb needs a positive number, so total must not be 0; add_kekule_count returns before calling
  // this for a zero count.
  const auto bits = static_cast<long long>(boost::multiprecision::msb(total)) + 1;
  // Both numbers are shifted alike, which keeps their ratio. A total of 70 bits is shifted by 7,
  // one of 63 bits or fewer not at all, and count <= total then fits in 64 bits too.
  const auto shift = static_cast<unsigned>(std::max(0LL, bits - 63));
  const auto numerator = static_cast<std::uint64_t>(BigCount(count >> shift));
  const auto denominator = static_cast<std::uint64_t>(BigCount(total >> shift));
  return static_cast<double>(static_cast<long double>(numerator) /
                             static_cast<long double>(denominator));
}

// The rings of six atoms of the graph, atoms from 0, each in ring order from its lowest atom.
std::vector<std::vector<int>> six_rings(const PiSystem& system) {
  const std::size_t n = system.atoms.size();
  std::vector<std::vector<int>> neighbours(n);
  for (const SystemBond& bond : system.bonds) {
    neighbours[static_cast<std::size_t>(bond.a) - 1].push_back(bond.b - 1);
    neighbours[static_cast<std::size_t>(bond.b) - 1].push_back(bond.a - 1);
  }
  std::set<std::vector<int>> seen;
  std::vector<std::vector<int>> rings;
  std::vector<int> path;
  // Paths of six atoms from their lowest atom, closed by a bond back to it.
  const auto walk = [&](auto&& self, int atom) -> void {
    path.push_back(atom);
    if (path.size() == 6) {
      const auto& back = neighbours[static_cast<std::size_t>(atom)];
      if (std::find(back.begin(), back.end(), path.front()) != back.end()) {
        std::vector<int> key = path;
        std::sort(key.begin(), key.end());
        // Each ring is walked in both directions from its lowest atom; the sorted atoms are the
        // same for both, so only the first walk is kept. The path itself is stored, not the key,
        // to preserve ring order.
        if (seen.insert(key).second) rings.push_back(path);
      }
    } else {
      // Only atoms above the start are entered, so a ring is found from its lowest atom and not
      // again from the other five.
      for (const int next : neighbours[static_cast<std::size_t>(atom)])
        if (next > path.front() && std::find(path.begin(), path.end(), next) == path.end())
          self(self, next);
    }
    path.pop_back();
  };
  for (std::size_t start = 0; start < n; ++start)
    walk(walk, static_cast<int>(start));
  return rings;
}

// The Clar search: sextet sets in increasing ring order, each kept only while the rest of the
// graph still has a Kekulé structure (a subset of a Clar set always has), bounded by the rings
// still free and the atoms left.
class ClarSearch {
 public:
  // The graph and the ordering are held by reference and must outlive the search, while the rings
  // are its own. All matching tests draw on the one budget_ member.
  ClarSearch(const MatchingGraph& graph, const MatchingOrder& order,
             std::vector<std::vector<int>> rings, long long states)
      : graph_(graph), order_(order), rings_(std::move(rings)), budget_{states} {
    removed_.assign(static_cast<std::size_t>(graph.atoms), false);
  }

  ClarStructure run() {
    // extend restores every mark it sets, so removed_ is all false again afterwards and the rings
    // of the best set can be marked afresh. The atoms outside them then get their double bonds
    // from a perfect matching; with no sextet chosen, that is a matching of the whole graph.
    extend(0, graph_.atoms);
    for (const int ring : best_)
      remove(ring, true);
    const std::vector<int> partner = perfect_matching(graph_, order_, removed_, budget_);
    ClarStructure clar;
    clar.number = static_cast<int>(best_.size());
    for (const int ring : best_) {
      std::vector<int> atoms;
      for (const int atom : rings_[static_cast<std::size_t>(ring)])
        atoms.push_back(atom + 1);
      clar.sextets.push_back(std::move(atoms));
    }
    for (std::size_t a = 0; a < partner.size(); ++a) {
      const int b = partner[a];
      // A bond shows up at both of its atoms, and b > a writes it once: partner[2] = 5 gives the
      // pair (3, 6), and the entry at 5 is passed over.
      if (b > static_cast<int>(a)) clar.doubles.emplace_back(static_cast<int>(a) + 1, b + 1);
    }
    return clar;
  }

 private:
  bool free_ring(std::size_t ring) const {
    for (const int atom : rings_[ring])
      if (removed_[static_cast<std::size_t>(atom)]) return false;
    return true;
  }

  void remove(int ring, bool removed) {
    for (const int atom : rings_[static_cast<std::size_t>(ring)])
      removed_[static_cast<std::size_t>(atom)] = removed;
  }

  // On entry removed_ marks exactly the atoms of the chosen rings, and atoms_left is the number of
  // the others. Rings before `from` are not tried again, so each set is built in one order only.
  void extend(std::size_t from, int atoms_left) {
    // The set is recorded before the bound may end the branch. Only a larger set replaces the
    // best, so among equals the first found stays.
    if (chosen_.size() > best_.size()) best_ = chosen_;
    int free = 0;
    for (std::size_t ring = from; ring < rings_.size(); ++ring)
      free += free_ring(ring) ? 1 : 0;
    // No extension can add more rings than are still free, nor more than the remaining atoms can
    // fill. With 1 chosen, 3 free and 8 atoms left the bound is 1 + min(3, 1) = 2, and the branch
    // ends if 2 sextets are already known.
    const int bound = static_cast<int>(chosen_.size()) + std::min(free, atoms_left / 6);
    if (bound <= static_cast<int>(best_.size())) return;
    for (std::size_t ring = from; ring < rings_.size(); ++ring) {
      if (!free_ring(ring)) continue;
      remove(static_cast<int>(ring), true);
      if (has_perfect_matching(order_, removed_, budget_)) {
        chosen_.push_back(static_cast<int>(ring));
        extend(ring + 1, atoms_left - 6);
        chosen_.pop_back();
      }
      // The marks are lifted whether or not the ring was accepted, so the next ring is tested
      // against the chosen ones alone.
      remove(static_cast<int>(ring), false);
    }
  }

  const MatchingGraph& graph_;
  const MatchingOrder& order_;
  std::vector<std::vector<int>> rings_;
  MatchingBudget budget_;
  std::vector<bool> removed_;
  std::vector<int> chosen_;
  std::vector<int> best_;
};

void add_kekule_count(const MatchingGraph& graph, const MatchingOrder& order, long long states,
                      ResonanceTheory& theory) {
  MatchingBudget budget{states};
  const std::optional<MatchingCount> count = count_perfect_matchings(graph, order, true, budget);
  if (!count) {
    theory.warnings.push_back(
        tr_message("Kekul\xC3\xA9 structures not counted: the count would visit more than %s "
                   "states of its transfer matrix",
                   states));
    return;
  }
  // A count of 0 is stored and differs from an unset one, which means the budget ran out. The bond
  // orders stay empty then, as there is nothing to divide by. In benzene each bond is double in 1
  // of 2 structures, giving 0.5.
  theory.kekule_structures = count->total;
  if (count->total == 0) return;
  for (const BigCount& through : count->per_bond)
    theory.pauling.push_back(fraction(through, count->total));
}

void add_clar(const PiSystem& system, const MatchingGraph& graph, const MatchingOrder& order,
              long long states, ResonanceTheory& theory) {
  // The search object is a temporary: if the exception cuts it short, its half-set marks go with
  // it and theory.clar is not assigned.
  try {
    theory.clar = ClarSearch(graph, order, six_rings(system), states).run();
  } catch (const BudgetExceeded&) {
    theory.warnings.push_back(
        tr_message("Clar structure not found: the search would visit more than %s states of "
                   "its Kekul\xC3\xA9 tests",
                   states));
  }
}

}  // namespace

// The first obstacle found is the one reported; an empty message means the system is accepted.
Message resonance_refusal(const PiSystem& system) {
  if (!system.structure) return tr_message("a matrix without a structure");
  if (system.electrons_changed) return tr_message("the electron count was changed");
  for (std::size_t i = 0; i < system.atoms.size(); ++i) {
    const SystemAtom& atom = system.atoms[i];
    // An atom without a whole electron count holds no value, which compares unequal to 1, so it
    // enters this branch as well and gets the second message.
    if (atom.electrons != 1) {
      return atom.electrons
                 ? tr_message("pi atom %s gives %s electrons, not one", i + 1, *atom.electrons)
                 : tr_message("pi atom %s gives a fraction of electrons", i + 1);
    }
  }
  return {};
}

ResonanceTheory resonance_theory(const PiSystem& system, long long kekule_states,
                                 long long clar_states) {
  ResonanceTheory theory;
  const MatchingGraph graph = graph_of(system);
  const MatchingOrder order(graph);
  add_kekule_count(graph, order, kekule_states, theory);
  // An unset count skips the Clar search as a zero does. Without a perfect matching of the whole
  // graph no set of sextets could leave a rest that has one.
  if (theory.kekule_structures && *theory.kekule_structures != 0)
    add_clar(system, graph, order, clar_states, theory);
  return theory;
}

}  // namespace tavolen
