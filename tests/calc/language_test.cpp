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
  // The arguments go in unquoted, so a case can hold quotes, "&&" or ";". The redirections bind to
  // the last command of the line alone: for "calc ... --html page.html && cat page.html" out.txt
  // holds only the page, not calc's summary. A case that joins with ";" still reads its page when
  // calc ends with a refusal.
  const std::string command =
      "cd '" + dir.path().string() + "' && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " +
      environment + " '" TAVOLEN_BINARY "' " + arguments + " </dev/null >out.txt 2>&1";
  const int status = std::system(command.c_str());
  // Only a normal end of the shell is asked for, not status 0, since many cases are refusals that
  // end with an error status.
  EXPECT_TRUE(WIFEXITED(status)) << command;
  // Both streams are in this file, so refusals and warnings are found along with results. The next
  // call in the same directory writes over it.
  return read_bytes(dir.file("out.txt"));
}

// Both inputs are shell text: an environment of "LANG=C LC_MESSAGES=es_ES" becomes two
// assignments, and an empty one leaves every language variable unset.
struct LanguageCase {
  const char* environment;
  const char* arguments;
  const char* wanted;  // a part of the output
};

TEST(CalcLanguage, LocaleChoosesTheTexts) {
  // Spanish must come from LANGUAGE, LC_ALL, LC_MESSAGES or LANG alone, LC_MESSAGES must win over
  // LANG=C, and a language with no texts here, such as German, must fall back to English. A
  // literal is split after \xA9 in "culas" because a hex escape takes in every hex digit that
  // follows, and c is one.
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
      {"LANGUAGE=es", "build --graphene hexagon:x -o g.xyz",
       "tavolen: tama\xC3\xB1o 'x' no v\xC3\xA1lido en 'hexagon:x'"},
      {"LANG=de_DE.UTF-8", "calc --smiles C=C", "  HOMO-LUMO gap: 2.000\xCE\xB2\n"},
      {"LANGUAGE=es", "calc --smiles C=C --html page.html && cat page.html",
       "<h2>Diagrama molecular</h2>"},
      {"", "calc --smiles C=C --html page.html && cat page.html", "<html lang=\"en\">"},
      {"LANGUAGE=es", "calc --smiles C=C --smiles '[Fe]' --html pages; cat pages/index.html",
       "<td>rechazada</td><td>el \xC3\xA1tomo 1 (Fe) es un metal"},
      // A tally reads right whatever the counts: "1 rechazadas" would not.
      {"LANGUAGE=es", "calc --smiles C=C --smiles '[Fe]'",
       "2 mol\xC3\xA9"
       "culas: calculadas 1, rechazadas 1 (streitwieser)"},
  };
  TempDir dir;
  // A row that fails does not end the loop, so one run names every text that is wrong.
  for (const LanguageCase& c : cases) {
    EXPECT_NE(output_in(dir, c.environment, c.arguments).find(c.wanted), std::string::npos)
        << c.environment << " tavolen " << c.arguments;
  }
}

TEST(CalcLanguage, JsonIsTheSameInEveryLocale) {
  TempDir dir;
  const std::string english = output_in(dir, "", "calc --json - --smiles c1ccncc1");
  // Without this check two identical error messages would pass the comparison below.
  ASSERT_NE(english.find("\"homo\""), std::string::npos) << english;
  EXPECT_EQ(output_in(dir, "LANGUAGE=es LANG=es_ES.UTF-8", "calc --json - --smiles c1ccncc1"),
            english);
}

// A refusal or warning as the terminal shows it in Spanish, and as a file keeps it in English.
struct MessageCase {
  const char* terminal;  // calc's arguments for the terminal's lines
  const char* spanish;   // a part of what the terminal shows
  const char* file;      // calc's arguments writing out.file
  const char* english;   // a part of out.file, in every locale
};

