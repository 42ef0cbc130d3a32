// Font buttons of the preference dialogs: the fonts are edited with the text style dialog
// on every attribute and shown as a sample on their button.
#include "preference_dialogs/pref_font_buttons.h"

#include "dialogs/controls/bitmap_buttons.h"
#include "render/preference_font.h"
#include "settings/preferences.h"
#include "dialogs/styles/text_style_dialog.h"

namespace cv {

void ShowFontButtonSample(FwObject dialog, int id, const FontStyle &font) {
  if (!GetDlgCtl(dialog, id)) return;
  BitmapRecord *sample = DrawFontSample(dialog, id, &font);
  if (!sample) return;
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &sample);
  else SetButtonBitmap(dialog, id, &sample, 0, 0, kButtonPush);
  FreeBitmapRecord(&sample);
}

int PickSectionFont(FwObject dialog, int id, unsigned char *section, int pos) {
  FontStyle font{};
  UnpackPreferenceFont(section + pos, &font);
  if (!ChooseTextStyle(&font, nullptr, kTextPartEvery, 0, 0)) return 0;
  PackPreferenceFont(font, section + pos);
  ShowFontButtonSample(dialog, id, font);
  return 1;
}

}  // namespace cv
