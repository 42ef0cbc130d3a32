// Button images: the icons of ButtonPad buttons come in strips (cells of 18 x 16 pixels for
// small buttons, 26 x 24 for large ones, side by side on a light grey 0xC0C0C0 ground). For
// every strip one image holds four looks of every icon, one row each: normal, checked (on a
// dithered ground), disabled and checked-disabled (both embossed: the dark pixels become
// shadow with a highlight copy one pixel to their right, everything else face). For the
// button size one bitmap holds four frames side by side: raised, pressed, raised on a
// dithered face, pressed on a dithered face. Drawing a button is two copies through the
// drawing layer: the frame of its look, then the icon cell of its look.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_drawing.h"

namespace cv {

// Button states: 2 normal, 3 pressed, 4 disabled, 11 checked, 13 checked and disabled.
enum ButtonImageState : int {
  kButtonStateNormal = 2,
  kButtonStatePressed = 3,
  kButtonStateDisabled = 4,
  kButtonStateChecked = 11,
  kButtonStateCheckedDisabled = 13,
};

// Pixels 0x00RRGGBB, the top row first.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

constexpr std::uint32_t kIconGround = 0xC0C0C0;

// The four looks of a strip of count icons (width x 4 * height). colour off shows the icons
// in grey; with faceFix (or colour off) an icon colour equal to the face shows in its
// complement, so that it does not vanish into the button.
IconPixels MakeButtonLooks(const IconPixels &strip, int count, int colour, int faceFix,
                           std::uint32_t face, std::uint32_t highlight, std::uint32_t shadow);
// The one-pixel checkerboard of two colours, a at even (x + y).
std::uint32_t HalftonePixel(std::uint32_t a, std::uint32_t b, int x, int y);

// The frames of a button size (4 * width x height), drawn through the drawing layer in the
// interface colours.
BitmapHandle MakeButtonFrames(int width, int height);
// A bitmap of the drawing layer holding the pixels.
BitmapHandle MakePixelBitmap(const IconPixels &image);

// The frame look and the icon row of a state.
int ButtonFrameLook(int state);
int ButtonIconRow(int state);

// The bytes of an icon file, read whole; false when it cannot be read or is larger than
// any icon strip can be (16 MB), so that a damaged or wrong file is never read on and on.
bool ReadIconFileBytes(const std::string &path, std::vector<std::uint8_t> *bytes);
// A BMP file of 1, 4 or 8 bits per pixel (others are refused), bounded by the file's length.
bool LoadBmpFile(const std::string &path, IconPixels *out);
bool DecodeIconBmp(const std::uint8_t *bytes, std::size_t length, IconPixels *out);

// The strips of the run, their looks for the current size, and the frames.
struct IconStrip {
  IconPixels small, large;
  BitmapHandle image = 0;  // the four looks of the current size
  int count = 0;
};
// Checks a pair of strips (heights 16 and 24, widths whole numbers of cells of the same count)
// and makes the strip's looks; 0 with 1272..1275 (fromFile: 1273/1275, naming what) when a
// size is wrong.
int AddIconStrip(const IconPixels &small, const IconPixels &large, int fromFile, const char *what);
// The size checks of AddIconStrip alone (the same messages): 1 when the pair would be taken.
int CheckIconStripSizes(const IconPixels &small, const IconPixels &large, int fromFile, const char *what);
// Both files of a pair: the icon count after adding them, 0 when they do not load.
int LoadIconStripFiles(const std::string &smallPath, const std::string &largePath);
int ButtonIconCount();
// The strip holding an icon number and the number of its first icon; null outside.
const IconStrip *FindIconStrip(int icon, int *firstIcon);
// Large buttons (32 x 30 and 26 x 24 cells) or small (24 x 22, 18 x 16), icons in colour or
// grey: every strip's looks and the frames are made again.
void SetButtonImageStyle(int large, int colour);
int ButtonImageWidth();
int ButtonImageHeight();
BitmapHandle ButtonFramesBitmap();
// Draws a button at (x, y) of the surface: its frame look, then its icon (an icon number
// no strip holds draws only the frame).
void DrawButtonImage(DrawSurface *surface, int x, int y, int icon, int state);
void FreeButtonImages();

// --- Where strips come from ------------------------------------------------------------------
// A picture of a resource block: "size W H", "colour L RRGGBB" (one letter a colour), then
// H lines "pixels ..." of W letters, the top row first. False for anything else (bounded:
// at most 4096 x 4096 pixels and 64 colours).
bool DecodeIconRows(const std::vector<std::string> &lines, IconPixels *out);
// The start-up strips: the resource pictures 9001 and 9002, 9003 and 9004 ... (small and
// large) are added while a pair loads. Once a run (again after FreeButtonImages); answers
// the icon count.
int LoadStartupIconStrips();
// Icon n File "name" of a button. A BMP file holds small cells (18 x 16) side by side: cell
// n (from 0) is the button's icon, its large look the same cell centred on the ground. Any
// other file is an icon resource file (the resource file's text form): its pictures n and
// n + 1 are the small and large strip, and the button shows the strip's last icon. A name
// without a folder is looked for beside the running program first. CheckButtonIconFile
// changes nothing (posting 1273/1275 for wrong sizes); LoadButtonIconsFromFile adds the
// strip and answers the button's icon number, -1 when the file gives no icon.
int CheckButtonIconFile(const std::string &name, int n);
int LoadButtonIconsFromFile(const std::string &name, int n);

}  // namespace cv
