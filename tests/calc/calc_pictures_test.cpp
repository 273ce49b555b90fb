// `tavolen calc --svg/--png/--html` through the real program: the pictures carry the numbers of
// the JSON, every molecule gets its own safely named folder, and awkward molecules still draw.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "pictures/svg_reading.h"
#include "support/files.h"

namespace tavolen {
namespace {

using testing::find_all;
using testing::parse_svg;
using testing::read_bytes;
using testing::SvgElement;
using testing::TempDir;

// A status of -1 means that the command did not end by a normal exit, for instance because a
// signal killed it.
struct CalcRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The arguments go through the shell as they are, so the caller must quote a SMILES with
// parentheses. Relative paths refer to the test's folder, where out.txt and err.txt are also
// written, and overwritten by the next call. Standard input is /dev/null so that the program
// cannot wait for a terminal.
CalcRun calc(const TempDir& dir, const std::string& arguments) {
  const std::string command = "cd '" + dir.path().string() +
                              "' && '" TAVOLEN_CALC_BINARY "' calc " + arguments +
                              " </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  // system returns a wait status, not the exit code itself; WEXITSTATUS has a meaning only when
  // WIFEXITED is true.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(dir.file("out.txt")),
          read_bytes(dir.file("err.txt"))};
}

SvgElement picture(const TempDir& dir, const std::string& name) {
  return parse_svg(read_bytes(dir.file(name)));
}

// JSON and pictures come from one run, so any difference lies in the drawing or its labels and not
// in the calculation.
TEST(CalcPictures, NumbersAreTheJsonOnes) {
  TempDir dir;
  const CalcRun run = calc(dir, "--smiles 'C=Cc1ccncc1' --json out.json --svg pics");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json json = nlohmann::json::parse(read_bytes(dir.file("out.json")));
  const auto n = json["atoms"].size();
  const SvgElement diagram = picture(dir, "pics/diagram.svg");
  const auto orders = find_all(diagram, "text", "bond-order");
  ASSERT_EQ(orders.size(), json["bonds"].size());
  for (const SvgElement* order : orders) {
    const std::string atoms = order->attributes.at("data-atoms");
    // The attribute holds two atom numbers counted from 1, such as "3-4". stoi stops at the hyphen
    // and gives 3, the part after it gives 4, and subtracting 1 makes them the JSON indices 2 and
    // 3.
    const int i = std::stoi(atoms) - 1;
    const int j = std::stoi(atoms.substr(atoms.find('-') + 1)) - 1;
    // 5e-4 is the largest error that rounding to three decimals can cause.
    EXPECT_NEAR(testing::printed_number(order->text), json["bond_orders"][i][j].get<double>(), 5e-4)
        << atoms;
  }
  for (std::size_t k = 1; k <= n; ++k) {
    const SvgElement orbital = picture(dir, "pics/orbital-" + std::to_string(k) + ".svg");
    const auto lobes = find_all(orbital, "circle", "lobe");
    ASSERT_EQ(lobes.size(), n) << "orbital " << k;
    const auto& coefficients = json["orbitals"][k - 1]["coefficients"];
    double scale = 0.0;  // r / |c|, one for the whole orbital
    for (const SvgElement* lobe : lobes) {
      const double c = coefficients[std::stoi(lobe->attributes.at("data-atom")) - 1];
      if (std::fabs(c) < 0.05) continue;  // a node's sign is round-off
      EXPECT_EQ(lobe->has_class("positive"), c > 0.0) << "orbital " << k;
      // The first lobe that is not a node sets the scale, and the others must follow it. If r is
      // 10 at |c| = 0.5, the scale is 20, and a lobe with |c| = 0.25 must have r = 5 within 0.4.
      if (scale == 0.0) scale = lobe->number("r") / std::fabs(c);
      EXPECT_NEAR(lobe->number("r"), scale * std::fabs(c), 0.02 * scale) << "orbital " << k;
    }
  }
}

// The titles try to leave the output folder, hide a folder and collide. Folder names have slashes
// turned into underscores and leading dots removed, so "../up/name" becomes "_up_name", and its
// second use gets "-2". Pages keep the dots, because the record number in front already makes the
// name unique and visible.
TEST(CalcPictures, SeveralMoleculesGetFoldersNamedOnce) {
  TempDir dir;
  dir.write("in.smi", "C=C ../up/name\nC=CC=C .hidden\nC=CC=CC=C ../up/name\n");
  const CalcRun run = calc(dir, "in.smi --svg pics --png shots --html pages");
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("pics")))
    folders.insert(entry.path().filename().string());
  EXPECT_EQ(folders, (std::set<std::string>{"_up_name", "_up_name-2", "hidden"}));
  EXPECT_TRUE(std::filesystem::exists(dir.file("shots/_up_name-2/orbital-6.png")));
  // Pages are named after their record and title, and listed in the index.
  std::set<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("pages")))
    pages.insert(entry.path().filename().string());
  EXPECT_EQ(pages, (std::set<std::string>{"1-.._up_name.html", "2-.hidden.html",
                                          "3-.._up_name.html", "index.html"}));
  const std::string index = read_bytes(dir.file("pages/index.html"));
  for (const char* link : {"href=\"1-.._up_name.html\">../up/name</a>",
                           "href=\"2-.hidden.html\">.hidden</a>", "href=\"3-.._up_name.html\">"})
    EXPECT_NE(index.find(link), std::string::npos) << link;
}

