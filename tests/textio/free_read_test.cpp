/*
 * Checks the list-directed reader FREEREAD: separators, null values, repeat counts, number and
 * text forms, limits and the place reported on failure. Most tests are tables of rows that a
 * helper runs through a fresh InputFile, comparing the status and, on success, the values and
 * often the text left for the next read. Items start with marker values, so an item the reader
 * skipped can be told from one it set. Later tests replay the run driver's sequence of reads, and
 * compare number parsing with std::from_chars and the direct matrix reader with the general one.
 */
#include "textio/free_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <random>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <locale>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {
namespace {

// Must differ from the values the tables expect to be read, or a skipped item would look like one
// that was set.
constexpr double kKeptReal = -777.0;         // an item no value reached
constexpr std::int32_t kKeptInteger = -777;  // an item no value reached
// Short enough for the tables to overrun: a 20-character value has to be cut at 16.
constexpr std::size_t kTextLength = 16;

/// The parts one after another (GCC 12 warns falsely on "literal" + std::string).
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts)
    text.append(part);
  return text;
}

/// What the next read would start with.
std::string rest_of(const InputFile& file) {
  return file.bytes.substr(file.position);
}

struct RealsRead {
  int status;
  std::vector<double> values;
  std::string rest;  // where the next read would start
};

// The items point into `values`, which therefore gets its full size first and must not grow before
// the read is over.
RealsRead read_reals(const std::string& input, std::size_t count) {
  InputFile file{input, 0};
  std::vector<double> values(count, kKeptReal);
  std::vector<ReadItem> items;
  for (double& value : values)
    items.push_back(&value);
  const int status = FREEREAD(file, items);
  return {status, values, rest_of(file)};
}

struct RealsRow {
  const char* rule;
  std::string input;
  std::size_t count;
  int status;
  std::vector<double> values;  // checked together with rest when status is 0
  std::string rest;
};

// Rows that expect a failure are compared by status alone; the values and rest written in them are
// not looked at.
void expect_rows(const std::vector<RealsRow>& rows) {
  for (const RealsRow& row : rows) {
    SCOPED_TRACE(row.rule);
    const RealsRead read = read_reals(row.input, row.count);
    EXPECT_EQ(read.status, row.status);
    if (row.status != kReadOk) continue;
    EXPECT_EQ(read.values, row.values);
    EXPECT_EQ(read.rest, row.rest);
  }
}

constexpr double K = kKeptReal;

// A line end counts as one more blank while items are still open. Once the last item has its
// value, the rest of that line is skipped, line end included, which is why "next" is what remains.
TEST(ReaderSeparators, BlanksTabsAndLineEnds) {
  expect_rows({
      {"blanks, any number", "1 2   3\nnext", 3, kReadOk, {1, 2, 3}, "next"},
      {"tabs", "1\t2\t\t3\nnext", 3, kReadOk, {1, 2, 3}, "next"},
      {"leading blanks", "   \t 4\nnext", 1, kReadOk, {4}, "next"},
      {"values over lines", "1\n2\n3 4\nnext", 4, kReadOk, {1, 2, 3, 4}, "next"},
      {"empty lines skipped", "\n\n  \n\t\n1\n\n2\nnext", 2, kReadOk, {1, 2}, "next"},
      {"CR LF lines", "1\r\n\r\n2\r\nnext", 2, kReadOk, {1, 2}, "next"},
      {"lone CR ends a line", "1\r2\rnext", 2, kReadOk, {1, 2}, "next"},
      {"last line without line end", "1 2", 2, kReadOk, {1, 2}, ""},
  });
}

// Blanks and line ends around a comma belong to that one separator, so "1,\n2" holds no null. A
// null arises when a second comma follows with nothing but blanks between, or when a comma comes
// before the first value; its item keeps what it held.
TEST(ReaderSeparators, CommasAndNullValues) {
  expect_rows({
      {"comma", "1,2,3", 3, kReadOk, {1, 2, 3}, ""},
      {"blanks around a comma", "1 , 2 ,3\t,\t4", 4, kReadOk, {1, 2, 3, 4}, ""},
      {"comma after comma", "1,,3", 3, kReadOk, {1, K, 3}, ""},
      {"comma blank comma", "1, ,3", 3, kReadOk, {1, K, 3}, ""},
      {"comma first in the read", ",2,3", 3, kReadOk, {K, 2, 3}, ""},
      {"comma first after blanks", "  ,2 3", 3, kReadOk, {K, 2, 3}, ""},
      {"comma at a line end", "1,\n2", 2, kReadOk, {1, 2}, ""},
      {"comma on the line before a value", "1\n,2", 2, kReadOk, {1, 2}, ""},
      {"commas on two lines", "1,\n,3", 3, kReadOk, {1, K, 3}, ""},
      {"null as the last item", "1,,\nnext", 2, kReadOk, {1, K}, "next"},
      {"decimal commas split numbers", "0,5 1", 3, kReadOk, {0, 5, 1}, ""},
  });
}

