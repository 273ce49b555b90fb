// Bytes as an SD file read record by record through the service's reader, the model and the
// calculation, or as a parameter file: every record is computed or refused with a message, in
// order, the reader never holds more than one record, and a parameter file is a set or a message
// naming its line, never anything in between.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compute/modelling.h"
#include "inputs/resources.h"
#include "inputs/sources.h"
#include "outputs/molecule_output.h"
#include "outputs/record_output.h"
#include "structure/params.h"

namespace tavolen {
namespace {

const RecordFormats& formats() {
  static const RecordFormats made = {jsonl_format(), sd_format()};
  return made;
}

const CalcSettings& settings() {
  static const CalcSettings shared = [] {
    CalcSettings made;
    std::string error;
    bool usage = false;
    made.params = *load_parameter_set("streitwieser", error, usage);
    made.max_atoms = 200;  // a fuzzed record may spell a huge molecule in a few bytes
    return made;
  }();
  return shared;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// The bytes as a file the reader opens by name: an anonymous file in memory, written again for
// each input, so that no input touches the disk.
std::string file_holding(const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create("fuzz-records", MFD_CLOEXEC);
  check(fd >= 0);
  check(::ftruncate(fd, 0) == 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    check(written > 0);
    done += static_cast<std::size_t>(written);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

void read_sd_file(const std::uint8_t* data, std::size_t size) {
  ReadingOptions options;
  options.format = InputFormat::kSdf;
  MoleculeFile file(file_holding(data, size), options);
  std::size_t records = 0;
  while (std::optional<MoleculeJob> job = file.next()) {
    check(++records <= size + 1);
    check(job->text.size() <= size + 1);  // one record, not the file
    const MoleculeOutput output = process_job(*job, settings(), formats());
    check(output.records.size() == 2);
    for (const std::string& record : output.records)
      check(!record.empty() && record.back() == '\n');
    check(output.error.empty() || output.error.find(": ") != std::string::npos);
  }
}

void read_parameter_file(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParameterReading reading = parse_parameter_set(text, "fuzz");
  check(reading.set.has_value() == reading.error.empty());
  if (!reading.set) {
    check(reading.error.starts_with("line "));
    for (const char c : reading.error)
      check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);  // no raw control characters
    return;
  }
  for (const auto& [type, atom] : reading.set->atoms)
    check(std::abs(atom.h) <= 100.0 && std::abs(atom.k) <= 100.0);
}

}  // namespace
}  // namespace tavolen

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    tavolen::read_sd_file(data + 1, size - 1);
  } else {
    tavolen::read_parameter_file(data + 1, size - 1);
  }
  return 0;
}
