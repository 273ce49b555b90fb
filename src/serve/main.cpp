// tavolen-serve: the Hückel lab's web server that `tavolen serve` runs, a program of its own so
// that neither the classic program nor calc loads the HTTP library.
#include <string>
#include <vector>

#include "serve/lab_server.h"
#include "textio/translation.h"

int main(int argc, char** argv) {
  tavolen::use_user_language();
  std::vector<std::string> args(argv + 1, argv + argc);
  // `tavolen serve ...` passes its subcommand on, as `tavolen calc` does.
  if (!args.empty() && args[0] == "serve") args.erase(args.begin());
  return tavolen::run_serve_command(args);
}