// A slash ends the read with success: the items still open keep their values, and what follows on
// the slash's line is dropped.
TEST(ReaderSeparators, Slash) {
  expect_rows({
      {"slash ends the read", "1 2 / 3 4\nnext", 4, kReadOk, {1, 2, K, K}, "next"},
      {"slash after a value", "1/\n5", 2, kReadOk, {1, K}, "5"},
      {"slash first", "/ 1\n2", 1, kReadOk, {K}, "2"},
      {"slash after a comma", "1,/ 2\n3", 2, kReadOk, {1, K}, "3"},
      {"slash on a later line", "1\n\n/ 9\nnext", 3, kReadOk, {1, K, K}, "next"},
  });
}

// Text after the last value is never parsed, so words such as "junk" do no harm there. A read
// without items still uses up one line.
TEST(ReaderEndOfRead, RestOfLineAndNextRead) {
  expect_rows({
      {"rest of the line skipped", "1 2 3 junk\nnext", 2, kReadOk, {1, 2}, "next"},
      {"comment after the value", "5 numero de atomos\nnext", 1, kReadOk, {5}, "next"},
      {"value ended by the line end", "1\nnext", 1, kReadOk, {1}, "next"},
      {"value ended by CR LF", "1\r\nnext", 1, kReadOk, {1}, "next"},
      {"value ended by a lone CR", "1\rnext", 1, kReadOk, {1}, "next"},
      {"value ended by the file end", "1", 1, kReadOk, {1}, ""},
      {"rest ends at the file end", "1 junk", 1, kReadOk, {1}, ""},
      {"no items skips one line", "1 2\nnext", 0, kReadOk, {}, "next"},
  });
}

// The end of the file is an error just while an item is still waiting. In "1 2*" the 1 and two
// nulls serve three of the four items, and the fourth finds nothing; with three items the same
// text would do.
TEST(ReaderEndOfRead, EndOfFileWhileAValueIsNeeded) {
  expect_rows({
      {"empty file", "", 1, kReadEndOfFile, {}, ""},
      {"only empty lines", "\n \r\n\t\n", 1, kReadEndOfFile, {}, ""},
      {"too few values", "1 2", 3, kReadEndOfFile, {}, ""},
      {"after a comma", "1,", 2, kReadEndOfFile, {}, ""},
      {"after r nulls", "1 2*", 4, kReadEndOfFile, {}, ""},
  });
}

// The first read takes 1 and drops the 2 with its line. The second passes the empty line, takes 3
// and 4 and drops the 5, so the third finds 6 and the fourth meets the end of the file.
TEST(ReaderEndOfRead, ReadsFollowOneAnother) {
  InputFile file{"1 2\n\n3 4 5\n6", 0};
  double a = K, b = K, c = K;
  const std::vector<ReadItem> one{&a};
  const std::vector<ReadItem> two{&b, &c};
  EXPECT_EQ(FREEREAD(file, one), kReadOk);
  EXPECT_EQ(FREEREAD(file, two), kReadOk);  // starts on the empty line, takes 3 and 4
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(FREEREAD(file, one), kReadOk);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(FREEREAD(file, one), kReadEndOfFile);
}

// A group may be larger than the items left: "3*0 9" for two items gives two zeros, and the third
// copy and the 9 go with the rest of the line. The huge count shows that copies are not laid out
// in advance for items that do not exist. "r*" with no value behind it stands for r nulls.
TEST(ReaderRepeat, CopiesAndNulls) {
  expect_rows({
      {"r*v", "3*0", 3, kReadOk, {0, 0, 0}, ""},
      {"r*v then a value", "2*1.5 7", 3, kReadOk, {1.5, 1.5, 7}, ""},
      {"r* alone", "3*", 3, kReadOk, {K, K, K}, ""},
      {"r* then a blank", "2* 5", 3, kReadOk, {K, K, 5}, ""},
      {"r* between commas", "1,2*,4", 4, kReadOk, {1, K, K, 4}, ""},
      {"r* then a slash", "1 2*/ 7", 4, kReadOk, {1, K, K, K}, ""},
      {"group outlives the items", "3*0 9\nnext", 2, kReadOk, {0, 0}, "next"},
      {"huge count", "2000000000*1 5\nnext", 3, kReadOk, {1, 1, 1}, "next"},
      {"count in base form", "#2*4", 2, kReadOk, {4, 4}, ""},
      {"count over lines", "1 2*3\n4", 4, kReadOk, {1, 3, 3, 4}, ""},
  });
}

// What stands before the star must be an unsigned whole number from 1 to 2147483647, so 2147483648
// overflows. Once the count is accepted, the value behind it meets the same checks as an
// unrepeated one, hence text for a number in the last two rows.
TEST(ReaderRepeat, BadCounts) {
  expect_rows({
      {"zero count", "0*5", 1, kReadZeroRepeat, {}, ""},
      {"zero count alone", "0*", 1, kReadZeroRepeat, {}, ""},
      {"count inside a count", "2*3*1", 6, kReadNestedRepeat, {}, ""},
      {"not a count", "x*1", 1, kReadInvalidInteger, {}, ""},
      {"empty count", "*1", 1, kReadInvalidInteger, {}, ""},
      {"negative count", "-2*1", 2, kReadInvalidInteger, {}, ""},
      {"point in count", "2.0*1", 2, kReadInvalidInteger, {}, ""},
      {"count too large", "2147483648*1", 1, kReadIntegerOverflow, {}, ""},
      {"repeated text for a real", "2*'a'", 2, kReadTextForNumber, {}, ""},
      {"repeated pair for a real", "2*(1,2)", 2, kReadTextForNumber, {}, ""},
  });
}

