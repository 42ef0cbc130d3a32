// The theme record: constructors, deep copies, release and resizing of bins and
// expression entries, the style check and bin normalisation, legend defaults and counts.
#include "themes/theme_record.h"

#include <algorithm>
#include <cstring>

#include "render/fonts.h"
#include "windows/map/layer_styles.h"
#include "foundation/mbstring.h"
#include "foundation/series_style.h"
#include "themes/theme_bins.h"

namespace cv {

namespace {

// Builds, copies, resizes and frees the record that describes a thematic layer, and answers the
// legend's questions about its rows. Constructors set the type's defaults on a new record and then
// size its bins and expression entries, while duplication runs a constructor first and replaces
// the result with a deep copy. Bin 0 stands for all other values, so a block holds one bin more
// than rangeCount, and loops and releases must use that larger count. Resizing works on a new
// block and swaps it in only when complete, then repairs unusable styles. The legend functions
// translate a row position into a bin through the type, the direction bit and the custom order
// list. Hooks shared by the whole process supply preferences, default styles and grid handling, so
// they need to be installed before themes are made.
ThemeHooks g_hooks;

constexpr std::uint32_t kWhite = 0xFFFFFF;

PenStyle MakePen(int width, int pattern, std::uint32_t colour) {
  PenStyle p{};
  p.lineWidth = static_cast<std::int16_t>(width);
  p.pattern = pattern;
  p.lineStyle = 0;
  p.color = colour;
  return p;
}

BrushStyle MakeBrush(int pattern, std::uint32_t fore, std::uint32_t back) {
  BrushStyle b{};
  b.pattern = pattern;
  b.foreColor = fore;
  b.backColor = back;
  b.transparent = 0;
  return b;
}

SymbolStyle MakeSymbol(int shape, std::uint32_t colour, int size) {
  SymbolStyle s{};
  s.code = static_cast<std::int16_t>(shape);
  s.color = colour;
  s.pointSize = static_cast<std::int16_t>(size);
  s.kind = kSymbolVector;
  return s;
}

// Sets what the types have in common and leaves bins and expressions null; the callers size those
// through Finish, except for a grid theme, which DuplicateTheme fills by copying.
ThemeRecord *AllocTheme(int type) {
  ThemeRecord *theme = nullptr;
  if (!AllocHandle(sizeof(ThemeRecord), &theme, nullptr)) return nullptr;
  theme->themeType = static_cast<std::uint8_t>(type);
  // Automatic styles (ranges, values and chart wedges alike) follow the output's colour mode.
  theme->colorOutput = IsColorOutput(nullptr) ? 1 : 0;
  ListInit(&theme->orderList);
  theme->alpha = 255;
  ResetLegendDefaults(theme);
  return theme;
}

// A constructor that cannot size its bins or expressions gives up whole.
ThemeRecord *Finish(ThemeRecord *theme, int bins, int exprs) {
  if (!theme) return nullptr;
  if (!ResizeThemeBins(theme, bins) || (exprs > 0 && !ResizeThemeExprs(theme, exprs))) {
    FreeThemeHandle(&theme);
    return nullptr;
  }
  return theme;
}

int DefaultSizeUnit() { return g_hooks.defaultDistanceUnit ? g_hooks.defaultDistanceUnit() : 0; }

// The defaults ranges and individual values share.
void SetRangeLikeDefaults(ThemeRecord *theme) {
  theme->applyWhat = kApplyAll;
  theme->autoRanges = 1;
  theme->countsValid = 1;
  const int preference = g_hooks.styleReplacePreference ? g_hooks.styleReplacePreference() : 0;
  theme->styleReplace = preference == 0 ? 1 : 0;
  theme->customOrder = 0;
  theme->useBrush = MakeBrush(2, kWhite, kWhite);
  theme->useSymbol = MakeSymbol(35, 0, 24);
  theme->usePen = MakePen(1, 2, kWhite);
}

// Releases both handles of each entry before the block that holds them. The count must match the
// block, as a larger one would read past its end.
void FreeExprEntries(ThemeExpr **exprs, int count) {
  if (!*exprs) return;
  for (int i = 0; i < count; ++i) {
    ffree2(&(*exprs)[i].code);
    ffree2(&(*exprs)[i].sourceText);
  }
  ffree2(exprs);
}

// The list is initialised again after its nodes are freed, so that it can take new nodes at once.
void EmptyOrderList(ThemeRecord *theme) {
  ListFreeAll(&theme->orderList);
  ListInit(&theme->orderList);
}

bool BadPen(const PenStyle &p) {
  return p.lineWidth < 0 || p.lineWidth > kMaxPenWidthCode || p.pattern < 1 || p.pattern > 255;
}

// Tests each style on its own and replaces just the ones that fail. A zeroed style fails, since
// its pattern or point size is 0 and the lowest accepted value is 1; this is how bins added by a
// resize get their first styles. The border pen has no use style, so it falls back to the hook's
// pen or to a black one.
void CheckStyleSet(const ThemeRecord *theme, StyleSet *s) {
  if (s->brush.pattern < 1 || s->brush.pattern > 255) s->brush = theme->useBrush;
  if (BadPen(s->linePen)) s->linePen = theme->usePen;
  if (s->symbol.code < 0 || s->symbol.pointSize < 1 || s->symbol.pointSize > 240) s->symbol = theme->useSymbol;
  if (BadPen(s->borderPen)) {
    if (g_hooks.defaultBorderPen) g_hooks.defaultBorderPen(&s->borderPen);
    else s->borderPen = MakePen(1, 2, 0);
  }
}

ThemeBin *BinAt(const ThemeRecord *theme, int i) {
  // An index equal to rangeCount is valid, because the block holds rangeCount + 1 bins.
  if (!theme || !theme->bins || i < 0 || i > theme->rangeCount) return nullptr;
  return &theme->bins[i];
}

}  // namespace

void SetThemeHooks(const ThemeHooks &hooks) { g_hooks = hooks; }
const ThemeHooks &GetThemeHooks() { return g_hooks; }

// ---- Construction -----------------------------------------------------------------------

ThemeRecord *NewRangesTheme() {
  ThemeRecord *theme = AllocTheme(kThemeRanges);
  if (!theme) return nullptr;
  SetRangeLikeDefaults(theme);
  theme->baseStyles.linePen = MakePen(1, 2, kWhite);
  theme->baseStyles.borderPen = MakePen(1, 2, kWhite);
  theme->baseStyles.brush = MakeBrush(2, kWhite, kWhite);
  theme->baseStyles.symbol = MakeSymbol(35, 0, 24);
  return Finish(theme, 0, 1);
}

ThemeRecord *NewBarTheme() {
  ThemeRecord *theme = AllocTheme(kThemeBar);
  if (!theme) return nullptr;
  theme->rangeFlags |= kRangeAscending;
  // By the chart flag masks, 0x87 is 3 in the horizontal bits, 1 in the vertical bits and 1 in the
  // graduation bits.
  theme->chartFlags = 0x87;
  theme->graduationMethod = 16;
  theme->chartBorderPen = MakePen(1, 2, 0);
  theme->barFrameBrush = MakeBrush(1, kWhite, kWhite);
  theme->sizeUnit = static_cast<std::uint16_t>(DefaultSizeUnit());
  // A chart starts with bin 0 alone and no expressions; SetChartExprCount later grows both
  // together.
  return Finish(theme, 0, 0);
}

ThemeRecord *NewPieTheme() {
  ThemeRecord *theme = AllocTheme(kThemePie);
  if (!theme) return nullptr;
  theme->rangeFlags |= kRangeAscending;
  // By the chart flag masks, 0x28F is 3 in the horizontal bits, 3 in the vertical bits, 1 in the
  // graduation bits, and the clockwise bit.
  theme->chartFlags = 0x28F;
  theme->graduationMethod = 0;
  theme->chartBorderPen = MakePen(1, 2, 0);
  theme->pieAngle = 180;
  theme->sizeUnit = static_cast<std::uint16_t>(DefaultSizeUnit());
  return Finish(theme, 0, 0);
}

ThemeRecord *NewGraduatedTheme() {
  ThemeRecord *theme = AllocTheme(kThemeGraduated);
  if (!theme) return nullptr;
  theme->rangeFlags &= ~(kRangeAscending | kRangeInflectNegative);
  theme->graduationMethod = 0;
  return Finish(theme, kThemeGraduatedBins, 1);
}

ThemeRecord *NewDensityTheme() {
  ThemeRecord *theme = AllocTheme(kThemeDensity);
  if (!theme) return nullptr;
  theme->dotShape = 1;
  theme->dotSize = 1;
  return Finish(theme, 0, 1);
}

ThemeRecord *NewValuesTheme() {
  ThemeRecord *theme = AllocTheme(kThemeValues);
  if (!theme) return nullptr;
  SetRangeLikeDefaults(theme);
  return Finish(theme, 0, 1);
}

ThemeRecord *NewThemeOfType(int type) {
  switch (type) {
    case kThemeRanges: return NewRangesTheme();
    case kThemeBar: return NewBarTheme();
    case kThemePie: return NewPieTheme();
    case kThemeGraduated: return NewGraduatedTheme();
    case kThemeDensity: return NewDensityTheme();
    case kThemeValues: return NewValuesTheme();
    default: return nullptr;
  }
}

// The grid type has no constructor in NewThemeOfType, so its record is allocated directly. For the
// other types the bins and expressions made by the constructor are freed again when CopyTheme
// replaces them. An unknown type gives null.
ThemeRecord *DuplicateTheme(const ThemeRecord *source) {
  if (!source) return nullptr;
  ThemeRecord *theme = nullptr;
  if (source->themeType == kThemeGrid) {
    theme = AllocTheme(kThemeGrid);
  } else {
    theme = NewThemeOfType(source->themeType);
  }
  if (!theme) return nullptr;
  if (!CopyTheme(theme, source)) {
    FreeThemeHandle(&theme);
    return nullptr;
  }
  return theme;
}

// ---- Release and copies -----------------------------------------------------------------

void FreeThemeRangeArray(ThemeBin **bins, int count) {
  if (!bins || !*bins) return;
  for (int i = 0; i < count; ++i) ClearThemeRange(&(*bins)[i]);
  ffree2(bins);
}

void ClearThemeRange(ThemeBin *bin) {
  if (!bin) return;
  FreeValue(&bin->minValue);
  FreeValue(&bin->maxValue);
  std::memset(bin, 0, sizeof *bin);
}

void InitThemeRange(int index, ThemeBin *bin, int colorOutput) {
  if (!bin) return;
  std::memset(bin, 0, sizeof *bin);
  DefaultStyleForIndex(index, &bin->styles, colorOutput);
}

// The assignment makes both bins point at the same value data, so the two values are zeroed at
// once and then duplicated. The destination's former values are not freed, so it must own none on
// entry. If the second duplicate fails the first is released, which lets callers leave this bin
// out of their cleanup.
int CopyThemeRange(ThemeBin *destination, const ThemeBin *source) {
  *destination = *source;
  std::memset(&destination->minValue, 0, sizeof destination->minValue);
  std::memset(&destination->maxValue, 0, sizeof destination->maxValue);
  if (source->minValue.tag != kTagNone && !DuplicateValue(&destination->minValue, &source->minValue)) return 0;
  if (source->maxValue.tag != kTagNone && !DuplicateValue(&destination->maxValue, &source->maxValue)) {
    FreeValue(&destination->minValue);
    return 0;
  }
  return 1;
}

void FreeThemeRanges(ThemeRecord *theme) {
  if (!theme) return;
  // Must run before rangeCount is reset, as the number of bins to release comes from it.
  FreeThemeRangeArray(&theme->bins, theme->rangeCount + 1);
  theme->rangeCount = 0;
  FreeExprEntries(&theme->exprs, theme->exprCount);
  theme->exprCount = 0;
  FreeValue(&theme->dataMin);
  FreeValue(&theme->dataMax);
  FreeValue(&theme->ignoreValue);
  // The values are zeroed after being freed so that no stale reference remains; CopyThemeRanges
  // and later frees work on this same record again.
  std::memset(&theme->dataMin, 0, sizeof theme->dataMin);
  std::memset(&theme->dataMax, 0, sizeof theme->dataMax);
  std::memset(&theme->ignoreValue, 0, sizeof theme->ignoreValue);
  ffree2(&theme->selectionRows);
  ffree2(&theme->quantileExpr);
  ffree2(&theme->quantileText);
  FreeThemeScan(theme);
  EmptyOrderList(theme);
}

void FreeTheme(ThemeRecord *theme) {
  if (!theme) return;
  // The grid part is released first, while themeType still tells that there is one; the final
  // memset erases both.
  if (theme->themeType == kThemeGrid && theme->gridPart && g_hooks.freeGridPart) {
    g_hooks.freeGridPart(theme->gridPart);
    theme->gridPart = nullptr;
  }
  FreeThemeRanges(theme);
  std::memset(theme, 0, sizeof *theme);
}

void FreeThemeHandle(ThemeRecord **theme) {
  if (!theme || !*theme) return;
  FreeTheme(*theme);
  ffree2(theme);
}

int CopyThemeRanges(ThemeRecord *destination, const ThemeRecord *source) {
  // Everything by value first, then every owned part replaced by a copy of its own; the
  // pointers are cleared before copying so a failure leaves a record that frees cleanly.
  FreeThemeRanges(destination);
  // The grid part is not among the ranges, so the destination's own pointer is kept across the
  // assignment, which would otherwise replace it with the source's. CopyTheme deals with it
  // separately.
  void *grid = destination->gridPart;
  *destination = *source;
  destination->gridPart = grid;
  destination->bins = nullptr;
  destination->exprs = nullptr;
  destination->exprCount = 0;
  std::memset(&destination->dataMin, 0, sizeof(Value));
  std::memset(&destination->dataMax, 0, sizeof(Value));
  std::memset(&destination->ignoreValue, 0, sizeof(Value));
  destination->selectionRows = nullptr;
  destination->quantileExpr = nullptr;
  destination->quantileText = nullptr;
  destination->scan = nullptr;
  ListInit(&destination->orderList);
  const int binCount = source->rangeCount + 1;
  // The count stays 0 until the bins are attached, so a copy that fails early does not claim bins
  // it lacks.
  destination->rangeCount = 0;

  if (source->bins) {
    ThemeBin *bins = nullptr;
    if (!AllocHandle(static_cast<std::uint32_t>(sizeof(ThemeBin) * binCount), &bins, nullptr)) return 0;
    for (int i = 0; i < binCount; ++i) {
      if (!CopyThemeRange(&bins[i], &source->bins[i])) {
        // Bin i has already cleaned up after itself, so only bins 0 to i - 1 need releasing.
        FreeThemeRangeArray(&bins, i);
        return 0;
      }
    }
    destination->bins = bins;
  }
  destination->rangeCount = source->rangeCount;

  if (source->exprs && source->exprCount > 0) {
    ThemeExpr *exprs = nullptr;
    if (!AllocHandle(static_cast<std::uint32_t>(sizeof(ThemeExpr) * source->exprCount), &exprs, nullptr)) return 0;
    // Unlike the bins, the entries are attached before they are filled, so if a duplicate fails,
    // FreeThemeRanges releases the ones already made. This relies on the allocator returning
    // zeroed memory for the entries not yet reached.
    destination->exprs = exprs;
    destination->exprCount = source->exprCount;
    for (int i = 0; i < source->exprCount; ++i) {
      exprs[i] = source->exprs[i];
      exprs[i].code = nullptr;
      exprs[i].sourceText = nullptr;
      if (source->exprs[i].code && !(exprs[i].code = DuplicateBlock(source->exprs[i].code))) return 0;
      if (source->exprs[i].sourceText && !(exprs[i].sourceText = DuplicateBlock(source->exprs[i].sourceText)))
        return 0;
    }
  } else {
    destination->exprCount = source->exprCount;   // a count without entries stays as it was
  }

  if (source->dataMin.tag != kTagNone && !DuplicateValue(&destination->dataMin, &source->dataMin)) return 0;
  if (source->dataMax.tag != kTagNone && !DuplicateValue(&destination->dataMax, &source->dataMax)) return 0;
  if (source->ignoreValue.tag != kTagNone && !DuplicateValue(&destination->ignoreValue, &source->ignoreValue))
    return 0;
  if (source->selectionRows && !(destination->selectionRows = DuplicateBlock(source->selectionRows))) return 0;
  if (source->quantileExpr && !(destination->quantileExpr = DuplicateBlock(source->quantileExpr))) return 0;
  if (source->quantileText && !(destination->quantileText = DuplicateBlock(source->quantileText))) return 0;
  for (ListNode *n = source->orderList.first; n; n = n->next) {
    // The cast works because a ThemeOrderNode starts with its next pointer, as a list node does.
    // Each bin number goes into a new node owned by the destination.
    if (!AppendCustomOrder(destination, reinterpret_cast<ThemeOrderNode *>(n)->bin)) return 0;
  }
  return 1;
}

int CopyTheme(ThemeRecord *destination, const ThemeRecord *source) {
  // Copying a record onto itself must stop here and count as success: the copy frees the
  // destination first and would destroy its own source.
  if (!destination || !source || destination == source) return destination && source ? 1 : 0;
  // The old grid part is released before the copy, since CopyThemeRanges overwrites the type that
  // identifies it.
  if (destination->themeType == kThemeGrid && destination->gridPart && g_hooks.freeGridPart) {
    g_hooks.freeGridPart(destination->gridPart);
  }
  destination->gridPart = nullptr;
  if (!CopyThemeRanges(destination, source)) return 0;
  if (source->themeType == kThemeGrid && source->gridPart) {
    // A grid theme without a copy hook fails here, when the ranges are already copied and the
    // destination's grid part is null.
    if (!g_hooks.copyGridPart) return 0;
    void *part = nullptr;
    if (!g_hooks.copyGridPart(&part, source->gridPart)) return 0;
    destination->gridPart = part;
  }
  return 1;
}

// ---- Resizing ---------------------------------------------------------------------------

int ResizeThemeBins(ThemeRecord *theme, int n) {
  if (!theme || n < 0 || n > kThemeMaxValues) return 0;
  ThemeBin *bins = nullptr;
  if (!AllocHandle(static_cast<std::uint32_t>(sizeof(ThemeBin) * (n + 1)), &bins, nullptr)) return 0;
  if (theme->bins) {
    // Going from 5 ranges to 3 keeps min(6, 4) = 4 bins, 0 to 3. Going from 3 to 5 also keeps 4,
    // and bins 4 and 5 start zeroed.
    const int keep = std::min(theme->rangeCount + 1, n + 1);
    for (int i = 0; i < keep; ++i) {
      if (!CopyThemeRange(&bins[i], &theme->bins[i])) {
        FreeThemeRangeArray(&bins, i);
        return 0;
      }
    }
    FreeThemeRangeArray(&theme->bins, theme->rangeCount + 1);
  }
  theme->bins = bins;
  theme->rangeCount = n;
  // Required after growing: the zeroed styles of the new bins are not usable until this check
  // replaces them. Their flags stay 0, so they are neither shown nor marked as set.
  CheckThemeStyles(theme);
  return 1;
}

int ResizeThemeBinsKeepInflect(ThemeRecord *theme, int n) {
  if (!ResizeThemeBins(theme, n)) return 0;
  // Two ranges cannot carry an inflection, so the flag is dropped and spreadAt cleared. Otherwise
  // spreadAt is raised to at least 2 or limited to n - 1: with 5 ranges, 1 becomes 2 and 7 becomes
  // 4.
  if ((theme->spreadFlags & kSpreadInflect) && n == 2) {
    theme->spreadFlags &= ~kSpreadInflect;
    theme->spreadAt = 0;
  } else if (theme->spreadAt < 2) {
    theme->spreadAt = 2;
  } else {
    theme->spreadAt = std::min(n - 1, theme->spreadAt);
  }
  return 1;
}

int ResizeThemeExprs(ThemeRecord *theme, int n) {
  // The upper limit is the largest value the 16-bit exprCount can hold.
  if (!theme || n < 0 || n > 32767) return 0;
  // An equal count is not enough on its own: a copied theme may carry a count without entries, and
  // then the block still has to be allocated.
  if (n == theme->exprCount && (theme->exprs || n == 0)) return 1;
  ThemeExpr *exprs = nullptr;
  if (n > 0 && !AllocHandle(static_cast<std::uint32_t>(sizeof(ThemeExpr) * n), &exprs, nullptr)) return 0;
  if (theme->exprs) {
    const int keep = std::min<int>(theme->exprCount, n);
    for (int i = 0; i < keep; ++i) {
      exprs[i] = theme->exprs[i];
      exprs[i].code = nullptr;
      exprs[i].sourceText = nullptr;
      if ((theme->exprs[i].code && !(exprs[i].code = DuplicateBlock(theme->exprs[i].code))) ||
          (theme->exprs[i].sourceText && !(exprs[i].sourceText = DuplicateBlock(theme->exprs[i].sourceText)))) {
        // Passes i + 1 because entry i may already own its code when duplicating its text fails.
        FreeExprEntries(&exprs, i + 1);
        return 0;
      }
    }
    FreeExprEntries(&theme->exprs, theme->exprCount);
  }
  theme->exprs = exprs;
  theme->exprCount = static_cast<std::int16_t>(n);
  return 1;
}

int SetChartExprCount(ThemeRecord *theme, int n) {
  if (!theme) return 0;
  // Read before resizing so that only added entries get a brush. Growing from 2 to 4 gives entries
  // 2 and 3 the automatic styles 3 and 4, while the first two keep theirs.
  const int old = theme->exprs ? theme->exprCount : 0;
  if (!ResizeThemeExprs(theme, n)) return 0;
  for (int i = old; i < n; ++i) {
    StyleSet styles{};
    DefaultStyleForIndex(i + 1, &styles, theme->colorOutput);
    theme->exprs[i].brush = styles.brush;
  }
  return ResizeThemeBins(theme, n);
}

void CheckThemeStyles(ThemeRecord *theme) {
  if (!theme) return;
  CheckStyleSet(theme, &theme->baseStyles);
  if (!theme->bins) return;
  for (int i = 0; i <= theme->rangeCount; ++i) CheckStyleSet(theme, &theme->bins[i].styles);
}

void NormalizeBinStyles(ThemeBin *bin) {
  if (!bin) return;
  StyleSet &s = bin->styles;
  const std::uint32_t f = bin->binFlags;
  std::uint32_t colour = 0;
  // The first set style in the order brush, line pen, symbol, font supplies the colour. With only
  // the symbol set, its colour goes to the brush, line pen and font; with brush and symbol both
  // set, the symbol keeps its own and only the line pen and font take the brush's. The flags and
  // the border pen are left alone.
  if (f & kBinBrushSet) colour = s.brush.foreColor;
  else if (f & kBinLinePenSet) colour = s.linePen.color;
  else if (f & kBinSymbolSet) colour = s.symbol.color;
  else if (f & kBinFontSet) colour = s.font.foreColor;
  else return;
  if (!(f & kBinBrushSet)) s.brush.foreColor = colour;
  if (!(f & kBinLinePenSet)) s.linePen.color = colour;
  if (!(f & kBinSymbolSet)) s.symbol.color = colour;
  if (!(f & kBinFontSet)) s.font.foreColor = colour;
}

void NormalizeAllBins(ThemeRecord *theme) {
  if (!theme || !theme->bins) return;
  for (int i = 0; i <= theme->rangeCount; ++i) NormalizeBinStyles(&theme->bins[i]);
}

void SortThemeRanges(ThemeRecord *theme) {
  if (!theme || !theme->bins) return;
  // Other types keep their bin order, on which the legend's position lookup depends; chart bins,
  // for example, are numbered along with the expressions.
  if (theme->themeType != kThemeRanges && theme->themeType != kThemeValues) return;
  SortThemeBins(theme->bins, theme->rangeCount);
}

void DeriveApplyWhat(ThemeRecord *theme) {
  if (!theme) return;
  // Bin 1 is the first real range or value. A theme that has only bin 0 gets null here and keeps
  // its setting.
  const ThemeBin *bin = BinAt(theme, 1);
  if (!bin) return;
  int wants = 0;
  if (bin->binFlags & kBinBrushSet) wants = 3;
  else if (bin->binFlags & kBinLinePenSet) wants = 2;
  else if (bin->binFlags & kBinSymbolSet) wants = 1;
  else return;
  // The wanted numbers match the object kinds: 3 regions, 2 lines, 1 points. A brush set on a
  // theme of lines compares 2 with 3 and switches to colour only, as does an unknown kind; a match
  // leaves applyWhat as it is.
  const int kind = GetObjectKind(theme);
  if (kind == 0 || kind != wants) theme->applyWhat = kApplyColor;
}

// ---- Legend defaults and counts ---------------------------------------------------------

void ResetLegendDefaults(ThemeRecord *theme) {
  if (!theme) return;
  theme->legendFlags =
      (theme->legendFlags & ~(kLegendRegionSwatches | kLegendLineSwatches | kLegendSymbolSwatches | kLegendCounts)) |
      kLegendDisplayed;
  theme->legendColumns = 1;
}

void SetDefaultLegendFonts(ThemeRecord *theme, const FontStyle *base) {
  if (!theme) return;
  FontStyle font{};
  if (base) font = *base;
  else if (g_hooks.defaultFont) g_hooks.defaultFont(&font);
  else if (const FontStyle *base = GetDefaultFont(0)) font = *base;
  theme->legendTitleFont = font;
  FontStyle smaller = font;
  // One point below the title but at least 8: a title of 12 gives 11, and titles of 9 and 8 both
  // give 8.
  smaller.pointSize = static_cast<std::int16_t>(std::max(8, font.pointSize - 1));
  theme->legendSubtitleFont = smaller;
  theme->legendRangeFont = smaller;
  theme->legendStyleSize = 2;
  theme->legendColumns = 1;
}

int GetThemeBinCount(const ThemeRecord *theme) {
  if (!theme) return 0;
  switch (theme->themeType) {
    case kThemeRanges:
    case kThemeValues: return theme->rangeCount + 1;
    case kThemeBar:
    case kThemePie: return theme->exprCount + 1;
    case kThemeGraduated: return kThemeGraduatedBins + 1;
    case kThemeDensity: return 1;
    case kThemeGrid:
      return g_hooks.gridInflectionCount && theme->gridPart ? g_hooks.gridInflectionCount(theme->gridPart) : 0;
    default: return 0;
  }
}

int LegendPositionToRange(const ThemeRecord *theme, int position) {
  if (!theme) return 0;
  const bool ascending = (theme->rangeFlags & kRangeAscending) != 0;
  switch (theme->themeType) {
    case kThemeValues:
      // An empty custom list falls through to the direction bit, so the legend still has an order
      // between SetLegendOrder and the first appended node. A position without a node yields bin
      // 0.
      if (theme->customOrder && !ListIsEmpty(&theme->orderList)) {
        const auto *node = static_cast<const ThemeOrderNode *>(ListNth(&theme->orderList, position));
        return node ? node->bin : 0;
      }
      [[fallthrough]];
    case kThemeRanges:
      // The row of all other values comes last in either direction. With 5 ranges, positions 0 to
      // 4 map to bins 1 to 5 ascending or 5 to 1 descending, and position 5 maps to bin 0.
      if (position == theme->rangeCount) return 0;
      return ascending ? position + 1 : theme->rangeCount - position;
    case kThemeBar:
    // Charts have no row for bin 0: with 3 expressions, positions 0 to 2 map to bins 1 to 3, or 3
    // to 1.
    case kThemePie: return ascending ? position + 1 : theme->exprCount - position;
    case kThemeGraduated: return ascending ? position + 1 : kThemeGraduatedBins - position;
    case kThemeDensity: return 0;
    case kThemeGrid: return ascending ? position : theme->rangeCount - position - 1;
    default: return 0;
  }
}

int CountBinsInUse(const ThemeRecord *theme, int *last) {
  if (!theme) return 0;
  // The last position, not a count. It is one less than the number of expressions for charts,
  // leaving bin 0 out, but includes bin 0 for ranges and values. A chart without expressions gives
  // -1, so last receives -1 and the loop does not run.
  int end = 0;
  switch (theme->themeType) {
    case kThemeBar:
    case kThemePie: end = theme->exprCount - 1; break;
    case kThemeGraduated: end = theme->rangeCount - 1; break;
    case kThemeDensity: end = 0; break;
    case kThemeGrid: end = GetThemeBinCount(theme) - 1; break;
    default: end = theme->rangeCount; break;
  }
  if (last) *last = end;
  int count = 0;
  for (int position = 0; position <= end; ++position) {
    const ThemeBin *bin = BinAt(theme, LegendPositionToRange(theme, position));
    if (bin && (bin->binFlags & kBinShown)) ++count;
  }
  return count;
}

bool HasCustomLegendText(const ThemeRecord *theme) {
  if (!theme) return false;
  if (theme->legendFlags & (kLegendTitleExplicit | kLegendSubtitleExplicit)) return true;
  // The row count can come from the expressions or a constant rather than from the bins, so it is
  // limited to the bins that exist. A chart with 3 expressions and only bin 0 checks min(4, 1) = 1
  // bin.
  const int n = std::min(GetThemeBinCount(theme), theme->bins ? theme->rangeCount + 1 : 0);
  for (int i = 0; i < n; ++i) {
    if (theme->bins[i].binFlags & kBinLabelSet) return true;
  }
  return false;
}

// Clears the marks only; the title, subtitle and label texts stay in the record.
void ClearCustomLegendText(ThemeRecord *theme) {
  if (!theme) return;
  theme->legendFlags &= ~(kLegendTitleExplicit | kLegendSubtitleExplicit);
  if (!theme->bins) return;
  for (int i = 0; i <= theme->rangeCount; ++i) theme->bins[i].binFlags &= ~kBinLabelSet;
}

void SetThemeLegendFlags(ThemeRecord *theme) {
  if (!theme) return;
  std::uint32_t &f = theme->legendFlags;
  constexpr std::uint32_t kSwatches = kLegendRegionSwatches | kLegendLineSwatches | kLegendSymbolSwatches;
  switch (theme->themeType) {
    case kThemeRanges:
    case kThemeValues: {
      const int kind = GetObjectKind(theme);
      // Colour alone shows region swatches whatever the objects are. Size or all picks the swatch
      // by object kind, and size on regions leaves no swatch. Other applyWhat values change
      // nothing. The counts bit is kept here, while the chart, grid, graduated and density cases
      // clear it.
      if (theme->applyWhat == 1) {
        f = (f & ~(kLegendLineSwatches | kLegendSymbolSwatches)) | kLegendRegionSwatches;
      } else if (theme->applyWhat == 2 || theme->applyWhat == 15) {
        f &= ~kSwatches;
        if (kind == 1) f |= kLegendSymbolSwatches;
        else if (kind == 2) f |= kLegendLineSwatches;
        else if (theme->applyWhat == 15 && (kind == 3 || kind == 4)) f |= kLegendRegionSwatches;
      }
      break;
    }
    case kThemeBar:
    case kThemePie:
    case kThemeGrid: f = (f & ~(kLegendLineSwatches | kLegendSymbolSwatches | kLegendCounts)) | kLegendRegionSwatches; break;
    case kThemeGraduated: f = (f & ~(kLegendRegionSwatches | kLegendLineSwatches | kLegendCounts)) | kLegendSymbolSwatches; break;
    case kThemeDensity: f &= ~(kSwatches | kLegendCounts); break;
    default: break;
  }
}

// ---- Legend order -----------------------------------------------------------------------

int GetLegendOrder(const ThemeRecord *theme) {
  if (!theme) return 1;
  if (theme->customOrder) return 0;
  return (theme->rangeFlags & kRangeAscending) ? 1 : 2;
}

// Empties the list even for a custom order, so the caller must append every bin afterwards with
// AppendCustomOrder. Choosing custom leaves the direction bit alone; any order other than 0 and 1
// means descending.
void SetLegendOrder(ThemeRecord *theme, int order) {
  if (!theme) return;
  EmptyOrderList(theme);
  if (order == 0) {
    theme->customOrder = 1;
  } else {
    theme->customOrder = 0;
    if (order == 1) theme->rangeFlags |= kRangeAscending;
    else theme->rangeFlags &= ~kRangeAscending;
  }
}

void SetAscending(ThemeRecord *theme, int ascending) {
  if (!theme) return;
  theme->customOrder = 0;
  if (ascending) theme->rangeFlags |= kRangeAscending;
  else theme->rangeFlags &= ~kRangeAscending;
  EmptyOrderList(theme);
}

void CheckCustomOrder(ThemeRecord *theme) {
  if (!theme || theme->themeType != kThemeValues || !theme->customOrder) return;
  // Resizing the bins does not touch the order list, so the two can drift apart. A complete order
  // includes bin 0: 4 values need 5 nodes. On a mismatch the custom order is dropped and the
  // direction bit decides again.
  if (ListCount(&theme->orderList) != theme->rangeCount + 1) {
    theme->customOrder = 0;
    EmptyOrderList(theme);
  }
}

bool HasCustomOrder(const ThemeRecord *theme) {
  return theme && theme->themeType == kThemeValues && theme->customOrder;
}

// The list takes over the node, and EmptyOrderList later frees it. The bin number is stored
// without a range check, so the caller must pass one from 0 to rangeCount.
int AppendCustomOrder(ThemeRecord *theme, int bin) {
  if (!theme) return 0;
  ThemeOrderNode *node = nullptr;
  if (!AllocHandle(sizeof(ThemeOrderNode), &node, nullptr)) return 0;
  node->bin = bin;
  ListAdd(&theme->orderList, &node, 1);
  return 1;
}

}  // namespace cv
