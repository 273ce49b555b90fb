#include "structure/resonance_forms.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <optional>

namespace tavolen {
namespace {

// A form as the search knows it: the electrons of each atom outside the double bonds, -1 for an
// atom in one.
using Sites = std::vector<int>;

Sites sites_of(const ResonanceForm& form) {
  Sites sites(form.types.size(), -1);
  std::vector<bool> paired(form.types.size(), false);
  for (const auto& [a, b] : form.doubles)
    paired[static_cast<std::size_t>(a)] = paired[static_cast<std::size_t>(b)] = true;
  for (std::size_t i = 0; i < sites.size(); ++i)
    if (!paired[i]) sites[i] = form.electrons[i];
  return sites;
}

int charge_separation(const ResonanceForm& form) {
  int sum = 0;
  for (const int charge : form.charges)
    sum += std::abs(charge);
  return sum;
}

int charged_carbons(const ResonanceForm& form, const std::vector<bool>& carbon) {
  int count = 0;
  for (std::size_t i = 0; i < form.charges.size(); ++i)
    if (carbon[i] && form.charges[i] != 0) ++count;
  return count;
}

class FormFinder {
 public:
  FormFinder(const MatchingGraph& graph, const ResonanceForm& written, const FormTyper& type_of,
             long long budget_states)
      : graph_(graph), order_(graph), written_(written), type_of_(type_of), budget_{budget_states} {
    for (std::size_t i = 0; i < written.types.size(); ++i) {
      const int core = written.electrons[i] + written.charges[i];
      core_.push_back(core);
      // Each atom's type in a double bond, then holding 0, 1 or 2 electrons of its own.
      std::array<std::string, 4> types;
      types[0] = type_of_(i, core - 1, 1, true);
      for (int electrons = 0; electrons <= 2; ++electrons)
        types[static_cast<std::size_t>(electrons) + 1] =
            type_of_(i, core - electrons, electrons, false);
      types_.push_back(std::move(types));
    }
    separation_ = charge_separation(written);
  }

  FormSearch run() {
    FormSearch search;
    search.forms.push_back(written_);
    if (order_.too_wide()) {
      search.complete = false;
      return search;
    }
    std::map<Sites, bool> seen{{sites_of(written_), true}};
    std::deque<std::pair<Sites, std::size_t>> queue{{sites_of(written_), 0}};
    try {
      while (!queue.empty()) {
        const auto [sites, parent] = queue.front();
        queue.pop_front();
        for (std::size_t u = 0; u < sites.size(); ++u) {
          if (sites[u] < 0) continue;
          for (std::size_t w = 0; w < sites.size(); ++w) {
            if (sites[w] >= 0 || type_at(u, -1).empty() || type_at(w, sites[u]).empty()) continue;
            Sites next = sites;
            next[w] = sites[u];
            next[u] = -1;
            if (!seen.emplace(next, true).second) continue;
            std::optional<ResonanceForm> form = moved_form(search.forms[parent], next, u, w);
            if (!form) continue;
            if (search.forms.size() == kMaxForms) {
              search.complete = false;
              return search;
            }
            search.forms.push_back(std::move(*form));
            queue.emplace_back(std::move(next), search.forms.size() - 1);
          }
        }
      }
    } catch (const BudgetExceeded&) {
      search.complete = false;
    }
    return search;
  }

 private:
  // Atom `i` given `sites[i]` in `form`; false when it cannot be so.
  const std::string& type_at(std::size_t i, int site) const {
    return types_[i][static_cast<std::size_t>(site + 1)];
  }

  bool place(ResonanceForm& form, const Sites& sites, std::size_t i) const {
    const bool paired = sites[i] < 0;
    const int electrons = paired ? 1 : sites[i];
    const int charge = core_[i] - electrons;
    const std::string& type = type_at(i, sites[i]);
    if (type.empty()) return false;
    form.types[i] = type;
    form.electrons[i] = electrons;
    form.charges[i] = charge;
    return true;
  }

  // The form of `sites`, `parent`'s with the site of atom `u` moved to atom `w`, when both atoms
  // can be so, the charges do not grow, and the rest have a Kekulé structure.
  std::optional<ResonanceForm> moved_form(const ResonanceForm& parent, const Sites& sites,
                                          std::size_t u, std::size_t w) {
    ResonanceForm form{parent.types, parent.electrons, parent.charges, {}};
    if (!place(form, sites, u) || !place(form, sites, w)) return std::nullopt;
    if (charge_separation(form) > separation_) return std::nullopt;
    std::vector<bool> removed(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i)
      removed[i] = sites[i] >= 0;
    if (!has_perfect_matching(order_, removed, budget_)) return std::nullopt;
    const std::vector<int> partner = perfect_matching(graph_, order_, removed, budget_);
    for (std::size_t a = 0; a < partner.size(); ++a) {
      const int b = partner[a];
      if (b > static_cast<int>(a)) form.doubles.emplace_back(static_cast<int>(a), b);
    }
    return form;
  }

  const MatchingGraph& graph_;
  MatchingOrder order_;
  const ResonanceForm& written_;
  const FormTyper& type_of_;
  MatchingBudget budget_;
  std::vector<int> core_;
  std::vector<std::array<std::string, 4>> types_;
  int separation_ = 0;
};

}  // namespace

FormSearch resonance_forms(const MatchingGraph& graph, const ResonanceForm& written,
                           const FormTyper& type_of, const std::vector<bool>& carbon,
                           long long budget_states) {
  FormSearch search = FormFinder(graph, written, type_of, budget_states).run();
  int fewest_charges = std::numeric_limits<int>::max();
  for (const ResonanceForm& form : search.forms)
    fewest_charges = std::min(fewest_charges, charge_separation(form));
  std::erase_if(search.forms, [&](const ResonanceForm& form) {
    return charge_separation(form) != fewest_charges;
  });
  int fewest_carbons = std::numeric_limits<int>::max();
  for (const ResonanceForm& form : search.forms)
    fewest_carbons = std::min(fewest_carbons, charged_carbons(form, carbon));
  std::erase_if(search.forms, [&](const ResonanceForm& form) {
    return charged_carbons(form, carbon) != fewest_carbons;
  });
  return search;
}

}  // namespace tavolen
