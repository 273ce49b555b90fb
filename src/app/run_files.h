#pragma once

#include <sys/types.h>
#include <string>

#include "textio/free_read.h"

namespace tavolen {

/// Identity of an opened file, to tell whether two names lead to the same file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

/// Reads the whole input file; throws RunFailure naming the file and the reason when it cannot.
InputFile load_input_file(const std::string& name, FileIdentity& identity);

/// The bytes of an input file as the reader takes them: a file that opens with a UTF-8
/// byte-order mark is UTF-8 and becomes Windows-1252 without the mark; any other is left as is.
InputFile input_from_bytes(std::string bytes);

/// Throws RunFailure when `output_name` is the input file itself (also through a link): writing
/// the report there would destroy the input it was read from.
void refuse_overwriting_input(const std::string& output_name, const FileIdentity& input);

/// Throws RunFailure when `output_name` is the file or pipe that standard output or error
/// writes to: their buffered lines and the report would overwrite each other. A terminal or
/// another device takes each write as it comes and is let through.
void refuse_standard_stream_report(const std::string& output_name);

}  // namespace tavolen
