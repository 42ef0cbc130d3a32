// The range styles dialog (template 6500): one sample per range in legend order, the
// styles of any range, of the range of all other values and of the middle range, and how
// styles are spread between the first and the last range. It works on a copy; every
// change of the spread settings spreads the styles again at once; only OK puts the copy in
// the theme's place.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "themes/effective_bin_styles.h"
#include "dialogs/help.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

constexpr unsigned kRangeStylesDialog = 6500;
// The sample controls take this many ids in a row from kRsFirstSample, 11 to 26. A higher cap
// would run into kRsExpand at 27.
constexpr int kMaxSamples = 16;

// Several runs of ids are walked as ranges, so their order matters: kRsModes to kRsApplySize is
// the part that expands, kRsColourRgb to kRsSizeLog are the spread modes, and each radio group is
// given by its first and last id.
enum RangeStylesControl : int {
  kRsUseAll = 5,
  kRsUseColour = 6,
  kRsUseSize = 7,
  kRsFirstLabel = 8,
  kRsLastLabel = 9,
  kRsOthers = 10,
  kRsFirstSample = 11,
  kRsExpand = 27,
  kRsModes = 28,
  kRsColourRgb = 29,
  kRsColourHsv = 30,
  kRsSizeRoot = 31,
  kRsSizeConstant = 32,
  kRsSizeLog = 33,
  kRsInflection = 34,
  kRsMiddle = 35,
  kRsApplyAll = 36,
  kRsApplyColour = 37,
  kRsApplySize = 38,
  kRsLabelA = 39,
  kRsLabelB = 40,
  kRsLabelC = 41,
  kRsStyleReplace = 42,
  kRsHelp = 43,
};

// Kept between runs while the application runs.
bool g_expanded = false;
// The last colour mode (0 RGB, 1 HSV) and, below, the last size mode (0 root, 16 constant, 32
// log). The theme has one spreadBy for both, so each is remembered apart and loaded again when the
// spread switches between colour and size.
int g_colourSpreadBy = 0;
int g_sizeSpreadBy = 0;

// copy must be set before the create event, which reads the theme through it. accepted turns true
// only on OK.
struct RangeStylesState {
  ThemeRecord *copy = nullptr;
  bool accepted = false;
};

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

int SampleCount(const ThemeRecord *t) { return t->rangeCount < kMaxSamples ? t->rangeCount : kMaxSamples; }

// Spreads from the settings now in the copy, so callers change those first. With useWhat 0 nothing
// is spread and the styles of the ranges stay as they are.
void Respread(ThemeRecord *t) {
  if (t->useWhat != 0) SpreadRangeStyles(t);
}

// Positions follow the legend, so each is turned into a range number first. Range 0 stands for all
// other values and -1 for the middle style.
void DrawAllSamples(FwObject dialog, const ThemeRecord *t) {
  for (int p = 0; p < SampleCount(t); ++p) DrawRangeSample(dialog, kRsFirstSample + p, t, LegendPositionToRange(t, p));
  DrawRangeSample(dialog, kRsOthers, t, 0);
  DrawRangeSample(dialog, kRsMiddle, t, -1);
}

// Shows or hides the whole block without regard to the theme. RefreshRangeStyles has to run
// afterwards to hide what does not fit the theme's kind or spread.
void ApplyExpanded(FwObject dialog) {
  for (int id = kRsModes; id <= kRsApplySize; ++id) ShowDialogControl(dialog, id, g_expanded ? 1 : 0);
  SetDialogText(dialog, kRsExpand, LoadResString(g_expanded ? kMsgCollapse : kMsgExpand));
}

