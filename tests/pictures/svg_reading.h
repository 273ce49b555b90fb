#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen::testing {

/// One element of a parsed SVG document.
struct SvgElement {
  std::string name;                               ///< local name: svg, line, text, ...
  std::map<std::string, std::string> attributes;  ///< as written
  std::string text;                               ///< character data directly inside
  std::vector<SvgElement> children;               ///< in document order

  /// The attribute read as a number; fails the test when it is missing.
  double number(const std::string& attribute) const;
  /// Whether the class attribute lists `name`.
  bool has_class(std::string_view name) const;
};

/// The document parsed by libxml2; fails the test (and returns an empty element) when it is not
/// well-formed XML.
SvgElement parse_svg(const std::string& document);

/// Every element below `root` (itself included) with the given name and, when not empty, class.
std::vector<const SvgElement*> find_all(const SvgElement& root, std::string_view name,
                                        std::string_view css_class = "");

/// The pairs of texts whose boxes (as the pictures estimate text widths) overlap, one line each.
std::vector<std::string> overlapping_texts(const SvgElement& root);

/// A number printed in a picture, with the typographic minus read as '-'.
double printed_number(const std::string& text);

}  // namespace tavolen::testing