struct IntegerRow {
  std::string input;
  int status;
  std::int32_t value;  // checked when status is 0
};

// The value starts at kKeptInteger, so a null read leaves that number with an OK status. The
// status goes out through the reference.
std::int32_t read_integer(const std::string& input, int& status) {
  InputFile file{input, 0};
  std::int32_t value = kKeptInteger;
  const std::vector<ReadItem> items{&value};
  status = FREEREAD(file, items);
  return value;
}

void expect_integer_rows(const std::vector<IntegerRow>& rows) {
  for (const IntegerRow& row : rows) {
    SCOPED_TRACE(row.input);
    int status = 0;
    const std::int32_t value = read_integer(row.input, status);
    EXPECT_EQ(status, row.status);
    if (row.status == kReadOk) {
      EXPECT_EQ(value, row.value);
    }
  }
}

// The negative range reaches one further than the positive, so -2147483648 must pass although
// 2147483648 does not. The last two rows are nulls, which leave the item as it was.
TEST(ReaderIntegers, Decimal) {
  expect_integer_rows({
      {"42", kReadOk, 42},
      {"+42", kReadOk, 42},
      {"-42", kReadOk, -42},
      {"-0", kReadOk, 0},
      {"007", kReadOk, 7},
      {"2147483647", kReadOk, 2147483647},
      {"-2147483648", kReadOk, std::numeric_limits<std::int32_t>::min()},
      {"4 atomos", kReadOk, 4},
      {",", kReadOk, kKeptInteger},
      {"/", kReadOk, kKeptInteger},
  });
}

// Form is judged before size: "99999999999x" is an invalid integer, not an overflow. A quoted
// value is refused for a number even when it is empty, though for a text item an empty one counts
// as null.
TEST(ReaderIntegers, DecimalFailures) {
  expect_integer_rows({
      {"2147483648", kReadIntegerOverflow, 0},
      {"-2147483649", kReadIntegerOverflow, 0},
      {"4294967338", kReadIntegerOverflow, 0},  // 2^32 + 42 must not wrap to 42
      {"99999999999999999999999999", kReadIntegerOverflow, 0},
      {"4.0", kReadInvalidInteger, 0},
      {"4.", kReadInvalidInteger, 0},
      {"1e3", kReadInvalidInteger, 0},
      {"12a", kReadInvalidInteger, 0},
      {"99999999999x", kReadInvalidInteger, 0},
      {"+", kReadInvalidInteger, 0},
      {"-", kReadInvalidInteger, 0},
      {"1-", kReadInvalidInteger, 0},
      {"--1", kReadInvalidInteger, 0},
      {"'7'", kReadTextForNumber, 0},
      {"\"7\"", kReadTextForNumber, 0},
      {"''", kReadTextForNumber, 0},
      {"(1,2)", kReadTextForNumber, 0},
  });
}

// The form is base#digits with a base from 2 to 36 and 16 when none is given. Digits past 9 are
// letters in either case: 36#Zz is 35 * 36 + 35 = 1295. A sign goes before the base, not after the
// mark. Bits are not reinterpreted, so #80000000, which is 2^31, overflows, while -#80000000 just
// fits.
TEST(ReaderIntegers, BaseForm) {
  expect_integer_rows({
      {"2#101", kReadOk, 5},
      {"8#777", kReadOk, 511},
      {"16#FF", kReadOk, 255},
      {"16#ff", kReadOk, 255},
      {"#ff", kReadOk, 255},
      {"36#Zz", kReadOk, 1295},
      {"-2#101", kReadOk, -5},
      {"+#10", kReadOk, 16},
      {"#7FFFFFFF", kReadOk, 2147483647},
      {"-#80000000", kReadOk, std::numeric_limits<std::int32_t>::min()},
      {"#80000000", kReadIntegerOverflow, 0},
      {"#FFFFFFFF", kReadIntegerOverflow, 0},
      {"37#1", kReadBadBase, 0},
      {"1#1", kReadBadBase, 0},
      {"0#0", kReadBadBase, 0},
      {"99999999999#1", kReadBadBase, 0},
      {"2#1#1", kReadBadBaseSyntax, 0},
      {"##1", kReadBadBaseSyntax, 0},
      {"2#102", kReadInvalidInteger, 0},
      {"10#A", kReadInvalidInteger, 0},
      {"2#", kReadInvalidInteger, 0},
      {"#", kReadInvalidInteger, 0},
      {"x#1", kReadInvalidInteger, 0},
      {"2#-1", kReadInvalidInteger, 0},
  });
}

struct RealRow {
  std::string input;
  int status;
  double value;  // checked when status is 0
};

// Values are compared exactly, not within a tolerance, since the reader must give the nearest
// double. 0.0 and -0.0 compare equal here, so signs of zero need a test of their own.
void expect_real_rows(const std::vector<RealRow>& rows) {
  for (const RealRow& row : rows) {
    SCOPED_TRACE(row.input);
    const RealsRead read = read_reals(row.input, 1);
    EXPECT_EQ(read.status, row.status);
    if (row.status == kReadOk) {
      EXPECT_EQ(read.values[0], row.value);
    }
  }
}

