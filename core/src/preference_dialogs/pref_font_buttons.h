// Font buttons of the preference dialogs: the text style dialog on a font kept in a
// preference section, and the sample the button shows.
#pragma once

#include "platform/framework/fw_dialogs.h"
#include "render/style_records.h"

namespace cv {

// The button's face becomes a sample of the font.
void ShowFontButtonSample(FwObject dialog, int id, const FontStyle &font);
// Runs the text style dialog on the 64-byte font at pos of a section image; on OK the
// font is written back and the button's sample redrawn. 1 when accepted.
int PickSectionFont(FwObject dialog, int id, unsigned char *section, int pos);

}  // namespace cv