// Sets the controls from the copy alone, so it can run after any change. Size is offered only for
// kinds 1 and 2, the ones picked as symbol or line pen.
void RefreshRangeStyles(FwObject dialog, const ThemeRecord *t) {
  const int kind = ThemeObjectKind(t);
  ShowDialogControl(dialog, kRsUseSize, kind == 1 || kind == 2);
  CheckRadioInGroup(dialog, t->useWhat == 1 ? kRsUseColour : t->useWhat == 2 ? kRsUseSize : kRsUseAll, kRsUseAll,
                    kRsUseSize);
  // An attribute the theme does not apply cannot be spread: with only size applied the colour
  // choice is disabled, and the other way round.
  EnableWin(Ctl(dialog, kRsUseColour), t->applyWhat != kApplySize);
  EnableWin(Ctl(dialog, kRsUseSize), t->applyWhat != kApplyColor);
  if (g_expanded) {
    ShowDialogControl(dialog, kRsApplySize, kind == 1 || kind == 2);
    EnableWin(Ctl(dialog, kRsApplyAll), kind >= 1 && kind <= 3);
    CheckRadioInGroup(dialog,
                      t->applyWhat == kApplyColor ? kRsApplyColour : t->applyWhat == kApplySize ? kRsApplySize : kRsApplyAll,
                      kRsApplyAll, kRsApplySize);
    for (int id = kRsColourRgb; id <= kRsSizeLog; ++id) EnableWin(Ctl(dialog, id), t->useWhat != 0);
    if (t->useWhat == 1) {
      for (int id : {kRsSizeRoot, kRsSizeConstant, kRsSizeLog}) ShowDialogControl(dialog, id, 0);
      for (int id : {kRsColourRgb, kRsColourHsv}) ShowDialogControl(dialog, id, 1);
      CheckRadioInGroup(dialog, t->spreadBy == 1 ? kRsColourHsv : kRsColourRgb, kRsColourRgb, kRsColourHsv);
    } else if (t->useWhat == 2) {
      for (int id : {kRsColourRgb, kRsColourHsv}) ShowDialogControl(dialog, id, 0);
      for (int id : {kRsSizeRoot, kRsSizeConstant, kRsSizeLog}) ShowDialogControl(dialog, id, 1);
      CheckRadioInGroup(dialog, t->spreadBy == 16 ? kRsSizeConstant : t->spreadBy == 32 ? kRsSizeLog : kRsSizeRoot,
                        kRsSizeRoot, kRsSizeLog);
    }
    EnableWin(Ctl(dialog, kRsModes), t->useWhat != 0);
  }
  // The inflection needs a colour spread, and the middle style needs an inflection as well.
  const bool colour = t->useWhat == 1;
  const bool inflect = colour && (t->spreadFlags & kSpreadInflect);
  for (int id : {kRsInflection, kRsLabelA, kRsLabelB}) EnableWin(Ctl(dialog, id), colour);
  for (int id : {kRsMiddle, kRsLabelC}) EnableWin(Ctl(dialog, id), inflect);
}

// The samples shown share the row of sixteen side by side, each as wide as the row allows,
// so that they stand under the first and the last range's labels at the row's ends.
void LayoutSamples(FwObject dialog, int n) {
  const FwObject first = Ctl(dialog, kRsFirstSample);
  if (!first || n < 1) return;
  int r[4];
  GetWinOuterRect(first, r);
  // The row is measured from the first sample's width before any sample moves, so a second call
  // would start from a widened one. Multiplying before dividing makes neighbours share an edge: at
  // width 20 the row is 320, and three samples meet at 106 and 213 and end at 320.
  const int row = kMaxSamples * (r[2] - r[0]);
  for (int p = 0; p < n; ++p)
    if (FwObject sample = Ctl(dialog, kRsFirstSample + p))
      MoveWin(sample, r[0] + p * row / n, r[1], r[0] + (p + 1) * row / n, r[3]);
}

