/*
 * Walks the inputs by index_, handing over given molecules at once and draining a file through
 * file_ before moving on. Finished files are summed in done_bytes_, which read_bytes_ builds on.
 * fraction() may run beside next() because it reads just that atomic and total_bytes_, fixed at
 * construction.
 */
#include "inputs/job_queue.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "textio/terminal_text.h"

namespace tavolen {
namespace {

// A size that cannot be found counts as 0 and adds nothing to the total.
std::uintmax_t file_size(const std::string& name) {
  std::error_code code;
  const auto size = std::filesystem::file_size(name, code);
  return code ? 0 : size;
}

// Needs job.properties to be set, since it is dereferenced unchecked.
bool has_item(const MoleculeJob& job, const std::string& name) {
  for (const auto& [item, value] : *job.properties)
    if (item == name) return true;
  return false;
}

}  // namespace

JobQueue::JobQueue(std::vector<JobInput> inputs, ReadingOptions reading)
    : inputs_(std::move(inputs)), reading_(std::move(reading)) {
  for (const JobInput& input : inputs_)
    if (!input.job && input.file != "-") total_bytes_ += file_size(input.file);
}

JobQueue::~JobQueue() = default;

std::optional<MoleculeJob> JobQueue::next() {
  while (index_ < inputs_.size()) {
    JobInput& input = inputs_[index_];
    if (input.job) {
      ++index_;
      return std::exchange(input.job, std::nullopt);
    }
    if (!file_) {
      file_ = std::make_unique<MoleculeFile>(input.file, reading_);
    }
    if (std::optional<MoleculeJob> job = file_->next()) {
      // With files of 100 and 300 bytes, 50 bytes into the second gives 100 + 50 = 150, a fraction
      // of 0.375.
      read_bytes_ = done_bytes_ + file_->position();
      if (!title_field_met_ && job->properties)
        title_field_met_ = has_item(*job, reading_.title_field);
      return job;
    }
    if (!file_->error().empty()) {  // not opened, or a read failed on the way
      tell(file_->error());
      unreadable_ = true;
    }
    done_bytes_ += file_->size();
    read_bytes_ = done_bytes_;
    file_.reset();
    ++index_;
  }
  return std::nullopt;
}

std::optional<double> JobQueue::fraction() const {
  if (total_bytes_ == 0) return std::nullopt;
  return static_cast<double>(read_bytes_.load()) / static_cast<double>(total_bytes_);
}

}  // namespace tavolen
