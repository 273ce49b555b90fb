// The stages of one run, each timed on its own, and the whole in-process run (read, calculate,
// report to memory), on random symmetric matrices of 2, 10 and 50 atoms and on
// the 50-atom cyclic polyene.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch/batch_frontend.h"
#include "app/classic_run.h"
#include "app/run_driver.h"
#include "huckel/calculate.h"
#include "huckel/eigen.h"
#include "huckel/indices.h"
#include "huckel/input_grammar.h"
#include "huckel/levels.h"
#include "huckel/run_data.h"
#include "report/library_message.h"
#include "report/results_report.h"
#include "stage_inputs.h"
#include "textio/free_read.h"
#include "textio/layout.h"

namespace tavolen::bench {
namespace {

enum class Molecule { kRandom, kRing };

BenchInput input_of(Molecule molecule, int n) {
  return molecule == Molecule::kRing ? ring_input(n) : random_input(n);
}

// The reads of a run; false when the input is refused.
bool read_run(InputFile& input, HuckelRun& run) {
  // A read that ends without a stop still counts as refused when NAtoms is below 1.
  return read_huckel_input(input, run, kMaxAtoms).stop == InputStop::kNone && run.NAtoms >= 1;
}

// The calls share run.Levels, so their order matters: the levels are made from the eigenvalues,
// then filled with NPiel electrons, and only then searched for the frontier and summed for the
// energy.
void build_levels(HuckelRun& run) {
  const std::int32_t n = run.NAtoms;
  BUILDLEVELS(run.Eigenvalues, n, run.Levels);
  FILLLEVELS(run.NPiel, n, run.Levels);
  FINDFRONTIER(run.Levels, n, run.Homo, run.Lumo);
  run.PiEnergyBeta = PIENERGY(run.Levels, n);
}

// Needs Levels, Homo, Lumo and the eigenvectors already in the run. The outputs are sized and
// zeroed anew on each call, so that work is part of the time BM_Indices measures. BONDORDERS must
// come before FREEVALENCES, which takes the bond orders as input.
void compute_indices(HuckelRun& run) {
  const std::int32_t n = run.NAtoms;
  run.BondOrder = SquareMatrix(n);
  run.FreeValence.assign(static_cast<std::size_t>(n), 0.0);
  run.SelfPolarizability.assign(static_cast<std::size_t>(n), 0.0);
  BONDORDERS(run.Levels, run.Eigenvectors, n, run.BondOrder);
  FREEVALENCES(run.HuckelMatrix, run.BondOrder, n, run.FreeValence);
  SELFPOLAR(run.Levels, run.Eigenvectors, n, run.Homo, run.Lumo, run.SelfPolarizability);
}

// A run computed up to the stage a benchmark times.
HuckelRun prepared_run(const BenchInput& input) {
  HuckelRun run;
  InputFile file{input.text};
  if (!read_run(file, run)) std::fprintf(stderr, "benchmark input refused\n");
  // The cast assigns only the HuckelResults part of the run, so what read_run stored in the rest
  // of it stays in place.
  static_cast<HuckelResults&>(run) = calculate(run.HuckelMatrix, run.NPiel);
  return run;
}

void BM_Read(benchmark::State& state, Molecule molecule) {
  const BenchInput input = input_of(molecule, static_cast<int>(state.range(0)));
  // Reading moves the file's position forward, so each pass needs a new InputFile and an empty
  // run. Building and destroying both is inside the timing.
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
  // The result buffers are allocated once, outside the loop, and overwritten by each pass. The
  // input matrix is const, so each pass decomposes the same values.
  std::vector<double> values(static_cast<std::size_t>(n));
  SquareMatrix vectors(n);
  LibraryMessages messages;
  for (auto _ : state) {
    messages.clear();
    // The n after each matrix pointer is its leading dimension, equal to the order because the
    // columns are stored without gaps.
    DEVCSF(n, input.matrix.data(), n, values.data(), vectors.data(), n, messages);
    SORTEIGEN(values.data(), vectors.data(), n, n);
    benchmark::DoNotOptimize(vectors.data());
  }
}

void BM_PerformanceIndex(benchmark::State& state, Molecule molecule) {
  const HuckelRun run = prepared_run(input_of(molecule, static_cast<int>(state.range(0))));
  LibraryMessages messages;
  const std::int32_t n = run.NAtoms;
  // The eigenpairs come from prepared_run, so the decomposition stays out of this time.
  for (auto _ : state) {
    messages.clear();
    benchmark::DoNotOptimize(DEPISF(n, n, run.HuckelMatrix.data(), n, run.Eigenvalues.data(),
                                    run.Eigenvectors.data(), n, messages));
  }
}

void BM_Levels(benchmark::State& state, Molecule molecule) {
  HuckelRun run = prepared_run(input_of(molecule, static_cast<int>(state.range(0))));
  for (auto _ : state) {
    // Writes back into the same run on each pass; the eigenvalues it starts from were computed
    // once, before the loop.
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
    write_results_report(report, run, run);
    benchmark::DoNotOptimize(report.bytes().data());
  }
  // The buffer is cleared at the start of each pass, so after the loop it holds one report, and
  // the counter is the size of a single report however many passes ran.
  state.counters["report_bytes"] = static_cast<double>(report.bytes().size());
}

// Everything a batch run does between reading the file's bytes and writing the report's.
void BM_WholeRun(benchmark::State& state, Molecule molecule) {
  const BenchInput input = input_of(molecule, static_cast<int>(state.range(0)));
  // Collects what a run writes besides its report: the library messages, then Homo and Lumo. Both
  // buffers outlive the passes and are emptied in each.
  CrLfBuffer window;
  CrLfBuffer report;
  for (auto _ : state) {
    HuckelRun run;
    InputFile file{input.text};
    read_run(file, run);
    window.clear();
    static_cast<HuckelResults&>(run) = calculate(run.HuckelMatrix, run.NPiel);
    write_library_messages(window, run.Messages);
    FREEWRITE(window, {run.Homo, run.Lumo});
    report.clear();
    write_results_report(report, run, run);
    benchmark::DoNotOptimize(report.bytes().data());
  }
}

// The program's own run_program on files, as `tavolen --batch` calls it, start-up aside.
void BM_RunProgramOnFiles(benchmark::State& state, Molecule molecule) {
  const BenchInput input = input_of(molecule, static_cast<int>(state.range(0)));
  // The process id in the name keeps two benchmark processes running at once from sharing files
  // and deleting each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavolen-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string in_name = (folder / "in.dat").string();
  const std::string out_name = (folder / "out.txt").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the first run opens it.
  std::ofstream(in_name, std::ios::binary) << input.text;
  std::ostringstream out;
  std::ostringstream err;
  for (auto _ : state) {
    // Drops the output captured in the previous pass, so the stream does not grow with the number
    // of passes.
    out.str({});
    ClassicRun run;
    run.InputFileName = make_fixed_text(in_name);
    run.OutputFileName = make_fixed_text(out_name);
    BatchPlatform platform(out, err);
    benchmark::DoNotOptimize(
        run_program(platform, run, {.show_about = false, .choose_files = false}));
  }
  // The library may call this function several times while it settles the number of passes, so
  // each call creates its folder and files and removes them again.
  std::filesystem::remove_all(folder);
}

// Registers four benchmarks for a stage, named for example BM_Read/random/10 and BM_Read/ring/50.
// The Molecule is bound as the extra argument and the Arg value arrives as state.range(0). The
// last line has no semicolon because the place of use supplies it.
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

// Defines main, so it has to stand outside the namespaces. A run can be narrowed by name, as with
// --benchmark_filter=BM_Read/random.
BENCHMARK_MAIN();
