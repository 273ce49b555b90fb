// The JSON writer of `tavolen calc` on a large result: a whole document with every N x N array
// (the matrix, the coefficients, the bond orders and the atom-atom polarizabilities) of the
// molecules bench/make_large_inputs.py writes, in bytes a second: the text only, no file.
//
//   tavolen_bench_json --inputs=DIR [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "compute/calculation.h"
#include "huckel/calculate.h"
#include "linalg/openblas.h"
#include "outputs/document.h"

namespace tavolen::bench {
namespace {

std::string inputs_dir = "large-inputs";

// A classic file of make_large_inputs.py calculated with every index.
Calculation calculated(const std::string& path) {
  std::ifstream in(path);
  Calculation calculation;
  std::string title;
  int n = 0;
  if (!std::getline(in, title) || !(in >> n >> calculation.model.electrons) || n < 1) {
    std::fprintf(stderr, "cannot read '%s': run bench/make_large_inputs.py\n", path.c_str());
    std::exit(2);
  }
  calculation.model.title = title;
  calculation.model.matrix = SquareMatrix(n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      in >> calculation.model.matrix(i, j);
  calculation.model.atoms.resize(static_cast<std::size_t>(n));
  calculation.results =
      calculate(calculation.model.matrix, calculation.model.electrons,
                CalculationOptions{.solver = kFastSolver,
                                   .atom_atom_polarizabilities = Wanted::kAlways,
                                   .routines = &openblas_linear_algebra().routines});
  calculation.atom_atom_polarizabilities = std::move(calculation.results.AtomAtomPolarizability);
  return calculation;
}

void BM_JsonDocument(benchmark::State& state, const char* kind) {
  const Calculation calculation =
      calculated(inputs_dir + "/" + kind + "-" + std::to_string(state.range(0)) + ".dat");
  const MoleculeOrigin origin{"bench", kind};
  // In pieces of a megabyte, as `calc --json` writes a file; the pieces are dropped.
  std::size_t bytes = 0;
  const auto drain = [&](std::string& text) {
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
    text.clear();
  };
  for (auto _ : state)
    write_calculation_json(origin, calculation, drain, std::size_t{1} << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6 / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(BM_JsonDocument, flake, "flake")
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_JsonDocument, polyacene, "polyacene")
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tavolen::bench

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--inputs=", 9) == 0)
      tavolen::bench::inputs_dir = argv[i] + 9;
    else
      rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
