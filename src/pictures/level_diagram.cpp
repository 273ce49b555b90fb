/*
 * Draws orbital energies as bars beside a vertical axis. Orbitals are first grouped into levels,
 * the levels are given heights in pixels and pushed apart where they crowd, and the page size is
 * worked out from those heights and from the measured texts before the document is created.
 * Drawing then goes from the axis to the bars with their electrons and labels. Heights are kept
 * relative to alpha at 0 until a single shift moves them onto the page.
 */
#include "pictures/level_diagram.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pictures/layout.h"
#include "pictures/svg.h"
#include "textio/translation.h"

namespace tavolen::pictures {
namespace {

constexpr double kMargin = 16;
constexpr double kFont = 12;
constexpr double kBarWidth = 30;
constexpr double kBarGap = 12;
constexpr double kArrowHalf = 8;
// Bars closer than this would let the electrons of one level touch the next one's.
constexpr double kLevelGap = 2 * kArrowHalf + 8;
constexpr double kLeaderZone = 28;
constexpr double kLabelGap = 12;
constexpr double kHeader = 44;
constexpr double kFooter = 34;

// A run of consecutive orbitals that share one level number, drawn as bars side by side. true_y
// and y are both in pixels relative to alpha, before the page shift; they differ where crowded
// bars were moved.
struct Level {
  double x = 0;
  int first = 0;  // orbital number from 1
  int count = 0;
  int electrons = 0;
  double occupation = 0;
  double true_y = 0;  // alpha at 0, bonding levels below it
  double y = 0;       // where the bar is drawn
};

std::vector<Level> levels_of(const HuckelResults& results) {
  std::vector<Level> levels;
  const auto n = static_cast<int>(results.Eigenvalues.size());
  // The entries are read from index 1 to n, so more than n of them are needed. With fewer, or with
  // no eigenvalues, the empty list makes the caller draw a message instead.
  if (results.Levels.entries.size() <= static_cast<std::size_t>(n)) return levels;
  for (int k = 1; k <= n; ++k) {
    const OrbitalLevel& entry = results.Levels.entries[static_cast<std::size_t>(k)];
    // A change of level number from one orbital to the next starts a new level. Numbers 1, 2, 2, 3
    // give levels starting at orbitals 1, 2 and 4, with counts 1, 2 and 1.
    if (levels.empty() || k == 1 ||
        entry.LevelNumber != results.Levels.entries[static_cast<std::size_t>(k - 1)].LevelNumber) {
      Level level;
      // Eigenvalues count from 0 and the level entries from 1. The x of the first orbital stands
      // for the whole level.
      level.x = results.Eigenvalues[static_cast<std::size_t>(k - 1)];
      level.first = k;
      level.occupation = entry.Occupation;
      const auto number = static_cast<std::size_t>(entry.LevelNumber);
      // A level number with no electron count keeps the default of 0 and is drawn empty.
      if (number < results.Levels.LevelElectrons.size()) {
        level.electrons = results.Levels.LevelElectrons[number];
      }
      levels.push_back(level);
    }
    ++levels.back().count;
  }
  return levels;
}

// A coefficient of 1 is left unwritten: 1 gives "α + β" and -2 gives "α − 2β", the sign being a
// true minus character.
std::string tick_label(int t) {
  if (t == 0) return "\u03B1";
  const std::string size = std::abs(t) == 1 ? "" : std::to_string(std::abs(t));
  return std::string("\u03B1 ") + (t > 0 ? "+ " : "\u2212 ") + size + "\u03B2";
}

// The result starts with a space, and `extra` has to bring its own, because the pieces are joined
// as they are.
std::string text_attributes(double size, std::string_view anchor, std::string_view extra = "") {
  return " font-size=\"" + fixed(size, 0) + "\" text-anchor=\"" + std::string(anchor) + "\"" +
         std::string(extra);
}

// The texts to the right of one level: its x, a frontier mark, a shared occupation.
struct LevelLabels {
  std::string x;
  std::string frontier;
  std::string occupation;
};

LevelLabels labels_of(const Level& level, const HuckelResults& results) {
  LevelLabels labels;
  labels.x = "x = " + signed_fixed(level.x, 3);
  // The last orbital number of the level: first 2 and count 2 cover orbitals 2 and 3. A partly
  // filled degenerate level can hold both frontier orbitals.
  const int last = level.first + level.count - 1;
  const bool homo = results.Homo >= level.first && results.Homo <= last;
  const bool lumo = results.Lumo >= level.first && results.Lumo <= last;
  if (homo && lumo)
    labels.frontier = "HOMO, LUMO";
  else if (homo)
    labels.frontier = "HOMO";
  else if (lumo)
    labels.frontier = "LUMO";
  // The average is worth a label where the bars alone do not tell it: two orbitals with 2
  // electrons get one, but with 0 or 4 they do not.
  if (level.count > 1 && level.electrons > 0 && level.electrons < 2 * level.count) {
    labels.occupation = tr_format("occupation %s each", fixed(level.occupation, 3).c_str());
  }
  return labels;
}

// Adds up the same widths and gaps that the drawing loop in level_diagram_svg steps through, so
// the two have to change together or the labels may run off the page.
double labels_width(const LevelLabels& labels) {
  double width = text_width(labels.x, kFont);
  if (!labels.frontier.empty()) width += kLabelGap + text_width(labels.frontier, kFont);
  if (!labels.occupation.empty()) width += kLabelGap + text_width(labels.occupation, kFont);
  return width;
}

// Up and down half-arrows: the shaft with a single barb, up on the left of the bar's middle.
void draw_electron(SvgDocument& svg, double cx, double y, bool up, int orbital) {
  const double shaft = up ? cx - 6 : cx + 6;
  const double tip = up ? y - kArrowHalf : y + kArrowHalf;
  const double tail = up ? y + kArrowHalf : y - kArrowHalf;
  const double barb_x = up ? shaft - 4 : shaft + 4;
  const double barb_y = up ? tip + 5 : tip - 5;
  svg.path(polyline({{shaft, tail}, {shaft, tip}, {barb_x, barb_y}}),
           " class=\"electron\"" + attribute("data-orbital", std::to_string(orbital)) +
               attribute("data-spin", up ? "up" : "down") +
               " fill=\"none\" stroke=\"black\" stroke-width=\"1.6\" stroke-linejoin=\"round\"");
}

void draw_message(SvgDocument& svg, std::string_view message) {
  svg.text({kMargin, kHeader + 10}, message, text_attributes(kFont, "start"));
}

}  // namespace

std::string level_diagram_svg(const HuckelResults& results, std::string_view title) {
  std::vector<Level> levels = levels_of(results);
  const std::string heading =
      std::string(title) + (title.empty() ? "" : ": ") + tr("\u03C0 levels");
  // Returning here also protects the calls to front() and back() below, which need at least one
  // level.
  if (levels.empty()) {
    SvgDocument svg(std::max(320.0, 2 * kMargin + text_width(heading, 14)), 100, heading);
    svg.text({kMargin, 24}, heading, text_attributes(14, "start", " font-weight=\"bold\""));
    draw_message(svg, tr("no orbitals: the calculation stopped before the levels"));
    return svg.finish();
  }

  // Vertical: beta units to pixels, then the bars spread where they crowd.
  // Rounding noise in an eigenvalue must not add an empty unit to the axis.
  const double x_high = std::max(1.0, std::ceil(levels.front().x - 1e-6));
  const double x_low = std::min(-1.0, std::floor(levels.back().x + 1e-6));
  const double span = x_high - x_low;
  // The scale grows with the average crowding: 20 levels over a span of 6 ask for 26.4 * 20 / 6 =
  // 88 pixels per beta. Four levels over a span of 4 ask for 26.4 and get the minimum of 80.
  const double per_beta =
      std::clamp(1.1 * kLevelGap * static_cast<double>(levels.size()) / span, 80.0, 200.0);
  // Bonding levels (x > 0) lie below alpha: on the page y grows with x.
  std::vector<double> wanted;
  for (const Level& level : levels)
    wanted.push_back(level.x * per_beta);
  // The result is in the order of `wanted`, so index i still belongs to levels[i].
  const std::vector<double> spread = spread_apart(wanted, kLevelGap);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    levels[i].true_y = wanted[i];
    levels[i].y = spread[i];
  }
  // Spreading can push the outer bars past the last tick, so the page extent takes whichever lies
  // further out, the tick or the bar.
  const double top_value = std::min(x_low * per_beta, levels.back().y);
  const double bottom_value = std::max(x_high * per_beta, levels.front().y);
  // Puts the topmost bar or tick at kMargin + kHeader, below the heading. Adding this to a height
  // relative to alpha gives its page y, and alpha itself lies at y = shift.
  const double shift = kMargin + kHeader - top_value;
  const double height = shift + bottom_value + kFooter + kMargin;

