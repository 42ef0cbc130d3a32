// Comparing a theme with a template, and applying a template to a theme.
#include <cstring>

#include "foundation/error_stack.h"
#include "render/style_clause.h"
#include "themes/theme_layers.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Each style the first bin sets is set in the second and equal to it.
bool BinStylesMatch(const ThemeBin &a, const ThemeBin &b, bool all) {
  // With all set, every bit is on and both lambdas answer yes, so the five styles are compared
  // whatever the flags say. Otherwise the test runs one way: if a sets a brush and b sets the same
  // brush and a font, they match, but with the arguments swapped they do not.
  const std::uint32_t fa = all ? 0xFFFFFFFFu : a.binFlags;
  auto needs = [&](std::uint32_t bit) { return (fa & bit) != 0; };
  auto has = [&](std::uint32_t bit) { return all || (b.binFlags & bit) != 0; };
  if (needs(kBinBrushSet) && (!has(kBinBrushSet) || !BrushStylesEqual(a.styles.brush, b.styles.brush))) return false;
  if (needs(kBinLinePenSet) && (!has(kBinLinePenSet) || !PenStylesEqual(a.styles.linePen, b.styles.linePen))) return false;
  if (needs(kBinBorderPenSet) && (!has(kBinBorderPenSet) || !PenStylesEqual(a.styles.borderPen, b.styles.borderPen)))
    return false;
  if (needs(kBinSymbolSet) && (!has(kBinSymbolSet) || !SymbolStylesEqual(a.styles.symbol, b.styles.symbol))) return false;
  if (needs(kBinFontSet) && (!has(kBinFontSet) || !FontStylesEqual(a.styles.font, b.styles.font))) return false;
  return true;
}

// Bin 0 is compared whole, the numbered ranges by their flags. The loop indexes b by a's count, so
// both callers first check that the bins exist and the counts are equal.
bool BinsMatch(const ThemeRecord *a, const ThemeRecord *b) {
  if (!BinStylesMatch(a->bins[0], b->bins[0], true)) return false;
  for (int i = 1; i <= a->rangeCount; ++i) {
    if (!BinStylesMatch(a->bins[i], b->bins[i], false)) return false;
  }
  return true;
}

}  // namespace

// Styles of the bins are compared in either mode; compareBins adds the Apply setting, the bounds
// and the labels. Of spreadFlags only the inflection bit counts.
bool ThemesMatch(const ThemeRecord *a, const ThemeRecord *b, bool compareBins) {
  if (!a || !b || !a->bins || !b->bins) return false;
  if (a->useWhat != b->useWhat || a->spreadBy != b->spreadBy ||
      (a->spreadFlags & kSpreadInflect) != (b->spreadFlags & kSpreadInflect) || a->spreadAt != b->spreadAt ||
      a->rangeCount != b->rangeCount)
    return false;
  if (!SymbolStylesEqual(a->useSymbol, b->useSymbol) || !PenStylesEqual(a->usePen, b->usePen) ||
      !BrushStylesEqual(a->useBrush, b->useBrush))
    return false;
  if (!SymbolStylesEqual(a->baseStyles.symbol, b->baseStyles.symbol) ||
      !PenStylesEqual(a->baseStyles.linePen, b->baseStyles.linePen) ||
      !BrushStylesEqual(a->baseStyles.brush, b->baseStyles.brush))
    return false;
  if (!BinsMatch(a, b)) return false;
  if (!compareBins) return true;
  if (a->applyWhat != b->applyWhat) return false;
  for (int i = 1; i <= a->rangeCount; ++i) {
    double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    GetBinBounds(a, i, &a0, &a1);
    GetBinBounds(b, i, &b0, &b1);
    // Bounds must be exactly equal, with no tolerance, and labels must agree in case too.
    if (a0 != b0 || a1 != b1 || std::strcmp(a->bins[i].label, b->bins[i].label) != 0) return false;
  }
  return true;
}

// Leaves out the use, base and spread settings that ThemesMatch looks at, as well as the labels
// and values of the ranges.
bool ValuesThemesMatch(const ThemeRecord *a, const ThemeRecord *b) {
  if (!a || !b || !a->bins || !b->bins) return false;
  if (a->rangeCount != b->rangeCount || a->applyWhat != b->applyWhat) return false;
  return BinsMatch(a, b);
}

// Returns 1 when the theme was changed. A null argument returns 0 without posting an error; a
// template of another theme type posts one.
int MergeThemeTemplate(ThemeRecord *theme, const ThemeRecord *templ) {
  if (!theme || !templ) return 0;
  if (templ->themeType != theme->themeType) {
    PostError(4, kMsgOtherKind, nullptr, nullptr);
    return 0;
  }
  // Work on a copy so that a failure leaves the theme as it was.
  ThemeRecord *work = DuplicateTheme(theme);
  int ok = work != nullptr;
  if (ok && theme->themeType == kThemeValues) work->useTemplateValues = templ->useTemplateValues;
  ok = ok && ApplyThemeSettings(work, templ);
  if (ok) {
    work->legendTitleFont = templ->legendTitleFont;
    work->legendSubtitleFont = templ->legendSubtitleFont;
    work->legendRangeFont = templ->legendRangeFont;
    work->legendStyleSize = templ->legendStyleSize;
    work->legendColumns = templ->legendColumns;
    SetLegendCount(work, GetLegendCount(templ));
    // A theme with its own custom order keeps it; the template's direction is taken only when
    // there is none.
    if (!HasCustomOrder(work)) SetAscending(work, (templ->rangeFlags & kRangeAscending) ? 1 : 0);
    // Titles come over only when the template marks them explicit, so otherwise the theme's own
    // titles stay.
    if (templ->legendFlags & kLegendTitleExplicit) SetLegendTitle(work, templ->legendTitle, 1);
    if (templ->legendFlags & kLegendSubtitleExplicit) SetLegendSubtitle(work, templ->legendSubtitle, 1);
    // The finished copy takes the theme's place; the old parts go with the copy's block.
    const ThemeRecord old = *theme;
    *theme = *work;
    *work = old;
  }
  // After the swap, work holds the theme's former contents and this frees them; after a failure it
  // frees the unfinished copy instead.
  FreeThemeHandle(&work);
  return ok;
}

// The loaded template belongs to this function and is freed whether or not the merge succeeds.
int ApplyThemeTemplate(const char *name, ThemeRecord *theme) {
  if (!theme) return 0;
  ThemeRecord *templ = nullptr;
  if (!LoadThemeTemplate(name, &templ)) return 0;
  // Values kept in the template are matched by value.
  templ->useTemplateValues = templ->hasTemplateValues;
  const int ok = MergeThemeTemplate(theme, templ);
  FreeThemeHandle(&templ);
  return ok;
}

}  // namespace cv
