// The theme legend settings dialog (template 6030) over a copy of the theme.
#include "themes/theme_legend_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/styles/text_style_dialog.h"
#include "themes/cart_legend.h"
#include "themes/theme_labels.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Runs a modal dialog in which the user edits a theme's legend: title, subtitle, fonts, range
// labels, counts and, when the caller offers them, a legend window and a border. Control events
// write straight into a duplicate of the theme held in the dialog's state, so OK has only the
// target choices left to gather. Ranges are tracked by bin number and translated to list rows when
// the list is touched. On OK the duplicate's contents are swapped into the caller's record; on any
// other way out they are freed and the caller's theme stays as it was.
constexpr unsigned kThemeLegendDialog = 6030;
constexpr std::uint32_t kFontOptions = 0x1FBE00;

enum ThemeLegendControl : int {
  kLegCtlTitle = 5,
  kLegCtlTitleFont = 6,
  kLegCtlSubtitle = 7,
  kLegCtlSubtitleFont = 8,
  kLegCtlDisplayed = 9,
  kLegCtlCounts = 10,
  kLegCtlRangeFont = 11,
  kLegCtlRanges = 12,
  kLegCtlLabel = 13,
  kLegCtlCountText = 14,
  kLegCtlShown = 15,
  kLegCtlDefaults = 17,
  kLegCtlTargetLabel = 18,
  kLegCtlTarget = 19,
  kLegCtlBorder = 20,
  kLegCtlBorderPen = 21,
};

// Longer titles are cut to fit; this affects the combo's text only, since the choice is resolved
// through the window handles.
constexpr int kLegendTitleShown = 100;   // characters of a legend window's title listed

// Lives on the stack of RunThemeLegendDialog for the length of the modal run, which also creates
// and frees copy. target points at that function's own edited choices, not at the caller's.
struct ThemeLegendState {
  ThemeRecord *copy = nullptr;
  // A bin number, not a list row: the two differ whenever the legend order does, so convert with
  // LegendPositionToRange or PositionOfRange.
  int selected = 0;      // the selected range (bin)
  bool showFrameOption = false;
  bool accepted = false;
  ThemeLegendTarget *target = nullptr;   // null: no legend target offered
  std::vector<FwObject> targets;         // the legend window of each combo item
  PenStyle border{1, 1, 0, 0};           // the border being edited
  // Kept apart from border so that switching the box off does not lose the pen; it comes back if
  // the box is ticked again.
  bool borderOn = false;
};

bool HasCounts(const ThemeRecord *t) { return t->themeType == kThemeRanges || t->themeType == kThemeValues; }

FwObject Ctl(FwObject dialog, int id) { return GetControlWindow(dialog, id); }

// The list position of a range, -1 when the legend does not show it.
int PositionOfRange(const ThemeRecord *t, int bin) {
  const int rows = GetThemeBinCount(t);
  for (int p = 0; p < rows; ++p)
    if (LegendPositionToRange(t, p) == bin) return p;
  return -1;
}

void FillLegendTexts(FwObject dialog, const ThemeRecord *t) {
  SetDialogText(dialog, kLegCtlTitle, t->legendTitle);
  SetDialogText(dialog, kLegCtlSubtitle, t->legendSubtitle);
  FwObject list = Ctl(dialog, kLegCtlRanges);
  if (!list) return;
  ClearList(list);
  const int rows = GetThemeBinCount(t);
  // Row p of the list must hold the label of LegendPositionToRange(t, p). The selection handler
  // and StoreLabel both rely on this match, so rows may not be skipped or sorted here.
  for (int p = 0; p < rows; ++p) {
    const int bin = LegendPositionToRange(t, p);
    AddListItem(list, -1, GetThemeRangeLabel(t, bin, nullptr));
  }
}

// What the dialog shows of the selected range and the legend flags.
void RefreshLegendDisplay(FwObject dialog, const ThemeLegendState *s) {
  const ThemeRecord *t = s->copy;
  // Works from the selected bin, not from the list's selection, so the label and count remain
  // right even when the bin has no row and the position is -1.
  const int position = PositionOfRange(t, s->selected);
  if (FwObject list = Ctl(dialog, kLegCtlRanges)) SetListSel(list, position, 1);
  SetDialogText(dialog, kLegCtlLabel, GetThemeRangeLabel(t, s->selected, nullptr));
  if (FwObject edit = Ctl(dialog, kLegCtlLabel)) SelectEditText(edit, 0, 32767);
  SetDialogText(dialog, kLegCtlCountText, LegendCountText(t, s->selected).c_str());
  SetCtlChecked(Ctl(dialog, kLegCtlCounts), GetLegendCount(t));
  SetCtlChecked(Ctl(dialog, kLegCtlDisplayed), GetLegendDisplay(t));
  SetCtlChecked(Ctl(dialog, kLegCtlShown), GetBinShown(t, s->selected));
  EnableWin(Ctl(dialog, kLegCtlCountText), GetLegendCount(t));
}

