/*
 * Converts text between Windows-1252 and UTF-8, and prepares UTF-8 for display by escaping control
 * characters or splitting it into lines. Decoding rests on one check, utf8_sequence_length, which
 * reports 0 for ASCII and malformed bytes alike, so its callers handle such a byte singly and move
 * on by one. Only after a nonzero length may code_at run, since it reads the continuation bytes
 * unchecked. Malformed input therefore never stops a conversion.
 */
#include "textio/encoding.h"

#include <array>
#include <cstdint>

namespace tavolen {
namespace {

// Code points of bytes 0x80 to 0x9F; zero marks the bytes Windows-1252 leaves unassigned.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, enough for code_of, whose results stay at or below 0xFFFD; a code
// past 0xFFFF would come out wrong. For example, 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::uint32_t code_of(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const std::uint32_t code = kHighControls[byte - 0x80];
  return code == 0 ? 0xFFFD : code;
}

// The code point of the well-formed sequence of `length` bytes at text[i].
std::uint32_t code_at(std::string_view text, std::size_t i, std::size_t length) {
  // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  std::uint32_t code = static_cast<unsigned char>(text[i]) & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k)
    code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
  return code;
}

void append_escape(std::string& out, unsigned char byte) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // Length is still 0 for ASCII, stray continuation bytes and the leads C0, C1 and F5 to FF. The
  // size test must precede the reads below, which a sequence cut off by the end of the text would
  // otherwise overrun.
  if (length == 0 || i + length > text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // The first byte left out continues a sequence: that sequence goes too, from its lead byte.
  std::size_t end = bytes;
  // A sequence has at most three continuation bytes, which bounds the steps back even in malformed
  // text. With E2 82 AC and a limit of 2, end goes from 2 to 0 and nothing is kept.
  for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
       ++back)
    --end;
  return text.substr(0, end);
}

std::string utf8_from_cp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text)
    append_utf8(out, code_of(static_cast<unsigned char>(c)));
  return out;
}

std::string cp1252_from_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      // ASCII stays; a byte that starts no well-formed sequence is a character it cannot hold.
      const auto byte = static_cast<unsigned char>(text[i++]);
      out += byte < 0x80 ? static_cast<char>(byte) : '?';
      continue;
    }
    const std::uint32_t code = code_at(text, i, length);
    i += length;
    char byte = '?';
    if (code >= 0xA0 && code <= 0xFF) byte = static_cast<char>(code);
    // The table's zeros cannot match, because a sequence of two or more bytes decodes to at least
    // 0x80. U+20AC matches at k = 0 and gives byte 0x80, while U+0080 to U+009F match nothing and
    // stay '?'.
    for (std::size_t k = 0; k < kHighControls.size(); ++k) {
      if (kHighControls[k] == code) byte = static_cast<char>(0x80 + k);
    }
    out += byte;
  }
  return out;
}

std::string visible_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t length = utf8_sequence_length(text, i); length > 0) {
      const std::uint32_t code = code_at(text, i, length);
      // A well-formed sequence can still encode a control: C2 85 decodes to 0x85 and is shown as
      // \x85.
      if (code <= 0x9F) {
        append_escape(out, static_cast<unsigned char>(code));  // C1, as U+0080 to U+009F
      } else {
        out.append(text.substr(i, length));
      }
      i += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i++]);
    if (byte == 0x1B) {
      out += "\\e";
    } else if ((byte < 0x20 && byte != '\t') || (byte >= 0x7F && byte <= 0x9F)) {
      append_escape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string visible_controls_in_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (;;) {
    const std::size_t end = text.find('\n');
    // The text is split first because visible_controls would escape the line feed too, as \x0a.
    // Without a further line feed, end is npos and substr takes the whole rest.
    out += visible_controls(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    out += '\n';
    text.remove_prefix(end + 1);
  }
}

std::vector<std::string_view> box_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t cr = text.find('\r');
    // The pieces are views into the caller's text, which must outlive them. An empty text gives
    // one empty line, and a final carriage return adds an empty last line.
    lines.push_back(text.substr(0, cr));
    if (cr == std::string_view::npos) return lines;
    text.remove_prefix(cr + 1);
  }
}

}  // namespace tavolen
