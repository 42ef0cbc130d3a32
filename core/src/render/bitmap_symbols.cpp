// Sizing and drawing of bitmap symbols: the image of the custom symbol table is scaled into
// a rectangle centred on the point; white pixels are left out unless the symbol shows its
// background, and an override colour paints every other pixel in the symbol's colour.
// One path serves screen, printing and antialiased output: the image goes to the surface
// as pixels (nearest pixel when not smoothing, filtered when smoothing).

#include <algorithm>
#include <cmath>

#include "render/custom_symbols.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"

namespace cv {

const BitmapImageInfo *LoadSymbolImage(const SymbolStyle *symbol, std::uint16_t *folderOut);

namespace {

double PointsToPixels(double points, bool vertical) {
  return points * (vertical ? ScreenResolutionY() : ScreenResolutionX()) / 72.0;
}

bool FindInfo(const SymbolStyle *symbol, BitmapImageInfo *info) {
  if (!HasCustomSymbolTable()) return false;
  if (symbol->code != 0) return GetImageByIndex(symbol->folderId, symbol->code - 32, info);
  return FindImageByName(symbol->bitmapName, info, nullptr, nullptr);
}

}  // namespace

void BitmapSymbolPixelSize(const SymbolStyle *symbol, double scale, int *height, int *width) {
  double f = PrintScaleFactor() ? PrintScaleFactor() : 1;
  auto limit = [&](double v, bool vertical) {
    int hi = static_cast<int>(std::lround(PointsToPixels(240, vertical) * scale));
    int n = static_cast<int>(std::lround(v));
    return std::clamp(n, 0, hi < 0 ? 0 : hi);
  };
  int h = limit(PointsToPixels(symbol->pointSize, true) * scale, true);
  int w = limit(PointsToPixels(symbol->pointSize, false) * scale, false);
  BitmapImageInfo info;
  if (!FindInfo(symbol, &info)) {
    if (height) *height = h;
    if (width) *width = w;
    return;
  }
  if ((symbol->bitmapFlags & kBitmapCustomSize) && info.imageKind == kImageRaster) {
    w = static_cast<int>(std::lround(symbol->customWidth * scale * f));
    h = static_cast<int>(std::lround(symbol->customHeight * scale * f));
  } else if (symbol->bitmapFlags & kBitmapNativeSize) {
    const BitmapImageInfo *img = LoadSymbolImage(symbol, nullptr);
    int iw = img ? img->width : info.width, ih = img ? img->height : info.height;
    w = static_cast<int>(std::lround(iw * scale * f));
    h = static_cast<int>(std::lround(ih * scale * f));
  } else if (info.imageKind == kImageRaster) {
    const BitmapImageInfo *img = LoadSymbolImage(symbol, nullptr);
    if (img && img->height > 0) w = static_cast<int>(std::lround(double(img->width) * h / img->height));
  }
  if (height) *height = h;
  if (width) *width = w;
}

int DrawBitmapSymbol(FwObject window, const SymbolStyle *symbol, const IntPoint *point) {
  std::uint16_t folder = 0;
  const BitmapImageInfo *img = LoadSymbolImage(symbol, &folder);
  if (!img || img->pixels.empty() || img->width <= 0 || img->height <= 0) {
    ClearErrors();
    return 0;
  }
  int h = 0, w = 0;
  BitmapSymbolPixelSize(symbol, GetDisplayScale(), &h, &w);
  if (!HasDrawSurface(window) || w <= 0 || h <= 0) {
    ClearErrors();
    return 0;
  }
  bool smooth = GetSmoothingMode(window) == 2;
  int left = smooth ? point->x - static_cast<int>(std::lround((w + 1) / 2.0)) : point->x - (w + 1) / 2;
  int top = smooth ? point->y - static_cast<int>(std::lround((h + 1) / 2.0)) : point->y - (h + 1) / 2;
  bool background = symbol->bitmapFlags & kBitmapShowBackground;
  bool override = symbol->bitmapFlags & kBitmapOverrideColor;
  std::uint32_t colour = symbol->color & 0xFFFFFF;
  // Drawn through the drawing layer (not straight into its context) so that recordings,
  // and the metafiles made from them, keep the symbol.
  std::vector<std::uint32_t> argb(img->pixels.size());
  for (std::size_t i = 0; i < img->pixels.size(); ++i) {
    std::uint32_t p = img->pixels[i] & 0xFFFFFF;
    bool white = p == 0xFFFFFF;
    if (override && !white) p = colour;
    argb[i] = white && !background ? 0 : 0xFF000000u | p;
  }
  IntRect dest{left, top, left + w, top + h};
  DrawImagePixels(window, argb.data(), img->width, img->height, &dest, smooth);
  ClearErrors();
  return 1;
}

}  // namespace cv
