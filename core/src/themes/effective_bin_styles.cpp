// Effective range styles. The object kind of the theme decides which of a bin's styles is
// "the" style of the theme (the symbol of point themes, the line pen of line themes, the
// brush of region themes): for that one the Apply and Use settings choose what reaches the
// object. The other styles of a bin come whole when the bin sets them (or for a
// redistricting theme), else only their colour, so that a point inside a region theme
// still shows the range's colour.
#include "themes/effective_bin_styles.h"

#include <vector>

#include "themes/style_spread.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

bool Redistricting(const ThemeRecord *theme) { return (theme->chartFlags & kChartRedistrictValues) != 0; }

}  // namespace

const ThemeBin *ThemeBinAt(const ThemeRecord *theme, int bin) {
  if (!theme || !theme->bins || bin < 0 || bin > theme->rangeCount) return nullptr;
  return &theme->bins[bin];
}

void GetEffectiveBinBrush(const ThemeRecord *theme, int bin, BrushStyle *brush) {
  const ThemeBin *b = ThemeBinAt(theme, bin);
  if (!b || !brush) return;
  const BrushStyle &own = b->styles.brush;
  if (theme->objectKind == 3) {
    if (theme->applyWhat == kApplyColor) {
      // A range without a fill leaves the region's own fill alone.
      if (own.pattern != 1) brush->foreColor = own.foreColor;
    } else if (theme->applyWhat == kApplyAll) {
      if (bin == 0 || theme->useWhat == 0) {
        *brush = own;
      } else if (theme->useWhat == 1) {
        *brush = theme->useBrush;
        brush->foreColor = own.foreColor;
      }
    }
    return;
  }
  if (!(b->binFlags & kBinBrushSet) && !Redistricting(theme)) brush->foreColor = own.foreColor;
  else *brush = own;
}

void GetEffectiveBinLinePen(const ThemeRecord *theme, int bin, PenStyle *pen) {
  const ThemeBin *b = ThemeBinAt(theme, bin);
  if (!b || !pen) return;
  const PenStyle &own = b->styles.linePen;
  if (theme->objectKind == 2) {
    switch (theme->applyWhat) {
      case kApplyColor: pen->color = own.color; break;
      case kApplySize: pen->lineWidth = own.lineWidth; break;
      case kApplyAll:
        if (theme->useWhat == 1) {
          *pen = theme->usePen;
          pen->color = own.color;
        } else if (theme->useWhat == 2) {
          *pen = theme->usePen;
          pen->lineWidth = own.lineWidth;
        } else if (theme->useWhat == 0) {
          *pen = own;
        }
        break;
      default: break;
    }
    return;
  }
  if (!(b->binFlags & kBinLinePenSet) && !Redistricting(theme)) pen->color = own.color;
  else *pen = own;
}

void GetEffectiveBinSymbol(const ThemeRecord *theme, int bin, SymbolStyle *symbol) {
  const ThemeBin *b = ThemeBinAt(theme, bin);
  if (!b || !symbol) return;
  const SymbolStyle &own = b->styles.symbol;
  if (theme->objectKind == 1) {
    switch (theme->applyWhat) {
      case kApplyColor: symbol->color = own.color; break;
      case kApplySize: symbol->pointSize = own.pointSize; break;
      case kApplyAll:
        if (theme->useWhat == 1) {
          *symbol = theme->useSymbol;
          symbol->color = own.color;
        } else if (theme->useWhat == 2) {
          *symbol = theme->useSymbol;
          symbol->pointSize = own.pointSize;
        } else if (theme->useWhat == 0) {
          *symbol = own;
        }
        break;
      default: break;
    }
    return;
  }
  if (!(b->binFlags & kBinSymbolSet) && !Redistricting(theme)) symbol->color = own.color;
  else *symbol = own;
}

void GetEffectiveBinBorderPen(const ThemeRecord *theme, int bin, PenStyle *pen) {
  const ThemeBin *b = ThemeBinAt(theme, bin);
  if (!b || !pen) return;
  if (theme->applyWhat == kApplyAll) *pen = b->styles.borderPen;
}

std::uint32_t GetBinSwatchColor(const ThemeRecord *theme, int bin) {
  if (!ThemeBinAt(theme, bin)) return 0;
  switch (theme->objectKind) {
    case 1: {
      SymbolStyle s{};
      GetEffectiveBinSymbol(theme, bin, &s);
      return s.color;
    }
    case 2: case 4: {
      PenStyle p{};
      GetEffectiveBinLinePen(theme, bin, &p);
      return p.color;
    }
    case 3: {
      BrushStyle b{2, 0xFFFFFF, 0xFFFFFF, 0};
      GetEffectiveBinBrush(theme, bin, &b);
      return b.foreColor;
    }
    default: return 0;
  }
}

int SpreadRangeStyles(ThemeRecord *theme) {
  if (!theme || !theme->bins || theme->rangeCount < 1) return 0;
  std::uint32_t tag = 0;
  switch (theme->objectKind) {
    case 1: tag = 14; break;
    case 2: case 4: tag = 11; break;
    case 3: tag = 12; break;
    default: return 0;
  }
  const bool colour = theme->useWhat == 1;
  if (!colour && theme->useWhat != 2) return 1;
  // A brush has no size: a size spread over a region theme leaves the ranges as they are
  // (copying the spread's brushes back would paint every middle range in the first colour).
  if (!colour && tag == 12) return 1;
  const int n = theme->rangeCount;
  std::vector<StyleSet> out(static_cast<std::size_t>(n));
  const StyleSet *first = &theme->bins[1].styles, *last = &theme->bins[n].styles;
  int ok = 0;
  if (colour) {
    const int inflectAt = (theme->spreadFlags & kSpreadInflect) ? theme->spreadAt : 0;
    // The fore colour of brushes: the one ranges show.
    ok = SpreadColors(first, last, &theme->baseStyles, tag, n, theme->spreadBy, 0, inflectAt, out.data());
  } else {
    ok = SpreadSizes(first, last, tag, n, theme->spreadBy, out.data());
  }
  if (!ok) return 0;
  for (int k = 1; k <= n; ++k) {
    ThemeBin &bin = theme->bins[k];
    const StyleSet &s = out[static_cast<std::size_t>(k - 1)];
    switch (tag) {
      case 14:
        if (colour) bin.styles.symbol.color = s.symbol.color;
        else bin.styles.symbol.pointSize = s.symbol.pointSize;
        bin.binFlags |= kBinSymbolSet;
        break;
      case 11:
        if (colour) bin.styles.linePen.color = s.linePen.color;
        else bin.styles.linePen.lineWidth = s.linePen.lineWidth;
        bin.binFlags |= kBinLinePenSet;
        break;
      default:
        bin.styles.brush.foreColor = s.brush.foreColor;
        bin.binFlags |= kBinBrushSet;
        break;
    }
  }
  return 1;
}

}  // namespace cv
