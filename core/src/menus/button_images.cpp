// Button images: the four looks of every icon strip, the four frames of the button size, and
// a button drawn from them through the drawing layer. The looks are worked out on pixels (so
// the embossed disabled look is exact), then put into a bitmap of the drawing layer once per
// strip and size; painting a button copies two parts of bitmaps.
#include "menus/button_images.h"

#include <cstdio>
#include <memory>

#include "render/custom_symbols.h"
#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The drawing layer also has a function DrawRect: the rectangle by its tag.
using DRect = struct cv::DrawRect;

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The colours that make the embossed outline of a disabled icon.
constexpr std::uint32_t kDarkColours[] = {0x000000, 0x808080, 0x000080, 0x800000};
// 16L << 20 is 16,777,216 bytes. A file of exactly that length is still taken, since the reader
// refuses only what is greater.
constexpr long kMaxIconFileBytes = 16L << 20;

// The state shared by the functions below. w and h must agree with large (24 x 22 or 32 x 30),
// because the icon cell is taken as w - 6 by h - 6; iconCount must stay the sum of the strips'
// counts.
struct ImageList {
  std::vector<std::unique_ptr<IconStrip>> strips;
  BitmapHandle frames = 0;
  int iconCount = 0;
  int large = 0;
  int colour = 1;
  int w = 24, h = 22;
};

// Made at the first call and never deleted, so no destructor runs at exit. The bitmaps it holds
// are given back by FreeButtonImages alone.
ImageList &List() {
  static ImageList *list = new ImageList;
  return *list;
}

// The plain average of the three channels, rounded down: 0x800000 gives 128 / 3 = 42, so 0x2A2A2A.
std::uint32_t Grey(std::uint32_t p) {
  const std::uint32_t g = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
  return (g << 16) | (g << 8) | g;
}

// Points outside the image are dropped. The highlight pass relies on this: a dark pixel in the
// last column asks for x = width, which would otherwise land at the start of the next row.
void Put(IconPixels *image, int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
  image->pixels[static_cast<std::size_t>(y) * image->width + x] = colour;
}

// Replaces the strip's bitmap, working from the kept source pixels of the size in force. The
// interface colours are read here, so a later change of them shows only once the looks are made
// again.
void MakeLooks(IconStrip *strip) {
  ImageList &l = List();
  DestroyDialogBitmap(strip->image);
  const IconPixels &source = l.large ? strip->large : strip->small;
  const IconPixels looks = MakeButtonLooks(source, strip->count, l.colour, 1, GetInterfaceColour(0),
                                           GetInterfaceColour(1), GetInterfaceColour(2));
  strip->image = MakePixelBitmap(looks);
}

}  // namespace

std::uint32_t HalftonePixel(std::uint32_t a, std::uint32_t b, int x, int y) {
  return ((x + y) & 1) == 0 ? a : b;
}

