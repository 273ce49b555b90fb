// tavolen --version names the libraries that tavolen calc runs on, from tavolen-calc itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tavolen {
namespace {

// Runs the command through the shell and collects its standard output in pieces of up to 256
// bytes. If the pipe cannot be opened the text stays empty.
std::string output_of(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

TEST(CalcVersion, TavolenNamesRdkitThroughTavolenCalc) {
  const std::string calc = output_of("'" TAVOLEN_CALC_BINARY "' --version");
  ASSERT_EQ(calc.rfind("tavolen-calc ", 0), 0u) << calc;
  const std::size_t rdkit = calc.find("\nRDKit 20");
  ASSERT_NE(rdkit, std::string::npos) << calc;
  // The length takes in the line end: with the match at 10 and the next line end at 20, it copies
  // 11 to 20. The search below thus compares the whole line, not a prefix.
  const std::string line = calc.substr(rdkit + 1, calc.find('\n', rdkit + 1) - rdkit);
  const std::string tavolen = output_of("'" TAVOLEN_BINARY "' --version");
  EXPECT_EQ(tavolen.rfind("tavolen ", 0), 0u) << tavolen;
  EXPECT_NE(tavolen.find("\nLAPACK "), std::string::npos) << tavolen;
  EXPECT_NE(tavolen.find("\n" + line), std::string::npos) << tavolen;
  EXPECT_EQ(tavolen.find("tavolen-calc"), std::string::npos) << tavolen;
}

}  // namespace
}  // namespace tavolen
