// The customise theme dialog (template 5080) and the legend order dialog (5082). Every
// edit goes to the record's working theme; a copy taken on entry is put back when the
// user cancels, so Cancel leaves the theme exactly as it was.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "themes/effective_bin_styles.h"
#include "foundation/error_stack.h"
#include "rasters/grid_interpolation.h"
#include "themes/grid_interpolator_dialog.h"
#include "themes/grid_theme_part.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "tables/open_tables.h"
#include "tables/table_versions.h"
#include "themes/grid_theme_part.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_labels.h"
#include "themes/theme_layers.h"
#include "themes/theme_legend_dialog.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"
#include "themes/theme_templates.h"

namespace cv {

namespace {

// Runs the modal dialog that edits a theme and a second one that rearranges its legend rows.
// CustomiseTheme duplicates the theme, fills a fresh one from its data, shows the dialog and then
// keeps either the edited theme or the backup, as g_wizardState tells once the dialog has closed.
// Commands that alter something may raise g_previewRedraw and end in RefreshCustomise, which
// brings the controls in line and redraws the preview only when that flag is up. The order dialog
// edits a duplicate instead and swaps it in on OK. The two flags are shared by the whole module,
// so a second customise dialog run inside the first would overwrite them.
constexpr unsigned kCustomiseDialog = 5080;
constexpr unsigned kOrderDialog = 5082;

// The order options 10 to 12 and the size options 17 to 19 must stay consecutive, because
// CheckRadioInGroup is given only the first and last id of a group.
enum CustomiseControl : int {
  kCusBack = 4,
  kCusPreview = 6,
  kCusSettings = 7,
  kCusStyles = 8,
  kCusLegend = 9,
  kCusAscending = 10,
  kCusDescending = 11,
  kCusCustom = 12,
  kCusSaveTemplate = 13,
  kCusLoadTemplate = 14,
  kCusInterpolator = 15,
  kCusInterpolatorLabel = 16,
  kCusSizeDefault = 17,
  kCusSizeSmall = 18,
  kCusSizeLarge = 19,
  kCusColumns = 20,
  kCusColumnsSpin = 21,
  kCusOrder = 22,
  kCusSaveDefault = 88,
  kCusClearDefault = 89,
  kCusHelp = 99,
};

// How the dialog was left: 0 until the user answers, kWizardFinish on OK, and the control's own id
// on Cancel or Back.
int g_wizardState = 0;
// Raised by a command whose effect shows in the legend and cleared by RedrawPreview, so several
// changes within one command cost one drawing.
int g_previewRedraw = 0;

// Lives on the stack of CustomiseTheme while the dialog runs and reaches the procedure as window
// data. The record is borrowed; the preview is destroyed by CustomiseTheme after the dialog has
// closed.
struct CustomiseState {
  ThemeWizardRecord *record = nullptr;
  FwObject preview = 0;   // the legend preview, drawn off screen
};

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

// Decides whether the two default-theme boxes are enabled. A null theme, another theme type or a
// table that is not a base table fails.
bool CanSetDefaultTheme(const ThemeRecord *t) {
  if (!t || (t->themeType != kThemeRanges && t->themeType != kThemeValues)) return false;
  if (!t->baseTable || !IsBaseTable(t->baseTable)) return false;
  // Only a theme whose expression can be written back from its code can be stored.
  return HasExpression(t, 0);
}

// The dialogs opened by controls 7 and 8 that are built in this version.
bool HasSettingsDialog(int type) {
  // A type listed here needs a matching branch under kCusSettings in CustomiseDialogProc, or its
  // enabled button would do nothing.
  return type == kThemeRanges || type == kThemeGraduated || type == kThemeDensity || type == kThemeGrid;
}
bool HasStylesDialog(int type) {
  // The same holds for the branches under kCusStyles.
  return type == kThemeRanges || type == kThemeValues || type == kThemeBar || type == kThemePie || type == kThemeGrid;
}

int BinsInUse(const ThemeRecord *t) { return CountBinsInUse(t, nullptr); }

// Combo 15 shows the grid theme's interpolator among the plug-ins (listed again when fill
// is set); true when it is one of them, which the properties button needs.
bool ShowThemeInterpolator(FwObject dialog, const ThemeRecord *t, bool fill) {
  const GridThemePart *part = GetGridPart(t);
  if (fill) FillComboList(dialog, kCusInterpolator, GetInterpolatorPluginNames(), 1);
  int index = -1;
  // Without a grid part, without a name, or with a name that is not in the list, the combo's
  // selection is left alone and the answer is false.
  if (!part || part->interpolatorName.empty() ||
      !FindComboItemByText(dialog, kCusInterpolator, &index, part->interpolatorName.c_str(), 0, 0))
    return false;
  // Set only when it differs, since this also runs at each refresh of a grid theme.
  if (GetComboSelection(dialog, kCusInterpolator) != index) SetComboSelection(dialog, kCusInterpolator, index);
  return true;
}

void RedrawPreview(FwObject dialog, CustomiseState *s) {
  ThemeRecord *t = s->record->theme;
  if (t->themeType == kThemeGrid) UpdateGridThemeBins(t);   // a row per colour inflection
  SetThemeLegendFlags(t);
  // Made at the first redraw and used again until the dialog closes, so its size is the one the
  // control had then.
  if (!s->preview) {
    int rect[4] = {0, 0, 0, 0};
    GetControlSize(dialog, kCusPreview, rect);
    // A side of 8 or less is taken as unusable and replaced by 200: a control 5 wide and 150 high
    // gives a target of 200 by 150.
    const int width = rect[2] - rect[0] > 8 ? rect[2] - rect[0] : 200;
    const int height = rect[3] - rect[1] > 8 ? rect[3] - rect[1] : 200;
    s->preview = CreateImageDrawTarget(width, height);
  }
  if (s->preview && DrawThemePreview(s->preview, t)) ShowPreviewInControl(dialog, kCusPreview, s->preview);
  // Cleared even when no target could be made or the drawing failed, so a failure is not tried
  // again until the next change.
  g_previewRedraw = 0;
}

// What the dialog shows after every command: the order options, the column count cut to
// the rows in use, the default-theme pair and the preview.
void RefreshCustomise(FwObject dialog, CustomiseState *s) {
  ThemeWizardRecord *r = s->record;
  ThemeRecord *t = r->theme;
  if (t->themeType != kThemeDensity) {
    // The flag is raised here but never cleared, so Custom stays chosen, and the Order button
    // enabled, while the theme has no custom order yet.
    if (HasCustomOrder(t)) r->customOrder = 1;
    const int inUse = BinsInUse(t);
    // With 3 rows in use a count of 5 becomes 3, and with no rows in use it becomes 1.
    if (r->legendColumns > inUse) r->legendColumns = inUse > 0 ? inUse : 1;
    if (r->legendColumns < 1) r->legendColumns = 1;
    SetLegendColumns(t, r->legendColumns);
    SetDialogLong(dialog, kCusColumns, r->legendColumns);
    const int option = r->customOrder ? kCusCustom : GetLegendOrder(t) == 1 ? kCusAscending : kCusDescending;
    CheckRadioInGroup(dialog, option, kCusAscending, kCusCustom);
    EnableWin(Ctl(dialog, kCusCustom), t->themeType == kThemeValues);
    EnableWin(Ctl(dialog, kCusOrder), r->customOrder && t->themeType == kThemeValues);
  } else {
    for (int id : {kCusAscending, kCusDescending, kCusCustom, kCusOrder}) EnableWin(Ctl(dialog, id), 0);
  }
  if (t->themeType == kThemeGrid) ShowThemeInterpolator(dialog, t, false);
  SetCtlChecked(Ctl(dialog, kCusClearDefault), r->clearDefault);
  SetCtlChecked(Ctl(dialog, kCusSaveDefault), r->saveAsDefault);
  // Written to the theme at each refresh and not at OK, so the requests go with the working theme
  // when the backup replaces it.
  SetDefaultRequests(t, r->saveAsDefault, r->clearDefault);
  // Comes last so that the drawing sees the column count settled above.
  if (g_previewRedraw) RedrawPreview(dialog, s);
}

// Sets the controls from the theme once, at creation. RefreshCustomise must follow: it completes
// the order options and draws the first preview, which the flag raised at the end asks for.
void InitCustomise(FwObject dialog, CustomiseState *s) {
  ThemeWizardRecord *r = s->record;
  ThemeRecord *t = r->theme;
  const int type = t->themeType;
  CenterDialog(dialog);
  const bool defaults = CanSetDefaultTheme(t);
  // Only the wizard fills in a missing interpolator; a theme being modified keeps its empty name.
  // This has to precede the filling of the combo below, so that the default shows as selected.
  if (type == kThemeGrid && r->wizardMode && GetGridPart(t) && GetGridPart(t)->interpolatorName.empty())
    SetDefaultInterpolator(t);
  EnableWin(Ctl(dialog, kCusSaveDefault), defaults);
  EnableWin(Ctl(dialog, kCusClearDefault), defaults);
  const bool styles = type == kThemeRanges || type == kThemeBar || type == kThemePie || type == kThemeValues ||
                      type == kThemeGrid;
  const bool settings = type == kThemeRanges || type == kThemeGraduated || type == kThemeDensity || type == kThemeGrid;
  // A kind's dialog that is not built yet leaves its button disabled rather than doing
  // nothing when pressed.
  EnableWin(Ctl(dialog, kCusStyles), styles && HasStylesDialog(type));
  EnableWin(Ctl(dialog, kCusSettings), settings && HasSettingsDialog(type));
  SetDialogText(dialog, kCusSettings, LoadResString(type == kThemeRanges ? kMsgRangesButton : kMsgSettingsButton));
  ShowDialogControl(dialog, kCusInterpolator, type == kThemeGrid);
  ShowDialogControl(dialog, kCusInterpolatorLabel, type == kThemeGrid);
  // Overrides the enabling above: for a grid the settings button also needs an interpolator found
  // in the list, which this call fills.
  if (type == kThemeGrid) EnableWin(Ctl(dialog, kCusSettings), ShowThemeInterpolator(dialog, t, true));
  if (type == kThemeGraduated)
    for (int id : {kCusSizeDefault, kCusSizeSmall, kCusSizeLarge, kCusColumns, kCusColumnsSpin}) EnableWin(Ctl(dialog, id), 0);
  if (type == kThemeDensity)
    for (int id : {kCusColumns, kCusColumnsSpin}) EnableWin(Ctl(dialog, id), 0);
  r->legendStyleSize = static_cast<std::int32_t>(GetLegendStyleSize(t));
  // Size 0 is small, 1 is large and any other value is the default; the size commands in
  // CustomiseDialogProc store 0, 1 and 2 by the same rule.
  CheckRadioInGroup(dialog, r->legendStyleSize == 0 ? kCusSizeSmall : r->legendStyleSize == 1 ? kCusSizeLarge : kCusSizeDefault,
                    kCusSizeDefault, kCusSizeLarge);
  // The theme's count may exceed the rows in use; the refresh after this cuts it.
  r->legendColumns = GetLegendColumns(t);
  SetDialogLong(dialog, kCusColumns, r->legendColumns);
  ShowDialogControl(dialog, kCusBack, r->wizardMode ? 1 : 0);
  SetWinText(dialog, LoadResString(r->wizardMode ? kMsgWizardCaption : kMsgModifyCaption));
  // A template is loaded into a theme being modified; the wizard chose its own in step 1.
  EnableWin(Ctl(dialog, kCusLoadTemplate), r->wizardMode ? 0 : 1);
  g_previewRedraw = 1;
}

// A new legend column count: 1 .. the rows in use, else message 3091 and the old count.
void TakeColumns(FwObject dialog, CustomiseState *s, int columns) {
  ThemeWizardRecord *r = s->record;
  const int inUse = BinsInUse(r->theme);
  // With 4 rows in use a 5 is refused: the edit gets the old count back and the message names 1 to
  // 4. With no rows in use each count is refused and the message names 1 to 1.
  if (columns < 1 || columns > inUse) {
    SetDialogLong(dialog, kCusColumns, r->legendColumns);
    ShowMessage(LoadResString(kMsgWholeNumberRange), 1L, static_cast<long>(inUse < 1 ? 1 : inUse));
    return;
  }
  r->legendColumns = columns;
  SetLegendColumns(r->theme, columns);
  g_previewRedraw = 1;
}

void OkCustomise(FwObject dialog, CustomiseState *s) {
  ThemeWizardRecord *r = s->record;
  const ThemeRecord *t = r->theme;
  const ThemeRecord *b = r->backup;
  // Only ranges and individual values are compared with the backup; another type counts as changed
  // even when nothing was edited. styleReplace is tested apart from the match functions, so a
  // difference in it alone is enough.
  if (t->themeType == kThemeRanges)
    r->changed = !(ThemesMatch(t, b, true) && t->styleReplace == b->styleReplace);
  else if (t->themeType == kThemeValues)
    r->changed = !(ValuesThemesMatch(t, b) && t->styleReplace == b->styleReplace);
  else
    r->changed = 1;
  r->accepted = 1;
  // Set before the dialog closes, because CustomiseTheme reads it as soon as RunDialog returns.
  g_wizardState = kWizardFinish;
  CloseDialogWindow(dialog);
}

// Commands that break out of the switch reach the refresh at the end. Those that return at once
// skip it, because the dialog is closing or nothing in the theme or record has changed.
int CustomiseDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<CustomiseState *>(GetWinData(dialog));
  ThemeWizardRecord *r = s->record;
  ThemeRecord *t = r->theme;
  switch (event->code) {
    case kFwEventCreate:
      InitCustomise(dialog, s);
      RefreshCustomise(dialog, s);
      return 0;
    case kFwEventCommand:
      break;
    default:
      return 0;
  }
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kFwOk: OkCustomise(dialog, s); return 0;
    case kFwCancel:
    case kCusBack:
      // Only the id is noted here; putting the theme back or keeping it is left to CustomiseTheme
      // once the dialog is gone.
      g_wizardState = id;
      CloseDialogWindow(dialog);
      return 0;
    case kCusSettings:
      // The theme has one type, so at most one of these dialogs opens, and the preview is redrawn
      // only when it returns nonzero.
      if (t->themeType == kThemeRanges && RunRangesDialog(t)) g_previewRedraw = 1;
      if (t->themeType == kThemeGraduated && RunGraduatedSettingsDialog(t)) g_previewRedraw = 1;
      if (t->themeType == kThemeDensity && RunDotDensityDialog(t)) g_previewRedraw = 1;
      if (t->themeType == kThemeGrid && RunGridPropertiesDialog(r->window, t)) g_previewRedraw = 1;
      break;
    case kCusStyles:
      if (t->themeType == kThemeRanges && RunRangeStylesDialog(t)) g_previewRedraw = 1;
      if (t->themeType == kThemeValues && RunValueStylesDialog(t)) g_previewRedraw = 1;
      if ((t->themeType == kThemeBar || t->themeType == kThemePie) && RunChartStylesDialog(t)) g_previewRedraw = 1;
      if (t->themeType == kThemeGrid && RunGridStylesDialog(t)) g_previewRedraw = 1;
      break;
    case kCusInterpolator:
      if (t->themeType == kThemeGrid && CheckComboSelChanged(dialog, id)) {
        char name[257] = "";
        GetComboText(dialog, id, name, sizeof name);
        if (GridThemePart *part = GetGridPart(t)) part->interpolatorName = name;
        // RefreshCustomise does not touch the settings button, so it has to follow the new name
        // here.
        EnableWin(Ctl(dialog, kCusSettings), ShowThemeInterpolator(dialog, t, false));
        g_previewRedraw = 1;
      }
      break;
    case kCusLegend: {
      // The window and border choices travel in this local target and return to the record only
      // when the legend dialog reports success, so leaving it otherwise keeps the old ones.
      ThemeLegendTarget target;
      target.map = r->window;
      target.offerWindow = r->legendChoice != 0;
      target.offerBorder = r->borderChoice != 0;
      target.legendWindow = r->legendWindow;
      target.border = r->legendBorder;
      if (RunThemeLegendDialog(t, r->showFrameOption != 0, &target)) {
        g_previewRedraw = 1;
        r->legendWindow = target.legendWindow;
        r->legendBorder = target.border;
      }
      break;
    }
    case kCusAscending:
    case kCusDescending:
      SetAscending(t, id == kCusAscending ? 1 : 0);
      // The refresh raises this again if the theme still reports a custom order.
      r->customOrder = 0;
      g_previewRedraw = 1;
      break;
    // Only the option changes: the theme keeps its present order until the order dialog is
    // accepted, so no redraw is asked for.
    case kCusCustom: r->customOrder = 1; break;
    case kCusSizeDefault:
    case kCusSizeSmall:
    case kCusSizeLarge:
      CheckRadioInGroup(dialog, id, kCusSizeDefault, kCusSizeLarge);
      r->legendStyleSize = id == kCusSizeSmall ? 0 : id == kCusSizeLarge ? 1 : 2;
      SetLegendStyleSize(t, static_cast<std::uint32_t>(r->legendStyleSize));
      g_previewRedraw = 1;
      break;
    case kCusColumns: {
      if (event->a != kFwNotifyChange && event->a != kFwNotifyKillFocus) return 0;
      std::int32_t n = 0;
      char text[32] = "";
      GetDialogText(dialog, kCusColumns, text, sizeof text);
      if (!text[0]) return 0;   // an edit being retyped
      // Text that does not read as a number becomes 0, which TakeColumns refuses with its message,
      // putting the old count back.
      if (!GetDialogLong(dialog, kCusColumns, &n)) n = 0;
      TakeColumns(dialog, s, n);
      break;
    }
    case kCusColumnsSpin: {
      // 1 and 3 step up, 2 and 4 down, 5 takes the control's value; no wrapping.
      const int inUse = BinsInUse(t);
      int n = r->legendColumns;
      switch (event->a) {
        case 1: case 3: n += 1; break;
        case 2: case 4: n -= 1; break;
        case 5: n = GetSpinPos(dialog, kCusColumnsSpin); break;
        default: return 0;
      }
      // With 4 rows in use a step up from 4 gives 5 and is cut to 4, so the spin control brings up
      // no message. With no rows in use nothing is cut and TakeColumns refuses the count.
      if (inUse >= 1) n = n < 1 ? 1 : (n > inUse ? inUse : n);
      TakeColumns(dialog, s, n);
      break;
    }
    case kCusOrder:
      if (RunRangeOrderDialog(t)) g_previewRedraw = 1;
      break;
    case kCusSaveTemplate: RunSaveTemplateDialog(r); break;
    case kCusLoadTemplate:
      if (RunLoadTemplateDialog(r)) {
        // The merged theme may bring another swatch size and column count.
        r->legendStyleSize = static_cast<std::int32_t>(GetLegendStyleSize(r->theme));
        r->legendColumns = GetLegendColumns(r->theme);
        CheckRadioInGroup(dialog, r->legendStyleSize == 0 ? kCusSizeSmall : r->legendStyleSize == 1 ? kCusSizeLarge : kCusSizeDefault,
                          kCusSizeDefault, kCusSizeLarge);
        g_previewRedraw = 1;
      }
      break;
    case kCusSaveDefault:
      r->saveAsDefault = IsCtlChecked(Ctl(dialog, id)) ? 1 : 0;
      // Saving and clearing the default exclude each other; the refresh then unticks the other
      // box.
      if (r->saveAsDefault) r->clearDefault = 0;
      break;
    case kCusClearDefault:
      r->clearDefault = IsCtlChecked(Ctl(dialog, id)) ? 1 : 0;
      if (r->clearDefault) r->saveAsDefault = 0;
      break;
    case kCusHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    default: return 0;
  }
  // The commands above run other dialogs and messages, so the window is checked before its
  // controls are used again.
  if (FwObjectExists(dialog)) RefreshCustomise(dialog, s);
  return 0;
}

