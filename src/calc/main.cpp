// tavolen-calc: the structure front end that `tavolen calc` and `tavolen build` run. It is a
// program of its own so that the classic program never loads RDKit.
#include <cstdio>
#include <string>
#include <vector>

#include "calc/command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "calc") {
    return tavolen::run_calc_command(std::span(args).subspan(1));
  }
  if (!args.empty() && args[0] == "build") {
    return tavolen::run_build_command(std::span(args).subspan(1));
  }
  std::fputs("tavolen-calc: the first argument is calc or build; see 'tavolen calc --help'\n",
             stderr);
  return 64;
}