// D works as an exponent letter like E, as in Fortran. Values too small for a double become zero
// and are accepted, unlike those too large, and a zero mantissa stays zero whatever its exponent.
TEST(ReaderReals, AcceptedForms) {
  expect_real_rows({
      {"1", kReadOk, 1.0},
      {"1.", kReadOk, 1.0},
      {"1.0", kReadOk, 1.0},
      {".5", kReadOk, 0.5},
      {"-.5", kReadOk, -0.5},
      {"+2.5", kReadOk, 2.5},
      {"1e3", kReadOk, 1000.0},
      {"1E3", kReadOk, 1000.0},
      {"1d3", kReadOk, 1000.0},
      {"1D-3", kReadOk, 0.001},
      {"1.5e+2", kReadOk, 150.0},
      {"-1.0000001", kReadOk, -1.0000001},
      {"0.1", kReadOk, 0.1},
      {"0.30000000000000004", kReadOk, 0.30000000000000004},
      {"1.7976931348623157e308", kReadOk, std::numeric_limits<double>::max()},
      {"4.9e-324", kReadOk, std::numeric_limits<double>::denorm_min()},
      {"1e-400", kReadOk, 0.0},
      {"0e99999", kReadOk, 0.0},
  });
}

// Overflow depends on the value, not on the exponent alone: 0.00001e314 is 1e309, past the largest
// double of about 1.8e308. Several refused forms are ones that strtod accepts, such as "inf",
// "nan" and "0x1p3", so handing the text to it unchecked would fail here. The base form is for
// integers.
TEST(ReaderReals, Refused) {
  expect_real_rows({
      {"1e400", kReadRealOverflow, 0},
      {"-1e400", kReadRealOverflow, 0},
      {"1.8e308", kReadRealOverflow, 0},
      {"0.00001e314", kReadRealOverflow, 0},
      {"1e99999999999999999999", kReadRealOverflow, 0},
      {".", kReadInvalidReal, 0},
      {"e5", kReadInvalidReal, 0},
      {"1e", kReadInvalidReal, 0},
      {"1e+", kReadInvalidReal, 0},
      {"+", kReadInvalidReal, 0},
      {"-", kReadInvalidReal, 0},
      {"1.2.3", kReadInvalidReal, 0},
      {"1x", kReadInvalidReal, 0},
      {"1e5.0", kReadInvalidReal, 0},
      {"--1", kReadInvalidReal, 0},
      {"1.5f", kReadInvalidReal, 0},
      {"0x1p3", kReadInvalidReal, 0},
      {"2#101", kReadInvalidReal, 0},
      {"inf", kReadInvalidReal, 0},
      {"Inf", kReadInvalidReal, 0},
      {"-inf", kReadInvalidReal, 0},
      {"Infinity", kReadInvalidReal, 0},
      {"NaN", kReadInvalidReal, 0},
      {"nan", kReadInvalidReal, 0},
      {"fila", kReadInvalidReal, 0},
      {"'1'", kReadTextForNumber, 0},
      {"(1,2)", kReadTextForNumber, 0},
      {"( 1 , 2 )", kReadTextForNumber, 0},
  });
}

TEST(ReaderReals, NegativeZeroAndUnderflowKeepTheirSign) {
  const RealsRead read = read_reals("-0 -1e-400", 2);
  ASSERT_EQ(read.status, kReadOk);
  // signbit is needed because -0.0 == 0.0 holds, so a lost minus would pass a plain comparison.
  EXPECT_TRUE(std::signbit(read.values[0]));
  EXPECT_TRUE(std::signbit(read.values[1]));
  EXPECT_EQ(read.values[1], 0.0);
}

/// A C++ locale whose numbers use a decimal comma, as German and Spanish ones do.
class DecimalComma : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with code 3, not the digit: groups of three digits.
  std::string do_grouping() const override { return "\3"; }
};

TEST(ReaderReals, IgnoreTheGlobalLocales) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string c_numeric = std::setlocale(LC_NUMERIC, nullptr);
  // The locale takes ownership of the facet. It has no name, so making it global leaves the C
  // locale alone, and the C side has to be switched separately below.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
  // The first of these locales that is installed is used. On a machine with none of them, the C++
  // locale alone still has the decimal comma.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "es_ES.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
  }
  const RealsRead read = read_reals("0.5 1.5e3 2,5", 4);
  // Both locales go back before the first ASSERT, which would leave the function on failure and
  // pass the comma on to later tests. The C++ one comes first, since restoring a named locale also
  // sets the C locale and would undo the second call.
  std::locale::global(previous);
  std::setlocale(LC_NUMERIC, c_numeric.c_str());
  ASSERT_EQ(read.status, kReadOk);
  EXPECT_EQ(read.values, (std::vector<double>{0.5, 1500.0, 2.0, 5.0}));
}

using Text = std::array<char, kTextLength>;

// Builds what a text item should hold: the value cut to 16 characters or filled up with blanks.
Text text_of(std::string_view text) {
  Text fixed;
  fixed.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), fixed.size()), fixed.begin());
  return fixed;
}

// Fills all 16 places, so a read that touches even just the padding shows up.
const Text kKeptText = text_of("KEPT-KEPT-KEPT-K");

struct TextRow {
  std::string input;
  int status;
  Text text;  // checked with rest when status is 0
  std::string rest;
};

