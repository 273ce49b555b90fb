// Calculations past the classic capacity on the molecules bench/make_large_inputs.py writes:
// the solvers alone, the whole calculation, the indices, the atom-atom polarizabilities, on
// OpenBLAS (and, for comparison, DSYEVD on the reference LAPACK where it is quick enough).
//
//   tavolen_bench_large --inputs=DIR [benchmark options]
//   tavolen_bench_large --peak FILE      one calculation with every index; prints the peak
//                                        resident size against the bound of large_calculation
//
// bench/eigh_numpy.py times numpy.linalg.eigh on the same files.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "huckel/calculate.h"
#include "huckel/fast_indices.h"
#include "huckel/polarizability.h"
#include "linalg/openblas.h"
#include "linalg/routines.h"

namespace tavolen::bench {
namespace {

struct Molecule {
  SquareMatrix matrix;
  int electrons = 0;
};

// The classic files of make_large_inputs.py: a quoted title line, N, the electrons, N x N plain
// numbers and the test flag.
bool read_molecule(const std::string& path, Molecule& molecule) {
  std::ifstream in(path);
  std::string title;
  if (!std::getline(in, title)) return false;
  int n = 0;
  if (!(in >> n >> molecule.electrons) || n < 1) return false;
  molecule.matrix = SquareMatrix(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!(in >> molecule.matrix(i, j))) return false;
    }
  }
  return true;
}

std::string inputs_dir = "large-inputs";

const Molecule& molecule(const std::string& name) {
  static std::vector<std::pair<std::string, Molecule>> cache;
  for (const auto& [key, value] : cache) {
    if (key == name) return value;
  }
  Molecule m;
  if (!read_molecule(inputs_dir + "/" + name + ".dat", m)) {
    std::fprintf(stderr, "cannot read '%s/%s.dat': run bench/make_large_inputs.py %s\n",
                 inputs_dir.c_str(), name.c_str(), inputs_dir.c_str());
    std::exit(2);
  }
  cache.emplace_back(name, std::move(m));
  return cache.back().second;
}

const LinearAlgebra& openblas() {
  return openblas_linear_algebra().routines;
}

std::string name_of(const char* kind, benchmark::State& state) {
  return std::string(kind) + "-" + std::to_string(state.range(0));
}

void BM_Solver(benchmark::State& state, const char* kind, Solver solver) {
  const Molecule& m = molecule(name_of(kind, state));
  // The solver alone: the calculation without the indices, which no empty orbital turns off.
  const CalculationOptions options{
      .solver = solver, .performance_index = false, .routines = &openblas()};
  const int all_filled = 2 * m.matrix.order;
  for (auto _ : state) {
    HuckelResults r = calculate(m.matrix, all_filled, options);
    benchmark::DoNotOptimize(r.Eigenvalues.data());
  }
}

void BM_Calculation(benchmark::State& state, const char* kind) {
  const Molecule& m = molecule(name_of(kind, state));
  const CalculationOptions options{.solver = kFastSolver, .routines = &openblas()};
  for (auto _ : state) {
    HuckelResults r = calculate(m.matrix, m.electrons, options);
    benchmark::DoNotOptimize(r.BondOrder.data());
  }
}

HuckelResults solved(const Molecule& m) {
  return calculate(m.matrix, m.electrons,
                   CalculationOptions{
                       .solver = kFastSolver, .performance_index = false, .routines = &openblas()});
}

void BM_Indices(benchmark::State& state, const char* kind) {
  const Molecule& m = molecule(name_of(kind, state));
  HuckelResults r = solved(m);
  for (auto _ : state) {
    bond_orders_by_update(r.Levels, r.Eigenvectors, openblas(), r.BondOrder);
    free_valences_over_bonds(bond_list(m.matrix), r.BondOrder, r.FreeValence);
    self_polarizabilities_by_product(r.Levels, r.Eigenvectors, r.Homo, r.Lumo, openblas(),
                                     r.SelfPolarizability);
    benchmark::DoNotOptimize(r.SelfPolarizability.data());
  }
}

void BM_AtomAtomPolarizabilities(benchmark::State& state, const char* kind) {
  const Molecule& m = molecule(name_of(kind, state));
  const HuckelResults r = solved(m);
  for (auto _ : state) {
    SquareMatrix pi = atom_atom_polarizabilities(r, openblas());
    benchmark::DoNotOptimize(pi.data());
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : {500, 1000, 2000, 4000})
    b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK_CAPTURE(BM_Solver, dsyevd_flake, "flake", Solver::kDivideAndConquer)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Solver, dsyevr_flake, "flake", Solver::kRelativelyRobust)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Solver, dsyevd_polyacene, "polyacene", Solver::kDivideAndConquer)
    ->Apply(sizes);
BENCHMARK_CAPTURE(BM_Solver, dsyevr_polyacene, "polyacene", Solver::kRelativelyRobust)
    ->Apply(sizes);
BENCHMARK_CAPTURE(BM_Calculation, flake, "flake")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Calculation, polyacene, "polyacene")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Indices, flake, "flake")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Indices, polyacene, "polyacene")->Apply(sizes);
BENCHMARK_CAPTURE(BM_AtomAtomPolarizabilities, flake, "flake")->Apply(sizes);
BENCHMARK_CAPTURE(BM_AtomAtomPolarizabilities, polyacene, "polyacene")->Apply(sizes);

long peak_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Peak resident size of one calculation with every index, against four N x N matrices of work
// (the input among them) and three of results (eigenvectors, bond orders, atom-atom
// polarizabilities).
int peak(const char* path) {
  Molecule m;
  if (!read_molecule(path, m)) {
    std::fprintf(stderr, "cannot read '%s'\n", path);
    return 2;
  }
  const LoadedLinearAlgebra& loaded = openblas_linear_algebra();
  const long before = peak_kilobytes();
  const HuckelResults r =
      calculate(m.matrix, m.electrons,
                CalculationOptions{.solver = kFastSolver,
                                   .atom_atom_polarizabilities = Wanted::kAlways,
                                   .routines = &loaded.routines});
  const long after = peak_kilobytes();
  const double matrix_mb = 8.0 * m.matrix.order * m.matrix.order / 1048576.0;
  std::printf(
      "%s: N = %d, %s, stop %d; peak resident %.1f MB before the calculation, %.1f MB "
      "after: %.2f N x N matrices (bound 4 + 3 results = 7)\n",
      path, m.matrix.order, loaded.routines.name.c_str(), static_cast<int>(r.Stop),
      static_cast<double>(before) / 1024.0, static_cast<double>(after) / 1024.0,
      static_cast<double>(after - before) / 1024.0 / matrix_mb + 1.0);
  return 0;
}

}  // namespace
}  // namespace tavolen::bench

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return tavolen::bench::peak(argv[2]);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--inputs=", 9) == 0)
      tavolen::bench::inputs_dir = argv[i] + 9;
    else
      rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  const tavolen::LoadedLinearAlgebra& loaded = tavolen::openblas_linear_algebra();
  benchmark::AddCustomContext("linear algebra",
                              loaded.optimized ? loaded.routines.name : loaded.warning);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
