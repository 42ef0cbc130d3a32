// Window painting and text boxes: redraw of a document window through its paint hook,
// scrolling part of a client area, the corner square between two scroll bars, screen
// measurements, and text drawn into a box, wrapped at words or cut line by line.
//
// The window's own record belongs to the window layer; what these functions read of it
// (background colour, scroll bars, paint hook, backdrop) comes through WindowPaintHooks.
#pragma once

#include <cstdint>

#include "dialogs/dialog_drawing.h"
#include "platform/framework/framework.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct WindowPaintInfo {
  std::uint32_t background = 0xFFFFFF;
  bool hasHorizontalBar = false, hasVerticalBar = false;
  bool horizontalHidden = false, verticalHidden = false;
  bool hasPaintHook = false;
  bool hasBackdrop = false;
  int clientRect[4] = {0, 0, 0, 0};
};

struct WindowPaintHooks {
  // The window's record; false for a window without one.
  bool (*getInfo)(FwObject window, WindowPaintInfo *info) = nullptr;
  void (*callPaintHook)(FwObject window, const int rect[4]) = nullptr;
  // Paints the backdrop; 1 when something was painted.
  int (*paintBackdrop)(FwObject window, const int rect[4]) = nullptr;
  void (*afterBackdropRedraw)(FwObject window) = nullptr;
  bool (*isBackdropDrawing)(FwObject window) = nullptr;
  bool (*isMouseCaptured)() = nullptr;
  void (*updateChildren)(FwObject window) = nullptr;
  void (*markScrolled)(FwObject window) = nullptr;
  void (*shiftOrigin)(FwObject window, int dx, int dy) = nullptr;
  // A surface to draw into the window directly (null: nothing is drawn).
  DrawSurface *(*beginWindowDraw)(FwObject window) = nullptr;
  void (*endWindowDraw)(FwObject window, DrawSurface *surface) = nullptr;
};
void SetWindowPaintHooks(const WindowPaintHooks &hooks);

constexpr int kScrollBarThickness = 17;   // the native scroll bar of the headless screen

std::uint32_t GetScrollBarSize(int horizontal);
void GetScreenResolution(std::int16_t *horizontal, std::int16_t *vertical);
std::uint32_t GetColorBits(FwObject window);
void SetColorBits(std::uint32_t bits);   // the display's depth (tests: low-depth screens)
// The transparent-drawing flag and the brush of a window's drawing attributes.
void ApplyDrawStyle(FwObject window, const BrushStyle *style);
std::int32_t GetTransparentDrawFlag();
void PaintScrollCorner(FwObject window);
void ScrollWindowArea(FwObject window, const int rect[4], int dx, int dy, int repaint);
void RepaintAfterScroll(FwObject window, const int rect[4], int dx, int dy);
void RedrawWindowRect(FwObject window, int mode, const int *rect);
void ClearClipRect(FwObject window);
void ValidateWindowRect(FwObject window, const int rect[4]);
void PassUpdateRegion(FwObject window);
std::int32_t HasUpdateRegion(FwObject window);

// Text in boxes, drawn on a surface. DrawWrappedText moves the rectangle's top below the
// last line and answers the line height.
int DrawWrappedText(DrawSurface *surface, DrawRect *rect, const FontStyle *font,
                    const char *text);
void DrawTextInBox(DrawSurface *surface, const DrawRect &rect, const FontStyle *font,
                   const char *text, int centre);
// As DrawTextInBox; the three drawing options belong to the drawing layer's text output.
void DrawTextInBoxEx(DrawSurface *surface, const DrawRect &rect, const FontStyle *font,
                     const char *text, int centre, int option1, int option2, int option3);
void DrawTextInBoxCentred(DrawSurface *surface, const DrawRect &rect, const char *text);
// The byte length of the next wrapped line of text within width (0 at the end).
int NextWrappedLine(const char *text, int width, const FontStyle *font);
// The byte length of the longest prefix that fits the width (at least one character).
int NextCutLine(const char *text, int width, const FontStyle *font);

}  // namespace cv