IconPixels MakeButtonLooks(const IconPixels &strip, int count, int colour, int faceFix,
                           std::uint32_t face, std::uint32_t highlight, std::uint32_t shadow) {
  IconPixels out;
  const int w = strip.width, h = strip.height;
  // Bad sizes give an empty image. The length test matters because At does no checking of its own.
  if (w <= 0 || h <= 0 || count <= 0 || strip.pixels.size() != static_cast<std::size_t>(w) * h) return out;
  out.width = w;
  out.height = 4 * h;
  // Everything starts as face, so the two disabled rows need only their highlight and shadow
  // pixels written.
  out.pixels.assign(static_cast<std::size_t>(w) * h * 4, face);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = strip.At(x, y) & 0xFFFFFF;
      if (p == kIconGround) {
        // Normal on the face; checked on the dithered ground of white and face.
        Put(&out, x, y, face);
        Put(&out, x, h + y, HalftonePixel(face, kWhite, x, h + y));
        continue;
      }
      std::uint32_t shown = colour ? p : Grey(p);
      // Tested after the greying, so a colour whose grey happens to equal the face is caught too.
      // With a face of 0xD4D0C8 such a pixel becomes 0x2B2F37.
      if ((faceFix || !colour) && shown == face) shown = (~shown) & 0xFFFFFF;
      Put(&out, x, y, shown);
      Put(&out, x, h + y, shown);
    }
  }
  // Disabled looks: the highlight one pixel right of every dark pixel, the cells' left
  // columns cleared of what spilled over from their neighbours, then the shadow in place.
  auto dark = [&](int x, int y) {
    // Judged on the strip's own colours, not the greyed ones, so the disabled looks are the same
    // with colour on or off.
    const std::uint32_t p = strip.At(x, y) & 0xFFFFFF;
    for (std::uint32_t d : kDarkColours)
      if (p == d) return true;
    return false;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(x, y)) {
        Put(&out, x + 1, 2 * h + y, highlight);
        Put(&out, x + 1, 3 * h + y, highlight);
      }
  // With two cells in 36 pixels, a dark pixel at x = 17 has put its highlight at 18, in the next
  // icon; columns 0 and 18 are cleared. This must come before the shadow pass, or it would wipe an
  // icon's own dark pixels in its first column.
  for (int k = 0; k < count; ++k) {
    const int x = k * w / count;
    for (int y = 2 * h; y < 4 * h; ++y) Put(&out, x, y, face);
  }
  // Shadow goes last and wins over highlight: dark pixels at 4 and 5 put highlight at 5 and 6, and
  // only the one at 6 remains.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(x, y)) {
        Put(&out, x, 2 * h + y, shadow);
        Put(&out, x, 3 * h + y, shadow);
      }
  return out;
}

// The caller owns the bitmap and must destroy it; an empty image gives 0.
BitmapHandle MakePixelBitmap(const IconPixels &image) {
  if (image.width <= 0 || image.height <= 0) return 0;
  BitmapHandle bitmap = CreateDialogBitmap(image.width, image.height);
  DrawSurface *s = BeginDialogDraw(bitmap);
  if (!s) return bitmap;
  // Runs of one colour along each row, one fill each.
  for (int y = 0; y < image.height; ++y) {
    int x = 0;
    while (x < image.width) {
      const std::uint32_t c = image.At(x, y);
      // The run's end is exclusive and starts at x + 1, so every turn moves on. A row A A B B B
      // takes two fills, 0 to 2 and 2 to 5.
      int end = x + 1;
      while (end < image.width && image.At(end, y) == c) ++end;
      FillDrawRect(s, DRect{x, y, end, y + 1}, c);
      x = end;
    }
  }
  EndDialogDraw(s);
  return bitmap;
}

BitmapHandle MakeButtonFrames(int width, int height) {
  // The two rings take two pixels on every side; at 6 x 6 a face of 2 x 2 is left.
  if (width < 6 || height < 6) return 0;
  BitmapHandle bitmap = CreateDialogBitmap(4 * width, height);
  DrawSurface *s = BeginDialogDraw(bitmap);
  if (!s) return bitmap;
  const std::uint32_t face = GetInterfaceColour(0), light = GetInterfaceColour(1),
                      shade = GetInterfaceColour(2), text = GetInterfaceColour(3);
  auto pixel = [&](int x, int y, std::uint32_t c) { FillDrawRect(s, DRect{x, y, x + 1, y + 1}, c); };
  // A ring inside {left, top, right, bottom} (inclusive): top and left edges in one colour,
  // bottom and right in another.
  auto ring = [&](int left, int top, int right, int bottom, std::uint32_t a, std::uint32_t b) {
    // The first two fills stop short of the far corners, so the top right and bottom left pixels
    // belong to b.
    FillDrawRect(s, DRect{left, top, right, top + 1}, a);
    FillDrawRect(s, DRect{left, top, left + 1, bottom}, a);
    FillDrawRect(s, DRect{left, bottom, right + 1, bottom + 1}, b);
    FillDrawRect(s, DRect{right, top, right + 1, bottom + 1}, b);
  };
  for (int look = 0; look < 4; ++look) {
    const int x = look * width;
    const bool pressed = look == 1 || look == 3;
    if (look < 2) {
      FillDrawRect(s, DRect{x + 2, 2, x + width - 2, height - 2}, face);
    } else {
      for (int y = 2; y < height - 2; ++y)
        for (int px = x + 2; px < x + width - 2; ++px) pixel(px, y, HalftonePixel(face, kWhite, px, y));
    }
    ring(x, 0, x + width - 1, height - 1, pressed ? text : light, pressed ? light : text);
    ring(x + 1, 1, x + width - 2, height - 2, pressed ? shade : face, pressed ? face : shade);
  }
  EndDialogDraw(s);
  return bitmap;
}

