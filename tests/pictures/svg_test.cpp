#include "pictures/svg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/svg_reading.h"

namespace tavolen::testing {
namespace {

TEST(Svg, TextComesBackAsWritten) {
  const std::string odd = "a<b & \"c\" 'd'>\x01 \u03B1";
  pictures::SvgDocument svg(10.2, 20, odd);
  svg.text({1, 2}, odd, " class=\"x\"");
  const SvgElement root = parse_svg(svg.finish());
  ASSERT_EQ(root.children.size(), 3u);  // title, background, text
  EXPECT_EQ(root.children[0].name, "title");
  // A control character is no XML at all: it becomes a blank.
  const std::string readable = "a<b & \"c\" 'd'>  \u03B1";
  EXPECT_EQ(root.children[0].text, readable);
  EXPECT_EQ(root.children[2].text, readable);
  // The width 10.2 is rounded up to a whole 11, in the viewBox too, while 20 stays as it is.
  EXPECT_EQ(root.attributes.at("width"), "11.00");
  EXPECT_EQ(root.attributes.at("viewBox"), "0 0 11.00 20.00");
}

// A title in another encoding than UTF-8 would make the whole document ill-formed XML.
TEST(Svg, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // FF and FE never occur in UTF-8 and give one U+FFFD each; C3 A9 is a valid é and stays; E2 82
  // is a three-byte sequence cut short and gives one U+FFFD per byte.
  const std::string title = "a\xFF\xFE b \xC3\xA9 \xE2\x82";
  pictures::SvgDocument svg(10, 10, title);
  const SvgElement root = parse_svg(svg.finish());
  EXPECT_EQ(root.children[0].text, "a\uFFFD\uFFFD b \u00E9 \uFFFD\uFFFD");
}

// U+FFFE and U+FFFF are well-formed UTF-8 but no XML characters; U+FFFD and U+10FFFF are.
TEST(Svg, CharactersXmlDoesNotAllowBecomeReplacementCharacters) {
  const std::string title = "a\xEF\xBF\xBE b\xEF\xBF\xBF c\xEF\xBF\xBD d\xF4\x8F\xBF\xBF";
  pictures::SvgDocument svg(10, 10, title);
  svg.text({1, 2}, title, "");
  const SvgElement root = parse_svg(svg.finish());
  const std::string shown = "a\uFFFD b\uFFFD c\uFFFD d\U0010FFFF";
  EXPECT_EQ(root.children[0].text, shown);
  EXPECT_EQ(root.children[2].text, shown);
}

TEST(Svg, NumbersIgnoreTheLocaleAndHideNegativeZero) {
  struct Row {
    double value;
    std::string fixed, signed_plus;
  };
  // -0.0004 rounds to zero at three digits and must then lose its sign. Zero gets no plus either,
  // and only signed_fixed uses the typographic minus.
  for (const Row& row : std::vector<Row>{{-0.0004, "0.000", "0.000"},
                                         {1.23456, "1.235", "+1.235"},
                                         {-1.5, "-1.500", "\u22121.500"},
                                         {0.0, "0.000", "0.000"}}) {
    EXPECT_EQ(pictures::fixed(row.value, 3), row.fixed) << row.value;
    EXPECT_EQ(pictures::signed_fixed(row.value, 3, true), row.signed_plus) << row.value;
  }
}

}  // namespace
}  // namespace tavolen::testing
