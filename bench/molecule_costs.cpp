// Where the time of `tavolen calc FILE --jsonl` goes, molecule by molecule: each line of a SMILES
// file computed on its own, as one thread of the pool computes it, and timed. Prints the total,
// the share of the costliest molecules and the slowest ones with their π atom counts, which is
// what decides how evenly the molecules of a file spread over threads.
//   tavolen_bench_molecule_costs FILE.smi [SLOWEST]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compute/modelling.h"
#include "compute/settings.h"
#include "huckel/parallel.h"
#include "inputs/sources.h"
#include "linalg/openblas.h"
#include "outputs/molecule_output.h"
#include "outputs/record_output.h"

namespace {

struct Cost {
  double seconds = 0;
  std::size_t record = 0;
  bool refused = false;
  std::string text;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavolen_bench_molecule_costs FILE.smi [SLOWEST]\n");
    return 64;
  }
  const std::size_t slowest = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20;
  // One thread, as each thread of a -j N run computes its molecules.
  tavolen::limit_cores(1);
  tavolen::limit_openblas_threads(1);
  tavolen::SettingsError error;
  std::optional<tavolen::CalcSettings> settings = tavolen::make_settings({}, error);
  if (!settings) {
    std::fprintf(stderr, "%s\n", error.message.c_str());
    return 1;
  }
  const tavolen::RecordFormats formats = {tavolen::jsonl_format()};
  tavolen::MoleculeFile file(argv[1]);
  std::vector<Cost> costs;
  while (std::optional<tavolen::MoleculeJob> job = file.next()) {
    const auto start = std::chrono::steady_clock::now();
    const tavolen::MoleculeOutput output = tavolen::process_job(*job, *settings, formats);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    costs.push_back({took.count(), job->record, !output.error.empty(), job->text});
  }
  std::sort(costs.begin(), costs.end(),
            [](const Cost& a, const Cost& b) { return a.seconds > b.seconds; });
  double total = 0, refused = 0;
  std::size_t refusals = 0;
  for (const Cost& cost : costs) {
    total += cost.seconds;
    if (cost.refused) refused += cost.seconds, ++refusals;
  }
  std::printf("%zu molecules, %.3f s; %zu refused, %.3f s\n", costs.size(), total, refusals,
              refused);
  double share = 0;
  for (std::size_t i = 0; i < costs.size(); ++i) {
    share += costs[i].seconds;
    const std::size_t n = i + 1;
    if (n == 1 || n == 10 || n == 100 || n == 1000)
      std::printf("costliest %zu: %.1f%% of the time\n", n, 100 * share / total);
  }
  for (std::size_t i = 0; i < std::min(slowest, costs.size()); ++i)
    std::printf("%9.3f ms  record %zu%s  %.70s\n", 1e3 * costs[i].seconds, costs[i].record,
                costs[i].refused ? " (refused)" : "", costs[i].text.c_str());
  return 0;
}