// Odd states are pressed looks: 3 gives 4 / 4 = 1, while 11 and 13 give 12 / 4 = 3. States 2 and 4
// give 0; look 2 needs an even state with the 8 bit set, such as 10.
int ButtonFrameLook(int state) {
  return (state & 1) ? ((state & 8) | 4) / 4 : (state / 4) & 2;
}

int ButtonIconRow(int state) {
  switch (state) {
    case kButtonStateDisabled: return 2;
    case kButtonStateChecked: return 1;
    case kButtonStateCheckedDisabled: return 3;
    default: return 0;  // normal and pressed
  }
}

// out is written only once every test has passed, so a refused file leaves it as it was.
bool DecodeIconBmp(const std::uint8_t *bytes, std::size_t length, IconPixels *out) {
  if (!bytes || !out) return false;
  BitmapImageInfo info;
  const char *why = nullptr;
  if (!ReadBmpBytes(bytes, length, &info, &why) || info.imageKind != kImageBmp) return false;
  // Icon strips are palette bitmaps.
  if (info.bitCount != 1 && info.bitCount != 4 && info.bitCount != 8) return false;
  std::vector<std::uint32_t> pixels;
  if (!DecodeBmpPixels(info, &pixels) || info.width <= 0 || info.height <= 0 ||
      pixels.size() != static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height))
    return false;
  out->width = info.width;
  out->height = info.height;
  out->pixels = std::move(pixels);
  return true;
}

bool ReadIconFileBytes(const std::string &path, std::vector<std::uint8_t> *bytes) {
  bytes->clear();
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint8_t chunk[4096];
  std::size_t n = 0;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes->insert(bytes->end(), chunk, chunk + n);
    // Checked after each chunk, so at most 4096 bytes beyond the limit are ever held. On false,
    // bytes may keep a partial file.
    if (static_cast<long>(bytes->size()) > kMaxIconFileBytes) {
      ok = false;
      break;
    }
  }
  std::fclose(f);
  return ok;
}

bool LoadBmpFile(const std::string &path, IconPixels *out) {
  std::vector<std::uint8_t> bytes;
  return ReadIconFileBytes(path, &bytes) && DecodeIconBmp(bytes.data(), bytes.size(), out);
}

int CheckIconStripSizes(const IconPixels &small, const IconPixels &large, int fromFile, const char *what) {
  const unsigned heightMessage = fromFile ? kMsgIconFileHeight : kMsgIconResourceHeight;
  const unsigned widthMessage = fromFile ? kMsgIconFileWidth : kMsgIconResourceWidth;
  if (small.height != 16 || large.height != 24) {
    PostError(4, heightMessage, what ? what : "", nullptr);
    return 0;
  }
  // The test for more than 0 is needed because 0 % 18 is 0 too, and an empty strip would pass as
  // whole cells. Widths 54 and 78 make 3 cells each and pass; 54 and 52 make 3 and 2 and are
  // refused.
  const bool smallCells = small.width > 0 && small.width % 18 == 0;
  const bool largeCells = large.width > 0 && large.width % 26 == 0;
  if (!smallCells || !largeCells || small.width / 18 != large.width / 26) {
    PostError(4, widthMessage, what ? what : "", nullptr);
    return 0;
  }
  return 1;
}

// Answers the total over all strips, not the number added, so the new strip's last icon is the
// answer less one. A strip taken has at least one icon, which keeps 0 free to mean refused.
int AddIconStrip(const IconPixels &small, const IconPixels &large, int fromFile, const char *what) {
  if (!CheckIconStripSizes(small, large, fromFile, what)) return 0;
  auto strip = std::make_unique<IconStrip>();
  strip->small = small;
  strip->large = large;
  strip->count = small.width / 18;
  MakeLooks(strip.get());
  ImageList &l = List();
  l.iconCount += strip->count;
  l.strips.push_back(std::move(strip));
  if (!l.frames) l.frames = MakeButtonFrames(l.w, l.h);
  return l.iconCount;
}

