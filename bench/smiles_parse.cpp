// RDKit's own SMILES parsing rate on a .smi file: SmilesToMol (with sanitization, as tavolen calc
// reads) over every line, nothing else. The yardstick of the calc benchmark. A line RDKit refuses
// (a parse error, or sanitization's exception for an atom of impossible valence, as real files
// hold) is counted apart and the parse goes on, as tavolen calc's does.
//   tavolen_bench_smiles_parse FILE
#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tavolen_bench_smiles_parse FILE.smi\n", stderr);
    return 64;
  }
  RDLog::InitLogs();
  std::ifstream file(argv[1]);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  long parsed = 0;
  long refused = 0;
  long atoms = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::string line; std::getline(file, line);) {
    const std::string smiles = line.substr(0, line.find(' '));
    std::unique_ptr<RDKit::RWMol> molecule;
    try {
      molecule.reset(RDKit::SmilesToMol(smiles));
    } catch (const std::exception&) {
      // RDKit::MolSanitizeException and its AtomValenceException, or a parse error thrown
    }
    if (!molecule) {
      ++refused;
      continue;
    }
    ++parsed;
    atoms += molecule->getNumAtoms();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The rate counts every line read: a refused line cost its parse too, as it does tavolen calc.
  std::printf("%ld molecules (%ld atoms), %ld refused, in %.3f s: %.0f lines/s\n", parsed, atoms,
              refused, seconds, static_cast<double>(parsed + refused) / seconds);
  return 0;
}