// Edits a local copy, so a cancelled font dialog leaves the theme's font untouched.
void ChooseLegendFont(FontStyle *font) {
  FontStyle edited = *font;
  if (ChooseTextStyle(&edited, nullptr, kFontOptions, 0, 0)) *font = edited;
}

void StoreLabel(FwObject dialog, ThemeLegendState *s) {
  char text[257] = "";
  GetDialogText(dialog, kLegCtlLabel, text, sizeof text);
  // Unchanged text is not stored. Without this test, filling the edit control or merely leaving it
  // could turn an automatic label into one entered by the user.
  if (std::strcmp(text, GetThemeRangeLabel(s->copy, s->selected, nullptr)) == 0) return;
  std::string label = text;
  const std::size_t first = label.find_first_not_of(" \t");
  const std::size_t last = label.find_last_not_of(" \t");
  // Blanks and tabs are trimmed at both ends, so "  North " is stored as "North". Text of blanks
  // alone becomes an empty label; it needs its own case because substr throws when its start is
  // npos.
  label = first == std::string::npos ? std::string() : label.substr(first, last - first + 1);
  SetThemeRangeLabel(s->copy, s->selected, label.c_str(), 1);
  FwObject list = Ctl(dialog, kLegCtlRanges);
  const int position = PositionOfRange(s->copy, s->selected);
  if (list && position >= 0) {
    // The row is replaced at the same position to keep list order and legend order in step;
    // removing it drops the selection, which is therefore set again.
    RemoveListItem(list, position);
    AddListItem(list, position, GetThemeRangeLabel(s->copy, s->selected, nullptr));
    SetListSel(list, position, 1);
  }
}

// The legend window combo: no cartographic legend, a new one, then the titles of the map's
// legend windows; the target's window selected.
void FillLegendTargetCombo(FwObject dialog, ThemeLegendState *s) {
  FwObject combo = Ctl(dialog, kLegCtlTarget);
  if (!combo) return;
  // targets runs parallel to the combo's items: each item added needs its handle at the same
  // index. With the two fixed entries at 0 and 1, the first existing legend window is at index 2.
  s->targets = {kNoCartLegend, kNewCartLegend};
  ClearList(combo);
  AddListItem(combo, -1, LoadResString(kMsgNoCartLegend));
  AddListItem(combo, -1, LoadResString(kMsgNewCartLegend));
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinCartLegend) continue;
    const CartLegendRecord *r = GetCartLegendRecord(a->window);
    // Legend windows bound to another map are left out.
    if (!r || r->map != s->target->map) continue;
    char title[kLegendTitleShown + 1] = "";
    GetWinText(a->window, title, sizeof title);
    s->targets.push_back(a->window);
    AddListItem(combo, -1, title);
  }
  // Falls back to the first entry, no legend window, when the target's window is not among those
  // listed.
  int selected = 0;
  for (std::size_t i = 0; i < s->targets.size(); ++i)
    if (s->targets[i] == s->target->legendWindow) selected = static_cast<int>(i);
  SetComboSelection(dialog, kLegCtlTarget, selected);
}

void ShowBorderPen(FwObject dialog, ThemeLegendState *s) {
  BitmapRecord *sample = DrawPenSample(dialog, kLegCtlBorderPen, &s->border);
  if (!sample) return;
  // The first call gives the button its bitmap; later calls swap the picture of the button that
  // already exists.
  if (FindBitmapButton(dialog, kLegCtlBorderPen)) ReplaceButtonBitmap(dialog, kLegCtlBorderPen, &sample);
  else SetButtonBitmap(dialog, kLegCtlBorderPen, &sample, 0, 0, kButtonPush);
  FreeBitmapRecord(&sample);
}

// The border turned on with no pen takes the legend preferences' border, else a thin solid
// black line.
void TurnBorderOn(ThemeLegendState *s) {
  // Pattern 1 counts as no line throughout this dialog. A border that already has a visible pen is
  // kept as it is.
  if (s->border.pattern != 1) return;
  CartFrameDefaults defaults;
  CartPreferenceDefaults(&defaults, nullptr);
  s->border = defaults.border.pattern != 1 ? defaults.border : PenStyle{1, 2, 0, 0};
}

