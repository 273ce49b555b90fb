// `tavolen calc` under mpirun: the ranks share the density of states's random vectors and, with
// MUMPS's parallel build, the frontier window's factorizations and solves; what rank 0 writes is
// what one process writes, the window's numbers to rounding; the other ranks write nothing and
// end with rank 0's exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::ProgramRun;
using testing::read_bytes;
using testing::run_in;
using testing::TempDir;

// Test machines run as root on fewer cores than ranks, often in a container, where the shared
// memory transport's single-copy reads between processes are not allowed.
const std::string kMpirunOptions =
    "--allow-run-as-root --oversubscribe --bind-to none "
    "--mca btl_vader_single_copy_mechanism none -np ";

struct RankRun {
  std::string name;
  int ranks = 4;
  std::string calc;    ///< calc's arguments
  std::string output;  ///< the file it writes, or empty for standard output
  int status = 0;
};

void PrintTo(const RankRun& c, std::ostream* out) {
  *out << c.name;
}

// Rank 0's JSON records against one process's: the density of states bit for bit (its moments
// are those of one process whatever the ranks), the occupations and every count exactly, the
// window's numbers within kWindowTolerance (the ranks' factorization pivots in another order,
// and the converged eigenvalues move by rounding).
constexpr double kWindowTolerance = 1.0e-10;

void expect_same_numbers(const nlohmann::json& shared, const nlohmann::json& alone,
                         const std::string& where) {
  ASSERT_EQ(shared.type(), alone.type()) << where;
  if (alone.is_object()) {
    ASSERT_EQ(shared.size(), alone.size()) << where;
    for (const auto& [key, value] : alone.items())
      expect_same_numbers(shared.at(key), value, where + "." + key);
  } else if (alone.is_array()) {
    ASSERT_EQ(shared.size(), alone.size()) << where;
    for (std::size_t i = 0; i < alone.size(); ++i)
      expect_same_numbers(shared[i], alone[i], where + "[" + std::to_string(i) + "]");
  } else if (alone.is_number_float()) {
    const double x = alone.get<double>();
    EXPECT_NEAR(shared.get<double>(), x, kWindowTolerance * std::max(1.0, std::fabs(x))) << where;
  } else {
    EXPECT_EQ(shared, alone) << where;
  }
}

void expect_same_records(const std::string& shared, const std::string& alone) {
  std::istringstream shared_lines(shared);
  std::istringstream alone_lines(alone);
  std::string shared_line;
  std::string alone_line;
  while (std::getline(alone_lines, alone_line)) {
    ASSERT_TRUE(std::getline(shared_lines, shared_line)) << "a record missing";
    const nlohmann::json s = nlohmann::json::parse(shared_line);
    const nlohmann::json a = nlohmann::json::parse(alone_line);
    EXPECT_EQ(s["dos"], a["dos"]);
    expect_same_numbers(s, a, "record");
  }
  EXPECT_FALSE(std::getline(shared_lines, shared_line)) << "a record too many";
}

class CalcOverMpi : public ::testing::TestWithParam<RankRun> {
 protected:
  void SetUp() override {
    if (std::string(TAVOLEN_MPIRUN).empty()) GTEST_SKIP() << "mpirun not installed (openmpi-bin)";
    ASSERT_EQ(calc("build --graphene patch:40:40 --disorder 0.5 --seed 3 -o flake.mtx").status, 0);
    ASSERT_EQ(calc("build --graphene triangle:24 -o triangle.xyz").status, 0);
    dir_.write("general.mtx",
               "%%MatrixMarket matrix coordinate real general\n2 2 2\n1 2 1\n2 1 2\n");
  }
  ProgramRun calc(const std::string& arguments) {
    return run_in(dir_, TAVOLEN_CALC_BINARY, arguments);
  }
  ProgramRun calc_over(int ranks, const std::string& arguments) {
    return run_in(dir_, "env",
                  no_leak_checks() + " " + TAVOLEN_MPIRUN + " " + kMpirunOptions +
                      std::to_string(ranks) + " " + TAVOLEN_CALC_BINARY + " " + arguments);
  }
  // Open MPI keeps allocations past MPI_Finalize in the components it then unloads, where the
  // sanitized build's leak check can name no library to excuse: the ranks run without it (the
  // same calculations are leak-checked in one process elsewhere). Other builds ignore it.
  static std::string no_leak_checks() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS='" + std::string(options != nullptr ? options : "") + ":detect_leaks=0'";
  }
  TempDir dir_;
};