void InitRangeStyles(FwObject dialog, RangeStylesState *s) {
  ThemeRecord *t = s->copy;
  CenterDialog(dialog);
  const int n = SampleCount(t);
  for (int p = 0; p < kMaxSamples; ++p) ShowDialogControl(dialog, kRsFirstSample + p, p < n);
  LayoutSamples(dialog, n);
  // The middle range lies strictly inside: 2 .. n - 1.
  std::string items = LoadResString(kMsgNoneItem);
  for (int i = 2; i < t->rangeCount; ++i) items.append(";").append(std::to_string(i));
  FillComboList(dialog, kRsInflection, items.c_str(), 1);
  if (t->spreadFlags & kSpreadInflect) {
    // A stored inflection may lie outside the present ranges and is pulled inside. Item 0 is the
    // "none" item and range 2 is item 1, hence the minus one: with 5 ranges a stored 7 becomes 4,
    // which is item 3.
    int at = t->spreadAt < 2 ? 2 : t->spreadAt;
    if (at > t->rangeCount - 1) at = t->rangeCount - 1;
    t->spreadAt = at;
    SetComboSelection(dialog, kRsInflection, at >= 2 ? at - 1 : 0);
  } else {
    SetComboSelection(dialog, kRsInflection, 0);
  }
  // The left label names range 1 in an ascending theme and the highest range otherwise.
  const bool ascending = (t->rangeFlags & kRangeAscending) != 0;
  SetDialogText(dialog, kRsFirstLabel, GetThemeRangeLabel(t, ascending ? 1 : t->rangeCount, nullptr));
  SetDialogText(dialog, kRsLastLabel, GetThemeRangeLabel(t, ascending ? t->rangeCount : 1, nullptr));
  DrawAllSamples(dialog, t);
  SetCtlChecked(Ctl(dialog, kRsStyleReplace), t->styleReplace ? 1 : 0);
  ApplyExpanded(dialog);
  RefreshRangeStyles(dialog, t);
}

// The style of a range picked by hand. The first and last ranges set the ends of the
// spread; a middle range set by hand ends the automatic spread.
void PickBinStyle(ThemeRecord *t, int position) {
  const int bin = LegendPositionToRange(t, position);
  if (bin < 1 || bin > t->rangeCount) return;
  // The picker works on a local copy, so a cancelled choice leaves the range untouched.
  StyleSet styles = t->bins[bin].styles;
  bool border = false;
  if (!PickRangeStyle(ThemeObjectKind(t), t->applyWhat, &styles, &border)) return;
  // Only the parts the range already sets, or the one that belongs to the theme's kind, are passed
  // on; the others go as null. For kind 3 with no flags and no border picked, that is the brush
  // alone.
  const std::uint32_t f = t->bins[bin].binFlags;
  SetRangeStyles(t, bin, (f & kBinBrushSet) || ThemeObjectKind(t) == 3 ? &styles.brush : nullptr,
                 (f & kBinLinePenSet) || ThemeObjectKind(t) == 2 ? &styles.linePen : nullptr,
                 (f & kBinSymbolSet) || ThemeObjectKind(t) == 1 ? &styles.symbol : nullptr,
                 border || (f & kBinBorderPenSet) ? &styles.borderPen : nullptr);
  if (position == 0 || position == SampleCount(t) - 1) {
    t->useBrush = styles.brush;
    t->usePen = styles.linePen;
    t->useSymbol = styles.symbol;
    Respread(t);
  } else {
    // With the spread off, later mode changes do not overwrite the picked style until colour or
    // size is chosen again.
    t->useWhat = 0;
  }
}

