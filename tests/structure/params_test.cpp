// Parameter files: the documented format, pairs by type or element, and the refusals of a file
// that is not one.

#include <gtest/gtest.h>

#include "structure/params.h"

namespace tavolen {
namespace {

TEST(ParameterFile, ReadsAtomsAndPairsByTypeOrElement) {
  // The type may be written with a full stop, N., which is stored with the middle dot, and the
  // rest of a line after # is dropped. The fallback name is not used because the text names its
  // set.
  const ParameterReading reading = parse_parameter_set(
      "# mine\nset mine\natom N. 0.5 1.0\natom O: 2 0.8  # ether\npair N O 0.7\n"
      "pair N\xC2\xB7 N\xC2\xB7 1.1\n",
      "fallback");
  ASSERT_TRUE(reading.set) << reading.error;
  const ParameterSet& set = *reading.set;
  EXPECT_EQ(set.name, "mine");
  EXPECT_EQ(set.atom("N\xC2\xB7")->h, 0.5);
  EXPECT_EQ(set.atom("O:")->k, 0.8);
  // Carbon is present although the text has no line for it.
  EXPECT_EQ(set.atom("C")->h, 0.0);
  EXPECT_FALSE(set.atom("S:"));
  EXPECT_EQ(*set.pair("O:", "N\xC2\xB7"), 0.7);         // by element, either order
  EXPECT_EQ(*set.pair("N\xC2\xB7", "N\xC2\xB7"), 1.1);  // the exact type first
  EXPECT_FALSE(set.pair("O:", "O:"));
}

TEST(ParameterFile, RefusesALineThatIsNotAnEntryNamingIt) {
  // Repeats are found by meaning, not spelling: N. equals its middle-dot form, and O N equals N O.
  // The value 1e308 is finite but still refused as too large. In the last row the escape character
  // and the invalid byte are shown as question marks.
  const std::pair<const char*, const char*> bad[] = {
      {"set a\natom N. half 1\n", "line 2: bad number 'half'"},
      {"atom N. 0.5\n", "line 1: expected 'set NAME'"},
      {"\n\nbond C N 1\n", "line 3: expected"},
      {"atom N. 0.5 1\natom N\xC2\xB7 0.6 1\n",
       "line 2: atom N\xC2\xB7 is given twice: first on line 1"},
      {"pair N O 0.7\n\npair O N 0.8\n", "line 3: pair O N is given twice: first on line 1"},
      {"atom N. 1e308 1\n", "line 1: bad number '1e308'"},
      {"atom N. 0.5 -101\n", "line 1: bad number '-101'"},
      {"\x1b[2J\xff 1 2\n", "not '?[2J?' with 2 values"},
  };
  for (const auto& [text, message] : bad) {
    const ParameterReading reading = parse_parameter_set(text, "x");
    EXPECT_FALSE(reading.set);
    EXPECT_NE(reading.error.find(message), std::string::npos) << reading.error;
  }
}

}  // namespace
}  // namespace tavolen
