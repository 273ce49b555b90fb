// The texts of calc and build in the user's language: Spanish when the locale asks for it, even
// on a system with no Spanish locale generated, English otherwise; JSON the same in every locale.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::read_bytes;
using testing::TempDir;

// Standard output of `tavolen arguments` run with `environment` (assignments for env(1)) over a
// locale with no language variables of its own.
std::string output_in(const TempDir& dir, const std::string& environment,
                      const std::string& arguments) {
  const std::string command =
      "cd '" + dir.path().string() + "' && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " +
      environment + " '" TAVOLEN_BINARY "' " + arguments + " </dev/null >out.txt 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status)) << command;
  return read_bytes(dir.file("out.txt"));
}

struct LanguageCase {
  const char* environment;
  const char* arguments;
  const char* wanted;  // a part of the output
};

TEST(CalcLanguage, LocaleChoosesTheTexts) {
  const LanguageCase cases[] = {
      {"", "calc --smiles C=C", "  delocalization energy: 0.000\xCE\xB2\n"},
      {"LANG=C.UTF-8", "calc --smiles C=C", "  bond orders: 1-2: 1.000\n"},
      {"LANGUAGE=es", "calc --smiles C=C", "  energía de deslocalización: 0.000\xCE\xB2\n"},
      {"LANG=es_ES.UTF-8", "calc --smiles C=C", "  órdenes de enlace: 1-2: 1.000\n"},
      {"LC_ALL=es_ES.UTF-8", "calc --smiles C=C", "2 átomos pi, 2 electrones pi"},
      {"LANG=C LC_MESSAGES=es_ES", "calc --smiles c1ccccc1", "separación HOMO-LUMO: 2.000"},
      {"LANGUAGE=es", "build --help", "  -h, --help       muestra esta ayuda y termina\n"},
      {"LANGUAGE=es", "calc", "no se ha dado ninguna molécula"},
      {"LANGUAGE=es", "calc -j x --smiles C", "tavolen: valor 'x' no válido para -j\n"},
      {"LANG=de_DE.UTF-8", "calc --smiles C=C", "  HOMO-LUMO gap: 2.000\xCE\xB2\n"},
      {"LANGUAGE=es", "calc --smiles C=C --html page.html && cat page.html",
       "<h2>Diagrama molecular</h2>"},
      {"", "calc --smiles C=C --html page.html && cat page.html", "<html lang=\"en\">"},
  };
  TempDir dir;
  for (const LanguageCase& c : cases) {
    EXPECT_NE(output_in(dir, c.environment, c.arguments).find(c.wanted), std::string::npos)
        << c.environment << " tavolen " << c.arguments;
  }
}

TEST(CalcLanguage, JsonIsTheSameInEveryLocale) {
  TempDir dir;
  const std::string english = output_in(dir, "", "calc --json - --smiles c1ccncc1");
  ASSERT_NE(english.find("\"homo\""), std::string::npos) << english;
  EXPECT_EQ(output_in(dir, "LANGUAGE=es LANG=es_ES.UTF-8", "calc --json - --smiles c1ccncc1"),
            english);
}

}  // namespace
}  // namespace tavolen
