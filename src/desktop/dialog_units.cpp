/*
 * Turns the measurements of a dialog template into pixels. dialog_font picks the font,
 * base_units_of measures it, and pixel_rect scales each number by those units through mul_div.
 * Units and rectangle belong together: a different font needs both worked out again.
 */
#include "desktop/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <cstdlib>

namespace tavolen {

DialogBaseUnits base_units(int alphabet_width, int font_height) {
  // The average is taken over 26 letter pairs and then halved with rounding, which is not the
  // same as rounding width / 52: 285 pixels give 5, not 5.48 rounded.
  return {(alphabet_width / 26 + 1) / 2, font_height};
}

DialogBaseUnits base_units_of(const QFont& font) {
  const QFontMetrics metrics(font);
  return base_units(metrics.horizontalAdvance(
                        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                    metrics.height());
}

int mul_div(int value, int numerator, int denominator) {
  // The product is formed in 64 bits, as two ints can overflow an int. Sign and magnitude are kept
  // apart because adding half before a truncating division rounds away from zero only for positive
  // numbers: 7 × 6 / 4 gives (42 + 2) / 4 = 11, and -7 gives -11. The denominator must not be
  // zero.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = std::llabs(denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(denominator);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect pixel_rect(int x, int y, int width, int height, const DialogBaseUnits& units) {
  return {mul_div(x, units.char_width, 4), mul_div(y, units.char_height, 8),
          mul_div(width, units.char_width, 4), mul_div(height, units.char_height, 8)};
}

QFont dialog_font(const DialogTemplate& dialog_template) {
  const QString face = QString::fromStdString(dialog_template.font_name);
  QFont font;
  if (!face.isEmpty() && QFontDatabase::families().contains(face, Qt::CaseInsensitive)) {
    font = QFont(face);
  } else {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPointSize(dialog_template.point_size > 0 ? dialog_template.point_size : 8);
  return font;
}

}  // namespace tavolen
