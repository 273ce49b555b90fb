// The stages of one run, each timed on its own, and the whole in-process run (read, decompose,
// levels, indices, report to memory), on random symmetric matrices of 2, 10 and 50 atoms and on
// the 50-atom cyclic polyene.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "huckel/eigen.h"
#include "huckel/indices.h"
#include "huckel/levels.h"
#include "huckel/reader.h"
#include "huckel/run_data.h"
#include "report/layout.h"
#include "report/results_report.h"
#include "shell/batch_frontend.h"
#include "shell/run_driver.h"
#include "stage_inputs.h"

namespace tavolen::bench {
namespace {

enum class Molecule { kRandom, kRing };

BenchInput input_of(Molecule molecule, int n) {
  return molecule == Molecule::kRing ? ring_input(n) : random_input(n);
}

// The reads of a run, in the run driver's order; false when the input is refused.
bool read_run(InputFile& input, HuckelRun& run) {
  auto read = [&input](std::vector<ReadItem> items) { return FREEREAD(input, items) == kReadOk; };
  if (!read({std::span<char>(run.Title)}) || !read({&run.NAtoms}) || !read({&run.NPiel})) {
    return false;
  }
  const std::int32_t n = run.NAtoms;
  if (n < 1 || n > MaxAtoms) return false;
  run.HuckelMatrix = SquareMatrix(n);
  run.Eigenvectors = SquareMatrix(n);
  run.Eigenvalues.assign(static_cast<std::size_t>(n), 0.0);
  std::vector<ReadItem> entries;
  entries.reserve(run.HuckelMatrix.values.size());
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j)
      entries.emplace_back(&run.HuckelMatrix(i, j));
  }
  return read(entries) && !CHECKSYMMETRY(run.HuckelMatrix, n) && read({&run.TestFlag});
}

void decompose(HuckelRun& run, Destination& window) {
  const std::int32_t n = run.NAtoms;
  DEVCSF(n, run.HuckelMatrix.data(), n, run.Eigenvalues.data(), run.Eigenvectors.data(), n, window);
  run.PerformanceIndex = DEPISF(n, n, run.HuckelMatrix.data(), n, run.Eigenvalues.data(),
                                run.Eigenvectors.data(), n, window);
  SORTEIGEN(run.Eigenvalues.data(), run.Eigenvectors.data(), n, n);
}

void build_levels(HuckelRun& run) {
  const std::int32_t n = run.NAtoms;
  BUILDLEVELS(run.Eigenvalues, run.Eigenvectors, n, run.Levels);
  FILLLEVELS(run.NPiel, n, run.Levels);
  FINDFRONTIER(run.Levels, n, run.Homo, run.Lumo);
  run.PiEnergyBeta = PIENERGY(run.Levels, n);
}

void compute_indices(HuckelRun& run) {
  const std::int32_t n = run.NAtoms;
  run.BondOrder = SquareMatrix(n);
  run.FreeValence.assign(static_cast<std::size_t>(n), 0.0);
  run.SelfPolarizability.assign(static_cast<std::size_t>(n), 0.0);
  BONDORDERS(run.Levels, n, run.BondOrder);
  FREEVALENCES(run.HuckelMatrix, run.BondOrder, n, run.FreeValence);
  SELFPOLAR(run.Levels, n, run.Homo, run.Lumo, run.SelfPolarizability);
}

void write_report(const HuckelRun& run, Destination& report) {
  ESCRIBE(report, run);
  FREEWRITE(report);
  write_densities(report, run);
  write_bond_orders(report, run);
  write_free_valences(report, run);
  write_self_polarizability_heading(report);
  write_self_polarizabilities(report, run);
  write_frontier_coefficients(report, run);
}

// A run computed up to the stage a benchmark times.
HuckelRun prepared_run(const BenchInput& input) {
  HuckelRun run;
  InputFile file{input.text};
  if (!read_run(file, run)) std::fprintf(stderr, "benchmark input refused\n");
  CrLfBuffer window;
  decompose(run, window);
  build_levels(run);
  compute_indices(run);
  return run;
}

void BM_Read(benchmark::State& state, Molecule molecule) {
  const BenchInput input = input_of(molecule, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HuckelRun run;
    InputFile file{input.text};
    benchmark::DoNotOptimize(read_run(file, run));
    benchmark::DoNotOptimize(run.HuckelMatrix.values.data());
  }
}