TEST(CalcLanguage, RefusalsAndWarningsAreSpanishOnTheTerminalAndEnglishInFiles) {
  // The terminal and file columns run the same calculation, so each row pairs two renderings of
  // one message. Literals break after \xAD for the same reason as above: the next letter, a, is a
  // hex digit.
  const MessageCase cases[] = {
      {"calc molecules.smi", "tavolen: molecules.smi:2 (iron): el \xC3\xA1tomo 1 (Fe) es un metal",
       "calc molecules.smi --jsonl out.file", "\"error\":\"atom 1 (Fe) is a metal: metal"},
      {"calc molecules.smi", "(wrong): no se puede leer el SMILES 'C1CC': ",
       "calc molecules.smi --csv out.file", ",cannot read SMILES 'C1CC': "},
      {"calc molecules.smi", "(iron): el \xC3\xA1tomo 1 (Fe) es un metal",
       "calc molecules.smi --sdf out.file", "atom 1 (Fe) is a metal: metal complexes"},
      {"calc wide.mtx", "wide.mtx: l\xC3\xADnea 3: \xC3\xADndice (3, 1) fuera del intervalo 1..2",
       "calc wide.mtx --jsonl out.file", "\"line 3: index (3, 1) out of range 1..2\""},
      {"calc iron.xyz",
       "iron.xyz: l\xC3\xADnea 3: elemento 'Fe': sin un juego de par\xC3\xA1metros",
       "calc iron.xyz --jsonl out.file", "\"line 3: element 'Fe': only carbon pi systems are read"},
      {"calc skew.dat", "skew.dat: la matriz no es sim\xC3\xA9trica en (1, 2)",
       "calc skew.dat --jsonl out.file", "the matrix is not symmetric at (1, 2)"},
      {"calc --smiles C=CC=C --twist 1-3", "(C=CC=C): --twist 1-3: los \xC3\xA1tomos pi 1 y 3 no",
       "calc --smiles C=CC=C --twist 1-3 --jsonl out.file", "pi atoms 1 and 3 are not bonded"},
      {"calc --smiles C=CC=C[O-]",
       "  aviso: el \xC3\xA1tomo 5 (O-) se toma como \xC3\xA1tomo de par",
       "calc --smiles C=CC=C[O-] --jsonl out.file", "\"atom 5 (O-) is taken as a lone-pair atom"},
      {"calc --smiles 'CC(=O)[O-]'",
       "  aviso: h y k son las medias sobre 2 formas resonantes en los \xC3\xA1tomos cuyo tipo",
       "calc --smiles 'CC(=O)[O-]' --jsonl out.file", "\"h and k are the means over 2 resonance"},
      {"calc --smiles C=CC=C --charge 1",
       "  aviso: energ\xC3\xAD"
       "a de deslocalizaci\xC3\xB3n no definida: el n\xC3\xBAmero de electrones",
       "calc --smiles C=CC=C --charge 1 --csv out.file",
       "delocalization energy not defined: the electron count was set by --charge"},
      {"calc --smiles C#Cc1ccccc1", "aviso: enlace triple entre los \xC3\xA1tomos 1 y 2",
       "calc --smiles C#Cc1ccccc1 --sdf out.file", "triple bond between atoms 1 and 2: only one"},
  };
  TempDir dir;
  dir.write("molecules.smi", "c1ccccc1 benzene\n[Fe] iron\nC1CC wrong\n");
  dir.write("iron.xyz", "1\niron\nFe 0 0 0\n");
  dir.write("wide.mtx", "%%MatrixMarket matrix coordinate real symmetric\n2 2 1\n3 1 1\n");
  // The rows 0 1 and 2 0 differ across the diagonal, 1 against 2, so the first unequal pair is (1,
  // 2).
  dir.write("skew.dat", "'skew'\n2\n2\n 0 1\n 2 0\n0\n");
  const std::string spanish = "LANGUAGE=es LANG=es_ES.UTF-8";
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.terminal);
    const std::string shown = output_in(dir, spanish, c.terminal);
    EXPECT_NE(shown.find(c.spanish), std::string::npos) << shown;
    // The terminal text of this run is dropped; only the out.file it leaves matters.
    output_in(dir, spanish, c.file);
    // Read before the next run, which writes to the same name.
    const std::string written = read_bytes(dir.file("out.file"));
    EXPECT_NE(written.find(c.english), std::string::npos) << written;
    output_in(dir, "", c.file);
    // The whole file is compared, not just the message, so a translated heading or a number
    // written in the locale's manner would show up too.
    EXPECT_EQ(read_bytes(dir.file("out.file")), written) << "the file changes with the locale";
  }
}

TEST(CalcLanguage, PictureWarningIsInTheUserLanguage) {
  TempDir dir;
  // Each C=C adds two pi atoms, so 101 of them give 202. One unit fewer would give exactly 200,
  // which "more than 200" does not cover.
  std::string polyene;  // 202 pi atoms: past the size that draws every picture
  for (int bond = 0; bond < 101; ++bond)
    polyene += "C=C";
  const std::string arguments = "calc --smiles " + polyene + " --svg pics";
  EXPECT_NE(output_in(dir, "LANGUAGE=es", arguments)
                .find(": 202 \xC3\xA1tomos pi, m\xC3\xA1s de 200: solo se dibujan"),
            std::string::npos);
  EXPECT_NE(output_in(dir, "", arguments).find(": 202 pi atoms, more than 200: only the level"),
            std::string::npos);
}

}  // namespace
}  // namespace tavolen