void expect_text_rows(const std::vector<TextRow>& rows) {
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.input);
    InputFile file{row.input, 0};
    Text text = kKeptText;
    const std::vector<ReadItem> items{std::span<char>(text)};
    EXPECT_EQ(FREEREAD(file, items), row.status);
    if (row.status != kReadOk) continue;
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string(row.text.begin(), row.text.end()));
    EXPECT_EQ(rest_of(file), row.rest);
  }
}

// Without quotes a value ends at a blank, tab, comma, slash or line end, while an apostrophe
// inside it is an ordinary character. An opening parenthesis keeps blanks and commas together up
// to the closing one, or to the line end if there is none. A star turns the part before it into a
// repeat count, so "Benceno*" fails as an integer.
TEST(ReaderText, UnquotedValues) {
  expect_text_rows({
      {"Etileno\nnext", kReadOk, text_of("Etileno"), "next"},
      {"Butadieno lineal\nnext", kReadOk, text_of("Butadieno"), "next"},
      {"a,b", kReadOk, text_of("a"), ""},
      {"a/b", kReadOk, text_of("a"), ""},
      {"a\tb", kReadOk, text_of("a"), ""},
      {"don't", kReadOk, text_of("don't"), ""},
      {"0123456789ABCDEFGHIJ", kReadOk, text_of("0123456789ABCDEF"), ""},
      {"3*Benceno", kReadOk, text_of("Benceno"), ""},
      {"(1, 2) x\nnext", kReadOk, text_of("(1, 2)"), "next"},
      {"(sin cerrar\nnext", kReadOk, text_of("(sin cerrar"), "next"},
      {",", kReadOk, kKeptText, ""},
      {"Benceno*", kReadInvalidInteger, {}, ""},
  });
}

// Inside quotes separators are plain text, and a doubled mark stands for one, so '''' is a single
// apostrophe. The other kind of mark needs no doubling. An empty quoted value acts as a null and
// leaves the item alone, and a missing closing mark runs to the end of the file.
TEST(ReaderText, QuotedValues) {
  expect_text_rows({
      {"'Etileno'\nnext", kReadOk, text_of("Etileno"), "next"},
      {"'Butadieno lineal'", kReadOk, text_of("Butadieno lineal"), ""},
      {"\"Butadieno lineal\"", kReadOk, text_of("Butadieno lineal"), ""},
      {"'a,b/c d'", kReadOk, text_of("a,b/c d"), ""},
      {"'It''s'", kReadOk, text_of("It's"), ""},
      {"\"It's\"", kReadOk, text_of("It's"), ""},
      {"\"say \"\"hi\"\"\"", kReadOk, text_of("say \"hi\""), ""},
      {"''''", kReadOk, text_of("'"), ""},
      {"'0123456789ABCDEFGHIJ'", kReadOk, text_of("0123456789ABCDEF"), ""},
      {"'Etileno'x\nnext", kReadOk, text_of("Etileno"), "next"},
      {"'Etileno' comentario\nnext", kReadOk, text_of("Etileno"), "next"},
      {"'Etileno'\r\nnext", kReadOk, text_of("Etileno"), "next"},
      {"2*'Etileno'", kReadOk, text_of("Etileno"), ""},
      {"''\nnext", kReadOk, kKeptText, "next"},
      {"2*''", kReadOk, kKeptText, ""},
      {"'sin cerrar", kReadEndOfFile, {}, ""},
  });
}

// A quoted value goes on over a line end, but the line end itself and the first character of the
// following line are dropped: abc, line end, Xdef gives abcdef. The dropped character may even be
// a blank that separated two words.
TEST(ReaderText, QuotedValuesOverLineEnds) {
  expect_text_rows({
      {"'abc\nXdef' junk\nnext", kReadOk, text_of("abcdef"), "next"},
      {"'abc\r\nXdef'\nnext", kReadOk, text_of("abcdef"), "next"},
      {"'abc\rXdef'", kReadOk, text_of("abcdef"), ""},
      {"'Butadieno\n lineal'", kReadOk, text_of("Butadienolineal"), ""},
      {"'abc\n\nXdef'", kReadOk, text_of("abcdef"), ""},  // an empty line has no first character
      {"'abc\n'def'", kReadOk, text_of("abcdef"), ""},    // the mark in that column is dropped
      {"'abc\n", kReadEndOfFile, {}, ""},
  });
}

// One character after the closing mark is taken as the separator whatever it is. On the second
// line the first comma is that separator and the next one makes a null. On the third the blank and
// the comma after it count as one separator, so 8 is read.
TEST(ReaderText, CharacterAfterTheClosingMarkIsTheSeparator) {
  InputFile file{"'ab'5 6\n'ab',,7\n'ab' , 8\n", 0};
  Text text = kKeptText;
  double real = K;
  const std::vector<ReadItem> items{std::span<char>(text), &real};
  EXPECT_EQ(FREEREAD(file, items), kReadOk);
  EXPECT_EQ(real, 6);  // the 5 is taken as the separator
  // Without this reset the null of the next read would leave 6 behind and could not be told from a
  // value.
  real = K;
  EXPECT_EQ(FREEREAD(file, items), kReadOk);
  EXPECT_EQ(real, K);  // the closing mark's comma, then a null
  EXPECT_EQ(FREEREAD(file, items), kReadOk);
  EXPECT_EQ(real, 8);
  EXPECT_EQ(std::string(text.begin(), text.begin() + 3), "ab ");
}