// The index's rows of molecules, in order: each "<tr>" line after the heading's.
std::vector<std::string> index_rows(const std::string& index) {
  std::vector<std::string> rows;
  // Takes the text from each row's start up to its closing tag. If a closing tag is missing, end
  // is npos, the row runs to the end of the page and the next search ends the loop.
  for (std::size_t at = index.find("<tr"); at != std::string::npos; at = index.find("<tr", at)) {
    const std::size_t end = index.find("</tr>", at);
    rows.push_back(index.substr(at, end - at));
    at = end;
  }
  // Drops the heading row. The check is needed because erasing from an empty vector is undefined.
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

struct IndexRow {
  const char* name;
  const char* link;  // the page it links to; nullptr for none
  const char* status;
  const char* message;  // a part of its message column
};

// Covers the three outcomes a row can show: computed with a page, refused, and computed without
// pictures. Record numbers count refused molecules too, so ethylene, the fourth line, is page 4.
// The two refusals alone are enough for status 2.
TEST(CalcPictures, IndexListsEveryMoleculeReadInInputOrder) {
  TempDir dir;
  dir.write("in.smi", "c1ccccc1 benzene\n[Fe] iron\nC1CC broken\nC=C ethylene\n");
  std::string star = "'star'\n6\n6\n";  // atom 1 bonded to five others: computed, not drawn
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j)
      star += i != j && (i == 1 || j == 1) ? " 1" : " 0";
    star += "\n";
  }
  dir.write("star.dat", star + "0\n");
  const CalcRun run = calc(dir, "in.smi star.dat --html pages -q");
  EXPECT_EQ(run.status, 2) << run.err;
  // For the drawn molecules the message is the markup of an empty last cell, which makes sure that
  // no message is shown.
  const IndexRow wanted[] = {
      {"benzene", "1-benzene.html", "computed", "</td><td></td>"},
      {"iron", nullptr, "refused", "atom 1 (Fe) is a metal: metal complexes are not modelled"},
      {"broken", nullptr, "refused", "cannot read SMILES &apos;C1CC&apos;: "},
      {"ethylene", "4-ethylene.html", "computed", "</td><td></td>"},
      {"star", nullptr, "computed", "pictures not drawn: cannot lay out the molecule: atom 1"},
  };
  const std::vector<std::string> rows = index_rows(read_bytes(dir.file("pages/index.html")));
  ASSERT_EQ(rows.size(), std::size(wanted));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const IndexRow& row = wanted[i];
    SCOPED_TRACE(row.name);
    const std::string& line = rows[i];
    if (row.link != nullptr) {
      EXPECT_NE(line.find("<a href=\"" + std::string(row.link) + "\">" + row.name + "</a>"),
                std::string::npos)
          << line;
      EXPECT_TRUE(std::filesystem::exists(dir.file("pages/" + std::string(row.link))));
    } else {
      // Without a page the name must be plain text, since a link would lead nowhere.
      EXPECT_EQ(line.find("<a "), std::string::npos) << line;
      EXPECT_NE(line.find("<td>" + std::string(row.name) + "</td>"), std::string::npos) << line;
    }
    EXPECT_NE(line.find("<td>" + std::string(row.status) + "</td>"), std::string::npos) << line;
    EXPECT_NE(line.find(row.message), std::string::npos) << line;
  }
}

// No page is written here, yet the index must still appear and give the reason for each refusal.
TEST(CalcPictures, IndexOfRefusedMoleculesOnlyIsWritten) {
  TempDir dir;
  dir.write("in.smi", "[Fe] iron\n[Co] cobalt\n");
  const CalcRun run = calc(dir, "in.smi --html pages");
  EXPECT_EQ(run.status, 2) << run.err;
  const std::vector<std::string> rows = index_rows(read_bytes(dir.file("pages/index.html")));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[1].find("atom 1 (Co) is a metal"), std::string::npos) << rows[1];
}

TEST(CalcPictures, PngIsTwiceTheSvgSize) {
  TempDir dir;
  const CalcRun run = calc(dir, "--smiles C=CC=C --svg pics --png shots");
  ASSERT_EQ(run.status, 0) << run.err;
  const SvgElement svg = picture(dir, "pics/levels.svg");
  const std::string png = read_bytes(dir.file("shots/levels.png"));
  ASSERT_GT(png.size(), 24u);
  ASSERT_EQ(png.substr(1, 3), "PNG");
  // PNG stores its sizes with the high byte first. Without the casts, a byte of 0x80 or more could
  // be sign-extended and spoil the bits above it.
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // Eight signature bytes and the header chunk's length and type, four bytes each, put the width
  // at 16 and the height at 20. A fractional size is rounded up: an SVG width of 100.3 gives 201
  // pixels.
  EXPECT_EQ(be32(16), static_cast<unsigned>(std::ceil(2 * svg.number("width"))));
  EXPECT_EQ(be32(20), static_cast<unsigned>(std::ceil(2 * svg.number("height"))));
}

// A failed layout makes the status 2 although the calculation succeeded. The summary is still
// printed, but the level diagram is left out too, even though it shows no skeleton.
TEST(CalcPictures, GraphThatCannotBeDrawnIsSaidSo) {
  TempDir dir;
  // Atom 1 bonded to five others: no skeleton of carbons draws it.
  std::string text = "'star'\n6\n6\n";
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j)
      text += i != j && (i == 1 || j == 1) ? " 1" : " 0";
    text += "\n";
  }
  dir.write("star.dat", text + "0\n");
  const CalcRun run = calc(dir, "star.dat --svg pics --summary");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("star: pictures not drawn: cannot lay out the molecule: atom 1 has more "
                         "than 4 bonds"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("HOMO"), std::string::npos);  // the results are still written
  EXPECT_FALSE(std::filesystem::exists(dir.file("pics/levels.svg")));
}

}  // namespace
}  // namespace tavolen
