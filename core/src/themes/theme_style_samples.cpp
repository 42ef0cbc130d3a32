// The style samples and the style picker of the theme styles dialogs: a range's sample
// shows what the range gives an object of the theme's kind under its Apply setting, and
// the picker is the style dialog of that kind of object.
#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_drawing.h"
#include "themes/effective_bin_styles.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

// Builds the sample bitmap of a theme range and runs the style dialog opened for it.
// DrawRangeSample gets a kind from 1 to 4, turns the range's styles into one bitmap (a colour
// swatch or a symbol, line or region sample) and hands it to the dialog's button. PickRangeStyle
// works the other way: it edits copies of the styles and writes them back only when the pick
// differs from what was there. Both branch on the same kind and Apply values, so a new value needs
// a case in each.
BitmapRecord *ColourSwatch(int width, int height, std::uint32_t colour) {
  BitmapHandle bitmap = CreateDialogBitmap(width, height);
  if (!bitmap) return nullptr;
  if (DrawSurface *s = BeginDialogDraw(bitmap)) {
    FillDrawRect(s, DrawRect{0, 0, width, height}, GetInterfaceColour(15));
    // An eighth is left free on each side: at 32 by 24, dx is 4 and dy is 3, so the colour fills 4
    // to 28 by 3 to 21 inside the frame.
    const int dx = width / 8, dy = height / 8;
    FillDrawRect(s, DrawRect{dx, dy, width - dx, height - dy}, colour);
    EndDialogDraw(s);
  }
  return MakeBitmapRecord(&bitmap);
}

// The colour that stands for the middle (inflection) style of the kind.
std::uint32_t BaseColour(const ThemeRecord *t, int kind) {
  switch (kind) {
    case 1: return t->baseStyles.symbol.color;
    case 3: return t->baseStyles.brush.foreColor;
    default: return t->baseStyles.linePen.color;
  }
}

}  // namespace

// A null theme yields 0, which like any kind outside 1 to 4 falls back to 3.
int ThemeObjectKind(const ThemeRecord *theme) {
  const int kind = theme ? theme->objectKind : 0;
  return kind >= 1 && kind <= 4 ? kind : 3;
}

void DrawRangeSample(FwObject dialog, int id, const ThemeRecord *t, int bin) {
  if (!t) return;
  const DrawRect rect = GetControlClientRect(dialog, id);
  // A control 4 pixels wide or less gets a 32 pixel sample; the height falls back to 24 in the
  // same way.
  const int width = rect.right - rect.left > 4 ? rect.right - rect.left : 32;
  const int height = rect.bottom - rect.top > 4 ? rect.bottom - rect.top : 24;
  const DrawRect area{0, 0, width, height};
  const int kind = ThemeObjectKind(t);
  const int apply = t->applyWhat;
  BitmapRecord *record = nullptr;
  // A negative bin stands for the middle style. For regions under the size setting no record is
  // made and the button keeps its picture.
  if (bin < 0) {
    if (!(kind == 3 && apply == kApplySize)) record = ColourSwatch(width, height, BaseColour(t, kind));
  } else if (kind == 4 || apply == kApplyColor) {
    record = ColourSwatch(width, height, GetBinSwatchColor(t, bin));
  } else if (kind == 1) {
    SymbolStyle symbol{};
    if (apply == kApplySize) {
      // Under the size setting the symbol starts from the range's own, with a fixed code and point
      // size; otherwise it starts zeroed. GetEffectiveBinSymbol then works on that start.
      symbol = t->bins[bin].styles.symbol;
      symbol.code = 40;
      symbol.pointSize = 36;
    }
    GetEffectiveBinSymbol(t, bin, &symbol);
    record = MakeSymbolSample(dialog, id, &symbol, area);
  } else if (kind == 2) {
    PenStyle pen{1, 2, 0, 0x000000};
    GetEffectiveBinLinePen(t, bin, &pen);
    record = MakeLineSample(dialog, id, &pen, area);
  } else if (apply != kApplySize) {
    StyleSet styles = t->bins[bin].styles;
    // The range's stored brush gives way to a plain starting value before the effective styles are
    // asked for, while the border pen starts from the stored one.
    styles.brush = BrushStyle{1, 0x000000, 0xFFFFFF, 0};
    GetEffectiveBinBrush(t, bin, &styles.brush);
    GetEffectiveBinBorderPen(t, bin, &styles.borderPen);
    record = MakeRegionSampleForControl(dialog, id, &styles, area);
  }
  if (!record) return;
  // The sample is a push button: a click on it opens the style's picker.
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &record);
  else SetButtonBitmap(dialog, id, &record, 0, 0, kButtonPush);
  FreeBitmapRecord(&record);
}

// Returns 1 only when styles was changed; a cancelled or unchanged pick returns 0 and leaves it
// alone.
int PickRangeStyle(int kind, int apply, StyleSet *styles, bool *borderChanged) {
  if (borderChanged) *borderChanged = false;
  std::uint32_t parts = 0;
  switch (kind) {
    case 1: {
      SymbolStyle symbol = styles->symbol;
      const std::uint32_t option = apply == kApplyColor ? 128u : apply == kApplySize ? 256u : 0xFF0001C1u;
      if (!PickSymbolStyle(&symbol, &parts, option, 0) || SymbolStylesEqual(symbol, styles->symbol)) return 0;
      styles->symbol = symbol;
      // The picked colour is copied to the other styles of the set, so they agree if another kind
      // is shown later.
      styles->linePen.color = symbol.color;
      styles->brush.foreColor = symbol.color;
      return 1;
    }
    case 2:
    case 4: {
      PenStyle pen = styles->linePen;
      const std::uint32_t option = kind == 4 ? 4u : apply == kApplyColor ? 4u : apply == kApplySize ? 1u : 0x4007u;
      if (!PickLineStyle(&pen, &parts, option, 0) || PenStylesEqual(pen, styles->linePen)) return 0;
      styles->linePen = pen;
      if (kind == 2) {
        styles->brush.foreColor = pen.color;
        styles->symbol.color = pen.color;
      }
      return 1;
    }
    case 3: {
      // The full region dialog needs borderChanged to report through; without it this setting uses
      // the brush picker below.
      if (apply == kApplyAll && borderChanged) {
        StyleSet edited = *styles;
        if (!PickRegionStyle(&edited, &parts, kRegionEnableMask, 0)) return 0;
        *borderChanged = !PenStylesEqual(edited.borderPen, styles->borderPen);
        const bool changed = !BrushStylesEqual(edited.brush, styles->brush);
        if (!changed && !*borderChanged) return 0;
        styles->brush = edited.brush;
        styles->borderPen = edited.borderPen;
      } else if (apply == kApplyAll || apply == kApplyColor) {
        BrushStyle brush = styles->brush;
        // Only the low 24 bits of the foreground decide: 0x01FF0000 against 0x00FF0000 counts as
        // no change.
        if (!PickBrushStyle(&brush, &parts, 16, 0) ||
            (brush.foreColor & 0xFFFFFF) == (styles->brush.foreColor & 0xFFFFFF))
          return 0;
        styles->brush = brush;
      } else {
        return 0;
      }
      styles->linePen.color = styles->brush.foreColor;
      styles->symbol.color = styles->brush.foreColor;
      return 1;
    }
    default: return 0;
  }
}

}  // namespace cv
