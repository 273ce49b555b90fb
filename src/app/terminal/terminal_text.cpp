/*
 * Prepares text for the terminal: it brings mixed Windows-1252 and UTF-8 bytes to UTF-8, folds
 * ASCII case, and holds output in pending_ until a line end, a flush or destruction sends it on,
 * escaped.
 */
#include "app/terminal/terminal_text.h"

#include "textio/encoding.h"

namespace tavolen {

std::string terminal_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Length 0 means no UTF-8 sequence starts here: a lone byte E9 is then converted from
    // Windows-1252 to é.
    const std::size_t length = utf8_sequence_length(text, i);
    if (length > 0) {
      shown.append(text.substr(i, length));
      i += length;
    } else {
      shown += utf8_from_cp1252(text.substr(i++, 1));
    }
  }
  return shown;
}

std::string lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

VisibleControlsBuffer::~VisibleControlsBuffer() {
  write_pending();
}

// The buffer sets no put area, so each character written arrives here.
VisibleControlsBuffer::int_type VisibleControlsBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (traits_type::to_char_type(c) == '\n') {
    write_pending();
    target_.sputc('\n');
  } else {
    pending_ += traits_type::to_char_type(c);
  }
  return c;
}

int VisibleControlsBuffer::sync() {
  write_pending();
  return target_.pubsync();
}

void VisibleControlsBuffer::write_pending() {
  if (pending_.empty()) return;
  const std::string shown = visible_controls(pending_);
  target_.sputn(shown.data(), static_cast<std::streamsize>(shown.size()));
  pending_.clear();
}

}  // namespace tavolen
