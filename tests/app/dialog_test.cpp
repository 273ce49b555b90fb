/*
 * Follows a dialog from its text form to its behaviour: parse_dialog_template turns the
 * description into a DialogTemplate or refuses it, and a Dialog built from the result keeps texts,
 * enabled states and click handlers by control id. Unknown ids are harmless to the calls tried
 * here, which report nothing found.
 */
#include "app/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolen {
namespace {

// Mixes LF and CR LF endings, opens with a comment and doubles the quotes inside the caption, so
// one parse covers all of these.
constexpr std::string_view kTemplate =
    "# a comment\n"
    "DIALOG 7 10 20 300 200\r\n"
    "CAPTION \"Say \"\"hi\"\"\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL 1002 edit \"\" 111 64 102 12 border tabstop\n"
    "CONTROL 1 defpushbutton \"OK\" 40 135 50 14 tabstop\n";

TEST(DialogTemplate, ParsesHeaderCaptionFontAndControls) {
  const std::optional<DialogTemplate> parsed = parse_dialog_template(kTemplate);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->id, 7);
  EXPECT_EQ(parsed->caption, "Say \"hi\"");
  EXPECT_EQ(parsed->font_name, "MS Sans Serif");
  EXPECT_EQ(parsed->height, 200);
  ASSERT_EQ(parsed->controls.size(), 2u);
  EXPECT_EQ(parsed->controls[0].kind, ControlKind::kEditBox);
  EXPECT_EQ(parsed->controls[0].styles, (std::vector<std::string>{"border", "tabstop"}));
  EXPECT_EQ(parsed->controls[1].kind, ControlKind::kDefaultPushButton);
  EXPECT_EQ(parsed->controls[1].width, 50);
}

TEST(DialogTemplate, RefusesMalformedTemplates) {
  // Each text breaks one rule, named beside it; a single bad line makes the parser refuse the
  // whole template.
  for (const std::string_view text : {
           "CAPTION \"x\"\nDIALOG 7 1 2 3 4\nCONTROL 1 edit \"\" 1 2 3 4\n",  // header not first
           "DIALOG 7 1 2 3 4\n",                                              // no control
           "DIALOG 7 1 2 3 4\nCONTROL 1 slider \"\" 1 2 3 4\n",               // unknown kind
           "DIALOG 7 1 2 3 4\nCONTROL 1 edit \"\" 1 2 3\n",                   // short rectangle
           "DIALOG 7 1 2 3 4\nCONTROL 1 edit \"open 1 2 3 4\n",               // unclosed quote
           "DIALOG 7 1 2 3 4\nCONTROL x edit \"\" 1 2 3 4\n",                 // id not a number
       }) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_dialog_template(text));
  }
}

TEST(Dialog, TextsAreKeptWithoutTrailingBlanksUpTo255Characters) {
  Dialog dialog(*parse_dialog_template(kTemplate));
  dialog.set_text(1002, "  in.dat   ");
  EXPECT_EQ(dialog.text(1002), "  in.dat");
  // A width gives an exact length: the 8 characters kept are padded to 10 here and cut to 4 below.
  EXPECT_EQ(dialog.text(1002, 10), "  in.dat  ");
  EXPECT_EQ(dialog.text(1002, 4), "  in");
  dialog.set_text(1002, std::string(300, 'x'));
  EXPECT_EQ(dialog.text(1002), std::string(255, 'x'));
  dialog.set_text(99, "none");
  EXPECT_EQ(dialog.text(99), "");
  EXPECT_FALSE(dialog.has_control(99));
}

TEST(Dialog, ClicksRunTheirHandlerOrClose) {
  Dialog dialog(*parse_dialog_template(kTemplate));
  std::vector<int> clicked;
  // Without a handler, click returns false, the result that closes the dialog; once one is
  // registered it returns true.
  EXPECT_FALSE(dialog.click(1));
  // The handler receives the dialog itself, so it can change other controls while the click is
  // being handled.
  dialog.on_click(1, [&](Dialog& d, int id, int event) {
    clicked = {id, event};
    d.set_enabled(1002, false);
  });
  EXPECT_TRUE(dialog.click(1, 5));
  EXPECT_EQ(clicked, (std::vector<int>{1, 5}));
  EXPECT_FALSE(dialog.enabled(1002));
  EXPECT_FALSE(dialog.enabled(99));
}

}  // namespace
}  // namespace tavolen
