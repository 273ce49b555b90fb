#pragma once

#include <span>
#include <string>

namespace tavolen {

/// `tavolen calc ARGS...`: calculates the molecules of the files and --smiles arguments and
/// writes a summary, JSON, JSON lines or the classic report. Returns the exit status.
int run_calc_command(std::span<const std::string> args);

/// `tavolen build ARGS...`: writes the classic input file of one molecule. Returns the exit
/// status.
int run_build_command(std::span<const std::string> args);

}  // namespace tavolen
