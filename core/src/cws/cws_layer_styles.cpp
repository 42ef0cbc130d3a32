// The layer-level styles of a CWS layer: the Display Global style set and the display
// settings of grid layers.
#include "cws_writer.h"

#include "grid_theme_part.h"
#include "res_string.h"
#include "theme_record.h"

namespace cv {

namespace {
constexpr unsigned kResStyleSet = 3480;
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
  // Raster layers keep no display settings of their own in this build: no raster part.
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