// ---- The order dialog --------------------------------------------------------------------------

enum OrderControl : int { kOrdList = 4, kOrdUp = 5, kOrdDown = 6, kOrdHelp = 99 };

// The buttons move entries of bins only, so the legend order in copy stays as it was until OK. The
// copy belongs to RunRangeOrderDialog.
struct OrderState {
  ThemeRecord *copy = nullptr;
  std::vector<int> bins;   // the list's items in their order (bin of each)
  bool accepted = false;
};

void FillOrderList(FwObject dialog, OrderState *s, int selected) {
  FwObject list = Ctl(dialog, kOrdList);
  ClearList(list);
  for (int bin : s->bins) AddListItem(list, -1, GetThemeRangeLabel(s->copy, bin, nullptr));
  if (selected >= 0) SetListSel(list, selected, 1);
  const int last = static_cast<int>(s->bins.size()) - 1;
  // With three items, item 0 can only go down and item 2 only up; a selection of -1 disables both
  // buttons.
  EnableWin(Ctl(dialog, kOrdUp), selected > 0);
  EnableWin(Ctl(dialog, kOrdDown), selected >= 0 && selected < last);
}

int OrderDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<OrderState *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    const int rows = GetThemeBinCount(s->copy);
    // Each legend position is turned into the bin shown there, so the list opens in the theme's
    // present order.
    for (int p = 0; p < rows; ++p) s->bins.push_back(LegendPositionToRange(s->copy, p));
    FillOrderList(dialog, s, s->bins.empty() ? -1 : 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  // Read before FillOrderList clears the list, so the selection can be set again afterwards.
  const int at = GetListSelIndex(Ctl(dialog, kOrdList));
  switch (id) {
    case kOrdList:
      FillOrderList(dialog, s, at);
      break;
    case kOrdUp:
    case kOrdDown: {
      const int to = id == kOrdUp ? at - 1 : at + 1;
      // With nothing selected, or at either end of the list, the move is ignored.
      if (at < 0 || to < 0 || to >= static_cast<int>(s->bins.size())) break;
      std::swap(s->bins[static_cast<std::size_t>(at)], s->bins[static_cast<std::size_t>(to)]);
      FillOrderList(dialog, s, to);
      break;
    }
    case kFwOk: {
      SetLegendOrder(s->copy, 0);   // custom, with an empty list
      bool ok = true;
      // The first append that fails stops the rest. Another OK starts over, since the order is
      // emptied again before the bins are appended.
      for (int bin : s->bins) ok = ok && AppendCustomOrder(s->copy, bin);
      if (!ok) break;   // memory: the dialog stays open, the theme untouched
      s->accepted = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kOrdHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

}  // namespace

void SetWizardState(int state) { g_wizardState = state; }
int GetWizardState() { return g_wizardState; }
// Draws nothing by itself; the flag is acted on at the next RefreshCustomise.
void SetPreviewRedraw(int on) { g_previewRedraw = on; }
int GetPreviewRedraw() { return g_previewRedraw; }

int RunRangeOrderDialog(ThemeRecord *theme) {
  if (!theme) return 0;
  OrderState state;
  state.copy = DuplicateTheme(theme);
  if (!state.copy) return 0;
  RunDialog(kDialogKindModal, kOrderDialog, kDialogStyle, OrderDialogProc, &state);
  if (state.accepted) {
    // The contents are swapped, not the pointers, because the caller keeps its own pointer to the
    // theme. The copy then holds the old contents, which are released below, so each part still
    // has one owner.
    const ThemeRecord old = *theme;
    *theme = *state.copy;
    *state.copy = old;
  }
  FreeThemeHandle(&state.copy);
  return state.accepted ? 1 : 0;
}

int CustomiseTheme(ThemeWizardRecord *record) {
  if (!record || !record->theme) return 0;
  // A reference to the record's own pointer, so freeing or replacing the theme below also changes
  // what the record holds.
  ThemeRecord *&theme = record->theme;
  // Taken before the data are read, so cancelling a fresh theme also undoes the bins computed for
  // it.
  record->backup = DuplicateTheme(theme);
  if (!record->backup) return 0;
  // A grid's data are the grid's own cells, made when the grid is: nothing to set up here.
  if (record->fresh && theme->themeType == kThemeGrid) record->fresh = 0;
  if (record->fresh) {
    if (theme->themeType == kThemeRanges || theme->themeType == kThemeValues) SetApplyWhat(theme, record->applyWhat);
    // Individual values matched against a template's take the styles of the template's
    // values by value once the values are read from the data.
    ThemeRecord *matched = nullptr;
    if (theme->themeType == kThemeValues && GetUseTemplateValues(theme) && GetHasTemplateValues(theme)) {
      // Has to be taken before InitThemeFromData works on the theme, because ApplyThemeSettings
      // needs the template's values afterwards.
      matched = DuplicateTheme(theme);
      if (!matched) {
        FreeThemeHandle(&record->backup);
        return 0;
      }
    }
    // The second step runs only when there is a template copy; a failure of either step takes the
    // path below.
    const bool initialised = InitThemeFromData(theme) && (!matched || ApplyThemeSettings(theme, matched));
    FreeThemeHandle(&matched);
    if (!initialised) {
      // A table without rows gives the scan nothing to read: the user is told so before
      // the wizard goes back to the choice of the table.
      TableRecord *table = GetBaseTable(theme);
      // Posted only when no other error stands, so it does not hide a more exact one.
      if (!GetErrorCode() && table && GetTableRowCount(table) < 1) PostError(4, kMsgThemeTableEmpty, table->name, nullptr);
      if (GetErrorCode()) ReportErrors(0);
      FreeThemeHandle(&record->backup);
      g_wizardState = kWizardBack;
      return 0;
    }
    // Ranges computed anew take the spread of styles the theme asks for (a template's
    // first and last styles, for instance).
    if (theme->themeType == kThemeRanges && theme->useWhat != 0) SpreadRangeStyles(theme);
    // Cleared so that running the dialog again on this record does not compute the bins anew over
    // the user's edits.
    record->fresh = 0;
  }
  if (theme->themeType == kThemeBar || theme->themeType == kThemePie) SetThemeUnitContext(&record->unitContext, theme);
  if (theme->themeType == kThemeRanges || theme->themeType == kThemeValues) SortThemeRanges(theme);
  record->customOrder = HasCustomOrder(theme) ? 1 : 0;
  record->changed = 0;
  record->accepted = 0;
  // Zero means no answer yet. If it is still 0 afterwards, a zero result from RunDialog means the
  // dialog was not shown, and a nonzero one that it was closed without a button.
  g_wizardState = 0;
  CustomiseState state;
  state.record = record;
  const std::intptr_t ran = RunDialog(kDialogKindModal, kCustomiseDialog, kDialogStyle, CustomiseDialogProc, &state);
  // The target is not tied to the window, so it is released here whichever way the dialog ended.
  if (state.preview) DestroyDrawTarget(state.preview);
  if (!ran && g_wizardState == 0) {
    // The dialog could not be shown: the theme is put back as it was.
    FreeThemeHandle(&theme);
    // Ownership passes from backup to theme; backup is cleared so that the same theme is not held,
    // and later freed, twice.
    theme = record->backup;
    record->backup = nullptr;
    return 0;
  }
  if (g_wizardState != kWizardFinish && g_wizardState != kWizardBack) g_wizardState = kWizardCancel;
  // Going back keeps the scan. This must come before the cancel branch, which frees the theme the
  // scan belongs to.
  if (g_wizardState != kWizardBack) FreeThemeScan(theme);
  if (g_wizardState == kWizardCancel) {
    // Cancel or the close box: the theme as it was on entry.
    FreeThemeHandle(&theme);
    theme = record->backup;
    record->backup = nullptr;
    record->accepted = 0;
    record->changed = 0;
  } else {
    // Back as well as OK keeps the edited theme, so the backup is no longer needed.
    FreeThemeHandle(&record->backup);
  }
  // The result is 1 after a cancel too; accepted in the record and GetWizardState tell how the
  // dialog ended.
  return 1;
}

}  // namespace cv
