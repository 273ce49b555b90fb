// tavolen-serve: the Hückel lab's web server that `tavolen serve` runs, a program of its own so
// that neither the classic program nor calc loads the HTTP library.
#include <string>
#include <vector>

#include "serve/lab_server.h"
#include "textio/translation.h"

// jemalloc's settings, read at its start: two arenas, thread caches for blocks of up to 1 KiB
// only, and freed pages given back within a fifth of a second by its own thread. The server
// answers on many threads; with an arena for each few of them and their caches of every size,
// each would keep what its last request freed, and the server's memory would grow with the
// threads, not with the load.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf =
    "narenas:2,tcache_max:1024,dirty_decay_ms:200,muzzy_decay_ms:0,background_thread:true";
}

int main(int argc, char** argv) {
  tavolen::use_user_language();
  std::vector<std::string> args(argv + 1, argv + argc);
  // `tavolen serve ...` passes its subcommand on, as `tavolen calc` does.
  if (!args.empty() && args[0] == "serve") args.erase(args.begin());
  return tavolen::run_serve_command(args);
}
