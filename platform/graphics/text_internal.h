// Shared by the text files of the drawing layer: the Pango context all text is laid out
// in, and the text state kept with each drawing surface.
#pragma once

#include <string>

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
// The width in pixels of a plain ASCII text from its characters' and pairs' advances in
// the state's font (fontKey names the font); false for a text left to a layout.
bool AsciiTextWidth(TextState *t, const std::string &fontKey, const char *utf8, int n, int *width);
// Forgets the advances measured (with the kept widths).
void ForgetAsciiTextAdvances();
// Sets Cairo's source to a colour with the surface's opacity.
void SetTextSource(DrawSurface *s, std::uint32_t color);

}  // namespace cv
