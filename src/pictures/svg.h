#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavolen::pictures {

/// A point on the drawing, in pixels, y growing downward.
struct Point {
  double x = 0.0;  ///< from the left edge
  double y = 0.0;  ///< from the top edge
};

/// Text made safe for XML character data and attribute values.
std::string xml_escaped(std::string_view text);

/// A number with `digits` decimals, independent of the locale; a negative zero prints as zero.
std::string fixed(double value, int digits);

/// fixed() with a typographic minus sign (U+2212), and a plus sign when `plus` is set.
std::string signed_fixed(double value, int digits, bool plus = false);

/// Estimated width of `text` in a sans-serif face of `size` pixels: what the layouts reserve.
double text_width(std::string_view text, double size);

/// Path data for a line through `points`: "Mx,y Lx,y ...".
std::string polyline(std::initializer_list<Point> points);

/// One self-contained SVG document built element by element: width, height and viewBox in
/// pixels, a <title> first, generic font families only, no external reference.
class SvgDocument {
 public:
  /// A document of the given size whose <title> is `title`.
  SvgDocument(double width, double height, std::string_view title);
  /// A line; `attributes` is markup appended to the element (class, stroke, ...).
  void line(Point from, Point to, std::string_view attributes);
  /// A circle of radius `radius` about `centre`.
  void circle(Point centre, double radius, std::string_view attributes);
  /// A path with the outline `data` (the d attribute).
  void path(std::string_view data, std::string_view attributes);
  /// A rectangle from its top-left corner.
  void rect(Point corner, double width, double height, std::string_view attributes);
  /// Text at `at`, escaped; `attributes` sets anchor, size and class.
  void text(Point at, std::string_view content, std::string_view attributes);
  /// Opens a <g> group with the given attributes.
  void open_group(std::string_view attributes);
  /// Closes the innermost open group.
  void close_group();
  /// The complete document.
  std::string finish() const;

 private:
  std::string body_;
  std::string head_;
};

/// The attribute text ` name="value"` with the value escaped.
std::string attribute(std::string_view name, std::string_view value);

/// The attribute text ` name="number"` with three decimals.
std::string attribute(std::string_view name, double value);

}  // namespace tavolen::pictures