  // Horizontal: tick labels, the axis, leaders, bars, level labels.
  double tick_width = 0;
  for (int t = static_cast<int>(x_low); t <= static_cast<int>(x_high); ++t)
    tick_width = std::max(tick_width, text_width(tick_label(t), kFont));
  int widest = 1;
  double label_width = 0;
  std::vector<LevelLabels> labels;
  for (const Level& level : levels) {
    widest = std::max(widest, level.count);
    labels.push_back(labels_of(level, results));
    label_width = std::max(label_width, labels_width(labels.back()));
  }
  const double axis_x = kMargin + tick_width + 10;
  const double bars_left = axis_x + kLeaderZone;
  // The last bar has no gap after it: two bars take 2 * 42 - 12 = 72.
  const double bars_width = widest * (kBarWidth + kBarGap) - kBarGap;
  const double labels_left = bars_left + bars_width + 14;
  const std::string note =
      tr("E = \u03B1 + x\u03B2 with \u03B2 < 0: bonding levels lie below \u03B1");
  const double width =
      std::max({labels_left + label_width + kMargin, 2 * kMargin + text_width(heading, 14),
                2 * kMargin + text_width(note, 11)});

  SvgDocument svg(width, height, heading);
  svg.text({kMargin, kMargin + 12}, heading, text_attributes(14, "start", " font-weight=\"bold\""));
  // The axis, energy growing upward.
  const double axis_top = kMargin + kHeader - 18;
  svg.line({axis_x, height - kMargin - kFooter + 6}, {axis_x, axis_top},
           " class=\"axis\" stroke=\"black\" stroke-width=\"1.2\"");
  svg.path(polyline({{axis_x - 4, axis_top + 8}, {axis_x, axis_top}, {axis_x + 4, axis_top + 8}}),
           " fill=\"none\" stroke=\"black\" stroke-width=\"1.2\"");
  svg.text({axis_x + 8, axis_top + 8}, "E",
           text_attributes(kFont, "start", " font-style=\"italic\""));
  for (int t = static_cast<int>(x_low); t <= static_cast<int>(x_high); ++t) {
    const double y = shift + t * per_beta;
    svg.line({axis_x - 5, y}, {axis_x, y}, " stroke=\"black\" stroke-width=\"1.2\"");
    svg.text({axis_x - 8, y + 4}, tick_label(t), text_attributes(kFont, "end", " class=\"tick\""));
  }
  // Up to the labels, not through a label at x = 0.
  svg.line({axis_x, shift}, {labels_left - 6, shift},
           " class=\"alpha\" stroke=\"#777777\" stroke-width=\"1\" stroke-dasharray=\"5,4\"");

