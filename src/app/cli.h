#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "platform/exit_code.h"

namespace tavolen {

/// Runs the program with the command-line arguments (without the program name). The terminal
/// front end reads its answers from `in`; the desktop program, when it is chosen, replaces this
/// process and the call does not return. With `output_is_terminal` the terminal program shows
/// the control characters of what it writes visibly.
int run_cli(std::span<const std::string> args, std::istream& in, std::ostream& out,
            std::ostream& err, bool input_is_terminal = false, bool output_is_terminal = false);

/// run_cli on the process's standard input, output and error; `tavolen --batch` writes through
/// C stdio and never sets up the C++ standard streams.
int run_cli_on_standard_streams(std::span<const std::string> args);

}  // namespace tavolen
