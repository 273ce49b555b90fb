/*
 * Turns a file, standard input or a typed SMILES into MoleculeJob values without parsing any
 * chemistry. The MoleculeFile constructor settles the kind, from the options, the name or the
 * first bytes, and next() then picks a reader: a SMILES line, a molfile record or the whole file.
 * The line-based readers go through MoleculeFile::read_line, which keeps the line number and byte
 * count used for sources and progress. Trouble with one molecule goes in its job's error, while
 * error_ and done_ stop the file.
 */
#include "inputs/sources.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <new>

#include "inputs/format_sniffing.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char of a non-ASCII name may have.
std::string lower_extension(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Strips blanks and carriage returns but not '\n', so callers with text of several lines must look
// for line breaks themselves.
std::string blank_trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool ends_with_gz(const std::string& name) {
  return lower_extension(name) == ".gz";
}

// The name of an SD data item from its header line, `>  <NAME>  (ID)`; empty when it has none.
std::string data_item_name(const std::string& line) {
  const std::size_t open = line.find('<');
  // The search starts after '<', which skips the '>' that opens the header line. Without a '<',
  // `close` becomes npos as well.
  const std::size_t close = open == std::string::npos ? open : line.find('>', open + 1);
  if (close == std::string::npos) return {};
  return line.substr(open + 1, close - open - 1);
}

// A classic file of the largest molecule calculated takes far less; a device that never ends
// (/dev/zero) would take all the memory there is.
constexpr std::size_t kMaxClassicBytes = std::size_t{2} << 30;

// The line of `text` at `index` (from 0), empty past its end.
std::string_view line_at(std::string_view text, int index) {
  for (int i = 0; i < index && !text.empty(); ++i) {
    const std::size_t end = text.find('\n');
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return text.substr(0, text.find('\n'));
}

bool is_counts_line(std::string_view line) {
  return line.find("V2000") != std::string_view::npos ||
         line.find("V3000") != std::string_view::npos;
}

// A record that starts "$$$$" is titled so when its counts line stands three lines on, as in
// any molfile; one line later, the "$$$$" was the end of the record before written twice, and
// is dropped. False when nothing is left of the record.
bool drop_stray_end(MoleculeJob& job) {
  // Index 3 is the fourth line, where a molfile has its counts line. With "$$$$" at 0 and the
  // counts line at 4, the first line is dropped and the title is taken again from the new first
  // line.
  if (!job.text.starts_with("$$$$") || is_counts_line(line_at(job.text, 3))) return true;
  job.text.erase(0, job.text.find('\n') + 1);
  const std::string title(line_at(job.text, 0));
  job.name = blank_trimmed(title).empty() ? std::string() : title;
  return !blank_trimmed(job.text).empty() &&
         job.text.find_first_not_of(" \t\n") != std::string::npos;
}

}  // namespace

std::optional<InputKind> kind_of_file(const std::string& name, bool& many_records) {
  if (name == "-") {
    many_records = true;
    return InputKind::kSmiles;
  }
  // "a.sdf.gz" is asked again as "a.sdf", so many_records is set by the inner extension.
  if (ends_with_gz(name))
    return kind_of_file(std::filesystem::path(name).replace_extension().string(), many_records);
  const std::string extension = lower_extension(name);
  many_records =
      extension == ".smi" || extension == ".smiles" || extension == ".sdf" || extension == ".sd";
  if (extension == ".smi" || extension == ".smiles") return InputKind::kSmiles;
  if (extension == ".mol" || extension == ".sdf" || extension == ".sd") return InputKind::kMolBlock;
  if (extension == ".mtx") return InputKind::kMatrixMarket;
  if (extension == ".xyz") return InputKind::kXyz;
  if (extension == ".dat") return InputKind::kClassic;
  return std::nullopt;
}

std::optional<InputKind> kind_of_input(const std::string& name, InputFormat format,
                                       bool& many_records) {
  // For kByName this value is provisional: kind_of_file sets it again below.
  many_records = format == InputFormat::kSmiles || format == InputFormat::kSdf;
  switch (format) {
    case InputFormat::kByName:
      break;
    case InputFormat::kSmiles:
      return InputKind::kSmiles;
    case InputFormat::kMol:
    case InputFormat::kSdf:
      return InputKind::kMolBlock;
    case InputFormat::kClassic:
      return InputKind::kClassic;
  }
  return kind_of_file(name, many_records);
}

std::optional<InputFormat> input_format_named(const std::string& word) {
  if (word == "smi" || word == "smiles") return InputFormat::kSmiles;
  if (word == "mol") return InputFormat::kMol;
  if (word == "sdf" || word == "sd") return InputFormat::kSdf;
  if (word == "dat") return InputFormat::kClassic;
  return std::nullopt;
}

std::string shown_input_name(const std::string& name) {
  return name == "-" ? "stdin" : name;
}

MoleculeFile::MoleculeFile(std::string name, ReadingOptions options)
    : name_(shown_input_name(name)), options_(std::move(options)) {
  const std::optional<InputKind> named = kind_of_input(name, options_.format, many_);
  std::error_code code;
  // Refused before a stream is made, so stream_ stays null. next() and position() test error_
  // before they touch it.
  if (name != "-" && std::filesystem::is_directory(name, code)) {
    error_ = tr_format("cannot read '%s': it is a directory", name_.c_str());
    return;
  }
  stream_ = std::make_unique<InputStream>(name);
  if (error_ = stream_->error(); !error_.empty()) return;
  // Peeked bytes stay unread, so the first molecule still starts at the first byte. Standard input
  // has a kind by its name and does not get here.
  const std::optional<InputKind> kind =
      named ? named : sniffed_kind(stream_->peek(kSniffedBytes), many_);
  if (!kind) {
    error_ = tr_format(
        "cannot tell the format of '%s': name it .smi, .sdf, .mol, .dat, .mtx or .xyz, or give "
        "--format",
        name_.c_str());
    return;
  }
  kind_ = *kind;
  // Standard input keeps size_ at 0, meaning unknown, and position() then returns its count
  // uncapped.
  if (name == "-") return;
  compressed_ = ends_with_gz(name);
  const auto size = std::filesystem::file_size(name, code);
  if (!code) size_ = size;
}

std::uintmax_t MoleculeFile::position() const {
  // Counted from the lines read, since asking the stream costs a system call a molecule; a
  // compressed file's lines are longer than its bytes.
  if (!error_.empty() || done_) return size_;
  const std::uintmax_t consumed = compressed_ ? stream_->position() : consumed_;
  // consumed_ adds a line end to every line, even a last one that has none: "CCO", a line end and
  // "CC" are 6 bytes but count as 7, so the size caps it.
  return size_ > 0 ? std::min(consumed, size_) : consumed;
}

bool MoleculeFile::read_line(std::string& line) {
  if (!stream_->read_line(line, kMaxLineLength)) {
    // The stream's error is empty at a plain end of input, so error_ is set here just for a failed
    // read.
    if (error_.empty()) error_ = stream_->error();
    return false;
  }
  ++line_;
  // Counted before the '\r' is removed, so that byte is included.
  consumed_ += line.size() + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// "CCO  ethanol 95%" gives the SMILES "CCO" and the name "ethanol 95%". Without a blank the name
// is empty.
void split_smiles_line(const std::string& line, std::string& smiles, std::string& name) {
  const std::string text = blank_trimmed(line);
  const std::size_t blank = text.find_first_of(" \t");
  smiles = text.substr(0, blank);
  name = blank == std::string::npos ? std::string() : blank_trimmed(text.substr(blank));
}

std::optional<MoleculeJob> MoleculeFile::next_smiles() {
  std::string line;
  while (read_line(line)) {
    // Blank lines and comments hold no molecule.
    if (line.starts_with('#') || blank_trimmed(line).empty()) continue;
    MoleculeJob job;
    job.kind = InputKind::kSmiles;
    job.source = name_ + ":" + std::to_string(line_);
    // Skipped lines take no record number: after a comment and a blank line, the first SMILES has
    // source FILE:3 but record 1. A refused long line does take one.
    job.record = ++records_;
    if (line.size() > kMaxLineLength) {
      job.error = tr_message("line longer than %s characters", kMaxLineLength);
      return job;
    }
    split_smiles_line(line, job.text, job.name);
    if (job.text.empty()) job.error = tr_message("empty line: no SMILES");
    if (job.name.empty()) job.name = job.text;
    return job;
  }
  done_ = true;
  return std::nullopt;
}

// Collects lines up to "$$$$" or the end of the input. Without many_, the file gives one job at
// most and whatever follows is left unread.
std::optional<MoleculeJob> MoleculeFile::next_record() {
  MoleculeJob job;
  job.kind = InputKind::kMolBlock;
  std::string line;
  bool any = false;
  std::size_t first_line = 0;
  bool data = false;  // past the connection table: SD data items
  if (many_) job.properties.emplace();
  while (read_line(line)) {
    if (!any) first_line = line_;
    if (!any && !many_) job.name.clear();
    // A record's first line is its title, whatever it holds: "$$$$" there is no end.
    if (line.starts_with("$$$$") && any) break;
    if (!any) job.name = blank_trimmed(line).empty() ? std::string() : line;
    any = true;
    if (line.size() > kMaxLineLength) {
      job.error = tr_message("line %s longer than %s characters", line_, kMaxLineLength);
      // Reading goes on to the record's end so that the next call starts at the next record. The
      // text stops growing once an error is set.
      continue;
    }
    if (job.error.empty()) {
      job.text += line;
      job.text += '\n';
    }
    // Tested before `data` is updated, so the "M  END" line itself is not taken as a data item.
    if (many_ && data) read_properties(job, line);
    data = data || line.starts_with("M  END");
  }
  if (any && !drop_stray_end(job)) any = false;
  if (!any) {
    done_ = true;
    // An empty single-molecule file still yields a job, to carry the error. An empty file of
    // records yields nothing.
    if (!many_ && line_ == 0) {
      job.source = name_;
      job.error = tr_message("empty molfile");
      return job;
    }
    return std::nullopt;
  }
  job.source = many_ ? name_ + ":" + std::to_string(first_line) : name_;
  if (many_) job.record = ++records_;
  // The title field goes before the fallback, so the source becomes the name when neither field
  // nor title gives one.
  name_by_title_field(job, options_.title_field);
  if (job.name.empty()) job.name = job.source;
  if (!many_) done_ = true;
  return job;
}

// The lines "> <LOGP>", "1.2", "3.4" and an empty one give the item LOGP with the value 1.2 and
// 3.4 on two lines. Lines outside an item are ignored.
void MoleculeFile::read_properties(MoleculeJob& job, const std::string& line) {
  RecordProperties& items = *job.properties;
  if (line.starts_with('>')) {
    items.emplace_back(data_item_name(line), std::string());
    in_item_ = true;
  } else if (line.empty()) {
    // in_item_ outlives a record when its last item has no empty line after it, so the emptiness
    // test guards back() in the next one.
    in_item_ = false;
  } else if (in_item_ && !items.empty()) {
    std::string& value = items.back().second;
    if (!value.empty()) value.push_back('\n');
    value += line;
  }
}

std::optional<MoleculeJob> MoleculeFile::whole_file() {
  // Set first, so that no outcome below leads to a second job.
  done_ = true;
  MoleculeJob job;
  job.kind = kind_;
  job.source = name_;
  job.name = name_;
  try {
    job.text = stream_->rest(kMaxClassicBytes);
  } catch (const std::bad_alloc&) {
    job.text.clear();
    job.error = tr_message("insufficient memory");
    return job;
  }
  // rest() returns up to one byte past the limit, which is how a larger input shows. Its text is
  // released at once.
  if (job.text.size() > kMaxClassicBytes) {
    job.text.clear();
    job.error = tr_message("larger than 2 GiB: not a classic input file");
  } else if (!stream_->error().empty()) {
    job.error = Message::verbatim(stream_->error());
  }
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
    case InputKind::kMatrixMarket:
    case InputKind::kXyz:
      break;
  }
  return whole_file();
}

void name_by_title_field(MoleculeJob& job, const std::string& field) {
  if (field.empty() || !job.properties) return;
  // The first item of that name decides, even when its first line is blank and the old name stays.
  // A value of "A17" and "lot 3" on two lines names the record "A17".
  for (const auto& [name, value] : *job.properties) {
    if (name != field) continue;
    const std::string first_line = blank_trimmed(value.substr(0, value.find('\n')));
    if (!first_line.empty()) job.name = first_line;
    return;
  }
}

MoleculeJob smiles_job(const std::string& smiles) {
  MoleculeJob job;
  job.kind = InputKind::kSmiles;
  job.origin = JobOrigin::kGiven;
  job.source = "--smiles";
  job.text = blank_trimmed(smiles);
  job.name = job.text;
  if (job.text.empty()) job.error = tr_message("empty SMILES");
  // RDKit would read the first line alone and drop the rest without a word.
  if (const std::size_t end = job.text.find_first_of("\r\n"); end != std::string::npos) {
    job.name = job.text.substr(0, end);
    job.error = tr_message("the SMILES holds a line break: one SMILES is one line");
  }
  return job;
}

}  // namespace tavolen
