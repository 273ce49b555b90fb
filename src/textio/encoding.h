#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

/// Windows-1252 bytes as UTF-8; the five unassigned bytes become U+FFFD.
std::string utf8_from_cp1252(std::string_view text);

/// UTF-8 text as Windows-1252; characters it cannot hold, and each byte that starts no
/// well-formed sequence (overlong forms included), become '?'.
std::string cp1252_from_utf8(std::string_view text);

/// Length of the well-formed UTF-8 sequence of two or more bytes at text[i], else 0. Overlong
/// forms, surrogates and code points past U+10FFFF are not well-formed.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

/// The longest start of `text` of at most `bytes` bytes that cuts no UTF-8 sequence in two.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes);

/// UTF-8 text as it may go to a terminal: the control characters a terminal would obey (C0 but
/// tab, DEL, and C1 as a code point or a byte outside a UTF-8 sequence) shown as `\e` for escape
/// and `\xNN` for the others; everything else unchanged.
std::string visible_controls(std::string_view text);

/// visible_controls() of each line of `text`, the line feeds between them kept.
std::string visible_controls_in_lines(std::string_view text);

/// The lines of a message-box text, split at carriage returns.
std::vector<std::string_view> box_lines(std::string_view text);

}  // namespace tavolen
