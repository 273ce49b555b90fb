// tavolen-calc: the structure front end that `tavolen calc` and `tavolen build` run. It is a
// program of its own so that the classic program never loads RDKit.
#include <RDGeneral/versions.h>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/command.h"
#include "linalg/openblas.h"
#include "platform/exit_code.h"
#include "report/output_file.h"
#include "sparse/kpm_ranks.h"
#include "sparse/mpi_library.h"
#include "textio/translation.h"

namespace {

int print_version() {
  std::printf("tavolen-calc %s\nRDKit %s\n", TAVOLEN_VERSION, RDKit::rdkitVersion);
  if (const std::string openblas = tavolen::openblas_config(); !openblas.empty()) {
    std::printf("%s%s\n", openblas.starts_with("OpenBLAS") ? "" : "OpenBLAS ", openblas.c_str());
  }
  return tavolen::status_of(tavolen::ExitCode::kSuccess);
}

// Under mpirun every rank starts here: rank 0 runs the command and hands shares of its work to
// the others, which read and write nothing and end with rank 0's exit status.
int run_calc_over_ranks(std::span<const std::string> args) {
  tavolen::RankRole role = tavolen::RankRole::kAlone;
  try {
    role = tavolen::join_ranks();
  } catch (const std::exception& error) {
    if (tavolen::launcher_rank() == 0)
      std::fprintf(stderr, tavolen::tr("tavolen: cannot share the work among MPI ranks: %s\n"),
                   error.what());
    return tavolen::status_of(tavolen::ExitCode::kFailure);
  }
  if (role == tavolen::RankRole::kHelper) return tavolen::help_rank0();
  return tavolen::leave_ranks(tavolen::run_calc_command(args));
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: a closed standard output would be taken by the first of them.
  tavolen::open_closed_standard_streams_noting_output();
  // Past the file-size limit a write fails and is reported, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  tavolen::use_user_language();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "calc") {
    return run_calc_over_ranks(std::span(args).subspan(1));
  }
  if (!args.empty() && (args[0] == "--version" || args[0] == "-V")) return print_version();
  if (!args.empty() && args[0] == "build") {
    return tavolen::run_build_command(std::span(args).subspan(1));
  }
  std::fputs(
      tavolen::tr("tavolen-calc: the first argument is calc or build; see 'tavolen calc --help'\n"),
      stderr);
  return tavolen::status_of(tavolen::ExitCode::kUsage);
}
