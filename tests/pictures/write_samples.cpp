// Writes every picture of a few molecules into DIR/<molecule>/, the layout `calc --svg` uses,
// for the rendering test and for looking at them.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "huckel/calculate.h"
#include "pictures/molecule.h"
#include "pictures/picture_set.h"
#include "support/molecules.h"
#include "support/picture_molecules.h"

namespace {

using tavolen::pictures::PictureMolecule;

// One molecule to draw, the subfolder of DIR that receives its pictures, and the electron count
// passed to calculate.
struct Sample {
  std::string folder;
  PictureMolecule molecule;
  int electrons;
};

// Takes the molecule by value, so the caller's object keeps its title.
PictureMolecule retitled(PictureMolecule molecule, std::string title) {
  molecule.title = std::move(title);
  return molecule;
}

std::vector<Sample> samples() {
  using namespace tavolen::testing;
  // The benzene cation is the benzene ring with five electrons instead of six. The title of the
  // 50-ring contains & and <, which must be escaped in the SVG.
  return {
      {"ethylene", ethylene(), 2},
      {"allyl-radical", allyl(), 3},
      {"benzene", benzene(), 6},
      {"benzene-cation", retitled(benzene(), "benzene cation"), 5},
      {"naphthalene", naphthalene(), 10},
      {"lone-atom", lone_atom(), 1},
      {"two-ethylenes", two_ethylenes(), 4},
      {"ring-50", tavolen::pictures::ring_layout(chain_matrix(50, true), "50-ring & <cycle>"), 50},
      {"fullerene", fullerene(), 60},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tavolen_picture_samples DIR\n";
    return 64;
  }
  for (const Sample& sample : samples()) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / sample.folder;
    // Creates missing parent folders as well, and accepts a folder that is already there, so the
    // program can be run again on the same DIR.
    std::filesystem::create_directories(folder);
    const auto results =
        tavolen::calculate(tavolen::testing::matrix_of(sample.molecule), sample.electrons);
    for (const auto& picture : tavolen::pictures::all_pictures(sample.molecule, results)) {
      // Binary mode keeps the platform from translating line ends.
      std::ofstream out(folder / picture.file_name, std::ios::binary);
      out << picture.svg;
      // A failed open sets the stream's fail state and writing does not clear it, so this one test
      // also catches a file that could not be opened. The first failure ends the run; pictures
      // written before it stay.
      if (!out) {
        std::cerr << "tavolen_picture_samples: can not write '"
                  << (folder / picture.file_name).string() << "'\n";
        return 1;
      }
    }
  }
  return 0;
}
