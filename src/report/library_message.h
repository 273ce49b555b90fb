#pragma once

#include <string>
#include <string_view>

#include "huckel/library_message.h"
#include "textio/layout.h"

namespace tavolen {

/// The text "%(D1)" stands for: the value in a 1P,D24.15 field without its leading blanks.
std::string library_real_text(double value);

/// The message's text with its value laid out in place of kRealPlaceholder.
std::string library_message_text(const LibraryMessage& message);

/// Writes the message to the window as the library lays it out: an empty record, then the text
/// broken at blanks under the "***" banner. Notes and alerts are not shown.
void write_library_message(Destination& window, const LibraryMessage& message);

/// Writes each message in turn.
void write_library_messages(Destination& window, const LibraryMessages& messages);

}  // namespace tavolen
