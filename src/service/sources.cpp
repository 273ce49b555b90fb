/*
 * Splits input files into MoleculeJobs, one for each call of next(), without parsing the
 * chemistry. The file's extension picks the reader: a line of SMILES, a molfile block up to its
 * "$$$$" line, or the whole file. The line readers share read_line(), which keeps the line number
 * for sources and the byte count for position(). Refused input still comes out as a job, with its
 * error set.
 */
#include "service/sources.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>

#include "textio/translation.h"

namespace tavolen {
namespace {

std::string lower_extension(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  // tolower() is undefined for most negative values, so bytes above 127 are made unsigned first.
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

std::string blank_trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The rest of a stream: in one read when its size is known, else in reads that double in size
// (a pipe, a device).
std::string rest_of(std::istream& stream) {
  std::string text;
  const std::istream::pos_type here = stream.tellg();
  std::size_t room = std::size_t{64} << 10;
  // One byte more than what is left lets the first read run into the end of the file, so the loop
  // stops after it: 1000 bytes left make room for 1001.
  if (here != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end != std::istream::pos_type(-1) && end >= here)
      room = static_cast<std::size_t>(end - here) + 1;
  }
  // A failed seek leaves failbit set, which would keep the loop from starting; only badbit is
  // kept.
  stream.clear(stream.rdstate() & std::ios::badbit);
  std::size_t used = 0;
  while (stream) {
    text.resize(used + room);
    stream.read(text.data() + used, static_cast<std::streamsize>(room));
    used += static_cast<std::size_t>(stream.gcount());
    // Doubles the text each time: after the first 64 KiB comes a read of 64 KiB, then one of 128
    // KiB.
    room = text.size();
  }
  text.resize(used);
  return text;
}

}  // namespace

InputKind kind_of_file(const std::string& name, bool& many_records) {
  const std::string extension = lower_extension(name);
  many_records =
      extension == ".smi" || extension == ".smiles" || extension == ".sdf" || extension == ".sd";
  if (extension == ".smi" || extension == ".smiles") return InputKind::kSmiles;
  if (extension == ".mol" || extension == ".sdf" || extension == ".sd") return InputKind::kMolBlock;
  return InputKind::kClassic;
}

MoleculeFile::MoleculeFile(std::string name) : name_(std::move(name)) {
  kind_ = kind_of_file(name_, many_);
  std::error_code code;
  // Opening a directory as a stream can succeed and fail only on reading, so it is refused here.
  if (std::filesystem::is_directory(name_, code)) {
    error_ = tr_format("cannot read '%s': it is a directory", name_.c_str());
    return;
  }
  stream_.open(name_, std::ios::binary);
  if (!stream_) {
    error_ = tr_format("cannot read '%s': %s", name_.c_str(), std::strerror(errno));
    return;
  }
  const auto size = std::filesystem::file_size(name_, code);
  if (!code) size_ = size;
}

std::uintmax_t MoleculeFile::position() const {
  // Counted from the lines read, since asking the stream costs a system call a molecule.
  if (!stream_ || done_) return size_;
  // consumed_ counts a newline even for a last line that has none, so it is held to the known
  // size.
  return size_ > 0 ? std::min(consumed_, size_) : consumed_;
}

bool MoleculeFile::read_line(std::string& line) {
  if (!std::getline(stream_, line)) return false;
  ++line_;
  consumed_ += line.size() + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// "CCO  ethyl alcohol" gives the SMILES "CCO" and the name "ethyl alcohol"; without a blank the
// name is empty.
void split_smiles_line(const std::string& line, std::string& smiles, std::string& name) {
  const std::string text = blank_trimmed(line);
  const std::size_t blank = text.find_first_of(" \t");
  smiles = text.substr(0, blank);
  name = blank == std::string::npos ? std::string() : blank_trimmed(text.substr(blank));
}

std::optional<MoleculeJob> MoleculeFile::next_smiles() {
  std::string line;
  // Lines starting with '#' are skipped but still counted in line_, so sources give the file's own
  // line numbers. An empty line is not skipped: it becomes a job with an error.
  while (read_line(line)) {
    if (line.starts_with('#')) continue;
    MoleculeJob job;
    job.kind = InputKind::kSmiles;
    job.source = name_ + ":" + std::to_string(line_);
    if (line.size() > kMaxLineLength) {
      job.error = "line longer than " + std::to_string(kMaxLineLength) + " characters";
      return job;
    }
    split_smiles_line(line, job.text, job.name);
    if (job.text.empty()) job.error = "empty line: no SMILES";
    if (job.name.empty()) job.name = job.text;
    return job;
  }
  done_ = true;
  return std::nullopt;
}

std::optional<MoleculeJob> MoleculeFile::next_record() {
  MoleculeJob job;
  job.kind = InputKind::kMolBlock;
  std::string line;
  bool any = false;
  std::size_t first_line = 0;
  while (read_line(line)) {
    if (!any) first_line = line_;
    if (!any && !many_) job.name.clear();
    if (line.starts_with("$$$$")) {
      // A separator with no lines before it makes no record.
      if (!any) continue;
      break;
    }
    if (!any) job.name = blank_trimmed(line);
    any = true;
    // After a long line the text stops growing but reading goes on to the separator, so the next
    // call starts at a new record.
    if (line.size() > kMaxLineLength) {
      job.error = "line " + std::to_string(line_) + " longer than " +
                  std::to_string(kMaxLineLength) + " characters";
      continue;
    }
    if (job.error.empty()) {
      job.text += line;
      job.text += '\n';
    }
  }
  if (!any) {
    done_ = true;
    // An empty .mol file gives one job with an error; an .sdf file that has run out just ends.
    if (!many_ && line_ == 0) {
      job.source = name_;
      job.error = "empty molfile";
      return job;
    }
    return std::nullopt;
  }
  job.source = many_ ? name_ + ":" + std::to_string(first_line) : name_;
  if (job.name.empty()) job.name = job.source;
  if (!many_) done_ = true;
  return job;
}

std::optional<MoleculeJob> MoleculeFile::whole_file() {
  done_ = true;
  MoleculeJob job;
  job.kind = InputKind::kClassic;
  job.source = name_;
  job.name = name_;
  job.text = rest_of(stream_);
  if (stream_.bad()) job.error = "cannot read '" + name_ + "'";
  return job;
}

std::optional<MoleculeJob> MoleculeFile::next() {
  if (!error_.empty() || done_) return std::nullopt;
  switch (kind_) {
    case InputKind::kSmiles:
      return next_smiles();
    case InputKind::kMolBlock:
      return next_record();
    case InputKind::kClassic:
      break;
  }
  return whole_file();
}

MoleculeJob smiles_job(const std::string& smiles) {
  MoleculeJob job;
  job.kind = InputKind::kSmiles;
  job.origin = JobOrigin::kGiven;
  job.source = "--smiles";
  job.text = blank_trimmed(smiles);
  job.name = job.text;
  if (job.text.empty()) job.error = "empty SMILES";
  return job;
}

}  // namespace tavolen