// DEVCSF: the copy, DSYEV, the sign rule and the order by magnitude; then SORTEIGEN.
void BM_Decompose(benchmark::State& state, Molecule molecule) {
  const int n = static_cast<int>(state.range(0));
  const BenchInput input = input_of(molecule, n);
  std::vector<double> values(static_cast<std::size_t>(n));
  SquareMatrix vectors(n);
  CrLfBuffer window;
  for (auto _ : state) {
    DEVCSF(n, input.matrix.data(), n, values.data(), vectors.data(), n, window);
    SORTEIGEN(values.data(), vectors.data(), n, n);
    benchmark::DoNotOptimize(vectors.data());
  }
}

void BM_PerformanceIndex(benchmark::State& state, Molecule molecule) {
  const HuckelRun run = prepared_run(input_of(molecule, static_cast<int>(state.range(0))));
  CrLfBuffer window;
  const std::int32_t n = run.NAtoms;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DEPISF(n, n, run.HuckelMatrix.data(), n, run.Eigenvalues.data(),
                                    run.Eigenvectors.data(), n, window));
  }
}

void BM_Levels(benchmark::State& state, Molecule molecule) {
  HuckelRun run = prepared_run(input_of(molecule, static_cast<int>(state.range(0))));
  for (auto _ : state) {
    build_levels(run);
    benchmark::DoNotOptimize(run.PiEnergyBeta);
  }
}

void BM_Indices(benchmark::State& state, Molecule molecule) {
  HuckelRun run = prepared_run(input_of(molecule, static_cast<int>(state.range(0))));
  for (auto _ : state) {
    compute_indices(run);
    benchmark::DoNotOptimize(run.SelfPolarizability.data());
  }
}

void BM_Report(benchmark::State& state, Molecule molecule) {
  const HuckelRun run = prepared_run(input_of(molecule, static_cast<int>(state.range(0))));
  CrLfBuffer report;
  for (auto _ : state) {
    report.clear();
    write_report(run, report);
    benchmark::DoNotOptimize(report.bytes().data());
  }
  state.counters["report_bytes"] = static_cast<double>(report.bytes().size());
}

// Everything a batch run does between reading the file's bytes and writing the report's.
void BM_WholeRun(benchmark::State& state, Molecule molecule) {
  const BenchInput input = input_of(molecule, static_cast<int>(state.range(0)));
  CrLfBuffer window;
  CrLfBuffer report;
  for (auto _ : state) {
    HuckelRun run;
    InputFile file{input.text};
    read_run(file, run);
    window.clear();
    decompose(run, window);
    build_levels(run);
    FREEWRITE(window, {run.Homo, run.Lumo});
    compute_indices(run);
    report.clear();
    write_report(run, report);
    benchmark::DoNotOptimize(report.bytes().data());
  }
}

// The program's own run_program on files, as `tavolen --batch` calls it, start-up aside.
void BM_RunProgramOnFiles(benchmark::State& state, Molecule molecule) {
  const BenchInput input = input_of(molecule, static_cast<int>(state.range(0)));
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavolen-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string in_name = (folder / "in.dat").string();
  const std::string out_name = (folder / "out.txt").string();
  std::ofstream(in_name, std::ios::binary) << input.text;
  std::ostringstream out;
  std::ostringstream err;
  for (auto _ : state) {
    out.str({});
    HuckelRun run;
    run.InputFileName = make_fixed_text(in_name);
    run.OutputFileName = make_fixed_text(out_name);
    BatchPlatform platform(out, err);
    benchmark::DoNotOptimize(
        run_program(platform, run, {.show_about = false, .choose_files = false}));
  }
  std::filesystem::remove_all(folder);
}

#define TAVOLEN_STAGE(stage)                                                     \
  BENCHMARK_CAPTURE(stage, random, Molecule::kRandom)->Arg(2)->Arg(10)->Arg(50); \
  BENCHMARK_CAPTURE(stage, ring, Molecule::kRing)->Arg(50)

TAVOLEN_STAGE(BM_Read);
TAVOLEN_STAGE(BM_Decompose);
TAVOLEN_STAGE(BM_PerformanceIndex);
TAVOLEN_STAGE(BM_Levels);
TAVOLEN_STAGE(BM_Indices);
TAVOLEN_STAGE(BM_Report);
TAVOLEN_STAGE(BM_WholeRun);
TAVOLEN_STAGE(BM_RunProgramOnFiles);

}  // namespace
}  // namespace tavolen::bench

BENCHMARK_MAIN();
