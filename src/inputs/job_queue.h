#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inputs/sources.h"

namespace tavolen {

/// One input of a run, in the order given: a file of molecules, or a molecule given whole (a
/// SMILES typed on the command line or in a window).
struct JobInput {
  std::string file;                ///< the file's name; empty for a given molecule
  std::optional<MoleculeJob> job;  ///< the given molecule
};

/// The molecules of every input, in order, one at a time: a file is opened when its turn comes
/// and holds only its current molecule in memory.
class JobQueue {
 public:
  /// The files are read as `reading` says (--format, --title-field).
  explicit JobQueue(std::vector<JobInput> inputs, ReadingOptions reading = {});
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;
  ~JobQueue();

  /// The next molecule, or nothing once every input is read. A file that cannot be read is
  /// named on standard error and skipped.
  std::optional<MoleculeJob> next();
  /// The fraction of the input's bytes read so far, or nothing when unknown; may be asked from
  /// another thread than the one reading.
  std::optional<double> fraction() const;
  /// Whether a file could not be read.
  bool unreadable() const { return unreadable_; }
  /// Whether --title-field names a data item that no record read so far has.
  bool title_field_unmet() const { return !reading_.title_field.empty() && !title_field_met_; }

 private:
  std::vector<JobInput> inputs_;
  ReadingOptions reading_;
  std::size_t index_ = 0;
  std::unique_ptr<MoleculeFile> file_;
  bool unreadable_ = false;
  bool title_field_met_ = false;
  std::uintmax_t total_bytes_ = 0;
  std::uintmax_t done_bytes_ = 0;
  std::atomic<std::uintmax_t> read_bytes_{0};
};

}  // namespace tavolen
