#include "pictures/layout.h"

#include <algorithm>
#include <numeric>

namespace tavolen::pictures {

std::vector<double> spread_apart(const std::vector<double>& wanted, double gap) {
  std::vector<std::size_t> order(wanted.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
  // Runs of crowded positions, bottom up. A run of `count` positions starting at `start` puts
  // member j at start + j * gap; the start that minimises the squared moves is the mean of
  // (wanted - j * gap), kept as `sum` so that merging two runs is cheap.
  struct Run {
    double sum = 0;
    std::size_t count = 0;
    double start() const { return sum / static_cast<double>(count); }
  };
  std::vector<Run> runs;
  for (const std::size_t index : order) {
    runs.push_back({wanted[index], 1});
    while (runs.size() > 1) {
      Run& below = runs[runs.size() - 2];
      const Run& above = runs.back();
      if (below.start() + static_cast<double>(below.count) * gap <= above.start()) break;
      below.sum += above.sum - static_cast<double>(above.count * below.count) * gap;
      below.count += above.count;
      runs.pop_back();
    }
  }
  std::vector<double> placed(wanted.size());
  std::size_t next = 0;
  for (const Run& run : runs) {
    for (std::size_t j = 0; j < run.count; ++j, ++next)
      placed[order[next]] = run.start() + static_cast<double>(j) * gap;
  }
  return placed;
}

}  // namespace tavolen::pictures