// The limit covers the whole unquoted piece, so a repeat prefix or parentheses around a value of
// full length push it over. "0." with 518 sevens is exactly 520 characters and still gives the
// nearest double. Quoted text has no such limit; it is just cut to the item.
TEST(ReaderLimits, UnquotedValueLength) {
  const std::string longest(kMaxUnquotedValue, '7');
  expect_rows({
      {"520 characters",
       joined({"0.", longest.substr(2), " 1"}),
       2,
       kReadOk,
       {0.7777777777777778, 1},
       ""},
      {"521 characters", joined({longest, "7"}), 1, kReadFailed, {}, ""},
      {"long repeat value", joined({"2*", longest}), 1, kReadFailed, {}, ""},
      {"long pair", joined({"(", longest, ")"}), 1, kReadFailed, {}, ""},
  });
  expect_text_rows({
      {std::string(kMaxUnquotedValue + 1, 'x'), kReadFailed, {}, ""},
      {joined({"'", std::string(10 * kMaxUnquotedValue, 'x'), "'"}), kReadOk,
       text_of(std::string(kTextLength, 'x')), ""},
  });
}

// The sizes are meant to bring out work or stack use that grows too fast with the input: a single
// long number, a million items in one read, and a long quoted text followed by millions of blanks.
// No time is measured; the read just has to finish with the right result.
TEST(ReaderLimits, HugeInputs) {
  InputFile digits{std::string(100'000'000, '1'), 0};
  double number = K;
  EXPECT_EQ(FREEREAD(digits, std::vector<ReadItem>{&number}), kReadFailed);

  std::string line;
  for (int k = 0; k < 1'000'000; ++k)
    line += "0.5 ";
  const RealsRead many = read_reals(joined({line, "\nnext"}), 1'000'000);
  ASSERT_EQ(many.status, kReadOk);
  EXPECT_EQ(many.values.back(), 0.5);
  EXPECT_EQ(many.rest, "next");

  InputFile file{
      joined({"'", std::string(8'000'000, 'x'), "'\n", std::string(8'000'000, ' '), "5"}), 0};
  Text text = kKeptText;
  std::int32_t value = 0;
  EXPECT_EQ(FREEREAD(file, std::vector<ReadItem>{std::span<char>(text)}), kReadOk);
  EXPECT_EQ(FREEREAD(file, std::vector<ReadItem>{&value}), kReadOk);
  EXPECT_EQ(value, 5);
}

/// What the run driver's five reads give for one input file.
struct Deck {
  std::vector<int> statuses;  // one per read made, the last one failing or all five 0
  std::string title;
  std::int32_t atoms = 0;
  std::int32_t electrons = 0;
  std::vector<double> matrix;  // row by row
  std::int32_t test_flag = 0;
};

// Makes the reads in the driver's order, each starting on the line after the one before, and stops
// at the first failure, so the number of statuses tells how far it got. The matrix is read in a
// single call for all its entries, so its line breaks do not matter.
Deck read_deck(const std::string& input) {
  InputFile file{input, 0};
  Deck deck;
  std::array<char, 72> title{};
  const auto read = [&](const std::vector<ReadItem>& items) {
    deck.statuses.push_back(FREEREAD(file, items));
    return deck.statuses.back() == kReadOk;
  };
  // The && chain skips the remaining header reads once one fails.
  const bool header =
      read({std::span<char>(title)}) && read({&deck.atoms}) && read({&deck.electrons});
  // The reader fills the title up with blanks, so cutting at the first blank removes the padding,
  // and with it any further words of a quoted title.
  deck.title.assign(title.begin(), std::find(title.begin(), title.end(), ' '));
  // Checked before the matrix is sized, since the count comes straight from the input.
  if (!header || deck.atoms < 1 || deck.atoms > 50) return deck;
  deck.matrix.assign(static_cast<std::size_t>(deck.atoms) * deck.atoms, K);
  std::vector<ReadItem> entries;
  for (double& entry : deck.matrix)
    entries.push_back(&entry);
  if (read(entries)) read({&deck.test_flag});
  return deck;
}

