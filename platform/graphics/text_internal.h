// Shared by the text files of the drawing layer: the Pango context all text is laid out
// in, and the text state kept with each drawing surface.
#pragma once

#include "platform/graphics/text_libraries.h"

#include "platform/graphics/graphics_internal.h"
#include "platform/graphics/text.h"

namespace cv {

struct TextState {
  bool selected = false;
  FwLogFont font{};
  std::uint32_t textColor = 0;
  std::uint32_t backColor = 0xFFFFFF;
  int opaque = 0;
  PangoFontDescription *desc = nullptr;
  int ascent = 0, descent = 0, leading = 0;
  ~TextState();
};

// Frees the text services' outside data at exit (registered once, on first use of fonts).
void RegisterTextShutdown();
// The one Pango context (unhinted metrics, so widths scale linearly with the size).
PangoContext *TextContext();
// The surface's text state (made on first use).
TextState *GetTextState(DrawSurface *s);
// A layout of the text in the state's font (unref it).
PangoLayout *MakeTextLayout(TextState *t, const char *utf8, int length);
// Sets Cairo's source to a colour with the surface's opacity.
void SetTextSource(DrawSurface *s, std::uint32_t color);

}  // namespace cv