void SetUpLegendTarget(FwObject dialog, ThemeLegendState *s) {
  const ThemeLegendTarget *target = s->target;
  const bool offerWindow = target && target->offerWindow;
  const bool offerBorder = target && target->offerBorder;
  ShowDialogControl(dialog, kLegCtlTargetLabel, offerWindow ? 1 : 0);
  ShowDialogControl(dialog, kLegCtlTarget, offerWindow ? 1 : 0);
  if (offerWindow) FillLegendTargetCombo(dialog, s);
  // The check box stays visible but disabled, while the pen button is hidden. Returning here
  // leaves the state's border at its default, which StoreLegendTarget does not copy out in this
  // case.
  if (!offerBorder) {
    ShowDialogControl(dialog, kLegCtlBorderPen, 0);
    EnableWin(Ctl(dialog, kLegCtlBorder), 0);
    return;
  }
  s->border = target->border;
  s->borderOn = s->border.pattern != 1;
  SetCtlChecked(Ctl(dialog, kLegCtlBorder), s->borderOn ? 1 : 0);
  ShowBorderPen(dialog, s);
}

int LegendTargetCommand(FwObject dialog, ThemeLegendState *s, int id) {
  if (!s->target || !s->target->offerBorder) return 0;
  if (id == kLegCtlBorder) {
    // The box is in its new state when the dialog hears the click.
    s->borderOn = IsCtlChecked(Ctl(dialog, kLegCtlBorder)) != 0;
    if (s->borderOn) TurnBorderOn(s);
    ShowBorderPen(dialog, s);
    return 1;
  }
  if (id == kLegCtlBorderPen) {
    PenStyle pen = s->border;
    std::uint32_t changed = 0;
    if (PickLineStyle(&pen, &changed, 7, 0)) {
      s->border = pen;
      // The pen decides the box: picking a visible pen ticks it even if it was off, and picking
      // pattern 1 clears it.
      s->borderOn = pen.pattern != 1;
      SetCtlChecked(Ctl(dialog, kLegCtlBorder), s->borderOn ? 1 : 0);
      ShowBorderPen(dialog, s);
    }
    return 1;
  }
  return 0;
}

// OK: the legend window chosen and the border (none when the box is off) into the target.
void StoreLegendTarget(FwObject dialog, ThemeLegendState *s) {
  ThemeLegendTarget *target = s->target;
  if (!target) return;
  // The box wins over the remembered pen, so a border switched off is handed back as the no-line
  // pen.
  if (target->offerBorder) target->border = s->borderOn ? s->border : PenStyle{1, 1, 0, 0};
  if (target->offerWindow) {
    const int at = GetComboSelection(dialog, kLegCtlTarget);
    // The index is checked because a combo without a selection may not answer a valid one; the
    // target then keeps its previous window.
    if (at >= 0 && at < static_cast<int>(s->targets.size())) target->legendWindow = s->targets[static_cast<std::size_t>(at)];
  }
}

int ThemeLegendDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ThemeLegendState *>(GetWinData(dialog));
  ThemeRecord *t = s->copy;
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      LimitDialogText(dialog, kLegCtlTitle, 255);
      LimitDialogText(dialog, kLegCtlSubtitle, 255);
      LimitDialogText(dialog, kLegCtlLabel, 80);
      ShowDialogControl(dialog, kLegCtlCounts, HasCounts(t) ? 1 : 0);
      ShowDialogControl(dialog, kLegCtlCountText, HasCounts(t) ? 1 : 0);
      ShowDialogControl(dialog, kLegCtlDisplayed, s->showFrameOption ? 1 : 0);
      FillLegendTexts(dialog, t);
      // The first row's bin must be selected, and the list filled, before RefreshLegendDisplay
      // reads them.
      s->selected = LegendPositionToRange(t, 0);
      SetUpLegendTarget(dialog, s);
      RefreshLegendDisplay(dialog, s);
      break;
    case kFwEventCommand: {
      const int id = static_cast<int>(event->param);
      char text[257] = "";
      switch (id) {
        case kLegCtlTitle:
        case kLegCtlSubtitle:
          if (event->a != kFwNotifyChange) break;
          GetDialogText(dialog, id, text, sizeof text);
          if (id == kLegCtlTitle) SetLegendTitle(t, text, 1);
          else SetLegendSubtitle(t, text, 1);
          break;
        case kLegCtlTitleFont: ChooseLegendFont(&t->legendTitleFont); break;
        case kLegCtlSubtitleFont: ChooseLegendFont(&t->legendSubtitleFont); break;
        case kLegCtlRangeFont: ChooseLegendFont(&t->legendRangeFont); break;
        case kLegCtlDisplayed:
          if (IsCtlChecked(Ctl(dialog, id))) t->legendFlags |= kLegendDisplayed;
          else t->legendFlags &= ~kLegendDisplayed;
          RefreshLegendDisplay(dialog, s);
          break;
        case kLegCtlCounts:
          SetLegendCount(t, IsCtlChecked(Ctl(dialog, id)) ? 1 : 0);
          // Rows are counted before the refresh so that the count text shows current numbers. A
          // theme without a base table has nothing to count from and keeps the counts it has.
          if (GetLegendCount(t) && t->baseTable) RecountThemeRanges(t);
          RefreshLegendDisplay(dialog, s);
          break;
        case kLegCtlRanges: {
          if (event->a != kFwNotifySelChange) break;
          const int position = GetListSelIndex(Ctl(dialog, kLegCtlRanges));
          // With no row selected the current bin stays. An unchanged bin ends the handling, so the
          // label being edited is not rewritten and reselected for nothing.
          const int bin = position >= 0 ? LegendPositionToRange(t, position) : s->selected;
          if (bin == s->selected) break;
          s->selected = bin;
          RefreshLegendDisplay(dialog, s);
          break;
        }
        case kLegCtlLabel:
          if (event->a == kFwNotifyChange || event->a == kFwNotifyKillFocus) StoreLabel(dialog, s);
          break;
        case kLegCtlShown:
          SetBinShown(t, s->selected, IsCtlChecked(Ctl(dialog, id)) ? 1 : 0);
          RefreshLegendDisplay(dialog, s);
          break;
        case kLegCtlDefaults:
          // Forces the automatic title, subtitle and labels back over the user's own, in the copy
          // only, so Cancel still undoes it. Refilling the list clears its selection, which the
          // refresh afterwards restores.
          RefreshThemeLegend(t, 1);
          FillLegendTexts(dialog, t);
          RefreshLegendDisplay(dialog, s);
          break;
        case kLegCtlBorder:
        case kLegCtlBorderPen:
          LegendTargetCommand(dialog, s, id);
          break;
        case kFwOk:
          StoreLegendTarget(dialog, s);
          s->accepted = true;
          CloseDialogWindow(dialog);
          break;
        case kFwCancel:
          CloseDialogWindow(dialog);
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

// Singular or plural by the range's own count, not by that of the range of all others.
std::string LegendCountText(const ThemeRecord *t, int bin) {
  // bins holds rangeCount + 1 entries, with the range of all others at 0. For 5 ranges, bins 0 to
  // 5 are valid; bin 6, or a missing theme, reads as 0 and takes the plural text.
  const int count = t && t->bins && bin >= 0 && bin <= t->rangeCount ? t->bins[bin].rowCount : 0;
  return ExpandResText(count == 1 ? kMsgOneRecord : kMsgRecords, {std::to_string(count)});
}

int RunThemeLegendDialog(ThemeRecord *theme, bool showFrameOption) {
  return RunThemeLegendDialog(theme, showFrameOption, nullptr);
}

int RunThemeLegendDialog(ThemeRecord *theme, bool showFrameOption, ThemeLegendTarget *target) {
  if (!theme) return 0;
  ThemeLegendState state;
  state.showFrameOption = showFrameOption;
  // The dialog edits its own copy of the choices; only OK hands them back.
  ThemeLegendTarget edited = target ? *target : ThemeLegendTarget{};
  state.target = target ? &edited : nullptr;
  state.copy = DuplicateTheme(theme);
  // A failed duplicate answers 0, which the caller cannot tell from Cancel.
  if (!state.copy) return 0;
  RunDialog(kDialogKindModal, kThemeLegendDialog, kDialogStyle, ThemeLegendDialogProc, &state);
  if (state.accepted) {
    if (target) *target = edited;
    // The edited copy takes the theme's place; the old parts go with the copy's block.
    const ThemeRecord old = *theme;
    *theme = *state.copy;
    *state.copy = old;
  }
  FreeThemeHandle(&state.copy);
  return state.accepted ? 1 : 0;
}

}  // namespace cv