// Six layouts of one molecule that must read alike: LF and CR LF ends, empty lines between values,
// the matrix on one line, a repeat count (0 2*1 0 is 0 1 1 0) and words after the numbers.
TEST(ReaderInputFile, Ethylene) {
  for (const char* input : {
           "'Etileno'\n2\n2\n0 1\n1 0\n0\n",
           "'Etileno'\r\n2\r\n2\r\n0 1\r\n1 0\r\n0",
           "\n'Etileno'\n\n2\n\n2\n\n0 1\n\n1 0\n\n0\n",
           "'Etileno'\n2\n2\n0 1 1 0\n0\n",
           "'Etileno'\n2\n2\n0 2*1 0\n0\n",
           "Etileno molecula\n2 atomos\n2 electrones\n0 1\n1 0\n0 sin test\n",
       }) {
    SCOPED_TRACE(input);
    const Deck deck = read_deck(input);
    EXPECT_EQ(deck.statuses, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(deck.title, "Etileno");
    EXPECT_EQ(deck.atoms, 2);
    EXPECT_EQ(deck.electrons, 2);
    EXPECT_EQ(deck.matrix, (std::vector<double>{0, 1, 1, 0}));
  }
}

// The ninth entry completes the matrix, so the word after it is skipped with its line and the flag
// is found on the next. A word after an earlier row would be read as an entry instead.
TEST(ReaderInputFile, TestFlagAfterTheMatrixLastLine) {
  const Deck deck = read_deck("'Alilo'\n3\n3\n0 1 0\n1 0 1\n0 1 0 comentario\n1\n");
  EXPECT_EQ(deck.statuses, (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(deck.matrix, (std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(deck.test_flag, 1);
}

// Each row stops at a different read, and the length of `statuses` pins down which: a third status
// that is 0 and a fourth that is not means the header was fine and the matrix failed.
TEST(ReaderInputFile, MistakesChemistsMake) {
  struct Case {
    const char* mistake;
    std::string input;
    std::vector<int> statuses;
  };
  for (const Case& c : std::vector<Case>{
           {"NAtoms 4.0", "'X'\n4.0\n4\n", {0, kReadInvalidInteger}},
           {"file ends after NPiel", "'X'\n2\n2\n", {0, 0, 0, kReadEndOfFile}},
           {"no TestFlag line", "'X'\n2\n2\n0 1\n1 0\n", {0, 0, 0, 0, kReadEndOfFile}},
           {"comment after a matrix row",
            "'X'\n2\n2\n0 1 fila\n1 0\n0\n",
            {0, 0, 0, kReadInvalidReal}},
       }) {
    SCOPED_TRACE(c.mistake);
    EXPECT_EQ(read_deck(c.input).statuses, c.statuses);
  }
}

// The second 2 is dropped with the rest of its line, so NPiel takes the 0 of the first matrix row
// and the 1 beside it is lost. The matrix then finds 1, 0 and 0, three values for four entries,
// and the failure appears two reads after the mistake.
TEST(ReaderInputFile, NAtomsAndNPielOnOneLine) {
  const Deck deck = read_deck("'Etileno'\n2 2\n0 1\n1 0\n0\n");
  EXPECT_EQ(deck.atoms, 2);
  EXPECT_EQ(deck.electrons, 0);  // taken from the matrix's first row
  EXPECT_EQ(deck.statuses, (std::vector<int>{0, 0, 0, kReadEndOfFile}));
}

// Here nothing fails: "0,5 1" gives 0, 5 and 1, the next line's 1 completes the matrix, and its
// "0,5" is skipped. All five statuses are 0 although the matrix is not the one intended, so a
// status check alone cannot catch this.
TEST(ReaderInputFile, DecimalCommasShiftTheMatrix) {
  const Deck deck = read_deck("'X'\n2\n2\n0,5 1\n1 0,5\n0\n");
  EXPECT_EQ(deck.statuses, (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(deck.matrix, (std::vector<double>{0, 5, 1, 1}));
  EXPECT_EQ(deck.test_flag, 0);
}

}  // namespace
}  // namespace tavolen

namespace tavolen {
namespace {

// Short decimals take a quicker path than long ones; both must give the nearest double.
TEST(ReaderReals, ShortDecimalsGiveTheNearestDouble) {
  // A fixed seed repeats the run with the same library, but the standard leaves the distributions'
  // algorithms open, so another library may try other texts.
  std::mt19937_64 random(20261222);
  // Whole numbers up to 2^53, which has 16 digits, fit a double exactly; 17 digits go past that,
  // so texts from both sides of it occur.
  std::uniform_int_distribution<int> digit_count(1, 17);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text;
  for (int trial = 0; trial < 20000; ++trial) {
    const int digits = digit_count(random);
    // -1 means no point, 0 a point before the first digit, and `digits` one after the last, which
    // the loop cannot reach and the line below it adds.
    std::uniform_int_distribution<int> point(-1, digits);
    const int point_at = point(random);
    text.clear();
    if (trial % 3 == 0) text.push_back('-');
    for (int k = 0; k < digits; ++k) {
      if (k == point_at) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (point_at == digits) text += '.';
    double expected = 0.0;
    // from_chars gives the nearest double and ignores locales, which makes it a fit yardstick.
    std::from_chars(text.data(), text.data() + text.size(), expected);
    InputFile file{text, 0};
    file.bytes.push_back('\n');
    double value = 1.0;
    const std::vector<ReadItem> items{&value};
    ASSERT_EQ(FREEREAD(file, items), kReadOk) << text;
    // Compares bits, so that "-0." must come back as a negative zero.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
  }
}

}  // namespace
}  // namespace tavolen

namespace tavolen {
namespace {

// Columns count from 1 and items from 0. In "1 2", tab, "3*x,4" the tab is one column, so 3*x
// starts at column 5 and was meant for item 2. The token includes the repeat count, and
// in_repeat_count tells which side of the star was wrong. At the end of the file the token is
// empty and the column is the one after the last character.
TEST(ReaderFailurePlace, PointsAtTheValueAndTheItemItWasFor) {
  struct Case {
    std::string input;
    int status;
    std::size_t column;
    std::string token;
    std::size_t item;
    bool in_repeat_count;
  };
  for (const Case& c : std::vector<Case>{
           {"1 2\t3*x,4", kReadInvalidReal, 5, "3*x", 2, false},
           {"1 -2*5", kReadInvalidInteger, 3, "-2*5", 1, true},
           {"1 99999999999*5", kReadIntegerOverflow, 3, "99999999999*5", 1, true},
           {"1 2*3*4 5", kReadNestedRepeat, 3, "2*3*4", 1, false},
           {"1 (1,2) 5", kReadTextForNumber, 3, "(1,2)", 1, false},
           {"1 2\r\n3", kReadEndOfFile, 2, "", 3, false},
       }) {
    SCOPED_TRACE(c.input);
    // The read starts at byte 8, past the first line, yet the line number must count from the
    // start of the file: 2 for most rows, 3 where the input has a second line.
    InputFile file{"skipped\n" + c.input, 8};
    std::array<double, 4> values{};
    const std::vector<ReadItem> items = {&values[0], &values[1], &values[2], &values[3]};
    ReadPlace place;
    EXPECT_EQ(FREEREAD(file, items, &place), c.status);
    EXPECT_EQ(place.line, c.status == kReadEndOfFile ? 3u : 2u);
    EXPECT_EQ(place.column, c.column);
    EXPECT_EQ(place.token, c.token);
    EXPECT_EQ(place.item, c.item);
    EXPECT_EQ(place.kind, ReadKind::kReal);
    EXPECT_EQ(place.in_repeat_count, c.in_repeat_count);
  }
}

}  // namespace
}  // namespace tavolen

namespace tavolen {
namespace {

// Values are kept as bits, so a zero with the wrong sign counts as a difference between the two
// ways.
struct MatrixRead {
  int status;
  std::vector<std::uint64_t> bits;
  std::size_t position;
  ReadPlace place;
};

// A matrix read either way from the same text; entries no value reached keep kKeptReal.
MatrixRead read_matrix(const std::string& text, std::size_t start, std::size_t order, bool direct) {
  InputFile file{text, start};
  std::vector<double> values(order * order, kKeptReal);
  ReadPlace place;
  int status = 0;
  if (direct) {
    status = read_matrix_by_rows(file, values, order, &place);
  } else {
    std::vector<ReadItem> items;
    // Text runs row by row but storage goes column by column: for order 2, the entries 1 2 3 4 end
    // up as 1 3 2 4. The direct reader has to fill `values` in this same layout for the bits to
    // agree.
    for (std::size_t row = 0; row < order; ++row) {
      for (std::size_t column = 0; column < order; ++column)
        items.emplace_back(&values[column * order + row]);
    }
    status = FREEREAD(file, items, &place);
  }
  std::vector<std::uint64_t> bits;
  for (const double value : values)
    bits.push_back(std::bit_cast<std::uint64_t>(value));
  return {status, bits, file.position, place};
}

// Texts mostly of plain decimals, blanks and line ends, now and then a piece only the general
// reader takes: each way must read the same values, stop the same way at the same place.
TEST(ReaderMatrix, ReadsWhatTheGeneralReaderReads) {
  const std::vector<std::string> plain = {"0.000", "1.000", "-1", "+.5", "3.",   "-0.0", "12.25",
                                          " ",     "  ",    "\t", "\n",  "\r\n", "\r"};
  const std::vector<std::string> other = {
      ",", ", ", "/", "2*",   "2*1.5", "*",   "'1'",   "(1)", "1e2",
      ".", "-",  "x", "1.5x", "1,2",   "0*1", "1*2*3", "1D0", "1234567890123456789"};
  // The raw engine output with % is fixed by the standard, unlike the library's distributions, so
  // the same texts arise everywhere.
  std::mt19937 random(1312);
  int direct_reads = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    // Orders 0 to 4; order 0 asks for no items, which still uses up a line.
    const std::size_t order = random() % 5;
    std::string text = "line before\n";
    const std::size_t pieces = random() % 40;
    for (std::size_t k = 0; k < pieces; ++k) {
      // About one piece in twelve is an unusual one. A blank follows just half of the pieces, so
      // neighbours also run together into longer or malformed values.
      text += random() % 12 == 0 ? other[random() % other.size()] : plain[random() % plain.size()];
      if (random() % 2 == 0) text += ' ';
    }
    // Leaves a further line in half of the texts, so a read that goes too far shows in the
    // position.
    if (random() % 2 == 0) text += "\n7\n";
    SCOPED_TRACE(text);
    // Both start at byte 12, just after the first line, so line numbers must count text before the
    // start as well.
    const MatrixRead direct = read_matrix(text, 12, order, true);
    const MatrixRead general = read_matrix(text, 12, order, false);
    ASSERT_EQ(direct.status, general.status);
    ASSERT_EQ(direct.bits, general.bits);
    // Equal values are not enough: a later read, such as the test flag's, starts from this
    // position.
    ASSERT_EQ(direct.position, general.position);
    ASSERT_EQ(direct.place.line, general.place.line);
    ASSERT_EQ(direct.place.column, general.place.column);
    ASSERT_EQ(direct.place.token, general.place.token);
    ASSERT_EQ(direct.place.item, general.place.item);
    ASSERT_EQ(direct.place.kind, general.place.kind);
    ASSERT_EQ(direct.place.in_repeat_count, general.place.in_repeat_count);
    // Orders 0 and 1 are left out because they succeed with hardly any text to read.
    if (direct.status == kReadOk && order > 1) ++direct_reads;
  }
  // Enough of the texts are whole plain matrices for the direct path to be tried.
  EXPECT_GT(direct_reads, 100);
}

}  // namespace
}  // namespace tavolen
