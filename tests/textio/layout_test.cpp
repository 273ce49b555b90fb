/*
 * Checks that formatted and free-form writes of integers, reals and texts give exactly the
 * expected records, character by character. The table-driven layout tests go through render or
 * render_free, which pass the values to FORMATWRITE or FREEWRITE with a JoinedRecords as
 * destination and return the collected text. The digit and fixed-field comparisons work
 * differently: they run a quick routine and its exact counterpart over seeded random values and
 * demand equal results. The tests share helpers but no mutable state, so they do not depend on the
 * order in which they run.
 */
#include "textio/layout.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "textio/format_items.h"

#include "textio/number_digits.h"

namespace tavolen {
namespace {

// Collects the records of a write, joined by '\n' so that empty records stay visible.
class JoinedRecords final : public Destination {
 public:
  void put_record(std::string_view record) override {
    // Asks the counter rather than text_.empty(): after a first record that is empty the text is
    // still empty, yet the second record needs its separator.
    if (count_++ > 0) text_.push_back('\n');
    text_.append(record);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int count_ = 0;
};

// The count feeds groups marked with ^, such as ^(2X,F6.3); a format without that mark gives the
// same text whatever non-negative count is passed. The values are taken by value so that the span
// stays valid for the whole write.
std::string render(std::string_view format, std::vector<Value> values, int count = 0) {
  JoinedRecords records;
  FORMATWRITE(records, format, std::span<const Value>(values), count);
  return records.text();
}

std::string render_free(std::vector<Value> values) {
  JoinedRecords records;
  FREEWRITE(records, std::span<const Value>(values));
  return records.text();
}

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

struct FieldCase {
  const char* format;
  Value value;
  const char* expected;
};

// Each case writes a single value through its own format. The format is added to the failure
// message because the loop would otherwise hide which row failed.
void expect_fields(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    EXPECT_EQ(render(c.format, {c.value}), c.expected) << c.format;
  }
}

// The sign takes a column of its own: -10 needs three and turns I2 into asterisks, and INT32_MIN
// needs eleven, so I11 is the narrowest field that shows it.
TEST(LayoutIntegerField, RightAlignsAndOverflowsToAsterisks) {
  expect_fields({
      {"(I2)", 10, "10"},
      {"(I2)", -1, "-1"},
      {"(I2)", 7, " 7"},
      {"(I2)", 0, " 0"},
      {"(I2)", 100, "**"},
      {"(I2)", -10, "**"},
      {"(I11)", INT32_MIN, "-2147483648"},
      {"(I10)", INT32_MIN, "**********"},
  });
}

// No zero is written before the point, which is why .5000 fits F5.4 while 1.0 needs six columns
// and overflows. The fit is judged after rounding: -9.9996 becomes -10.000, seven characters in a
// field of six. Negative zero loses its sign.
TEST(LayoutFixedField, FollowsTheWorkedExamples) {
  expect_fields({
      {"(F5.3)", 0.5, " .500"},
      {"(F5.3)", -0.5, "-.500"},
      {"(F6.3)", -0.5, " -.500"},
      {"(F6.3)", -1.0, "-1.000"},
      {"(F6.3)", 1.0, " 1.000"},
      {"(F6.3)", 0.0, "  .000"},
      {"(F6.3)", -0.0, "  .000"},
      {"(F5.3)", 0.0625, " .063"},
      {"(F5.4)", 0.5, ".5000"},
      {"(F5.4)", 1.0, "*****"},
      {"(F4.2)", 2.0, "2.00"},
      {"(F4.2)", 0.0, " .00"},
      {"(F9.4)", 6.0, "   6.0000"},
      {"(F6.3)", 100.0, "******"},
      {"(F6.3)", 0.7071, "  .707"},
      {"(F6.3)", -0.618, " -.618"},
      {"(F6.3)", -9.9996, "******"},
  });
}

// Rounding looks at the magnitude, so -0.0005 moves away from zero to -.001. A field with no
// decimals still ends in a point, as in 2.5 giving "3." under F4.0.
TEST(LayoutFixedField, RoundsHalfUpOnTheDecimalDigits) {
  expect_fields({
      {"(F5.3)", 0.0005, " .001"},  // no digit kept: the first one left out decides
      {"(F5.3)", 0.0004, " .000"},
      {"(F5.3)", -0.0004, " .000"},  // rounds to zero: the sign goes
      {"(F5.3)", -0.0005, "-.001"},
      {"(F5.3)", 0.9996, "1.000"},  // carry into a new digit before the point
      {"(F6.2)", 9.9996, " 10.00"},
      {"(F6.3)", 9.9996, "10.000"},
      {"(F4.2)", 0.0996, " .10"},
      {"(F5.2)", 0.125, "  .13"},  // an exact binary tie still rounds up
      {"(F4.0)", 2.5, "  3."},
      {"(F6.3)", 1e-300, "  .000"},
      {"(F6.3)", -1e-300, "  .000"},
      {"(F6.3)", 4.9e-324, "  .000"},
      {"(F6.3)", 1e300, "******"},
      {"(F20.3)", 1e-14, "                .000"},
      {"(F20.16)", 1e-14, "   .0000000000000100"},  // 0.99999999999999999881e-14
      {"(F20.16)", 5e-17, "   .0000000000000000"},  // 0.49999999999999998954e-16
      {"(F20.16)", 6e-17, "   .0000000000000001"},
  });
}

TEST(LayoutFixedField, DecidesAt17DigitsByThe18thExactDigit) {
  // 1.0065 is 1.00649999999999999502…: its 18th digit 5 lifts the 17-digit form to 1.0065,
  // which then rounds up, whereas rounding the binary value directly gives 1.006.
  // 0.1035 is 0.103499999999999994…: the 18th digit 4 leaves 0.10349999999999999, although
  // rounding to 18 digits first would give …9995 and carry.
  expect_fields({
      {"(F6.3)", 1.0065, " 1.007"},
      {"(F6.3)", std::nextafter(1.0065, 0.0), " 1.006"},
      {"(F5.3)", 0.1035, " .103"},
      {"(F5.3)", std::nextafter(0.1035, 1.0), " .104"},
  });
}

// The digit limit applies before the decimals are laid out, and positions beyond it are filled
// with zeros, even ahead of the point. 16777216.0f has eight digits; seven are kept, rounding to
// 1677722, and a zero fills the units place, giving 16777220.0.
TEST(LayoutFixedField, TakesAtMost16DigitsFromDoublesAnd7FromFloats) {
  expect_fields({
      // 562949953421312.625 is exact; digits after the 16th are written as zeros.
      {"(F20.2)", 562949953421312.625, "  562949953421312.60"},
      {"(F10.4)", 12345.67f, "12345.6700"},  // 12345.669921875
      {"(F9.4)", 1234.5678f, "1234.5680"},   // 1234.5677490234375
      {"(F9.4)", 1234.5678, "1234.5678"},
      {"(F10.4)", 12345.0f, "12345.0000"},
      {"(F9.4)", 12345.0f, "*********"},
      {"(F12.1)", 16777216.0f, "  16777220.0"},
      {"(F9.4)", 2.0f, "   2.0000"},
  });
}

// The names are right-aligned like numbers and follow the same overflow rule: NaN needs three
// columns, so a field of two shows asterisks.
TEST(LayoutFixedField, NamesValuesWithoutDigits) {
  expect_fields({
      {"(F6.3)", NAN, "   NaN"},
      {"(F6.3)", INFINITY, "   Inf"},
      {"(F6.3)", -INFINITY, "  -Inf"},
      {"(F2.1)", NAN, "**"},
  });
}

// Without a scale factor the digits start right after the point: 123.45 is .12345 times 10 to the
// 3rd. With 1P one digit moves ahead of the point and the exponent drops by one, so 250.0 becomes
// 2.5 with D+02; zero keeps D+00. An exponent of three digits takes the place of the letter D,
// which keeps the exponent part at four columns.
TEST(LayoutExponentField, FollowsTheWorkedExamples) {
  expect_fields({
      {"(D10.5)", 123.45, ".12345D+03"},
      {"(D10.5)", 0.00123456, ".12346D-02"},
      {"(D10.5)", 0.0, ".00000D+00"},
      {"(D10.5)", -0.0, ".00000D+00"},
      {"(D10.5)", DBL_MAX, ".17977+309"},
      {"(D10.5)", -1.0, "**********"},
      {"(D11.5)", -1.0, "-.10000D+01"},
      {"(1P,D24.15)", 250.0, "   2.500000000000000D+02"},
      {"(1PD24.15)", 250.0, "   2.500000000000000D+02"},
      {"(1P,D24.15)", 0.0, "   0.000000000000000D+00"},
      {"(1P,D24.15)", 1e-5, "   1.000000000000000D-05"},
  });
}

TEST(LayoutExponentField, CarriesAndSwitchesToThreeDigitExponents) {
  expect_fields({
      {"(D10.5)", 0.999996, ".10000D+01"},
      {"(1P,D10.3)", 9.9996, " 1.000D+01"},
      {"(D10.5)", 1e98, ".10000D+99"},  // 0.99999999999999999769e98: e = 99 at 17 digits
      {"(D10.5)", 1e99, ".10000+100"},  // 0.99999999999999996733e99: carries at 5 digits
      {"(1P,D11.5)", 1e99, "1.00000D+99"},
      {"(D10.5)", 1e-100, ".10000D-99"},
      {"(D10.5)", 1e-101, ".10000-100"},
      {"(1P,D12.5)", 4.9e-324, " 4.94066-324"},
      {"(D11.5)", 4.9e-324, " .49407-323"},
      {"(-2P,D12.5)", 123.45, "  .00123D+05"},
      {"(2P,D12.5)", 123.45, " 12.3450D+01"},
      {"(1P,D15.8)", 1.1f, " 1.10000000D+00"},  // 1.10000002384…: seven digits only
      {"(1P,D15.8)", 1.1, " 1.10000000D+00"},
      {"(1P,D15.8)", 1.10000002384, " 1.10000002D+00"},
  });
}

// 1P with 15 decimals shows 16 digits, so just one digit of the 17-digit form is rounded away and
// that digit decides the result.
TEST(LayoutExponentField, Rounds16DigitsAfterThe17DigitForm) {
  // 3.29562123165479547992…: the 17-digit form ends in 5 and lifts the 16th digit.
  // 6.26503324711830344995…: the 18th digit 4 keeps the 17th at 4.
  expect_fields({
      {"(1P,D24.15)", 3.2956212316547955, "   3.295621231654796D+00"},
      {"(1P,D24.15)", 6.2650332471183034, "   6.265033247118303D+00"},
  });
}

TEST(LayoutTextField, PadsOnTheLeftOrCuts) {
  // The title is 72 characters long, nine plus 63 blanks, so A80 puts 8 blanks before it and its
  // trailing blanks count as text.
  const std::string title = "INPUT.DAT" + blanks(63);
  expect_fields({
      {"(A)", std::string_view("abc"), "abc"},
      {"(A5)", std::string_view("abc"), "  abc"},
      {"(A2)", std::string_view("abc"), "ab"},
      {"(A,'|')", std::string_view("ab  "), "ab  |"},
  });
  // The two slashes end the title's record and then an empty one; the end of the format closes a
  // third, also empty, hence two separators.
  EXPECT_EQ(render("(A80,/,/)", {std::string_view(title)}), blanks(8) + title + "\n\n");
}

TEST(LayoutWalk, HandlesTheNotation) {
  struct Case {
    const char* format;
    std::vector<Value> values;
    std::string expected;
  };
  // Advances by X and T only move the position and become blanks once something is written after
  // them, so "(5X,/,3X)" gives two empty records. T5 means column 5, after four blanks, and T has
  // no effect if that column is already passed. A colon ends the walk when no values remain.
  const std::vector<Case> cases = {
      {"( A,I5)", {std::string_view("NAtoms "), 2}, "NAtoms     2"},
      {"(1x,i2,1x)", {7}, "  7"},  // the final advance never becomes blanks
      {"(/1x,a)", {std::string_view("Eigenvector Test")}, "\n Eigenvector Test"},
      {"(\" Fin del test\",//)", {}, " Fin del test\n\n"},
      {"(/,2x,\" Los\"/)", {}, "\n   Los\n"},
      {"('it''s',\"say \"\"hi\"\"\")", {}, "it'ssay \"hi\""},
      {"(T5,'x',T20,'y')", {}, "    x" + blanks(14) + "y"},
      {"(T5,'abc',T2,'d')", {}, "    abcd"},  // no move to the left
      {"(T5)", {}, ""},
      {"(5X,/,3X)", {}, "\n"},
      {"('a',I2,'b')", {}, "a"},  // a value field without a value stops the walk
      {"('a',:,'b')", {}, "a"},
      {"('a',:,I2)", {3}, "a 3"},
      {"(2(2('ab')))", {}, "abababab"},
      {"(F 6 . 3 , i 2)", {0.5, 3}, "  .500 3"},
      {"(I2) anything after the end", {5}, " 5"},
      {"  (I2)", {5}, " 5"},
      {"()", {}, ""},
      {"('x',3(),'y')", {}, "xy"},
      {"(/,2X,^(2X,F6.3),' Autovalor',(2X,F6.3))",
       {1.0, -1.0, 1.0},
       "\n     1.000  -1.000 Autovalor   1.000"},
  };
  for (const Case& c : cases) {
    // The supplied 2 matters only to the last row, the one format here with a ^ group; there it
    // takes two of the three values and the plain group takes the third.
    EXPECT_EQ(render(c.format, c.values, 2), c.expected) << c.format;
  }
}

// When the format ends with values left over, the record is closed and the walk resumes at the
// last group of the outer level. With "(I2,2(I3))" and seven values, the first record takes 1, 2
// and 3; later ones repeat 2(I3) alone and take two each. Text before that group, like the matrix
// title, is therefore written once. The resumed part must use up a value, or the walk stops:
// "(I2,('x'))" writes x once more and leaves 2 and 3 unwritten.
TEST(LayoutWalk, RestartsAtTheLastOuterGroupWithItsCountAfresh) {
  struct Case {
    const char* format;
    std::vector<Value> values;
    int count;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"(I2)", {1, 2, 3}, 0, " 1\n 2\n 3"},
      {"(I2,2(I3))", {1, 2, 3, 4, 5, 6, 7}, 0, " 1  2  3\n  4  5\n  6  7"},
      {"(I1,(I1,(I1)),'|')", {1, 2, 3, 4, 5, 6}, 0, "123|\n45|\n6"},
      {"('Matriz de Huckel ',/,/,^(2X,F6.3))",
       {0.0, 1.0, 1.0, 0.0},
       2,
       "Matriz de Huckel \n\n    .000   1.000\n   1.000    .000"},
      {"('Matriz de Huckel ',/,/,^(2X,F6.3))",
       {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0},
       3,
       "Matriz de Huckel \n\n   1.000   2.000   3.000\n   4.000   5.000   6.000\n"
       "   7.000   8.000   9.000"},
      {"(T5,^(2X,F6.3))", {0.7071, -0.7071}, 2, "        .707   -.707"},
      // No value field to come back to: stop instead of looping.
      {"('x')", {1}, 0, "x"},
      {"(I2,('x'))", {1, 2, 3}, 0, " 1x\nx"},
      {"('a',^(I2))", {1}, 0, "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render(c.format, c.values, c.count), c.expected) << c.format;
  }
}

// The list blocks of the report: entries five to a line with an empty line between lines.
TEST(LayoutWalk, ListBlocksEndWithAnEmptyLineWhenTheLastLineIsFull) {
  // The first slash leaves an empty record. Five entries fill a line, the closing slash ends it,
  // and the restart closes the empty record that slash opened, which makes the gap. The colon sits
  // after 2X, so a short last line stops before another 'q_i(' is written, and the pending 2X
  // leaves no blanks.
  const char* format = "(/,(T5,5(2X,:,'q_i(',I2,')=',F5.3),/))";
  // Each entry supplies two values, the index for I2 and the 1.0 for F5.3, so entries(7) is
  // fourteen values.
  auto entries = [](int n) {
    std::vector<Value> values;
    for (int i = 1; i <= n; ++i) {
      values.emplace_back(i);
      values.emplace_back(1.0);
    }
    return values;
  };
  auto line = [](int first, int last) {
    std::string text = blanks(4);
    for (int i = first; i <= last; ++i) {
      // I2 right-aligns, so an index below 10 needs the extra blank after the parenthesis.
      text += (i < 10 ? "  q_i( " : "  q_i(") + std::to_string(i) + ")=1.000";
    }
    return text;
  };
  EXPECT_EQ(render(format, entries(0)), "\n");
  EXPECT_EQ(render(format, entries(2)), "\n" + line(1, 2));
  EXPECT_EQ(render(format, entries(7)), "\n" + line(1, 5) + "\n\n" + line(6, 7));
  EXPECT_EQ(render(format, entries(10)), "\n" + line(1, 5) + "\n\n" + line(6, 10) + "\n");
  // Checks the line helper against a literal, since the expectations above are built from it.
  EXPECT_EQ(line(1, 2), "      q_i( 1)=1.000  q_i( 2)=1.000");
}

TEST(LayoutWalk, RefusesMalformedFormatTexts) {
  // Seventeen groups plus the pair added around them in the list are refused, while sixteen plus
  // that pair are accepted below; together they fix the nesting limit.
  const std::string too_deep = std::string(17, '(') + "I2" + std::string(17, ')');
  // Scale factors are checked against the decimals: 3P with D10.1 would leave d-k+1 = -1 decimals,
  // and -5P with D10.5 would spend all five decimals on zeros.
  const std::vector<std::string> texts = {
      "",
      "I2",
      "(I2",
      "(I0)",
      "(F6)",
      "(F6.)",
      "(D10.5",
      "('abc)",
      "(I2,,I3)",
      "(,I2)",
      "(I2,)",
      "(I2 I3)",
      "(I2'a')",
      "(Q)",
      "(2I3)",
      "(X)",
      "(0X)",
      "(T)",
      "(T0)",
      "(0(I2))",
      "(^I2)",
      "(1P,F6.3)",
      "(3P,D10.1)",
      "(-5P,D10.5)",
      "(D10.0)",
      "(-2X)",
      "(100001X)",
      "(I100001)",
      "(99999999999X)",
      "(F6.3.2)",
      "(" + too_deep + ")",
  };
  for (const std::string& text : texts) {
    // No values are passed, so the exception has to come from the format text itself and not from
    // a mismatch with a value.
    EXPECT_THROW(render(text, {}), std::invalid_argument) << text;
  }
  const std::string deepest = std::string(16, '(') + "'x'" + std::string(16, ')');
  EXPECT_EQ(render("(" + deepest + ")", {}), "x");
}

// Huge repeats must be refused, not carried out: three nested counts of 99999 come to about 10 to
// the 15th steps. The (:) row writes nothing, and its value keeps the colon from stopping the
// walk, so work is limited as well as output. For the record length, 50 times 99999 is 4999950
// columns and is refused, while 40 times, 3999960, passes. The closing 'x' makes the pending
// advance count.
TEST(LayoutWalk, RefusesWritesBeyondItsLimits) {
  EXPECT_THROW(render("(99999(99999(99999('x'))))", {}), std::invalid_argument);
  EXPECT_THROW(render("(99999(99999(99999(:))))", {1}), std::invalid_argument);
  EXPECT_THROW(render("(50(99999X),'x')", {}), std::invalid_argument);
  EXPECT_EQ(render("(40(99999X),'x')", {}), blanks(40 * 99999) + "x");
  EXPECT_THROW(render("(^(I2))", {1}, -1), std::invalid_argument);
}

// No conversion takes place between kinds: an integer is refused by F, a real by I, and A accepts
// neither integers nor floats.
TEST(LayoutWalk, RefusesValuesOfTheWrongKind) {
  const std::vector<std::pair<const char*, Value>> cases = {
      {"(I2)", 1.0}, {"(I2)", std::string_view("1")},
      {"(F6.3)", 1}, {"(D10.5)", std::string_view("1")},
      {"(A)", 1},    {"(A)", 1.0f},
  };
  for (const auto& [format, value] : cases) {
    EXPECT_THROW(render(format, {value}), std::invalid_argument) << format;
  }
}

// An integer takes twelve columns, so INT32_MIN with its eleven characters still keeps one blank
// before it. A text gets one leading blank and keeps its full length, even when it is empty.
TEST(LayoutFreeWrite, LaysOutIntegersAndTexts) {
  const std::string name = "INPUT.DAT" + blanks(63);
  EXPECT_EQ(render_free({}), "");
  EXPECT_EQ(render_free({3, 4}), blanks(11) + "3" + blanks(11) + "4");
  EXPECT_EQ(render_free({std::string_view(name)}), " " + name);
  EXPECT_EQ(render_free({std::string_view("ab"), 5}), " ab" + blanks(11) + "5");
  EXPECT_EQ(render_free({INT32_MIN}), " -2147483648");
  EXPECT_EQ(render_free({std::string_view("")}), " ");
}

TEST(LayoutFreeWrite, StartsANewRecordBeforePassingColumn80) {
  const std::string six = blanks(11) + "1" + blanks(11) + "2" + blanks(11) + "3" + blanks(11) +
                          "4" + blanks(11) + "5" + blanks(11) + "6";
  // Six integers fill 72 columns; a seventh would reach 84 and opens a new record.
  EXPECT_EQ(render_free({1, 2, 3, 4, 5, 6, 7}), six + "\n" + blanks(11) + "7");
  const std::string long_text(100, 'x');
  // A text longer than a record is neither cut nor split: it goes whole into a record of its own,
  // without an empty record before it when it comes first.
  EXPECT_EQ(render_free({std::string_view(long_text)}), " " + long_text);
  EXPECT_EQ(render_free({1, std::string_view(long_text)}), blanks(11) + "1\n " + long_text);
  // One blank, 67 characters and a twelve-column integer end exactly at column 80. With 68
  // characters the integer would end at 81 and moves to the next record.
  const std::string_view fits = std::string_view(long_text).substr(0, 67);
  EXPECT_EQ(render_free({fits, 9}), " " + std::string(fits) + blanks(11) + "9");
  const std::string_view passes = std::string_view(long_text).substr(0, 68);
  EXPECT_EQ(render_free({passes, 9}), " " + std::string(passes) + "\n" + blanks(11) + "9");
}

TEST(LayoutFreeWrite, RefusesFloats) {
  JoinedRecords records;
  EXPECT_THROW(FREEWRITE(records, {1, 2.0}), std::invalid_argument);
  EXPECT_THROW(FREEWRITE(records, {1.0f}), std::invalid_argument);
  // The integer 1 before the refused 2.0 must not have reached the destination either.
  EXPECT_EQ(records.text(), "");
}

// A write replaces the whole variable: after "  7  " the second write leaves " **  " with nothing
// of the first. Shorter records are filled with blanks on the right, longer ones are cut, and a
// variable not yet written is all blanks.
TEST(LayoutDestinations, TextVariableHoldsOneBlankFilledRecord) {
  TextVariable status(5);
  FORMATWRITE(status, "(1x,i2,1x)", {7});
  EXPECT_EQ(status.text(), "  7  ");
  FORMATWRITE(status, "(1x,i2,1x)", {100});
  EXPECT_EQ(status.text(), " **  ");
  TextVariable index(12);
  FORMATWRITE(index, "(1x,D10.5,1x)", {123.45});
  EXPECT_EQ(index.text(), " .12345D+03 ");
  TextVariable short_one(3);
  FORMATWRITE(short_one, "(A)", {std::string_view("abcdef")});
  EXPECT_EQ(short_one.text(), "abc");
  EXPECT_EQ(TextVariable(4).text(), "    ");
}

TEST(LayoutDestinations, CrLfBufferEndsEveryRecord) {
  // The slash makes two records, "x" and an empty one, and a free write without values still adds
  // one empty record, so three line ends are expected.
  CrLfBuffer file;
  FORMATWRITE(file, "(A,/)", {std::string_view("x")});
  FREEWRITE(file);
  EXPECT_EQ(file.bytes(), "x\r\n\r\n\r\n");
}

// The fast digit path must agree with the complete decimal expansion everywhere.
TEST(LayoutDigits, FastPathMatchesTheExactExpansion) {
  // The fixed seed makes a failing value come up again on the next run.
  std::mt19937_64 random(20240601);
  auto sample = [&](int lowest, int highest, int count) {
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(lowest, highest);
    for (int i = 0; i < count; ++i) {
      const double value = mantissa(random) * std::pow(10.0, exponent(random));
      // At exponent 308 the product can exceed DBL_MAX and become infinite, which has no digits to
      // compare.
      if (!std::isfinite(value)) continue;
      // ASSERT_EQ leaves just the lambda, so a mismatch ends one sample, while the later sample
      // and the list of single values still run.
      ASSERT_EQ(decimal17(value), decimal17_from_expansion(value)) << value;
    }
  };
  sample(-17, 40, 50000);   // the 128-bit path and its edges
  sample(-324, 308, 2000);  // everything else
  // Limits of the representation: 9007199254740993 is 2^53+1 and is stored as 2^53,
  // 18446744073709551616 is 2^64, and 1.7e38 and 3.4e38 lie just below 2^127 and 2^128. The
  // smallest subnormal, the smallest normal and the largest double are included too.
  for (const double value :
       {1.0, 0.1, 1e-15, 1e15, 9007199254740993.0, 4.9e-324, 2.2250738585072014e-308, DBL_MAX, 1e23,
        0.30000000000000004, 18446744073709551616.0, 1.7e38, 3.4e38}) {
    EXPECT_EQ(decimal17(value), decimal17_from_expansion(value)) << value;
  }
}

TEST(LayoutDigits, KeepsSeventeenDigitsDecidedByTheEighteenth) {
  // The expected pair is a 17-digit integer and an exponent, read as 0.digits times 10 to that
  // exponent: 0.0625 is 0.625 times 10 to the -1. Zero is the exception, with both parts 0.
  struct Case {
    double value;
    Decimal17 expected;
  };
  const std::vector<Case> cases = {
      {0.0, {0, 0}},
      {0.5, {50000000000000000, 0}},
      {0.0625, {62500000000000000, -1}},
      {1.0065, {10065000000000000, 1}},  // …99999502: 18th digit 5
      {0.1035, {10349999999999999, 0}},  // …99994781: 18th digit 4
      {0.1, {10000000000000001, 0}},     // 0.1000000000000000055…
      {1e23, {99999999999999992, 23}},   // 99999999999999991611392
      {DBL_MAX, {17976931348623157, 309}},
      {4.9e-324, {49406564584124654, -323}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decimal17(c.value), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace tavolen

namespace tavolen {
namespace {

// Values a fixed field meets at the edges of its quicker paths: exact binary ties, decimal
// near-ties, the smallest values the direct path takes (about 4e-6) and the largest whole parts.
std::vector<double> fixed_field_values(std::mt19937_64& random) {
  // None of the values may be zero, and each must stay nonzero and finite as a float, because the
  // quick-path test takes log10 of them and converts the result to int.
  std::vector<double> values;
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-20, 18);
  std::uniform_int_distribution<int> small(0, 99999);
  for (int i = 0; i < 40000; ++i)
    values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
  for (int i = 0; i < 1000; ++i) {
    const int places = i % 12;
    // With small = 12 and places = 3 this is about 0.0125, halfway between .012 and .013 at three
    // decimals.
    values.push_back((small(random) + 0.5) * std::pow(10.0, -places));       // near a decimal tie
    // An odd numerator over a power of two is exact in a double and its last decimal digit is 5:
    // 3/4 = 0.75 is a true tie at one decimal.
    values.push_back(std::ldexp(2.0 * small(random) + 1.0, -(i % 40) - 1));  // a binary tie
  }
  for (const double edge : {std::ldexp(1.0, -18), std::ldexp(1.0, -17), 1e15, 1e16, 1e6, 1e7,
                            1.5e-6, 1.25e-9, 0.5, 9.5, 99.5}) {
    double below = edge;
    double above = edge;
    // Stores the four nearest doubles on each side of the edge, each step starting from the
    // previous one; the edge itself follows after the loop.
    for (int k = 0; k < 4; ++k) {
      values.push_back(below = std::nextafter(below, 0.0));
      values.push_back(above = std::nextafter(above, INFINITY));
    }
    values.push_back(edge);
  }
  return values;
}

TEST(LayoutFixedField, EveryQuickPathMatchesTheExactSlowPath) {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<int> decimals_of(0, 20);
  std::uniform_int_distribution<int> spare_of(-1, 2);
  for (const double magnitude : fixed_field_values(random)) {
    for (const double value : {magnitude, -magnitude}) {
      const float narrow = static_cast<float>(value);
      // Runs the value once as a double and once rounded to float and widened again, which is
      // exact, each with its own digit limit.
      for (const auto& [wide, limit] : {std::pair{value, kDoubleDigitLimit},
                                        std::pair{static_cast<double>(narrow), kFloatDigitLimit}}) {
        // Mostly the width the value needs, so that its digits show rather than asterisks.
        const int decimals = decimals_of(random);
        // Counts the point, a sign if negative, the decimals and the whole digits: -12.5 with 2
        // decimals needs 2 + 2 + 2 = 6, the length of -12.50. Below 1 the whole part counts as 0.
        // A carry such as 9.9996 to 10.000 is not foreseen, so some fields still overflow, as do
        // those with a spare of -1.
        const int needed =
            (wide < 0 ? 2 : 1) + decimals +
            std::max(0, static_cast<int>(std::floor(std::log10(std::fabs(wide)))) + 1);
        const int width = std::max(1, needed + spare_of(random));
        // The buffers hold exactly width characters, so neither routine may write beyond that. The
        // '?' filling exposes a position that just one of them leaves untouched.
        std::string quick(static_cast<std::size_t>(width), '?');
        std::string exact(static_cast<std::size_t>(width), '?');
        write_fixed_field(quick.data(), wide, limit, width, decimals);
        write_fixed_field_exactly(exact.data(), wide, limit, width, decimals);
        ASSERT_EQ(quick, exact) << std::hexfloat << wide << " F" << width << "." << decimals
                                << " limit " << limit;
      }
    }
  }
}

TEST(LayoutFixedField, RepeatedGroupWritesWhatSingleFieldsWrite) {
  std::mt19937_64 random(7);
  const std::vector<double> values = fixed_field_values(random);
  for (const std::string shape : {"F6.3", "F10.6", "F12.10", "F20.2", "F4.0"}) {
    SCOPED_TRACE(shape);
    for (std::size_t i = 0; i + 3 <= values.size(); i += 3) {
      // Mixes signs and puts a float after two doubles, so the repeated group has to apply the
      // digit limit of each value and not that of the first.
      const std::vector<Value> three = {values[i], -values[i + 1],
                                        static_cast<float>(values[i + 2])};
      std::string single;
      for (const Value& value : three)
        single += render("(2X," + shape + ")", {value});
      // The texts can simply be joined because each 2X comes before a field and so turns into
      // blanks in both forms.
      ASSERT_EQ(render("(3(2X," + shape + "))", three), single) << i;
    }
  }
}

TEST(LayoutFixedField, TiesOnTheSlowPathRoundUp) {
  expect_fields({
      {"(F10.6)", 1.5e-6, "   .000002"},
      {"(F12.10)", 1.25e-9, " .0000000013"},
      {"(F10.6)", -1.5e-6, "  -.000002"},
  });
}

}  // namespace
}  // namespace tavolen

namespace tavolen {
namespace {

// The same literal is used twice: through static_format and, as plain text, through render. This
// proves that both agree, not that the layout is right, which the tables above establish.
template <FormatLiteral Text>
void expect_static_writes_as_text(const std::vector<Value>& values, int count = 0) {
  SCOPED_TRACE(Text.view());
  JoinedRecords records;
  FORMATWRITE(records, static_format<Text>(), std::span<const Value>(values), count);
  EXPECT_EQ(records.text(), render(Text.view(), values, count));
}

// A literal compiled with the program writes what the same text parsed at run time writes:
// folded advances, doubled quotes, nested groups, the restart and the supplied count.
TEST(LayoutStaticFormat, WritesWhatTheTextWrites) {
  // Seven triples against a group of five force a restart, and the comma inside quotes must stay
  // text and not separate items.
  expect_static_writes_as_text<"(/,(T5,5(2X,:,'p_ij(',I2,',',I2,')=',F5.3),/))">(
      {1, 2, 0.25, 1, 3, -0.5, 2, 3, 1.0, 3, 4, 0.125, 4, 5, 0.0, 5, 6, 0.75, 6, 7, 0.5});
  // The count of 3 reaches the ^ group of the compiled format, and 1e-20 rounds to .000.
  expect_static_writes_as_text<"(T5,^(2X,F6.3))">({0.7071, -0.7071, 1e-20}, 3);
  expect_static_writes_as_text<"(3X,'it''s',1PD12.4,\"q\"\"\",A3)">({2.5, std::string_view("ab")});
  // The restart resumes at 2(1X,F4.1), so 4.0 and 5.0 go to a second record without an integer
  // before them.
  expect_static_writes_as_text<"(I3,2(1X,F4.1))">({1, 2.0, 3.0, 4.0, 5.0});
}

}  // namespace
}  // namespace tavolen