TEST_P(CalcOverMpi, RankZeroWritesWhatOneProcessWrites) {
  const RankRun& c = GetParam();
  const ProgramRun alone = calc("calc " + c.calc);
  ASSERT_EQ(alone.status, c.status) << alone.err;
  const std::string written = c.output.empty() ? alone.out : read_bytes(dir_.file(c.output));
  ASSERT_FALSE(written.empty() && alone.err.empty());
  if (!c.output.empty()) std::filesystem::remove(dir_.file(c.output));
  const ProgramRun shared = calc_over(c.ranks, "calc " + c.calc);
  EXPECT_EQ(shared.status, c.status) << shared.err;
  const std::string rank0 = c.output.empty() ? shared.out : read_bytes(dir_.file(c.output));
  if (c.output.empty()) {
    EXPECT_TRUE(rank0 == written) << testing::first_difference(rank0, written) << shared.err;
  } else {
    expect_same_records(rank0, written);
  }
  // Every line of standard error once, from rank 0 alone.
  for (std::size_t from = 0, end = alone.err.find('\n'); end != std::string::npos;
       from = end + 1, end = alone.err.find('\n', from)) {
    const std::string line = alone.err.substr(from, end - from + 1);
    const std::size_t first = shared.err.find(line);
    ASSERT_NE(first, std::string::npos) << line << shared.err;
    EXPECT_EQ(shared.err.find(line, first + 1), std::string::npos) << line << shared.err;
  }
}

// A rank stopped (SIGSTOP) in the middle of the density of states: rank 0 no longer waits for
// it for ever, spinning a core, but ends every rank with its reason once its patience is out.
TEST_F(CalcOverMpi, AStoppedRankEndsEveryRankInsteadOfBeingAwaitedForEver) {
  dir_.write("stop.sh",
             "mpirun " + kMpirunOptions + "2 '" + TAVOLEN_CALC_BINARY +
                 "' calc --dos=16384 flake.mtx &\n"
                 "sleep 3\n"
                 "for p in $(pgrep -f 'calc --dos=16384 flake.mtx'); do\n"
                 "  tr '\\0' '\\n' < /proc/$p/environ | grep -qx OMPI_COMM_WORLD_RANK=1 &&\n"
                 "    kill -STOP $p\n"
                 "done\n"
                 "wait $!\n");
  const ProgramRun run = run_in(dir_, "bash", "stop.sh");
  EXPECT_NE(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("tavolen: MPI rank 0 stops every rank: the others gave no answer in "),
            std::string::npos)
      << run.err;
}

std::string run_name(const ::testing::TestParamInfo<RankRun>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Ranks, CalcOverMpi,
    ::testing::Values(
        // 3,200 atoms: 63 random vectors, which four ranks do not divide evenly.
        RankRun{"matrix_json", 4, "--dos=256 --json=dos.json flake.mtx", "dos.json", 0},
        RankRun{"xyz_summary_odd_electrons", 3, "--dos=128 --electrons 301 triangle.xyz", "", 0},
        // Two molecules at once take turns at the ranks.
        RankRun{"two_molecules_two_threads", 2,
                "-j 2 --dos=64 --jsonl=both.jsonl flake.mtx triangle.xyz", "both.jsonl", 0},
        RankRun{"refusal", 4, "--dos general.mtx", "", 2},
        // The window alone: its factorizations and solves shared by the ranks.
        RankRun{"window_json", 3, "--frontier 12 --json=window.json flake.mtx", "window.json", 0},
        RankRun{"window_odd_electrons", 3,
                "--frontier 12 --electrons 3199 --json=odd.json flake.mtx", "odd.json", 0},
        // Two windows at once: their MUMPS calls take turns at the ranks.
        RankRun{"window_two_molecules", 2,
                "-j 2 --frontier 8 --jsonl=pair.jsonl flake.mtx flake.mtx", "pair.jsonl", 0}),
    run_name);

}  // namespace
}  // namespace tavolen
