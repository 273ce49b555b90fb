#include "pictures/svg.h"

#include <charconv>
#include <cmath>

#include "textio/encoding.h"

namespace tavolen::pictures {
namespace {

// Coordinates to a hundredth of a pixel: finer than any screen, and short files.
std::string coordinate(double value) {
  return fixed(value, 2);
}

std::string point_attributes(std::string_view x_name, std::string_view y_name, Point p) {
  return std::string(" ") + std::string(x_name) + "=\"" + coordinate(p.x) + "\" " +
         std::string(y_name) + "=\"" + coordinate(p.y) + "\"";
}

}  // namespace

std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A byte that starts no UTF-8 sequence (a title in another encoding) would make the
      // whole document ill-formed XML: it becomes U+FFFD, as in the JSON, and so does a
      // character XML does not allow.
      const std::size_t length = utf8_sequence_length(text, at);
      // U+FFFE and U+FFFF are well-formed UTF-8 but no characters XML allows.
      const bool noncharacter = length == 3 && text.substr(at, 2) == "\xEF\xBF" &&
                                static_cast<unsigned char>(text[at + 2]) >= 0xBE;
      if (length == 0 || noncharacter) {
        out += "\xEF\xBF\xBD";
        at += length > 0 ? length - 1 : 0;
      } else {
        out.append(text.substr(at, length));
        at += length - 1;
      }
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters other than tab and line ends are not allowed in XML at all.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string fixed(double value, int digits) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  std::string text(buffer, result.ptr);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string signed_fixed(double value, int digits, bool plus) {
  std::string text = fixed(value, digits);
  if (text.front() == '-') return "\u2212" + text.substr(1);
  if (plus && text.find_first_not_of("0.") != std::string::npos) return "+" + text;
  return text;
}

double text_width(std::string_view text, double size) {
  // Widths of a common sans-serif face in ems, on the wide side so that bold text fits too:
  // capitals and symbols are broad, dots and spaces narrow. A byte after the first of a UTF-8
  // sequence adds nothing; the sequence counts as a symbol.
  double ems = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;
    if (byte >= 0x80 || (c >= 'A' && c <= 'Z') || c == 'm' || c == 'w') {
      ems += 0.8;
    } else if (c == ' ' || c == '.' || c == ',' || c == ':' || c == 'i' || c == 'l') {
      ems += 0.33;
    } else {
      ems += 0.62;
    }
  }
  return ems * size;
}

std::string polyline(std::initializer_list<Point> points) {
  std::string data;
  for (const Point& p : points) {
    data.append(data.empty() ? "M" : " L")
        .append(coordinate(p.x))
        .append(1, ',')
        .append(coordinate(p.y));
  }
  return data;
}

std::string attribute(std::string_view name, std::string_view value) {
  // Appended piece by piece: GCC 12 warns falsely about `" " + std::string(...)` (-Wrestrict).
  std::string out(1, ' ');
  out.append(name).append("=\"").append(xml_escaped(value)).append(1, '"');
  return out;
}

std::string attribute(std::string_view name, double value) {
  return attribute(name, fixed(value, 3));
}

SvgDocument::SvgDocument(double width, double height, std::string_view title) {
  const std::string w = coordinate(std::ceil(width));
  const std::string h = coordinate(std::ceil(height));
  head_ =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "version=\"1.1\" width=\"" +
      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
      "\" font-family=\"sans-serif\">\n<title>" + xml_escaped(title) + "</title>\n" +
      "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"white\"/>\n";
}

void SvgDocument::line(Point from, Point to, std::string_view attributes) {
  body_ += "<line" + point_attributes("x1", "y1", from) + point_attributes("x2", "y2", to) +
           std::string(attributes) + "/>\n";
}

void SvgDocument::circle(Point centre, double radius, std::string_view attributes) {
  body_ += "<circle" + point_attributes("cx", "cy", centre) + " r=\"" + fixed(radius, 3) + "\"" +
           std::string(attributes) + "/>\n";
}

void SvgDocument::path(std::string_view data, std::string_view attributes) {
  body_ += "<path d=\"" + std::string(data) + "\"" + std::string(attributes) + "/>\n";
}

void SvgDocument::rect(Point corner, double width, double height, std::string_view attributes) {
  body_ += "<rect" + point_attributes("x", "y", corner) + " width=\"" + coordinate(width) +
           "\" height=\"" + coordinate(height) + "\"" + std::string(attributes) + "/>\n";
}

void SvgDocument::text(Point at, std::string_view content, std::string_view attributes) {
  body_ += "<text" + point_attributes("x", "y", at) + std::string(attributes) + ">" +
           xml_escaped(content) + "</text>\n";
}

void SvgDocument::open_group(std::string_view attributes) {
  body_ += "<g" + std::string(attributes) + ">\n";
}

void SvgDocument::close_group() {
  body_ += "</g>\n";
}

std::string SvgDocument::finish() const {
  return head_ + body_ + "</svg>\n";
}

}  // namespace tavolen::pictures