// Cases that end in break fall through to the redraw and refresh at the bottom; cases that return
// skip both.
int RangeStylesDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<RangeStylesState *>(GetWinData(dialog));
  ThemeRecord *t = s->copy;
  if (event->code == kFwEventCreate) {
    InitRangeStyles(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kFwOk:
      s->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case kRsHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    // Keeps the styles the ranges have now and only stops further spreading.
    case kRsUseAll: t->useWhat = 0; break;
    case kRsUseColour:
      t->useWhat = 1;
      t->spreadBy = static_cast<std::uint8_t>(g_colourSpreadBy);
      // Colour cannot be spread while only size is applied, so that setting moves to colour;
      // "apply all" stays.
      if (t->applyWhat == kApplySize) t->applyWhat = kApplyColor;
      Respread(t);
      break;
    case kRsUseSize:
      t->useWhat = 2;
      t->spreadBy = static_cast<std::uint8_t>(g_sizeSpreadBy);
      if (t->applyWhat == kApplyColor) t->applyWhat = kApplySize;
      Respread(t);
      break;
    case kRsOthers: {
      // Range 0 takes no part in the spread, so nothing is spread again, and its border is never
      // passed on.
      StyleSet styles = t->bins[0].styles;
      bool border = false;
      if (!PickRangeStyle(ThemeObjectKind(t), t->applyWhat, &styles, &border)) break;
      const std::uint32_t f = t->bins[0].binFlags;
      SetRangeStyles(t, 0, (f & kBinBrushSet) ? &styles.brush : nullptr, (f & kBinLinePenSet) ? &styles.linePen : nullptr,
                     (f & kBinSymbolSet) ? &styles.symbol : nullptr, nullptr);
      break;
    }
    case kRsExpand:
      g_expanded = !g_expanded;
      ApplyExpanded(dialog);
      break;
    case kRsColourRgb:
    case kRsColourHsv:
      g_colourSpreadBy = id == kRsColourHsv ? 1 : 0;
      t->spreadBy = static_cast<std::uint8_t>(g_colourSpreadBy);
      Respread(t);
      break;
    case kRsSizeRoot:
    case kRsSizeConstant:
    case kRsSizeLog:
      g_sizeSpreadBy = id == kRsSizeConstant ? 16 : id == kRsSizeLog ? 32 : 0;
      t->spreadBy = static_cast<std::uint8_t>(g_sizeSpreadBy);
      Respread(t);
      break;
    case kRsInflection: {
      if (event->a != kFwNotifySelChange) return 0;
      char text[33] = "";
      GetComboText(dialog, kRsInflection, text, sizeof text);
      // The spread runs again only when the inflection is switched on, switched off or moved.
      const bool was = (t->spreadFlags & kSpreadInflect) != 0;
      if (std::strcmp(text, LoadResString(kMsgNoneItem)) == 0) {
        t->spreadFlags &= ~kSpreadInflect;
        if (was) Respread(t);
      } else {
        const int at = std::atoi(text);
        // Text that is not a number reads as 0 and is refused here too, as are the first and last
        // range.
        if (at < 2 || at >= t->rangeCount) return 0;
        const bool moved = at != t->spreadAt;
        t->spreadAt = at;
        t->spreadFlags |= kSpreadInflect;
        if (!was || moved) Respread(t);
      }
      break;
    }
    case kRsMiddle: {
      StyleSet styles = t->baseStyles;
      // Picked as colour whatever the theme applies, since the middle style is used only in a
      // colour spread.
      if (!PickRangeStyle(ThemeObjectKind(t), kApplyColor, &styles, nullptr)) break;
      t->baseStyles = styles;
      Respread(t);
      break;
    }
    case kRsApplyAll: t->applyWhat = kApplyAll; break;
    case kRsApplyColour:
      t->applyWhat = kApplyColor;
      // A running spread follows the applied attribute: a log size spread (2 with 32) becomes a
      // colour spread in the remembered colour mode. A spread that is off stays off.
      if (t->useWhat != 0) {
        t->useWhat = 1;
        t->spreadBy = static_cast<std::uint8_t>(g_colourSpreadBy);
        Respread(t);
      }
      break;
    case kRsApplySize:
      t->applyWhat = kApplySize;
      if (t->useWhat != 0) {
        t->useWhat = 2;
        t->spreadBy = static_cast<std::uint8_t>(g_sizeSpreadBy);
        Respread(t);
      }
      break;
    case kRsStyleReplace: t->styleReplace = IsCtlChecked(Ctl(dialog, id)) ? 1 : 0; return 0;
    default:
      // The id gives the legend position, not the range: 14 is position 3.
      if (id >= kRsFirstSample && id < kRsFirstSample + kMaxSamples) {
        PickBinStyle(t, id - kRsFirstSample);
        break;
      }
      return 0;
  }
  DrawAllSamples(dialog, t);
  RefreshRangeStyles(dialog, t);
  return 0;
}

}  // namespace

// Changes only the remembered state; the controls follow when ApplyExpanded next runs.
void SetRangeStylesExpanded(bool expanded) { g_expanded = expanded; }

int RunRangeStylesDialog(ThemeRecord *theme) {
  // The handlers index bins without checking, so a theme without them is refused here.
  if (!theme || theme->themeType != kThemeRanges || !theme->bins) return 0;
  RangeStylesState state;
  return RunDialogOnThemeCopy(theme, kRangeStylesDialog, RangeStylesDialogProc, &state);
}

}  // namespace cv