int LoadIconStripFiles(const std::string &smallPath, const std::string &largePath) {
  IconPixels small, large;
  if (!LoadBmpFile(smallPath, &small) || !LoadBmpFile(largePath, &large)) return 0;
  // Picks the name for a possible message: the large file is named unless the small one is wrong
  // by itself, so also when only the cell counts differ.
  const bool smallWrong = small.height != 16 || small.width % 18 != 0;
  return AddIconStrip(small, large, 1, (smallWrong ? smallPath : largePath).c_str());
}

int ButtonIconCount() { return List().iconCount; }

// Icons are numbered from 0 through the strips in the order they were added. After strips of 3 and
// 2 icons, icon 4 is found in the second with first = 3. The strip stays at its address while
// others are added, until FreeButtonImages; firstIcon is untouched when null is returned.
const IconStrip *FindIconStrip(int icon, int *firstIcon) {
  int first = 0;
  for (const auto &strip : List().strips) {
    if (icon >= first && icon < first + strip->count) {
      if (firstIcon) *firstIcon = first;
      return strip.get();
    }
    first += strip->count;
  }
  return nullptr;
}

void SetButtonImageStyle(int large, int colour) {
  ImageList &l = List();
  l.large = large ? 1 : 0;
  l.colour = colour ? 1 : 0;
  l.w = l.large ? 32 : 24;
  l.h = l.large ? 30 : 22;
  // Must follow the new large and colour, which MakeLooks reads from the list.
  for (auto &strip : l.strips) MakeLooks(strip.get());
  DestroyDialogBitmap(l.frames);
  l.frames = MakeButtonFrames(l.w, l.h);
}

int ButtonImageWidth() { return List().w; }
int ButtonImageHeight() { return List().h; }

// The list keeps ownership; the handle is good only until the next SetButtonImageStyle or
// FreeButtonImages.
BitmapHandle ButtonFramesBitmap() {
  ImageList &l = List();
  if (!l.frames) l.frames = MakeButtonFrames(l.w, l.h);
  return l.frames;
}

void DrawButtonImage(DrawSurface *surface, int x, int y, int icon, int state) {
  if (!surface) return;
  ImageList &l = List();
  const int look = ButtonFrameLook(state);
  const DRect clip{x, y, x + l.w, y + l.h};
  SetDrawClip(surface, &clip);
  // The whole frames bitmap is placed so that the wanted frame falls on x, and the clip cuts off
  // the others: look 3 at width 24 starts at x - 72.
  DrawBitmapPart(surface, ButtonFramesBitmap(), DRect{0, 0, 4 * l.w, l.h}, x - look * l.w, y, 4 * l.w,
                 l.h);
  SetDrawClip(surface, nullptr);
  int first = 0;
  const IconStrip *strip = FindIconStrip(icon, &first);
  if (!strip || !strip->image) return;
  // Odd states move the icon one pixel right and down with the pressed frame. For a checked button
  // the inset is then 4, an even number, so the checkerboard of the icon's ground meets that of
  // the frame without a seam.
  const int cw = l.w - 6, ch = l.h - 6, row = ButtonIconRow(state), shift = state & 1;
  const int sx = (icon - first) * cw, sy = row * ch;
  DrawBitmapPart(surface, strip->image, DRect{sx, sy, sx + cw, sy + ch}, x + 3 + shift, y + 3 + shift,
                 cw, ch);
}

// The style and size stay, so strips added later get the looks last chosen. Clearing frames lets
// them be made anew on demand, and icon numbers start from 0 again.
void FreeButtonImages() {
  ImageList &l = List();
  for (auto &strip : l.strips) DestroyDialogBitmap(strip->image);
  l.strips.clear();
  DestroyDialogBitmap(l.frames);
  l.frames = 0;
  l.iconCount = 0;
}

}  // namespace cv
