/*
 * Folds repeated data items into one and copies a job's origin fields for its results.
 */
#include "inputs/molecule_origin.h"

#include <algorithm>

namespace tavolen {

MoleculeOrigin::Properties merged_items(const MoleculeOrigin::Properties& items) {
  MoleculeOrigin::Properties merged;
  for (const auto& item : items) {
    const auto same = std::find_if(merged.begin(), merged.end(),
                                   [&](const auto& kept) { return kept.first == item.first; });
    if (same == merged.end()) {
      merged.push_back(item);
    } else {
      same->second += '\n';
      same->second += item.second;
    }
  }
  return merged;
}

MoleculeOrigin origin_of(const MoleculeJob& job) {
  return {job.source, job.name, job.record, job.properties};
}

}  // namespace tavolen