  for (std::size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    const double y = shift + level.y, true_y = shift + level.true_y;
    svg.line({axis_x, true_y}, {axis_x + 6, true_y}, " stroke=\"black\" stroke-width=\"1\"");
    // The stub at the true height is drawn for each level, but a slanted leader just for bars that
    // moved by more than half a pixel.
    if (std::fabs(y - true_y) > 0.5) {
      svg.line({axis_x + 6, true_y}, {bars_left - 4, y},
               " class=\"leader\" stroke=\"#888888\" stroke-width=\"0.8\"");
    }
    // Centres a level with fewer bars in the column: one bar of 30 in a width of 72 starts 21 in.
    const double row_left =
        bars_left + (bars_width - (level.count * (kBarWidth + kBarGap) - kBarGap)) / 2;
    // The first electrons up to the number of orbitals point up and the rest point down. Three
    // electrons in two orbitals give up = 2 and down = 1, so the first bar holds a pair and the
    // second a single electron.
    int up = std::min(level.electrons, level.count);
    int down = std::clamp(level.electrons - level.count, 0, level.count);
    for (int j = 0; j < level.count; ++j) {
      const int orbital = level.first + j;
      const double left = row_left + j * (kBarWidth + kBarGap);
      svg.line({left, y}, {left + kBarWidth, y},
               " class=\"level\"" + attribute("data-orbital", std::to_string(orbital)) +
                   " stroke=\"black\" stroke-width=\"2.5\"");
      // Hund: one electron in each orbital of the level before any pairs.
      if (up-- > 0) draw_electron(svg, left + kBarWidth / 2, y, true, orbital);
      if (down-- > 0) draw_electron(svg, left + kBarWidth / 2, y, false, orbital);
    }
    double at = labels_left;
    svg.text({at, y + 4}, labels[i].x, text_attributes(kFont, "start", " class=\"level-x\""));
    // `at` moves past each text that is present, so a missing frontier mark leaves no hole before
    // the occupation.
    at += text_width(labels[i].x, kFont) + kLabelGap;
    if (!labels[i].frontier.empty()) {
      svg.text({at, y + 4}, labels[i].frontier,
               text_attributes(kFont, "start", " class=\"frontier\" font-weight=\"bold\""));
      at += text_width(labels[i].frontier, kFont) + kLabelGap;
    }
    if (!labels[i].occupation.empty()) {
      svg.text({at, y + 4}, labels[i].occupation,
               text_attributes(kFont, "start", " class=\"occupation\" font-style=\"italic\""));
    }
  }
  svg.text({kMargin, height - kMargin - 4}, note,
           text_attributes(11, "start", " fill=\"#333333\""));
  return svg.finish();
}

}  // namespace tavolen::pictures
