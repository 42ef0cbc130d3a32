// What the text style dialog needs of the text services above the dialogs (kept apart from
// text_style_dialog.h so that the layer installing them need not see the dialogs' drawing
// types).
#pragma once

#include "render/style_records.h"

namespace cv {

// Every hook may be null: the face list then holds only the style's own face, and names
// are kept as they are.
struct TextStyleServices {
  // The n-th installed face (0-based); false past the end.
  bool (*nthFontName)(int n, char *buffer, int size) = nullptr;
  void (*substituteFontName)(const char *name, char result[kFaceNameSize]) = nullptr;
  // The current default text style (the unset colour button's image is drawn in it).
  bool (*defaultTextStyle)(FontStyle *font) = nullptr;
};
void SetTextStyleServices(const TextStyleServices &services);

}  // namespace cv
