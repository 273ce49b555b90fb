/*
 * Fills closed standard descriptors before anything else can open a file, then runs the command
 * line.
 */
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/standard_streams.h"

int main(int argc, char** argv) {
  tavolen::open_closed_standard_streams();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tavolen::run_cli_on_standard_streams(args);
}
