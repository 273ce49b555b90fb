#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inputs/input_kind.h"
#include "inputs/input_stream.h"
#include "textio/message.h"

namespace tavolen {

/// Where a molecule came from.
enum class JobOrigin {
  kFile,   ///< a record or line of a file
  kGiven,  ///< a SMILES given whole: on the command line, in a window, in a request
};

/// What an input's text is, when told by --format rather than by its file's extension.
enum class InputFormat { kByName, kSmiles, kMol, kSdf, kClassic };

/// The data items of an SD record, `> <NAME>` and its lines, in file order.
using RecordProperties = std::vector<std::pair<std::string, std::string>>;

/// How the molecules of a file are read.
struct ReadingOptions {
  InputFormat format = InputFormat::kByName;  ///< kByName: the extension tells ("-": SMILES)
  std::string title_field;  ///< an SD data item whose value names each record instead of its title
};

/// One molecule's input, read from its file but not yet parsed.
struct MoleculeJob {
  InputKind kind = InputKind::kSmiles;
  JobOrigin origin = JobOrigin::kFile;
  std::string source;  ///< "FILE:LINE", "FILE" or, for a given molecule, "--smiles"
  std::string name;
  std::string text;        ///< the SMILES, the molfile block or the classic file's bytes
  Message error;           ///< set when the input was refused before parsing
  std::size_t record = 0;  ///< its number in a file of several (SMILES lines, SD records), from 1
  std::optional<RecordProperties> properties;  ///< an SD file's record: its data items
};

/// The kind of a file from its name: .smi/.smiles, .mol, .sdf/.sd, .mtx, .xyz, .dat (classic);
/// a `.gz` after the name is read through, "-" (standard input) is SMILES. Nothing for another
/// name: its content tells then (`sniffed_kind`).
std::optional<InputKind> kind_of_file(const std::string& name, bool& many_records);

/// The kind of an input as --format tells it, or as its name does for kByName.
std::optional<InputKind> kind_of_input(const std::string& name, InputFormat format,
                                       bool& many_records);

/// The format --format (or -i) names: smi, mol, sdf or dat; nothing for another word.
std::optional<InputFormat> input_format_named(const std::string& word);

/// How an input is named in messages and results: "stdin" for "-", else its name.
std::string shown_input_name(const std::string& name);

/// Lines longer than this are refused, not read into a molecule.
inline constexpr std::size_t kMaxLineLength = 100000;

/// Reads the molecules of one file one by one, holding only the current one in memory.
class MoleculeFile {
 public:
  /// Opens the file; `error()` says why when it cannot be read.
  explicit MoleculeFile(std::string name, ReadingOptions options = {});
  /// The next molecule, or nothing at the end of the file.
  std::optional<MoleculeJob> next();
  /// Why the file cannot be read; empty when it can.
  const std::string& error() const { return error_; }
  /// Bytes read so far and the file's size (0 when unknown), for the progress line.
  std::uintmax_t position() const;
  std::uintmax_t size() const { return size_; }

 private:
  std::optional<MoleculeJob> next_smiles();
  std::optional<MoleculeJob> next_record();
  std::optional<MoleculeJob> whole_file();
  bool read_line(std::string& line);
  void read_properties(MoleculeJob& job, const std::string& line);

  std::string name_;  ///< as messages and results show it
  ReadingOptions options_;
  InputKind kind_ = InputKind::kClassic;
  bool many_ = false;
  bool done_ = false;
  std::unique_ptr<InputStream> stream_;
  std::string error_;
  std::size_t records_ = 0;  ///< molecules read so far
  bool in_item_ = false;     ///< within the lines of an SD data item
  bool compressed_ = false;
  std::uintmax_t size_ = 0;
  std::size_t line_ = 0;
  std::uintmax_t consumed_ = 0;  ///< bytes of the lines read
};

/// Names an SD record after its data item `field`, when it has one that is not blank.
void name_by_title_field(MoleculeJob& job, const std::string& field);

/// The molecule of a --smiles argument.
MoleculeJob smiles_job(const std::string& smiles);

/// The name and the SMILES of a .smi line (an optional name after the first blank).
void split_smiles_line(const std::string& line, std::string& smiles, std::string& name);

}  // namespace tavolen
