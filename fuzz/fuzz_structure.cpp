// Bytes through the structure readers (SMILES, molfile) and the classic reader into the Hückel
// model and the calculation: whatever the bytes, a molecule is either computed, written as one
// valid JSON line, or refused with a message, never anything in between.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "compute/modelling.h"
#include "inputs/resources.h"
#include "outputs/molecule_output.h"
#include "outputs/record_output.h"

namespace tavolen {
namespace {

const CalcSettings& settings() {
  static const CalcSettings shared = [] {
    CalcSettings made;
    std::string error;
    bool usage = false;
    made.params = *load_parameter_set("streitwieser", error, usage);
    made.max_atoms = 200;  // a fuzzed SMILES may spell a huge molecule in a few bytes
    return made;
  }();
  return shared;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace
}  // namespace tavolen

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavolen;
  if (size == 0) return 0;
  MoleculeJob job;
  const std::uint8_t selector = data[0] % 3;
  job.kind = selector == 0   ? InputKind::kSmiles
             : selector == 1 ? InputKind::kMolBlock
                             : InputKind::kClassic;
  job.source = "fuzz";
  job.text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  job.name = job.text.substr(0, 20);
  static const RecordFormats formats = {record_format_for("--jsonl")};
  const MoleculeOutput output = process_job(job, settings(), formats);
  check(output.records.size() == 1);
  const std::string& text = output.records.front();
  check(!text.empty() && text.back() == '\n');
  const nlohmann::json line = nlohmann::json::parse(text);
  check(output.error.empty() == !line.contains("error"));
  if (output.error.empty()) {
    const std::size_t n = line["atoms"].size();
    check(n > 0 && line["matrix"].size() == n && line["orbitals"].size() == n);
  }
  return 0;
}
