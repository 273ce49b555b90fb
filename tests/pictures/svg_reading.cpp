#include "pictures/svg_reading.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sstream>

#include "pictures/svg.h"

namespace tavolen::testing {
namespace {

// Null becomes an empty string, since constructing std::string from a null pointer is undefined.
std::string as_text(const xmlChar* text) {
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// Copies an element and, by recursion, the elements below it. Text on both sides of a child is
// joined: "a<b/>c" gives the text "ac". Other node types, such as comments, are dropped.
SvgElement convert(xmlNode* node) {
  SvgElement element;
  element.name = as_text(node->name);
  for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    // libxml2 allocates this string for the caller, so it is copied by as_text before xmlFree
    // releases it.
    xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
    element.attributes[as_text(attribute->name)] = as_text(value);
    xmlFree(value);
  }
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) element.children.push_back(convert(child));
    if (child->type == XML_TEXT_NODE) element.text += as_text(child->content);
  }
  return element;
}

// Visits the parent before its children, so matches come out in document order. An empty css_class
// matches elements of every class.
void collect(const SvgElement& element, std::string_view name, std::string_view css_class,
             std::vector<const SvgElement*>& found) {
  if (element.name == name && (css_class.empty() || element.has_class(css_class)))
    found.push_back(&element);
  for (const SvgElement& child : element.children)
    collect(child, name, css_class, found);
}

struct Box {
  double left, right, top, bottom;
  std::string text;
};

Box box_of(const SvgElement& text) {
  const double size = text.number("font-size");
  const double width = pictures::text_width(text.text, size);
  const auto anchor = text.attributes.find("text-anchor");
  const std::string how = anchor == text.attributes.end() ? "start" : anchor->second;
  const double x = text.number("x");
  const double y = text.number("y");
  const double left = how == "end" ? x - width : how == "middle" ? x - width / 2 : x;
  // A text turned a quarter about its own point (an axis's name, "rotate(-90 X Y)") runs up
  // the page: its box is the upright one turned about (x, y).
  const auto transform = text.attributes.find("transform");
  if (transform != text.attributes.end() && transform->second.starts_with("rotate(-90 ")) {
    return {x - 0.8 * size, x + 0.2 * size, y - (left + width - x), y + (x - left), text.text};
  }
  return {left, left + width, y - 0.8 * size, y + 0.2 * size, text.text};
}

}  // namespace

std::vector<std::string> overlapping_texts(const SvgElement& root) {
  std::vector<Box> boxes;
  for (const SvgElement* text : find_all(root, "text"))
    boxes.push_back(box_of(*text));
  std::vector<std::string> overlaps;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Starting after i reports each pair once and never compares a text with itself.
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& a = boxes[i];
      const Box& b = boxes[j];
      // Boxes that merely share an edge do not count as overlapping.
      if (a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
        continue;
      overlaps.push_back("'" + a.text + "' and '" + b.text + "'");
    }
  }
  return overlaps;
}

// The expectation is not fatal, so a missing attribute still yields 0.0 and the caller goes on.
// std::stod reads a leading number, "12px" as 12, and throws when there is none.
double SvgElement::number(const std::string& attribute) const {
  const auto it = attributes.find(attribute);
  EXPECT_NE(it, attributes.end()) << "no attribute " << attribute << " on <" << name << ">";
  return it == attributes.end() ? 0.0 : std::stod(it->second);
}

// Compares whole words: "bond double" has the class "double" but not "dou".
bool SvgElement::has_class(std::string_view wanted) const {
  const auto it = attributes.find("class");
  if (it == attributes.end()) return false;
  std::istringstream words(it->second);
  std::string word;
  while (words >> word) {
    if (word == wanted) return true;
  }
  return false;
}

SvgElement parse_svg(const std::string& document) {
  xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "picture.svg",
                              nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // An ASSERT needs a function returning void, hence EXPECT and a separate return.
  EXPECT_NE(doc, nullptr) << "not well-formed XML";
  if (doc == nullptr) return {};
  SvgElement root = convert(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return root;
}

std::vector<const SvgElement*> find_all(const SvgElement& root, std::string_view name,
                                        std::string_view css_class) {
  std::vector<const SvgElement*> found;
  collect(root, name, css_class, found);
  return found;
}

double printed_number(const std::string& text) {
  const std::string_view minus = "\u2212";
  std::string ascii;
  for (std::size_t at = 0; at < text.size();) {
    const bool is_minus = text.compare(at, minus.size(), minus) == 0;
    ascii.push_back(is_minus ? '-' : text[at]);
    at += is_minus ? minus.size() : 1;
  }
  return std::stod(ascii);
}

}  // namespace tavolen::testing
