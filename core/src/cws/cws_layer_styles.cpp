// The layer-level styles of a CWS layer: the Display Global style set with an image
// layer's display settings (alone in a style set of their own when the layer shows no
// override styles), and the display settings of grid layers.
#include "cws/cws_writer.h"

#include "themes/grid_theme_part.h"
#include "windows/map/map_window.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "themes/theme_record.h"

namespace cv {

namespace {
constexpr unsigned kResStyleSet = 3480;

// An image layer with display settings of its own: those settings, the transparent colour
// with its first and third bytes exchanged.
bool RasterDisplayPart(CwsStyleSet *set, const LayerRecord *layer) {
  if (!(layer->flags & kLayerOwnRasterDisplay) || !layer->rasterDisplay) return true;
  const RasterDisplaySettings *d = layer->rasterDisplay;
  const std::uint32_t c = d->transparentColour;
  const std::uint32_t swapped = (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
  return set->SetRasterDisplay(d->grey != 0, GetRasterTransparencyFlag(d) != 0, swapped, GetRasterAlpha(d),
                               GetRasterContrast(d), GetRasterBrightness(d));
}
}  // namespace

bool WriteCwsGlobalStyles(CwsLayer *object, const LayerRecord *layer) {
  std::unique_ptr<CwsStyleSet> set;
  if (!object->AddStyleSet(&set, LoadResString(kResStyleSet))) return false;
  const StyleSet &s = layer->global;
  bool ok = set->SetLinePen(MakeCwsPen(s.linePen)) && set->SetPen(MakeCwsPen(s.borderPen)) &&
            set->SetBrush(MakeCwsBrush(s.brush));
  if (ok) {
    SymbolStyle symbol{};
    switch (ConvertLegacySymbolForCws(s.symbol, &symbol)) {
      case kSymbolVector: ok = set->SetVectorSymbol(MakeCwsVectorSymbol(symbol)); break;
      case kSymbolFont: ok = set->SetFontSymbol(MakeCwsFontSymbol(symbol)); break;
      case kSymbolBitmap: ok = set->SetBitmapSymbol(MakeCwsBitmapSymbol(symbol)); break;
      default: break;
    }
  }
  ok = ok && set->SetFont(MakeCwsFont(s.font));
  ok = ok && RasterDisplayPart(set.get(), layer);
  set->End();
  return ok;
}

bool WriteCwsRasterDisplay(CwsLayer *object, const LayerRecord *layer) {
  if (!(layer->flags & kLayerOwnRasterDisplay) || !layer->rasterDisplay) return true;
  std::unique_ptr<CwsStyleSet> set;
  if (!object->AddStyleSet(&set, LoadResString(kResStyleSet))) return false;
  const bool ok = RasterDisplayPart(set.get(), layer);
  set->End();
  return ok;
}

bool WriteCwsGridDisplay(CwsLayer *object, const LayerRecord *layer) {
  const ThemeRecord *theme = layer->theme;
  if (!theme || theme->themeType != kThemeGrid) return true;
  const GridThemePart *part = GetGridPart(theme);
  if (!part) return true;
  std::unique_ptr<CwsStyleSet> set;
  if (!object->AddStyleSet(&set, LoadResString(kResStyleSet))) return false;
  const bool ok = set->SetGridDisplay(part->grayscale, theme->alpha, part->contrast, part->brightness);
  set->End();
  return ok;
}

}  // namespace cv
