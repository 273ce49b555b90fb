#pragma once

#include <QFont>
#include <QRect>

#include "app/dialog.h"

namespace tavolen {

/// The two lengths dialog units are measured in: the font's average character width and its
/// height, in pixels.
struct DialogBaseUnits {
  int char_width = 0;
  int char_height = 0;
};

/// Base units from the pixel width of the 52 letters "A".."Z", "a".."z" and the font height,
/// averaged and rounded as the windowing system does it.
DialogBaseUnits base_units(int alphabet_width, int font_height);

/// Base units of `font` as it shows on the screen.
DialogBaseUnits base_units_of(const QFont& font);

/// `value` × `numerator` / `denominator` rounded half away from zero, the system's MulDiv.
int mul_div(int value, int numerator, int denominator);

/// A rectangle in dialog units (x in quarters of the character width, y in eighths of its height)
/// in pixels; each of the four numbers is converted on its own, as templates are.
QRect pixel_rect(int x, int y, int width, int height, const DialogBaseUnits& units);

/// The font of a dialog template: its face when the desktop has it, else the desktop's
/// sans-serif, at the template's point size.
QFont dialog_font(const DialogTemplate& dialog_template);

}  // namespace tavolen
