// The individual value styles dialog (template 6580): one row per value, the style of the
// selected value, the Apply setting, the automatic series of styles (the colour-output
// option) and Style Replace. It works on a copy; a brush set by hand is remembered under
// each state of the colour-output option, so switching it off and on again gives the
// hand-set brushes back. Only OK puts the copy in the theme's place.
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "windows/map/layer_styles.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/series_style.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_labels.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

// Lets the user edit the bins of a values theme through one event procedure, with ValueStylesState
// carrying the record, the selected bin and the remembered brushes between events.
// RunValueStylesDialog turns away themes that do not qualify; the create event then fills the
// controls, and it must come first because it sizes the brush memory the later commands index.
// Commands that change a style or option write to the record at once and leave the switch by
// break, which redraws the sample. CompleteValueStyles stands apart from the dialog state and
// needs only a record.
constexpr unsigned kValueStylesDialog = 6580;

enum ValueStylesControl : int {
  kVsList = 4,
  kVsSample = 5,
  kVsColourOutput = 6,
  kVsApplyAll = 7,
  kVsApplyColour = 8,
  kVsStyleReplace = 9,
  kVsHelp = 10,
};

// One bin's brush under each state of colorOutput. The flags tell a stored brush from an empty
// slot, so a state with nothing stored keeps the automatic brush.
struct RememberedBrush {
  BrushStyle on{}, off{};
  bool hasOn = false, hasOff = false;
};

struct ValueStylesState {
  // Must be set before the create event arrives, since the procedure dereferences it unchecked.
  ThemeRecord *copy = nullptr;
  // A bin number, not a list row: row 0 is bin 1.
  int selected = 1;
  std::vector<RememberedBrush> brushes;   // bins 0..n
  bool accepted = false;
};

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

// Files the bin's current brush under the current colorOutput, so call it after the new style is
// stored and before the option changes.
void Remember(ValueStylesState *s, int bin) {
  RememberedBrush &r = s->brushes[static_cast<std::size_t>(bin)];
  if (s->copy->colorOutput) {
    r.on = s->copy->bins[bin].styles.brush;
    r.hasOn = true;
  } else {
    r.off = s->copy->bins[bin].styles.brush;
    r.hasOff = true;
  }
}

void RefreshOptions(FwObject dialog, const ThemeRecord *t) {
  SetCtlChecked(Ctl(dialog, kVsColourOutput), t->colorOutput ? 1 : 0);
  CheckRadioInGroup(dialog, t->applyWhat == kApplyAll ? kVsApplyAll : kVsApplyColour, kVsApplyAll, kVsApplyColour);
}

// The automatic series of styles for every value, with the brushes set by hand under the
// new state of the option.
void RestyleValues(ValueStylesState *s) {
  ThemeRecord *t = s->copy;
  for (int i = 0; i <= t->rangeCount; ++i) {
    StyleSet styles{};
    DefaultStyleForIndex(i, &styles, t->colorOutput);
    t->bins[i].styles = styles;
    const RememberedBrush &r = s->brushes[static_cast<std::size_t>(i)];
    if (t->colorOutput && r.hasOn) t->bins[i].styles.brush = r.on;
    if (!t->colorOutput && r.hasOff) t->bins[i].styles.brush = r.off;
  }
}

int ValueStylesDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ValueStylesState *>(GetWinData(dialog));
  ThemeRecord *t = s->copy;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    // One entry more than there are values, because bin 0 is remembered too: 5 values give 6
    // entries. This has to precede the Remember loop, which indexes the vector.
    s->brushes.assign(static_cast<std::size_t>(t->rangeCount) + 1, RememberedBrush{});
    // The brushes the theme opens with count as remembered for the opening state. If it opens with
    // the option on, switching off gives series brushes and switching on again restores these.
    for (int i = 0; i <= t->rangeCount; ++i) Remember(s, i);
    FwObject list = Ctl(dialog, kVsList);
    ClearList(list);
    const int precision = RangeLabelPrecision(t);
    for (int i = 1; i <= t->rangeCount; ++i) {
      char text[65] = "";
      FormatRangeBound(&t->bins[i].minValue, t->roundTo, text, sizeof text, precision, 0);
      AddListItem(list, -1, text);
    }
    s->selected = 1;
    if (t->rangeCount >= 1) SetListSel(list, 0, 1);
    SetCtlChecked(Ctl(dialog, kVsStyleReplace), t->styleReplace ? 1 : 0);
    DrawRangeSample(dialog, kVsSample, t, s->selected);
    RefreshOptions(dialog, t);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  int id = static_cast<int>(event->param);
  if (id == kVsList) {
    const int at = GetListSelIndex(Ctl(dialog, kVsList));
    // With no row selected (a negative index) the earlier bin stays selected.
    if (at >= 0) s->selected = at + 1;
    if (event->a != kFwNotifyDoubleClick) {
      DrawRangeSample(dialog, kVsSample, t, s->selected);
      return 0;
    }
    // The bin was already updated above, so the switch below edits the row that was
    // double-clicked.
    id = kVsSample;   // a double click picks the value's style
  }
  switch (id) {
    case kFwOk:
      s->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case kVsHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    case kVsStyleReplace: t->styleReplace = IsCtlChecked(Ctl(dialog, id)) ? 1 : 0; return 0;
    case kVsSample: {
      const int bin = s->selected;
      // Also covers a theme without values, where selected is 1 but rangeCount is 0.
      if (bin < 1 || bin > t->rangeCount) return 0;
      const int kind = ThemeObjectKind(t);
      StyleSet styles = t->bins[bin].styles;
      bool border = false;
      if (!PickRangeStyle(kind, t->applyWhat, &styles, kind == 3 ? &border : nullptr)) break;
      // The picker worked on a local set, so a cancelled pick leaves the bin unchanged.
      t->bins[bin].styles = styles;
      Remember(s, bin);
      switch (kind) {
        // The flag marks the style as set, which keeps CompleteValueStyles from overwriting it
        // with a default.
        case 1: t->bins[bin].binFlags |= kBinSymbolSet; break;
        case 2: t->bins[bin].binFlags |= kBinLinePenSet; break;
        case 3: t->bins[bin].binFlags |= kBinBrushSet | kBinBorderPenSet; break;
        default: t->bins[bin].binFlags |= kBinFontSet; break;
      }
      break;
    }
    case kVsColourOutput:
      // Has to be stored before RestyleValues, which reads it to choose both the series and the
      // remembered brush.
      t->colorOutput = IsCtlChecked(Ctl(dialog, id)) ? 1 : 0;
      RestyleValues(s);
      RefreshOptions(dialog, t);
      break;
    case kVsApplyAll:
      // Only a real change to kApplyAll fills in missing styles; choosing colour later does not
      // take them out again.
      if (t->applyWhat != kApplyAll) {
        t->applyWhat = kApplyAll;
        CompleteValueStyles(t);
      }
      RefreshOptions(dialog, t);
      break;
    case kVsApplyColour:
      t->applyWhat = kApplyColor;
      RefreshOptions(dialog, t);
      break;
    default: return 0;
  }
  DrawRangeSample(dialog, kVsSample, t, s->selected);
  return 0;
}

}  // namespace

// Gives a default symbol, line pen or brush, according to the object kind, to each bin whose flag
// for it is clear. Setting the flag afterwards makes a second call change nothing. Other kinds are
// left alone.
void CompleteValueStyles(ThemeRecord *t) {
  if (!t || !t->bins) return;
  const int kind = t->baseTable ? GetDominantObjectKind(t->baseTable) : ThemeObjectKind(t);
  for (int i = 0; i <= t->rangeCount; ++i) {
    ThemeBin &bin = t->bins[i];
    if (kind == 1 && !(bin.binFlags & kBinSymbolSet)) {
      bin.styles.symbol = SymbolStyle{};
      bin.styles.symbol.code = 35;
      bin.styles.symbol.color = 0;
      bin.styles.symbol.pointSize = 10;
      bin.styles.symbol.kind = kSymbolVector;
      NormalizeBinStyles(&bin);
      bin.binFlags |= kBinSymbolSet;
    } else if (kind == 2 && !(bin.binFlags & kBinLinePenSet)) {
      bin.styles.linePen = PenStyle{1, 2, 0, 0x000000};
      NormalizeBinStyles(&bin);
      bin.binFlags |= kBinLinePenSet;
    } else if (kind == 3 && !(bin.binFlags & kBinBrushSet)) {
      bin.styles.brush = BrushStyle{2, 0x000000, 0xFFFFFF, 0};
      NormalizeBinStyles(&bin);
      bin.binFlags |= kBinBrushSet;
    }
  }
}

int RunValueStylesDialog(ThemeRecord *theme) {
  // The bins check matters because the dialog procedure indexes bins without testing the pointer.
  if (!theme || theme->themeType != kThemeValues || !theme->bins) return 0;
  ValueStylesState state;
  return RunDialogOnThemeCopy(theme, kValueStylesDialog, ValueStylesDialogProc, &state);
}

}  // namespace cv
