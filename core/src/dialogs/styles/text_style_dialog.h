// The text style dialog (3200): the one dialog that edits a font style everywhere in the
// system, with the pictures that go with it (a text sample in a style, and the image a
// colour button shows while its colour is unset).
//
// Callers pass the style, the attributes they offer (the applies mask: the size control
// is shown only with kTextPartSize, the background choices are enabled only with
// kTextPartBackground), the attributes shown without a value (the unset mask: several
// objects that differ) and the controls to disable; they get back whether the user
// pressed OK and the mask of attributes the user changed, so that a caller editing several
// objects at once can apply only those. While a program's Alter Control is applying a
// Font value to a picker, the value is taken without a dialog and every attribute counts
// as changed.
#pragma once

#include <cstdint>

#include "dialogs/controls/bitmap_buttons.h"
#include "platform/framework/fw_dialogs.h"
#include "render/style_records.h"
#include "dialogs/styles/text_style_services.h"

namespace cv {

// Attribute bits of the changed, applies and unset masks.
enum TextStylePart : std::uint32_t {
  kTextPartFace = 512,
  kTextPartSize = 1024,
  kTextPartBold = 2048,
  kTextPartItalic = 4096,
  kTextPartUnderline = 8192,
  kTextPartShadow = 32768,
  kTextPartHalo = 65536,
  kTextPartAllCaps = 131072,
  kTextPartExpanded = 262144,
  kTextPartColour = 524288,
  kTextPartBackground = 1048576,   // background colour and the box
  kTextPartEvery = 0x1FBE00,
};

// 1 when accepted: the style holds the edited one and *changed (when given) the attributes
// the user changed. 0: the style and *changed are left as they were.
std::int16_t ChooseTextStyle(FontStyle *style, std::uint32_t *changed, std::uint32_t applies,
                             std::uint32_t unset, std::uint32_t disabled);
int TextStyleDialogProc(FwObject dialog, FwEvent *event);

// Selects the item of the face list whose text (after substitution) equals the style's
// face in its first 32 characters, ignoring case; nothing is selected when none does.
void SelectFontNameItem(FwObject dialog, int id, const FontStyle *style);

// The size field: the size a text gives (1..999) and whether the field must be written
// back (the text was no number, or the number was limited).
struct TextSizeResult {
  int size;
  bool rewrite;
};
TextSizeResult ReadTextSizeField(const char *text, int current);

// A text in a style inside a frame of the colour, the size limited to 1..999 (a face that
// cannot be made is drawn in the default face by the drawing layer). Null when no
// off-screen bitmap can be made.
BitmapRecord *MakeFontSampleBitmap(const FontStyle *style, const char *text,
                                   std::uint32_t colour, const DrawRect &rect);
// The image of a colour button whose colour is unset: text 3731 in the default text style.
BitmapRecord *MakeTextStyleButtonImage(const DrawRect &rect);

}  // namespace cv
