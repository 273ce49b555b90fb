// Bad input and hostile conditions for `tavolen calc` and `tavolen build`, as a table: the exit
// status, a part of the message, and the state of every file of the folder afterwards, so that
// no row may destroy an input, leave a half-written output or a temporary file behind.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/files.h"

namespace tavolen {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;

// Rows use these constants both as the bytes written before the run and as the bytes expected
// after it, so "unchanged" means equal to the last byte.
const std::string kSmiles = "c1ccccc1 benzene\nC=C ethylene\n";
const std::string kClassic = "'Etileno'\n2\n2\n0 1\n1 0\n0\n";
// Short stand-alone texts for an output that exists before the run. A refused or failed run must
// leave them whole; an output emptied, cut or partly rewritten no longer equals them.
const std::string kOldJson = "{\"old\":1}\n";
const std::string kOldLines = "old\n";
// Ten atoms give a JSON result longer than the 1024 bytes that `ulimit -f 2` allows, so the row
// that writes it runs into the limit.
const std::string kNaphthalene = "c1ccc2ccccc2c1";

// What a file holds afterwards: these bytes exactly, or (for an output the row writes) a start.
struct Content {
  // A std::string rather than a C string, because some expected contents hold NUL bytes.
  std::string bytes;
  // False asks for the whole file to be equal. True asks for the start only, for results whose
  // full text this table does not pin down.
  bool prefix = false;
};

// The two makers let a table entry say which comparison it wants, where a bare true or false
// beside the bytes would be easy to misread.
Content exactly(std::string bytes) {
  return {std::move(bytes), false};
}
Content starting(std::string bytes) {
  return {std::move(bytes), true};
}

// The rows are brace-initialised without field names, so the order of the fields here is the order
// of the values in every row. A field put in the middle shifts all that follow.
struct Row {
  const char* name;
  // Names may hold a folder, as in "pics/orbitals.svg"; the test makes the parents first. Only
  // regular files can be given here, so a row that needs a link or a FIFO makes it in its command.
  std::map<std::string, std::string> files;  // written before the run
  // Limits set by `ulimit` last for this row only, as the command runs in a subshell. `ulimit -f
  // 2` stops a file at 2 x 512 = 1024 bytes and `ulimit -f 16` at 8192 bytes, which the small SVG
  // pictures stay under and the orbital sheet goes past.
  std::string command;                       // a shell command run in the folder
  // The exit status as a shell reports it: an end by a signal is 128 plus its number, so SIGTERM
  // (15) gives 143.
  int status;
  // An empty string is found in every text, so "" asks nothing of standard error.
  std::string message;                        // a part of standard error
  // The list is complete: a file missing from it fails the row just as an absent one does. Folders
  // are not listed, and a run that should leave nothing has {}.
  std::map<std::string, Content> afterwards;  // every file there then, links as "-> TARGET"
};

// Every file and link under `root`, by its relative path; a link reads as "-> TARGET".
std::map<std::string, std::string> files_in(const fs::path& root) {
  std::map<std::string, std::string> found;
  // The iterator enters real folders but, by default, does not follow links to folders, so a link
  // appears once under its own name.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    // The relative path is worked out on the text alone. A form that resolves links would name the
    // target instead of the link.
    const std::string name = entry.path().lexically_relative(root).string();
    // These two are made by run_shell itself in the same folder, so they are no trace of the
    // program.
    if (name == "out.txt" || name == "err.txt") continue;
    // The link must be asked about first, because is_regular_file follows links: `l.dat -> b.dat`
    // would otherwise be read as a second copy of b.dat, and a link to /dev/zero would drop out of
    // the listing. What is neither link nor regular file, such as a folder or the FIFO `in`, is
    // left out.
    if (entry.is_symlink()) {
      found[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      found[name] = read_bytes(entry.path().string());
    }
  }
  return found;
}

// Runs `command` in `dir` with the program as $T, standard input empty. The shell is sh, whose
// `ulimit -f` counts blocks of 512 bytes.
int run_shell(const TempDir& dir, const std::string& command) {
  // The parentheses put the whole command under one set of redirections, however many parts it
  // has. A redirection or pipe inside the command still wins for its own part, which is how rows
  // close standard output with `>&-` or feed `calc -`. The files out.txt and err.txt land in `dir`
  // because the `cd` comes first, and a failed `cd` runs nothing.
  const std::string line = "cd '" + dir.path().string() + "' && T='" + TAVOLEN_BINARY + "' && (" +
                           command + ") </dev/null >out.txt 2>err.txt";
  // Returns only when the shell has ended, so the files can be read straight after it. A command
  // that puts the program in the background has to `wait` for it itself.
  const int status = std::system(line.c_str());
  // Covers the shell itself being killed. A program killed inside the command already comes back
  // as 128 plus the signal through the shell's own exit status, so both cases read alike.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each "C=C" adds two atoms and joins the one before by a single bond, giving one conjugated
// chain: polyene(128) is 64 units. An odd count is rounded down to the even one below.
std::string polyene(int atoms) {
  std::string smiles;
  for (int i = 0; i < atoms / 2; ++i)
    smiles += "C=C";
  return smiles;
}

// Ethylene as a V2000 molfile. The title goes in byte for byte as the first line, so a caller can
// put blanks, "$$$$" or invalid UTF-8 there; a line break in it would push the counts line off the
// fourth line.
std::string molfile_titled(const std::string& title) {
  return title +
         "\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0\n"
         "    1.2000    0.0000    0.0000 C   0  0\n"
         "  1  2  2  0\nM  END\n";
}

// A function rather than a constant table, since several rows need strings put together by loops
// first.
std::vector<Row> rows() {
  // Thirty rings that have no Kekulé structure, 150 atoms past --max-atoms 100: refused by
  // their count before the search for one.
  std::string unkekulizable;
  // The dot separates fragments and may not lead the string, so the first ring goes without it: 30
  // rings of 5 atoms make the 150.
  for (int i = 0; i < 30; ++i)
    unkekulizable += i == 0 ? "c1cccc1" : ".c1cccc1";
  // Atoms RDKit would lay out, most of them off the pi system: past the drawn atoms, refused
  // before the layout (whose distance matrix of every pair took the stack and the memory).
  const std::string long_chain = "c1ccccc1" + std::string(65530, 'C');
  // Benzene's 6 atoms and 1200 single carbons make the 1206 that the expected message names.
  std::string fragments = "c1ccccc1";
  for (int i = 0; i < 1200; ++i)
    fragments += ".C";
  // The first title has blanks on both sides and the second is the very text that ends a record.
  // Its row writes them to o.sdf, reads that file back and counts each name with grep; the `&&`
  // chain ends in 0 only if both are found.
  const std::string titled_sd =
      molfile_titled("  benzene  ") + "$$$$\n" + molfile_titled("$$$$") + "$$$$\n";
  // A gzip header, then a deflate block of the reserved type.
  const std::string broken_gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x07\x00\x00\x00", 14);
  // Statuses in the table follow one scheme: 0 for success, 1 for a file or stream that cannot be
  // read or written as asked, 2 for input that is refused or cannot be worked out, 64 for a bad
  // option value, and 143 for the run ended by SIGTERM. A new row should fit it. Rows with status
  // 0 are here too, for conditions the program must get through, such as an output written through
  // a link.
  return {
      {"a device that never ends its line, named as a SMILES file",
       {},
       "ln -s /dev/zero z.smi && $T calc z.smi",
       1,
       "cannot read 'z.smi': a line runs on past 256 MiB without its end",
       {{"z.smi", exactly("-> /dev/zero")}}},
      {"a stream that never ends its line",
       {},
       "yes c | tr -d '\\n' | $T calc -",
       1,
       "cannot read 'stdin': a line runs on past 256 MiB without its end",
       {}},
      {"a broken gzip file named by its name",
       {{"x.smi.gz", broken_gzip}},
       "$T calc x.smi.gz",
       1,
       "cannot read 'x.smi.gz': invalid block type\n",
       {{"x.smi.gz", exactly(broken_gzip)}}},
      {"a SMILES with a line break",
       {},
       "$T calc --smiles \"$(printf 'c1ccccc1\\nC=C')\"",
       2,
       "--smiles (c1ccccc1): the SMILES holds a line break: one SMILES is one line",
       {}},
      {"SD titles of blanks and of the record end read back as they were",
       {{"t.sdf", titled_sd}},
       "$T calc t.sdf --sdf o.sdf && $T calc o.sdf --jsonl r.jsonl && grep -c '\"name\":\"  "
       "benzene  \"' r.jsonl && grep -c '\"name\":\"[$][$][$][$]\"' r.jsonl",
       0,
       "2 molecules: 2 computed",
       {{"t.sdf", exactly(titled_sd)},
        {"o.sdf", starting("  benzene  \n")},
        {"r.jsonl", starting("{\"title\":\"  benzene  \"")}}},
      {"pictures of a 65,536-atom chain",
       {},
       "$T calc --smiles " + long_chain + " --svg d",
       2,
       "pictures not drawn: the molecule has 65536 atoms, more than 1000 to draw",
       {}},
      {"pictures of 1,200 fragments",
       {},
       "$T calc --smiles '" + fragments + "' --png d",
       2,
       "the molecule has 1206 atoms, more than 1000 to draw",
       {}},
      {"the SD record of a 65,536-atom chain",
       {},
       "$T calc --smiles " + long_chain + " --sdf o.sdf",
       0,
       "",
       {{"o.sdf", starting("c1ccccc1CCC")}}},
      {"jsonl onto its own input",
       {{"in.smi", kSmiles}},
       "$T calc in.smi --jsonl in.smi",
       1,
       "output 'in.smi' is the input file 'in.smi'",
       {{"in.smi", exactly(kSmiles)}}},
      {"a missing input keeps the old jsonl",
       {{"out.jsonl", kOldLines}},
       "$T calc missing.smi --jsonl out.jsonl",
       1,
       "cannot read 'missing.smi': No such file or directory",
       {{"out.jsonl", exactly(kOldLines)}}},
      {"report onto its input through a link",
       {{"b.dat", kClassic}},
       "ln -s b.dat l.dat && $T calc b.dat --report l.dat",
       1,
       "output 'l.dat' is the input file 'b.dat'",
       {{"b.dat", exactly(kClassic)}, {"l.dat", exactly("-> b.dat")}}},
      {"json onto its input",
       {{"b.dat", kClassic}},
       "$T calc b.dat --json b.dat",
       1,
       "is the input file",
       {{"b.dat", exactly(kClassic)}}},
      {"html onto its input",
       {{"b.dat", kClassic}},
       "$T calc b.dat --html b.dat",
       1,
       "is the input file",
       {{"b.dat", exactly(kClassic)}}},
      {"build onto its input",
       {{"b.dat", kClassic}},
       "$T build b.dat -o b.dat",
       1,
       "is the input file",
       {{"b.dat", exactly(kClassic)}}},
      {"json past the file-size limit",
       {{"o.json", kOldJson}},
       "ulimit -f 2 && $T calc --json o.json --smiles " + kNaphthalene,
       1,
       "cannot write 'o.json': File too large",
       {{"o.json", exactly(kOldJson)}}},
      {"jsonl past the file-size limit",
       {{"in.smi", kSmiles}, {"out.jsonl", kOldLines}},
       "ulimit -f 2 && $T calc in.smi --jsonl out.jsonl",
       1,
       "cannot write 'out.jsonl': File too large",
       {{"in.smi", exactly(kSmiles)}, {"out.jsonl", exactly(kOldLines)}}},
      {"an SVG past the file-size limit keeps the old one, the small ones are written",
       {{"pics/orbitals.svg", "old"}},
       "ulimit -f 16 && $T calc --smiles c1ccccc1 --svg pics",
       1,
       "cannot write 'pics/orbitals.svg': File too large",
       {{"pics/orbitals.svg", exactly("old")},
        {"pics/levels.svg", starting("<?xml")},
        {"pics/diagram.svg", starting("<?xml")},
        {"pics/clar.svg", starting("<?xml")},
        {"pics/orbital-1.svg", starting("<?xml")},
        {"pics/orbital-2.svg", starting("<?xml")},
        {"pics/orbital-3.svg", starting("<?xml")},
        {"pics/orbital-4.svg", starting("<?xml")},
        {"pics/orbital-5.svg", starting("<?xml")},
        {"pics/orbital-6.svg", starting("<?xml")}}},
      {"summary to a closed standard output",
       {},
       "$T calc --smiles C=C >&-",
       1,
       "cannot write standard output: it is closed",
       {}},
      {"json to a closed standard output",
       {},
       "$T calc --json - --smiles C=C >&-",
       1,
       "cannot write standard output: it is closed",
       {}},
      {"threads past four a core",
       {},
       "$T calc -j 100000 --smiles C=C",
       64,
       "-j 100000 is more threads than this machine takes",
       {}},
      {"threads at the largest count",
       {},
       "$T calc -j 4294967295 --smiles C=C",
       64,
       "-j 4294967295 is more threads",
       {}},
      {"parameters from a folder",
       {{"sets/.keep", ""}},
       "$T calc --params sets/ --smiles C=C",
       1,
       "cannot read parameter file 'sets/': it is a directory",
       {{"sets/.keep", exactly("")}}},
      {"parameters from a missing file",
       {},
       "$T calc --params none.tsv --smiles C=C",
       1,
       "cannot read parameter file 'none.tsv': No such file or directory",
       {}},
      {"parameters given twice",
       {{"p.tsv", "atom N. 0.5 1\natom O: 2 0.8\natom N. 0.6 1\n"}},
       "$T calc --params p.tsv --smiles C=C",
       1,
       "line 3: atom N\xC2\xB7 is given twice: first on line 1",
       {{"p.tsv", exactly("atom N. 0.5 1\natom O: 2 0.8\natom N. 0.6 1\n")}}},
      {"a parameter past any sane value",
       {{"p.tsv", "atom N. 1e308 1\n"}},
       "$T calc --params p.tsv --smiles C=C",
       1,
       "line 1: bad number '1e308'",
       {{"p.tsv", exactly("atom N. 1e308 1\n")}}},
      {"binary parameters are not echoed raw",
       {{"p.tsv", "\x1b]0;title\x07 1 2\n"}},
       "$T calc --params p.tsv --smiles C=C",
       1,
       "not '?]0;title?' with 2 values",
       {{"p.tsv", exactly("\x1b]0;title\x07 1 2\n")}}},
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer's shadow memory takes more than any such limit
      {"a classic file that never ends",
       {},
       "ln -s /dev/zero z.dat && ulimit -v 1500000 && $T calc z.dat",
       2,
       "z.dat: insufficient memory",
       {{"z.dat", exactly("-> /dev/zero")}}},
#endif
      {"a run ended by a signal leaves the old output and no temporary file",
       {{"out.jsonl", kOldLines}},
       "mkfifo in; (printf 'C=C\\n'; sleep 2) > in & $T calc - --jsonl out.jsonl < in & "
       "sleep 0.5; kill -TERM $!; wait $!",
       143,
       "",
       {{"out.jsonl", exactly(kOldLines)}}},
      {"an output through a link replaces the file and keeps the link",
       {{"real.json", kOldJson}},
       "ln -s real.json o.json && $T calc --json o.json --smiles C=C",
       0,
       "",
       {{"o.json", exactly("-> real.json")}, {"real.json", starting("{\"title\":\"C=C\"")}}},
      {"a pi system past the limit without a Kekule structure, refused on the sparse path",
       {},
       "$T calc --max-atoms 100 --smiles '" + unkekulizable + "'",
       2,
       "Can't kekulize mol",
       {}},
      {"a carbon dianion",
       {},
       "$T calc --smiles 'C=C[C-2]C=C'",
       2,
       "atom 3 (C) has no pi type in the model",
       {}},
      {"a carbon dication",
       {},
       "$T calc --smiles '[CH+2]C=C'",
       2,
       "atom 1 (C) has no pi type in the model",
       {}},
      {"a carbon of charge +3",
       {},
       "$T calc --smiles '[C+3]=C'",
       2,
       "atom 1 (C) has no pi type in the model",
       {}},
      {"a dummy atom",
       {},
       "$T calc --smiles '*C=C'",
       2,
       "atom 1 (*) is a query or dummy atom: not modelled",
       {}},
      {"a NUL inside a SMILES",
       {{"nul.smi", std::string("c1ccccc1\0C(=O)O\n", 17)}},
       "$T calc nul.smi",
       2,
       "cannot read SMILES: NUL byte at position 9",
       {{"nul.smi", exactly(std::string("c1ccccc1\0C(=O)O\n", 17))}}},
      {"a classic report past its layout",
       {},
       "$T calc --report r.out --electrons 128 --smiles " + polyene(128),
       2,
       "128 pi atoms are more than the classic report's layout holds (127); use --json",
       {}},
      {"a picture that cannot be written loses no other output",
       {{"pngs", "a file, not a folder"}, {"o.json", kOldJson}},
       "$T calc --smiles c1ccccc1 --png pngs --json o.json",
       1,
       "cannot make folder 'pngs'",
       {{"pngs", exactly("a file, not a folder")},
        {"o.json", starting("{\"title\":\"c1ccccc1\"")}}},
      {"a molfile title with invalid UTF-8 gives well-formed SVG",
       {{"t.mol", molfile_titled("\xFF\xFE")}},
       "$T calc t.mol --svg pics && ! grep -l -a \"$(printf '\\377')\" pics/*.svg",
       0,
       "",
       {{"t.mol", exactly(molfile_titled("\xFF\xFE"))},
        {"pics/levels.svg", starting("<?xml")},
        {"pics/diagram.svg", starting("<?xml")},
        {"pics/clar.svg", starting("<?xml")},
        {"pics/orbital-1.svg", starting("<?xml")},
        {"pics/orbital-2.svg", starting("<?xml")},
        {"pics/orbitals.svg", starting("<?xml")}}},
      {"a molfile title with invalid UTF-8 gives PNG pictures",
       {{"t.mol", molfile_titled("\xFF\xFE")}},
       "$T calc t.mol --png pngs",
       0,
       "",
       {{"t.mol", exactly(molfile_titled("\xFF\xFE"))},
        {"pngs/levels.png", starting("\x89PNG")},
        {"pngs/diagram.png", starting("\x89PNG")},
        {"pngs/clar.png", starting("\x89PNG")},
        {"pngs/orbital-1.png", starting("\x89PNG")},
        {"pngs/orbital-2.png", starting("\x89PNG")},
        {"pngs/orbitals.png", starting("\x89PNG")}}},
  };
}

// Checks inside the loop are EXPECT, not ASSERT, so one failing row does not hide the results of
// those after it.
TEST(CalcRefusals, EachRowHasItsStatusMessageAndFiles) {
  for (const Row& row : rows()) {
    // Adds the row's name to each failure below; without it a failure would show only a line
    // shared by all rows.
    SCOPED_TRACE(row.name);
    // A new folder for every row, so nothing one run leaves can turn up in the listing of the
    // next.
    TempDir dir;
    for (const auto& [name, bytes] : row.files) {
      // Makes "pics" for "pics/orbitals.svg". For a plain name the parent is the folder itself,
      // which exists already, and the call then does nothing.
      fs::create_directories(fs::path(dir.file(name)).parent_path());
      dir.write(name, bytes);
    }
    const int status = run_shell(dir, row.command);
    const std::string err = read_bytes(dir.file("err.txt"));
    EXPECT_EQ(status, row.status) << err;
    EXPECT_NE(err.find(row.message), std::string::npos) << err;
    // Holds for every row, not only the one with binary parameters: no message may carry a raw
    // escape byte into err.txt. That row's file begins with one, and its expected message shows
    // '?' in its place.
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    // Taken after the run has ended, so a temporary file still present now is one that was left
    // behind.
    const std::map<std::string, std::string> found = files_in(dir.path());
    // Together with the loop after it this compares two sets: here every expected file must exist
    // with its content, there every existing file must be expected.
    for (const auto& [name, content] : row.afterwards) {
      const auto file = found.find(name);
      // A missing file is reported and passed over, since `file` then points at no entry and must
      // not be read.
      if (file == found.end()) {
        ADD_FAILURE() << name << " is missing";
      } else if (content.prefix) {
        EXPECT_TRUE(file->second.starts_with(content.bytes)) << name << ": " << file->second;
      } else {
        EXPECT_EQ(file->second, content.bytes) << name;
      }
    }
    // Finds what the first loop cannot: a half-written output, a stray temporary file, or an
    // output made by a run that should have refused.
    for (const auto& [name, bytes] : found)
      EXPECT_TRUE(row.afterwards.contains(name)) << "unexpected file " << name;
  }
}

// RDKit's reasons reach the messages and the JSON without their line end, and a long input is
// quoted by a bounded excerpt instead of whole.
TEST(CalcRefusals, LongInputsAreQuotedByAnExcerpt) {
  // Both mistakes stand within the first four characters, with 50,000 carbons behind them, so a
  // message that quoted the whole SMILES would be over 50,000 bytes long.
  const std::pair<std::string, const char*> rows[] = {
      {"C1" + std::string(50000, 'C'), "unclosed ring"},
      {"CCC)" + std::string(50000, 'C'), "extra close parentheses"},
  };
  for (const auto& [smiles, reason] : rows) {
    SCOPED_TRACE(reason);
    TempDir dir;
    dir.write("long.smi", smiles + "\n");
    // With `--jsonl -` the refused molecule still gets its JSON line, on standard output, while
    // the message goes to standard error. One run thus shows both places where the input is
    // quoted.
    const int status = run_shell(dir, "$T calc --jsonl - long.smi");
    EXPECT_EQ(status, 2);
    const std::string err = read_bytes(dir.file("err.txt"));
    // The bound is on everything written to standard error, not on a single message. The reason
    // must still be in it, so cutting the text short may not lose it.
    EXPECT_LT(err.size(), 400u) << err;
    EXPECT_NE(err.find(reason), std::string::npos) << err;
    // Parses the whole of standard output, which throws if anything but white space follows the
    // first value. This also proves that exactly one result was written.
    const nlohmann::json line = nlohmann::json::parse(read_bytes(dir.file("out.txt")));
    const std::string error = line["error"].get<std::string>();
    EXPECT_LT(error.size(), 400u);
    // RDKit's text may end in a line break; kept, it would show up as an escaped "\n" at the end
    // of the JSON string.
    EXPECT_FALSE(error.ends_with('\n'));
  }
}

// On a terminal the control characters of a name are shown, not obeyed; into a file they stay.
TEST(CalcRefusals, ControlCharactersAreEscapedOnATerminalOnly) {
  TempDir dir;
  // ESC ] 0 ; up to BEL is the sequence by which a terminal sets its window title, so a terminal
  // that received it raw would act on it instead of showing it.
  const std::string title = "\x1b]0;pwned\x07";
  // The line "broken" cannot continue a molfile, so the run fails and its message quotes the
  // title.
  dir.write("t.mol", title + "\nbroken\n");
  // ASSERT, because without the refusal there would be no message to compare in either half of the
  // test.
  ASSERT_EQ(run_shell(dir, "$T calc t.mol"), 2);
  EXPECT_NE(read_bytes(dir.file("err.txt")).find(title), std::string::npos);
  // script(1) gives the program a terminal for standard output and error.
  const int shown = run_shell(dir, "script -qec \"$T calc t.mol\" /dev/null");
  // The -e of script hands on the exit status of the program it ran, so 2 here is the program's
  // own status.
  EXPECT_EQ(shown, 2);
  // Inside script both output streams of the program are the one terminal, and script copies that
  // to its own standard output. The message is therefore in out.txt this time, not in err.txt.
  const std::string terminal = read_bytes(dir.file("out.txt"));
  // ESC is shown as \e and BEL as \x07, each as plain characters; the backslashes are doubled only
  // for the C++ literal.
  EXPECT_NE(terminal.find("\\e]0;pwned\\x07"), std::string::npos) << terminal;
  // The escaped form must replace the raw one, not stand beside it.
  EXPECT_EQ(terminal.find(title), std::string::npos);
}

}  // namespace
}  // namespace tavolen
