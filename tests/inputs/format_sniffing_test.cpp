/*
 * Checks how an input's format is told from its first bytes, and how a file is opened when its
 * name does not settle the format. A table pairs text heads with the kind and the many-molecules
 * flag that `sniffed_kind` has to return, and one loop runs through it. A separate case fills a
 * head up to the byte limit. The last test goes through real files in a temporary folder, where
 * `MoleculeFile` either reads by content, refuses with a message, or follows the format it is
 * given.
 */
#include "inputs/format_sniffing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "inputs/sources.h"
#include "support/files.h"

namespace tavolen {
namespace {

using testing::TempDir;

// Defined ahead of `kSniffed`, whose rows are built from it: namespace-scope strings of one file
// are initialised in the order they are written.
const std::string kMolfile =
    "butadiene\n  made by hand\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0\n    1.2000    0.0000    0.0000 C   0  0\n"
    "    2.4000    0.0000    0.0000 C   0  0\n    3.6000    0.0000    0.0000 C   0  0\n"
    "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\nM  END\n";

struct Sniffed {
  const char* name;
  std::string head;
  // Empty where no format may be claimed for the text.
  std::optional<InputKind> kind;
  // Follows the record ending, not the count: the same molfile expects false alone and true with
  // one `$$$$` line after it.
  bool many;
};

// The row of binary bytes gives its length explicitly, since a string built from the bare literal
// would end at the leading zero byte.
const Sniffed kSniffed[] = {
    {"SMILES lines with names", "c1ccccc1 benzene\nC=CC=C butadiene\n", InputKind::kSmiles, true},
    {"SMILES after a comment and a blank line", "# ring\n\n[nH]1cccc1 pyrrole\n",
     InputKind::kSmiles, true},
    {"SMILES with ring closures past 9 and charges", "C%10=CC=C%10\n[O-]c1ccccc1\n",
     InputKind::kSmiles, true},
    {"SMILES with CR LF ends", "ClC=CBr\r\nc1ccncc1\r\n", InputKind::kSmiles, true},
    {"a molfile", kMolfile, InputKind::kMolBlock, false},
    {"an SD file", kMolfile + "> <ID>\n7\n\n$$$$\n" + kMolfile + "$$$$\n", InputKind::kMolBlock,
     true},
    {"an SD file of one record", kMolfile + "$$$$\n", InputKind::kMolBlock, true},
    {"a V3000 molfile", "x\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n",
     InputKind::kMolBlock, false},
    {"Matrix Market", "%%MatrixMarket matrix coordinate real symmetric\n2 2 1\n2 1 1\n",
     InputKind::kMatrixMarket, false},
    {"an XYZ frame", "2\nethylene carbons\nC 0.0 0.0 0.0\nC 1.34 0 0\n", InputKind::kXyz, false},
    {"a classic file, quoted title", "'Etileno'\n2\n2\n0 1\n1 0\n0\n", InputKind::kClassic, false},
    {"a classic file, unquoted title and comments", "Benceno C6H6\n6  atoms\n6, electrons\n",
     InputKind::kClassic, false},
    {"a classic file behind a byte-order mark", "\xEF\xBB\xBF\"Allyl\"\n3\n2\n",
     InputKind::kClassic, false},
    {"English words", "a list of molecules\nto compute later\n", std::nullopt, false},
    {"a word that is no SMILES", "garbage here!\n", std::nullopt, false},
    {"numbers alone", "1 2 3\n4 5 6\n", std::nullopt, false},
    {"an unclosed bracket atom", "[nH1cccc1\n", std::nullopt, false},
    {"blank lines alone", "\n  \n\t\n", std::nullopt, false},
    {"nothing", "", std::nullopt, false},
    {"binary bytes", std::string("\x00\xFF\x13garbage\x00\x80\n", 12), std::nullopt, false},
    {"a negative atom count", "-2\nx\nC 0 0 0\nC 1.3 0 0\n", std::nullopt, false},
    {"an unquoted title with one count after it", "Benceno\n6\nsix electrons\n", std::nullopt,
     false},
};

TEST(FormatSniffing, TheFirstLinesTellTheKind) {
  for (const Sniffed& row : kSniffed) {
    SCOPED_TRACE(row.name);
    // Starts as the opposite of the expected value, so a call that leaves the flag unset fails,
    // also in the rows where no kind is found.
    bool many = !row.many;
    EXPECT_EQ(sniffed_kind(row.head, many), row.kind);
    EXPECT_EQ(many, row.many);
  }
}

// The head of a long file ends inside a line: that line is not judged.
TEST(FormatSniffing, ALineCutAtTheEndOfTheHeadIsLeftOut) {
  std::string head = "c1ccccc1\n";
  // Fills the head to exactly `kSniffedBytes` with no closing line break; a run of q is no SMILES,
  // so judging it would spoil the answer of the first line.
  head += std::string(kSniffedBytes - head.size(), 'q');
  bool many = false;
  EXPECT_EQ(sniffed_kind(head, many), InputKind::kSmiles);
}

// A file whose name does not tell is read by its content; one that nothing fits is refused,
// naming what to do, unless --format tells.
TEST(FormatSniffing, AFileOfAnUnknownNameIsReadByItsContent) {
  TempDir dir;
  dir.write("list.txt", "c1ccccc1 benzene\nC=C ethylene\n");
  MoleculeFile smiles(dir.file("list.txt"));
  ASSERT_EQ(smiles.error(), "");
  // The jobs come in file order: this call takes benzene, and the next one has to give ethylene
  // with its name split off the text.
  std::optional<MoleculeJob> first = smiles.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, InputKind::kSmiles);
  EXPECT_EQ(first->name, "benzene");
  EXPECT_EQ(smiles.next()->text, "C=C");

  dir.write("notes.txt", "to compute: benzene and naphthalene\n");
  MoleculeFile notes(dir.file("notes.txt"));
  EXPECT_EQ(notes.error(), "cannot tell the format of '" + dir.file("notes.txt") +
                               "': name it .smi, .sdf, .mol, .dat, .mtx or .xyz, or give --format");
  EXPECT_FALSE(notes.next());

  // The same file that was just refused opens without an error once the format is given, so the
  // content is not sniffed against the caller's choice.
  MoleculeFile told(dir.file("notes.txt"), ReadingOptions{InputFormat::kSmiles, ""});
  EXPECT_EQ(told.error(), "");
}

}  // namespace
}  // namespace tavolen
